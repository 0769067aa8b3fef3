/*
 * Collects JSON lines in memory and appends them to a size-limited file. Append adds to buffer_
 * and calls Flush when the next line would not fit; Flush rotates if needed, writes the whole
 * buffer and hands the written text to onWritten.
 */
#include "platform/services/json_lines_file.h"

#include <cstdio>
#include <system_error>

#include "platform/core/log.h"

namespace db {

namespace fs = std::filesystem;

JsonLinesFile::JsonLinesFile(fs::path path, std::uintmax_t maxBytes, int keepRotated)
    : path_(std::move(path)), maxBytes_(maxBytes), keepRotated_(keepRotated < 0 ? 0 : keepRotated) {}

bool JsonLinesFile::CanWrite() const {
  std::FILE* f = std::fopen(path_.c_str(), "ab");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void JsonLinesFile::Append(const nlohmann::ordered_json& line) {
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text += '\n';
  // A failed Flush leaves the buffer full, so the second size test drops the new line and keeps
  // the older ones.
  if (buffer_.size() + text.size() > kMaxBuffer && !Flush() && buffer_.size() + text.size() > kMaxBuffer) {
    ++dropped_;
    return;
  }
  buffer_ += text;
}

void JsonLinesFile::Rotate() {
  std::error_code ec;
  auto numbered = [this](int i) { return fs::path(path_.string() + "." + std::to_string(i)); };
  if (keepRotated_ == 0) {
    fs::remove(path_, ec);
    return;
  }
  fs::remove(numbered(keepRotated_), ec);
  // Works from the oldest down so that no rename overwrites a kept file: with keepRotated_ 2, .2
  // is removed, .1 becomes .2, then the live file becomes .1.
  for (int i = keepRotated_ - 1; i >= 1; --i) {
    if (fs::exists(numbered(i), ec)) fs::rename(numbered(i), numbered(i + 1), ec);
  }
  fs::rename(path_, numbered(1), ec);
}

bool JsonLinesFile::Flush() {
  if (buffer_.empty()) return true;
  std::error_code ec;
  std::uintmax_t size = fs::exists(path_, ec) ? fs::file_size(path_, ec) : 0;
  if (ec) size = 0;
  if (size > 0 && size + buffer_.size() > maxBytes_) Rotate();
  std::FILE* f = std::fopen(path_.c_str(), "ab");
  bool ok = f && std::fwrite(buffer_.data(), 1, buffer_.size(), f) == buffer_.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    if (!failing_) Log::Warning("cannot write " + path_.string() + "; the lines are kept for the next try");
    failing_ = true;
    return false;
  }
  failing_ = false;
  std::string written;
  // Emptied before the callback, so lines appended from within onWritten are not lost.
  written.swap(buffer_);
  if (onWritten) onWritten(written);
  return true;
}

}  // namespace db
