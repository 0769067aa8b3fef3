/*
 * Keeps a bounded list of log lines in memory and copies each new line to an optional file and,
 * when echo is on, to stderr. The level methods funnel into Write, and all state sits in one
 * LogState whose mutex guards every access. That mutex is not recursive, so code holding it must
 * not log.
 */
#include "platform/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

namespace db {
namespace {

struct LogState {
  std::mutex mutex;
  std::deque<LogEntry> entries;
  std::size_t dropped = 0;
  std::FILE* file = nullptr;
  std::filesystem::path filePath;
  std::optional<bool> echo;  // unset until the first line: then the environment decides
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: lines may be logged during exit
  return *state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    case LogLevel::Info: break;
  }
  return "";
}

bool EchoFromEnvironment() {
  // Unset, empty and "0" mean no echo; any other text turns it on, even "false".
  const char* v = std::getenv("DOODLEBLOOM_LOG_STDERR");
  return v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0;
}

// Writes one line and flushes, so a crash right after a line still leaves it in the file. A failed write
// is ignored on purpose: the log must never take the game down.
void WriteLine(std::FILE* out, LogLevel level, std::string_view text) {
  std::fputs(Prefix(level), out);
  // Written by length because a string_view need not end in a null character.
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.entries.push_back(LogEntry{level, std::string(line)});
  // Each call adds one line, so removing one restores the limit: the push that makes 20001 entries
  // drops the oldest.
  if (s.entries.size() > kMaxLines) {
    s.entries.pop_front();
    ++s.dropped;
  }
  if (s.file != nullptr) WriteLine(s.file, level, line);
  // A SetEcho call before the first line fills this in, and the environment is then not consulted.
  if (!s.echo) s.echo = EchoFromEnvironment();
  if (*s.echo) WriteLine(stderr, level, line);
}

std::vector<std::string> Log::Lines() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> out;
  out.reserve(s.entries.size());
  for (const LogEntry& e : s.entries) out.push_back(e.text);
  return out;
}

std::vector<LogEntry> Log::Entries() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return {s.entries.begin(), s.entries.end()};
}

std::size_t Log::DroppedCount() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.dropped;
}

void Log::Clear() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.entries.clear();
  s.dropped = 0;
}

bool Log::SetFile(const std::filesystem::path& path) {
  std::string failure;
  {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is tried, so after a failed open no file is set
    // and File returns an empty path.
    if (s.file != nullptr) std::fclose(s.file);
    s.file = nullptr;
    s.filePath.clear();
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    if (s.file != nullptr) {
      s.filePath = path;
      return true;
    }
    failure = "Cannot open log file " + path.string() + ": " + std::strerror(errno);
  }
  // Logged only after the block above has released the mutex, since Warning locks it again through
  // Write and would deadlock.
  Warning(failure);
  return false;
}

std::filesystem::path Log::File() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.filePath;
}

void Log::SetEcho(bool toStderr) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.echo = toStderr;
}

}  // namespace db
