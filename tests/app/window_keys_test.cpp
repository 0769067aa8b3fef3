// The game's keys through a real window: on a virtual display, the window carries the desktop entry's id
// as its class (so a shell matches it to its menu entry) and the game's icon, M switches the music and
// Ctrl+Q quits, saving.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/core/prefs.h"
#include "virtual_display.h"

namespace {

namespace fs = std::filesystem;

// Output of a shell command, or empty when it fails.
std::string Capture(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return ::pclose(p) == 0 ? out : std::string();
}

TEST(WindowKeys, TheWindowIsTheDesktopEntrysAndMThenCtrlQQuitSavingTheMusicSwitch) {
  if (Capture("command -v xprop").empty()) GTEST_SKIP() << "xprop is not installed (scripts/install-deps installs x11-utils)";
  if (db::test::VirtualDisplay::Executable().empty()) GTEST_SKIP() << "Xvfb is not installed";
  if (Capture("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
  db::test::VirtualDisplay xvfb;
  if (!xvfb.Start()) GTEST_SKIP() << "no virtual display could be started";
  std::string display = "DISPLAY=" + xvfb.display() + " ";

  fs::path data = fs::temp_directory_path() / ("doodlebloom-window-keys-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::path err = data.string() + ".err";
  std::string game = std::string(DB_BINARY_DIR) + "/bin/doodlebloom --data-dir " + data.string();
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string cmd = "exec env -u WAYLAND_DISPLAY " + display + db::test::VirtualDisplay::KeepGlDriverLoadedEnvironment() +
                      "SDL_AUDIODRIVER=dummy " + game +
                      " >/dev/null 2>" + err.string() + " </dev/null";
    ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);

  // Waits for the window to be mapped, focuses it, and sends each key once the previous one has shown in
  // the game's log (the keys go to the focused window; a slow start must not swallow them).
  std::string window =
      Capture(display + "timeout 30 xdotool search --sync --onlyvisible --class '^com\\.doodlebloom\\.game$'");
  bool found = !window.empty();
  auto logged = [&](const std::string& line) {
    for (int i = 0; i < 300; ++i) {
      std::ifstream in(data / "game.log");
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  bool musicOff = false;
  std::string icon;
  if (found) {
    window = window.substr(0, window.find('\n'));
    icon = Capture(display + "xprop -id " + window + " _NET_WM_ICON | head -c 200");
    Capture(display + "xdotool windowfocus --sync " + window);
    Capture(display + "xdotool key --clearmodifiers m");
    musicOff = logged("music off (M)");
    Capture(display + "xdotool key --clearmodifiers ctrl+q");
  }
  int status = 0;
  bool exited = false;
  for (int i = 0; i < 200 && !exited; ++i) {
    exited = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  std::ifstream errIn(err);
  std::stringstream errText;
  errText << errIn.rdbuf();
  ASSERT_TRUE(found) << "no window with the class com.doodlebloom.game\n" << errText.str();
  EXPECT_NE(icon.find("Icon (128 x 128)"), std::string::npos) << "the window shows the game's icon: " << icon;
  EXPECT_TRUE(musicOff) << "M did not reach the game\n" << errText.str();
  ASSERT_TRUE(exited) << "Ctrl+Q did not quit the game\n" << errText.str();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << errText.str();
  auto store = db::Prefs::Open(data / "prefs.sqlite3");
  EXPECT_EQ(store->GetInt("music", 1), 0) << "M switched the music off and quitting saved it";
  fs::remove_all(data);
  fs::remove(err);
}

}  // namespace
