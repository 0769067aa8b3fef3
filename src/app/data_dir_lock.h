// One owner per data folder. Every instance writes the whole store from its own memory when it quits,
// so two instances sharing a folder would silently undo each other's progress: the first to start
// takes an advisory lock on "<data-dir>/doodlebloom.lock" for its whole life, and a second one is
// turned away before it reads or writes anything there. The lock goes with the process (also when it
// is killed), so a stale lock file never blocks the next start.
#pragma once

#include <filesystem>
#include <string>

namespace db {

class DataDirLock {
 public:
  static constexpr const char* kFileName = "doodlebloom.lock";

  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  // Takes the lock of `dir` (which must exist). False with `error` telling why: another instance holds
  // it (naming its process id when known), or the lock file cannot be opened.
  bool Acquire(const std::filesystem::path& dir, std::string& error);
  bool held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace db
