// Writing a whole file so that it is either all there or not changed: the bytes go into a temporary file
// beside the target (same folder, so the rename stays on one file system), are synced, and the temporary
// is renamed over the target. A full disk or an unwritable folder leaves no half file and an older file
// untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace db {

class AtomicFile {
 public:
  AtomicFile() = delete;
  // False with `error` ("cannot write PATH: why") on failure; the folder must exist.
  static bool Write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, std::string& error);
};

}  // namespace db
