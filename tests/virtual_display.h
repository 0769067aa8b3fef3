// A virtual X display for tests of the real window: Xvfb on a free display number, stopped (by its own
// pid) when the object goes.
#pragma once

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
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

  // The software GL driver a window on this display draws through (Mesa's swrast_dri.so, beside the C
  // library), or empty when there is none. SDL unloads the GL library when its window closes, and the
  // driver goes with it while still holding the only pointers to the few blocks it keeps for the
  // process's life; LeakSanitizer, which runs at exit, then reports them as leaked from an unknown
  // module (240 bytes, reached from SDL_RenderGeometry). Kept loaded to the end, the driver's blocks stay
  // reachable, and a real leak anywhere is still reported.
  static std::string GlDriver() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
      const auto at = line.find('/');
      const auto libc = line.find("/libc.so.6");
      if (at == std::string::npos || libc == std::string::npos) continue;
      const std::string driver = line.substr(at, libc - at) + "/dri/swrast_dri.so";
      return ::access(driver.c_str(), R_OK) == 0 ? driver : std::string();
    }
    return {};
  }
  // Keeps the driver loaded in this process until it exits (nothing without AddressSanitizer).
  static void KeepGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    if (std::string driver = GlDriver(); !driver.empty()) ::dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
#endif
  }
  // The same for a game started from a test: the environment to start it with ("" without AddressSanitizer).
  // The sanitizer's runtime must come first among preloaded libraries; it is the one this test runs with.
  static std::string KeepGlDriverLoadedEnvironment() {
#if defined(__SANITIZE_ADDRESS__)
    std::string driver = GlDriver();
    std::ifstream maps("/proc/self/maps");
    for (std::string line; !driver.empty() && std::getline(maps, line);) {
      const auto at = line.find('/');
      if (at != std::string::npos && line.find("/libasan.so", at) != std::string::npos)
        return "LD_PRELOAD=" + line.substr(at) + ":" + driver + " ";
    }
#endif
    return {};
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace db::test
