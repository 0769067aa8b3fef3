// An append-only log of JSON lines on disk, bounded in size: lines are buffered in memory (at most
// kMaxBuffer bytes, then written), written on Flush, and when the file would pass its size limit it is
// rotated: FILE becomes FILE.1, FILE.1 becomes FILE.2 and so on, the oldest beyond `keepRotated` is
// removed. A write that fails is logged once per failure streak and the lines stay buffered (up to the
// buffer's bound) for the next Flush.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace db {

class JsonLinesFile {
 public:
  static constexpr std::size_t kMaxBuffer = 64 * 1024;

  JsonLinesFile(std::filesystem::path path, std::uintmax_t maxBytes, int keepRotated);

  // Whether the file's folder exists and the file can be opened for appending.
  bool CanWrite() const;
  void Append(const nlohmann::ordered_json& line);
  // Writes the buffered lines; false when the write failed (they stay buffered).
  bool Flush();

  // Called with every batch of lines that reached the file (the uploader queues them).
  std::function<void(const std::string& batch)> onWritten;

  const std::filesystem::path& path() const { return path_; }
  std::uintmax_t maxBytes() const { return maxBytes_; }
  int keepRotated() const { return keepRotated_; }
  std::size_t buffered() const { return buffer_.size(); }
  // Lines dropped because the buffer was full while writing kept failing.
  std::uint64_t dropped() const { return dropped_; }

 private:
  void Rotate();

  std::filesystem::path path_;
  std::uintmax_t maxBytes_;
  int keepRotated_;
  std::string buffer_;
  std::uint64_t dropped_ = 0;
  bool failing_ = false;
};

}  // namespace db
