// The game as a packager and a player meet it: `cmake --install` into a temporary DESTDIR puts every
// file where a Debian system looks for it, the installed binary plays a level headless from its own
// files (also after the whole tree is moved to another prefix), the desktop entry, the metainfo and the
// man page pass their validators, and the .deb holds the same files with its dependencies worked out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct Result {
  // Stays -1 when the command could not be started or its shell was ended by a signal, so it
  // cannot be mistaken for a real exit status.
  int code = -1;
  std::string out;  // stdout and stderr together
};

// Runs a shell command, both streams captured.
Result Shell(const std::string& cmd) {
  Result r;
  // The braces make the redirections cover the whole command, including each part of a pipeline or
  // list. Input comes from /dev/null, so a program that asks a question gets end of file instead
  // of hanging the test.
  FILE* p = ::popen(("{ " + cmd + "; } 2>&1 </dev/null").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // The output is read to its end before pclose(), because a child blocked on a full pipe would
  // never exit.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up in the
// caller's check on the text.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shell's own lookup answers, with status 0 when the name can be run.
bool HaveTool(const std::string& name) { return Shell("command -v " + name).code == 0; }

// One install per test process, into <tmp>/destdir with the prefix /usr, as the package has it.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("doodlebloom-install-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // DESTDIR is put in front of the prefix, so the files land in <root>/destdir/usr while the
    // install itself still works with /usr.
    Result r = Shell("DESTDIR=" + (root_ / "destdir").string() + " '" DB_CMAKE_COMMAND "' --install '" DB_BINARY_DIR
                   "' --prefix /usr");
    installCode_ = r.code;
    installOutput_ = r.out;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // Runs before each test, so a failed install is reported with its own output rather than as a
  // series of missing files.
  void SetUp() override { ASSERT_EQ(installCode_, 0) << installOutput_; }

  static fs::path Prefix() { return root_ / "destdir" / "usr"; }
  // The prefix is a parameter so that the same layout can be looked up in a tree that has been
  // moved.
  static fs::path Binary(const fs::path& prefix = Prefix()) { return prefix / DB_INSTALL_GAMESDIR / "doodlebloom"; }
  static fs::path GameFiles(const fs::path& prefix = Prefix()) { return prefix / DB_INSTALL_GAMEDATADIR; }

  // The installed binary, headless and silent, on a fresh data folder named `data`.
  static Result PlayInstalled(const fs::path& binary, const std::string& data, const std::string& args) {
    fs::path dir = root_ / data;
    // A profile left by an earlier run would change which level is loaded, so the folder is
    // removed first.
    fs::remove_all(dir);
    // Both display variables are unset so the run cannot lean on a desktop session, and SDL's
    // dummy driver stands in for a sound card. The paths are quoted, but args goes in bare so that
    // the shell splits it into separate options.
    return Shell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy '" + binary.string() +
               "' --headless --render none --data-dir '" + dir.string() + "' " + args);
  }

  // googletest builds a new fixture object for each test, so what the single install produced is
  // kept in statics.
  static inline fs::path root_;
  static inline int installCode_ = -1;
  static inline std::string installOutput_;
};

TEST_F(Installed, EveryFileLandsWhereADebianSystemLooksForIt) {
  const char* files[] = {
      DB_INSTALL_GAMESDIR "/doodlebloom",
      DB_INSTALL_GAMEDATADIR "/content/levels.json",
      DB_INSTALL_GAMEDATADIR "/content/sprites/sprites.json",
      DB_INSTALL_GAMEDATADIR "/content/avatars",
      DB_INSTALL_GAMEDATADIR "/sounds/music_loop.wav",
      DB_INSTALL_GAMEDATADIR "/sounds/button_click.wav",
      DB_INSTALL_GAMEDATADIR "/com.doodlebloom.game.svg",
      "share/applications/com.doodlebloom.game.desktop",
      "share/metainfo/com.doodlebloom.game.metainfo.xml",
      "share/icons/hicolor/scalable/apps/com.doodlebloom.game.svg",
      "share/man/man6/doodlebloom.6.gz",
  };
  // exists() accepts folders as well as files, which the avatars entry relies on.
  for (const char* f : files) EXPECT_TRUE(fs::exists(Prefix() / f)) << f;
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    std::string dim = std::to_string(size) + "x" + std::to_string(size);
    fs::path png = Prefix() / "share/icons/hicolor" / dim / "apps/com.doodlebloom.game.png";
    ASSERT_TRUE(fs::exists(png)) << png;
    // The PNG header's width and height (big-endian at bytes 16 and 20) match the folder.
    std::string head = ReadFile(png).substr(0, 24);
    // A PNG starts with one non-text byte followed by the letters, hence the offset of 1.
    ASSERT_EQ(head.substr(1, 3), "PNG") << png;
    // Each byte goes through unsigned char first, since a plain char of 0x80 or more may be
    // negative and would spoil the sum. For 512 the bytes are 0, 0, 2, 0, and 2 << 8 gives 512.
    auto be32 = [&](int at) {
      return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
             (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), size) << png;
    EXPECT_EQ(be32(20), size) << png;
  }
  EXPECT_FALSE(fs::exists(Prefix() / DB_INSTALL_GAMESDIR / "app_tests")) << "tests and tools stay in the build";
}

TEST_F(Installed, TheInstalledGamePlaysALevelFromItsOwnFiles) {
  Result r = PlayInstalled(Binary(), "data", "--autoplay 1 --dump-state -");
  ASSERT_EQ(r.code, 0) << r.out;
  // Log lines may come before the dump in the captured output, so parsing starts at the first
  // brace. With exceptions off, bad JSON gives a discarded value, which the next line reports
  // together with the output.
  nlohmann::json dump = nlohmann::json::parse(r.out.substr(r.out.find('{')), nullptr, false);
  ASSERT_FALSE(dump.is_discarded()) << r.out;
  EXPECT_EQ(dump["profile"]["level"], 2) << "the first level was won and the second one loaded";
  // The log names the folder the game files were read from, which shows that they came from the
  // install and not from the source tree.
  std::string log = ReadFile(root_ / "data" / "game.log");
  EXPECT_NE(log.find("game files: " + GameFiles().string()), std::string::npos) << log;
}

TEST_F(Installed, AMovedInstallStillFindsItsFilesAndALoneBinarySaysWhatIsMissing) {
  fs::path moved = root_ / "elsewhere" / "opt";
  fs::create_directories(moved.parent_path());
  fs::rename(Prefix(), moved);  // nothing is left where it was installed
  // The destructor moves the tree back however the test ends, because the other tests of this
  // suite use the same install.
  struct PutBack {
    fs::path from, to;
    ~PutBack() { fs::rename(from, to); }
  } putBack{moved, Prefix()};
  Result r = PlayInstalled(Binary(moved), "moved-data", "--autoplay 1");
  EXPECT_EQ(r.code, 0) << r.out;
  std::string log = ReadFile(root_ / "moved-data" / "game.log");
  EXPECT_NE(log.find("game files: " + GameFiles(moved).string()), std::string::npos) << log;

  fs::path alone = root_ / "alone" / "doodlebloom";
  fs::create_directories(alone.parent_path());
  // The binary is copied without its data. From <root>/alone it is expected to look in the sibling
  // folder <root>/share/games/doodlebloom, and that path must appear in the message.
  fs::copy_file(Binary(moved), alone);
  r = PlayInstalled(alone, "alone-data", "");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("game's files are missing"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find((root_ / "share/games/doodlebloom").string()), std::string::npos) << "names where it looked:\n"
                                                                                        << r.out;
}

TEST_F(Installed, VersionNamesTheProjectVersionAndTheCheckout) {
  Result r = Shell("'" + Binary().string() + "' --version");
  EXPECT_EQ(r.code, 0);
  // rfind() with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(r.out.rfind("doodlebloom " DB_PROJECT_VERSION, 0), 0u) << r.out;
  // The commit is expected only when the source folder has a .git entry; a plain source archive
  // has none to name.
  if (fs::exists(fs::path(DB_SOURCE_DIR) / ".git")) {
    EXPECT_NE(r.out.find(" (git "), std::string::npos) << "a build from a checkout names its commit: " << r.out;
  }
}

TEST_F(Installed, DesktopEntryAndMetainfoPassTheirValidators) {
  fs::path desktop = Prefix() / "share/applications/com.doodlebloom.game.desktop";
  fs::path metainfo = Prefix() / "share/metainfo/com.doodlebloom.game.metainfo.xml";
  std::string entry = ReadFile(desktop);
  // The newlines on both sides pin the whole line, so a longer command or a key that merely ends
  // in Exec does not match.
  EXPECT_NE(entry.find("\nExec=doodlebloom\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=com.doodlebloom.game\n"), std::string::npos) << entry;
  EXPECT_NE(ReadFile(metainfo).find("version=\"" DB_PROJECT_VERSION "\""), std::string::npos);

  // The skip comes after the text checks, so those still run on a machine without the validators.
  if (!HaveTool("desktop-file-validate") || !HaveTool("appstreamcli"))
    GTEST_SKIP() << "desktop-file-utils or appstream is not installed (scripts/install-deps installs them)";
  Result d = Shell("desktop-file-validate '" + desktop.string() + "'");
  EXPECT_EQ(d.code, 0) << d.out;
  // The validator can print hints and still exit with 0, so the output is checked as well as the
  // status.
  EXPECT_EQ(d.out, "") << "no hints or warnings either";
  // With --no-net the result does not depend on reaching the links in the file.
  Result a = Shell("appstreamcli validate --no-net '" + metainfo.string() + "'");
  EXPECT_EQ(a.code, 0) << a.out;
}

TEST_F(Installed, TheManPageListsEveryOptionAndKeyAndRendersCleanly) {
  if (!HaveTool("groff")) GTEST_SKIP() << "groff is not installed (scripts/install-deps installs groff-base)";
  fs::path page = Prefix() / "share/man/man6/doodlebloom.6.gz";
  // -z drops the formatted page and -ww turns on all warnings, so whatever is printed is a
  // complaint. The pipeline's status is groff's alone; an error from gzip shows up in the output
  // check.
  Result warnings = Shell("gzip -dc '" + page.string() + "' | groff -man -Tutf8 -ww -z");
  EXPECT_EQ(warnings.code, 0) << warnings.out;
  EXPECT_EQ(warnings.out, "") << "groff warns about the page";
  // The -P options switch off colour codes, overstriking and underlining, which would otherwise
  // split the words searched for below. ASCII output keeps the dashes of the options as plain
  // hyphens.
  Result text = Shell("gzip -dc '" + page.string() + "' | groff -man -Tascii -P-cbou");
  ASSERT_EQ(text.code, 0) << text.out;
  for (const char* item : {"--headless", "--autoplay", "--data-dir", "--version", "check-content", "KEYS IN THE WINDOW",
                           "Esc", "Ctrl+Q", "FILES", "EXIT STATUS"})
    EXPECT_NE(text.out.find(item), std::string::npos) << item << " missing from the man page:\n" << text.out;
}

// The .deb that `make package` builds, made by CPack into a folder of the test's own.
TEST(Package, TheDebHoldsTheInstallAndDependsOnTheLibrariesTheBinaryLinks) {
  if (!HaveTool("dpkg-shlibdeps") || !HaveTool("dpkg-deb"))
    GTEST_SKIP() << "dpkg-dev is not installed (scripts/install-deps installs it)";
  fs::path out = fs::temp_directory_path() / ("doodlebloom-package-test-" + std::to_string(::getpid()));
  fs::remove_all(out);
  // cpack is taken from the folder of the cmake that configured the build, not from PATH.
  std::string cpack = (fs::path(DB_CMAKE_COMMAND).parent_path() / "cpack").string();
  // CPack reads its configuration from the current folder, hence the cd; -B sends the package to
  // the test's own folder.
  Result made = Shell("cd '" DB_BINARY_DIR "' && '" + cpack + "' -G DEB -B '" + out.string() + "'");
  ASSERT_EQ(made.code, 0) << made.out;
  std::string arch = Shell("dpkg --print-architecture").out;
  // Drops the trailing newline, so "amd64\n" becomes "amd64" and can be used in the file name.
  arch.erase(arch.find_last_not_of('\n') + 1);
  fs::path deb = out / ("doodlebloom_" DB_PROJECT_VERSION "_" + arch + ".deb");
  ASSERT_TRUE(fs::exists(deb)) << made.out;

  // Asked for several fields, dpkg-deb prints one "Name: value" line for each. The newline in the
  // patterns below pins the end of the value, so version 1.2 would not pass for 1.2.1.
  Result fields = Shell("dpkg-deb -f '" + deb.string() + "' Package Version Section Depends");
  EXPECT_NE(fields.out.find("Package: doodlebloom\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Version: " DB_PROJECT_VERSION "\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Section: games\n"), std::string::npos) << fields.out;
  // The font package is not a library the binary could link, so the dependency scan cannot supply
  // it and it has to be declared separately.
  for (const char* dep : {"libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-mixer-2.0-0",
                          "libsqlite3-0", "libc6", "fonts-dejavu-core"})
    EXPECT_NE(fields.out.find(dep), std::string::npos) << dep << " missing from Depends:\n" << fields.out;

  Result files = Shell("dpkg-deb -c '" + deb.string() + "'");
  for (const char* f : {"./usr/games/doodlebloom", "./usr/share/games/doodlebloom/content/levels.json",
                        "./usr/share/games/doodlebloom/sounds/music_loop.wav",
                        "./usr/share/applications/com.doodlebloom.game.desktop",
                        "./usr/share/metainfo/com.doodlebloom.game.metainfo.xml",
                        "./usr/share/icons/hicolor/256x256/apps/com.doodlebloom.game.png",
                        "./usr/share/man/man6/doodlebloom.6.gz"})
    EXPECT_NE(files.out.find(std::string(f) + "\n"), std::string::npos) << f << " missing from the package";
  fs::remove_all(out);
}

}  // namespace
