// The engine log: the game's only diagnostics channel. Lines are plain text, kept in memory (tests and the
// state dump read them back) and, once a file is set, appended to <data-dir>/game.log.
//
// Memory holds each line exactly as written; the level only adds a "warning: " / "error: " prefix in the
// file and on stderr. Nothing goes to stderr unless asked, by Log::SetEcho(true) or by the environment
// variable DOODLEBLOOM_LOG_STDERR set to anything but "" or "0" (read once, at the first line logged).
// Failing to write the file never throws and never stops the game; the line is still kept in memory.
// The in-memory list keeps the most recent kMaxLines lines so a long session cannot grow without bound.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace db {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
  bool operator==(const LogEntry&) const = default;
};

class Log {
 public:
  static constexpr std::size_t kMaxLines = 20000;

  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);
  static void Write(LogLevel level, std::string_view line);

  // Every kept line's text, oldest first.
  static std::vector<std::string> Lines();
  static std::vector<LogEntry> Entries();
  // Lines dropped from memory because more than kMaxLines were written (the file keeps them all).
  static std::size_t DroppedCount();
  // Forgets the in-memory lines; the file is not touched.
  static void Clear();

  // Appends every later line to `path` (created if missing, never truncated). Returns false, and logs
  // why, when the file cannot be opened; logging carries on in memory. An empty path closes the file.
  static bool SetFile(const std::filesystem::path& path);
  static std::filesystem::path File();

  static void SetEcho(bool toStderr);
};

}  // namespace db
