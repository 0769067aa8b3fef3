/*
 * Reads a whole file or standard input into a string under a byte limit, reporting a status and a
 * short reason. Read opens the path, checks the open descriptor with fstat, and hands a regular
 * file of acceptable size to ReadAll, the loop that ReadStandardInput uses directly.
 */
#include "platform/core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace db {

namespace {

// Uses a larger unit when it divides exactly: 16777216 gives "16 MB", while 1536 stays "1536
// bytes".
std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

TextFile::Status ReadAll(int fd, std::size_t maxBytes, std::string& text, std::string& error) {
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return TextFile::Status::Unreadable;
    }
    if (n == 0) break;
    // Checked before appending, so `out` stays within the limit; exactly maxBytes is still
    // accepted.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = "larger than " + SizeText(maxBytes);
      return TextFile::Status::TooLarge;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  // The caller's text is replaced here, after end of input, so a failed read leaves it as it was.
  text = std::move(out);
  return TextFile::Status::Ok;
}

}  // namespace

TextFile::Status TextFile::Read(const std::filesystem::path& path, std::size_t maxBytes, std::string& text,
                                std::string& error) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer forever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, because later library calls may change errno before the status is chosen.
    int err = errno;
    error = std::strerror(err);
    return err == ENOENT || err == ENOTDIR ? Status::Missing : Status::Unreadable;
  }
  struct stat st = {};
  Status status = Status::Ok;
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    status = Status::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    status = Status::NotRegular;
  } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    error = "larger than " + SizeText(maxBytes);
    status = Status::TooLarge;
  } else {
    status = ReadAll(fd, maxBytes, text, error);
  }
  ::close(fd);
  return status;
}

TextFile::Status TextFile::ReadStandardInput(std::size_t maxBytes, std::string& text, std::string& error) {
  return ReadAll(STDIN_FILENO, maxBytes, text, error);
}

}  // namespace db
