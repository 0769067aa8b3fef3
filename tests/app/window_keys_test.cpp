// The game's keys through a real window: on a virtual display, the window carries the desktop entry's id
// as its class (so a shell matches it to its menu entry) and the game's icon, M switches the music and
// Ctrl+Q quits, saving. A window build that cannot start says why in a dialog on the desktop.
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

#include "app/data_dir_lock.h"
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

// Waits up to 10 s for the game `pid` to end, with its wait status; kills it when it does not.
bool ExitsWithin10s(pid_t pid, int& status) {
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return false;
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
  const bool exited = ExitsWithin10s(pid, status);
  std::stringstream errText;
  errText << std::ifstream(err).rdbuf();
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

// Started from a menu, a second instance on the same data folder has nobody reading its stderr: it shows
// the reason in a dialog, and once that is closed exits 2 without touching the folder.
TEST(WindowStart, ASecondInstanceSaysWhyInADialogAndExitsTwo) {
  if (db::test::VirtualDisplay::Executable().empty()) GTEST_SKIP() << "Xvfb is not installed";
  if (Capture("command -v xdotool").empty() || Capture("command -v xwininfo").empty())
    GTEST_SKIP() << "xdotool or xwininfo is not installed (scripts/install-deps installs xdotool and x11-utils)";
  db::test::VirtualDisplay xvfb;
  if (!xvfb.Start()) GTEST_SKIP() << "no virtual display could be started";
  std::string display = "DISPLAY=" + xvfb.display() + " ";

  fs::path data = fs::temp_directory_path() / ("doodlebloom-window-second-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  db::DataDirLock first;  // this test is the instance that got there first
  std::string error;
  ASSERT_TRUE(first.Acquire(data, error)) << error;
  fs::path err = data.string() + ".err";
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string cmd = "exec env -u WAYLAND_DISPLAY " + display + db::test::VirtualDisplay::KeepGlDriverLoadedEnvironment() +
                      "SDL_AUDIODRIVER=dummy " + std::string(DB_BINARY_DIR) + "/bin/doodlebloom --data-dir " +
                      data.string() + " >/dev/null 2>" + err.string() + " </dev/null";
    ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // The dialog's title is UTF-8, which xdotool's name search does not read; the window list does.
  std::string dialog;
  for (int i = 0; i < 300 && dialog.empty(); ++i) {
    std::istringstream windows(Capture(display + "xwininfo -root -children"));
    for (std::string line; std::getline(windows, line);) {
      const auto id = line.find("0x");
      if (id != std::string::npos && line.find("\"Doodlebloom\"") != std::string::npos)
        dialog = line.substr(id, line.find(' ', id) - id);
    }
    if (dialog.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string windowClass = dialog.empty() ? "" : Capture(display + "xprop -id " + dialog + " WM_CLASS");
  if (!dialog.empty()) {
    Capture(display + "xdotool windowfocus --sync " + dialog);
    Capture(display + "xdotool key --clearmodifiers Return");
  }
  int status = 0;
  const bool exited = ExitsWithin10s(pid, status);
  std::stringstream errText;
  errText << std::ifstream(err).rdbuf();
  EXPECT_FALSE(dialog.empty()) << "no dialog came up\n" << errText.str();
  EXPECT_EQ(windowClass.find("com.doodlebloom.game"), std::string::npos) << "the game's own window opened";
  ASSERT_TRUE(exited) << "closing the dialog did not end the game";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(errText.str().find("another doodlebloom"), std::string::npos) << errText.str();
  EXPECT_FALSE(fs::exists(data / "prefs.sqlite3")) << "the second instance left the folder alone";
  fs::remove_all(data);
  fs::remove(err);
}

}  // namespace
