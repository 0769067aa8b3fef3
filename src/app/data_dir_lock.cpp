#include "app/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace db {

DataDirLock::~DataDirLock() { Release(); }

bool DataDirLock::Acquire(const std::filesystem::path& dir, std::string& error) {
  Release();
  const std::filesystem::path file = dir / kFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A lock file another user made (a shared folder) still locks when opened for reading only.
  const bool readOnly = fd < 0 && errno == EACCES;
  if (readOnly) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK) {
      // The owner wrote its process id into the file; it is only for the message.
      char buf[32] = {};
      ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      std::string pid = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
      while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
      error = "another doodlebloom" + (pid.empty() ? std::string() : " (process " + pid + ")") +
              " is using the data folder " + dir.string() + "; close it first, or pass another --data-dir";
    } else {
      error = "cannot lock " + file.string() + ": " + std::strerror(err);
    }
    ::close(fd);
    return false;
  }
  std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (!readOnly && ::ftruncate(fd, 0) == 0) {
    // Best effort: a full disk must not stop the game from running (the store reports its own failures).
    [[maybe_unused]] ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  fd_ = fd;
  return true;
}

void DataDirLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the last descriptor drops the lock
  fd_ = -1;
}

}  // namespace db
