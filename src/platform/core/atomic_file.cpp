/*
 * Writes, syncs and renames in that order, stopping at the first step that fails; once the
 * temporary exists, each reported failure goes through `fail`, which sets the error and removes
 * it.
 */
#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace db {

bool AtomicFile::Write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, std::string& error) {
  namespace fs = std::filesystem;
  // A name no other writer uses, in this process or another.
  static std::atomic<unsigned> serial{0};
  fs::path temp = target;
  temp += ".part-" + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(serial++);
  auto fail = [&](const std::string& why) {
    error = "cannot write " + target.string() + ": " + why;
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  };
  // O_EXCL refuses a name that already exists. That failure bypasses `fail`, so a file this call
  // did not create is not deleted.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is read before close, which may change errno.
      const std::string why = n < 0 ? std::strerror(errno) : "nothing was written";
      ::close(fd);
      return fail(why);
    }
    done += static_cast<std::size_t>(n);
  }
  // Syncing before the rename keeps the target name from pointing at data that has not reached the
  // disk.
  if (::fsync(fd) != 0) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    return fail(why);
  }
  if (::close(fd) != 0) return fail(std::strerror(errno));
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) return fail(ec.message());
  return true;
}

}  // namespace db
