// Reading a whole input file (a script, a picture, a table) that comes from outside the game: only a
// regular file is read, and only up to a size limit. A FIFO or a device never blocks or floods the game
// (the file is opened without waiting for a writer and checked before anything is read), and a file
// that grows while it is read stops at the limit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace db {

class TextFile {
 public:
  enum class Status { Ok, Missing, NotRegular, TooLarge, Unreadable };

  // Reads `path` into `text`. On anything but Ok, `error` says what is wrong in a few words ("not a
  // regular file", "larger than 16 MB", "Permission denied") without naming the file.
  static Status Read(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error);
  // Reads standard input to its end, with the same size limit.
  static Status ReadStandardInput(std::size_t maxBytes, std::string& text, std::string& error);
};

}  // namespace db
