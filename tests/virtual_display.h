// A virtual X display for tests of the real window: Xvfb on a free display number, stopped (by its own
// pid) when the object goes.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace db::test {

class VirtualDisplay {
 public:
  static std::string Executable() {
    for (const char* c : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
      if (::access(c, X_OK) == 0) return c;
    return {};
  }
  // Xvfb chooses a free display itself and names it on a pipe (-displayfd), so tests that start
  // displays at the same time never share one.
  bool Start() {
    std::string exe = Executable();
    if (exe.empty()) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      std::string fd = std::to_string(fds[1]);
      ::execl(exe.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      return false;
    }
    // The display number, then a newline, once the server accepts connections.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      return false;
    }
    pid_ = pid;
    display_ = ":" + number;
    return true;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace db::test
