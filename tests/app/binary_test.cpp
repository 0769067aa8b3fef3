// The doodlebloom binary as a user meets it: options, errors and exit codes, the headless run and its dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <utility>
#include <unistd.h>

#include <SDL_image.h>
#include <gif_lib.h>
#include <nlohmann/json.hpp>

#include "app/data_dir_lock.h"
#include "platform/core/prefs.h"
#include "profile/album.h"

namespace {

namespace fs = std::filesystem;

// The code stays -1 when the shell itself did not exit normally, and no test expects -1, so such a
// run cannot pass for a success or for an expected error.
struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// The process id keeps test processes running side by side apart, and the removal clears what an
// earlier process with the same id left behind. Within one process the name must be unique among
// folders still in use: a second call with the same name wipes the first folder and returns the
// same path. Removing the folder at the end is left to the caller.
fs::path TempDir(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("doodlebloom-app-test-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// A file that is missing or cannot be opened reads as an empty string, not as an error, so callers
// compare the content or check existence themselves. Binary mode keeps the bytes as they are on
// disk, which the PNG and store comparisons need.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the binary with `args` (shell words) and `env` assignments in front, capturing both streams.
// `shell` runs first in the same shell (e.g. to set a resource limit); standard input is `input`.
// `fileLimitKiB` above 0 runs the binary with that file size limit, as a full disk would stop it; its
// standard output then reaches the test through a pipe, so a dump written there is whole.
Result RunBinary(const std::string& args, const std::string& env = "", int fileLimitKiB = 0,
                 const std::string& input = "/dev/null") {
  // Counts the calls, so every run in this process captures into its own folder: run1, run2 and so
  // on.
  static int counter = 0;
  fs::path dir = TempDir("run" + std::to_string(++counter));
  // The line goes through the shell unquoted. That is why a test can write '' to pass an empty
  // argument, and why a path with a space would need quotes from the caller. The caller's
  // assignments come after the dummy audio driver, so they win where both set the same variable.
  const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + env + " " +
                          std::string(DB_BINARY_DIR) + "/bin/doodlebloom " + args + " 2>" + (dir / "err").string() +
                          " <" + input;
  Result r;
  if (fileLimitKiB > 0) {
    // Ignoring XFSZ, which survives the exec, turns a write past the limit into an ordinary write
    // error instead of a signal that kills the binary. The parentheses confine the limit to a
    // subshell, so the echo and cat outside it can still write. The exit code travels through a
    // file because the status of a pipeline is that of its last command, here cat.
    const std::string cmd = "{ (trap '' XFSZ; ulimit -f " + std::to_string(fileLimitKiB) + "; exec " + run +
                            "); echo $? >" + (dir / "code").string() + "; } | cat >" + (dir / "out").string();
    std::system(cmd.c_str());
    // The leading 0 gives std::stoi a digit to read even when the file is empty. The number is
    // still read as decimal, so "02" followed by a newline becomes 2.
    r.code = std::stoi("0" + ReadFile(dir / "code"));
  } else {
    int status = std::system((run + " >" + (dir / "out").string()).c_str());
    // std::system returns a wait status, not an exit code: on Linux an exit with 2 arrives as 512,
    // and WEXITSTATUS turns it back into 2.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Both streams have to be in memory before the folder that holds them is removed.
  r.out = ReadFile(dir / "out");
  r.err = ReadFile(dir / "err");
  fs::remove_all(dir);
  return r;
}

// Each script lives in a folder made from its name, so two scripts used by one test need different
// names, or the second replaces the first. The temporary stream closes at the end of its
// statement, so the file is complete before its path is handed out.
fs::path WriteScript(const std::string& name, const std::string& text) {
  fs::path p = TempDir("script-" + name) / "script.json";
  std::ofstream(p) << text;
  return p;
}

TEST(Binary, HelpListsEveryOptionAndExitsZero) {
  Result r = RunBinary("--help");
  EXPECT_EQ(r.code, 0);
  // The keys are searched with the blank that follows them: "M " asks for an M with a space after
  // it, where a plain "M" would also be found at the start of any capitalised word.
  for (const char* opt : {"--headless", "--script", "--autoplay", "--choose", "--screenshot", "--export-card", "--export-picture", "--export-timelapse",
                          "--dump-state", "--render",
                          "--fps", "--max-seconds", "--seed", "--size", "--data-dir", "--dev", "--content", "--version",
                          "check-content", "import-svg", "Keys in the window:", "Esc ", "Ctrl+Q ", "M ", "F11"}) {
    EXPECT_NE(r.out.find(opt), std::string::npos) << opt << " missing from --help:\n" << r.out;
  }
}

// Each case is a command line the binary has to refuse with exit code 2, the code for wrong usage,
// as opposed to 3 for a script that fails.
TEST(Binary, UsageErrorsExitTwoAndNameTheProblem) {
  struct Case {
    const char* args;
    const char* expect;
  };
  // The expected text names the option the player has to look at, which is not always the one
  // given: a script without the headless mode is answered with the missing --headless, while a
  // screenshot without rendering is answered with --screenshot.
  const Case cases[] = {
      {"--bogus", "--bogus"},
      {"--headless --size 12x", "--size"},
      {"--headless --render sometimes", "--render"},
      {"--script x.json", "--headless"},
      {"--headless --render none --screenshot out.png", "--screenshot"},
      {"--headless --render none --export-card card.png", "--export-card"},
      {"--headless --export-picture ''", "--export-picture needs a path"},
      {"--headless --export-timelapse ''", "--export-timelapse needs a path"},
      // NaN would pass "above 0" and switch the limit off; infinity is no limit either.
      {"--headless --max-seconds nan", "--max-seconds: must be a number of seconds above 0, got \"nan\""},
      {"--headless --max-seconds inf", "got \"inf\""},
      {"--headless --max-seconds -1e308", "got \"-1e308\""},
      {"--headless --data-dir ''", "--data-dir needs a path"},
      {"--headless --script ''", "--script needs a path"},
  };
  for (const Case& c : cases) {
    Result r = RunBinary(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << " -> " << r.err;
    // The bound rules out an answer that prints the whole help text along with the error.
    EXPECT_LT(r.err.size(), 200u) << "a usage error is a short message: " << r.err;
  }
}

// The run leaves out --headless, and RunBinary has taken both display variables out of the
// environment, so the binary has no display to open its window on and must stop with the usage
// code.
TEST(Binary, WithoutADisplayItSuggestsHeadless) {
  fs::path data = TempDir("nodisplay");
  Result r = RunBinary("--data-dir " + data.string(), "SDL_VIDEODRIVER=");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  // One line of ours (the system's display libraries may add their own complaints).
  std::size_t ours = 0;
  // Counts how often the program's own prefix occurs. Searching on from at + 1 steps past the last
  // hit; searching from at would find the same one forever.
  for (std::size_t at = r.err.find("doodlebloom:"); at != std::string::npos; at = r.err.find("doodlebloom:", at + 1)) ++ours;
  EXPECT_EQ(ours, 1u) << r.err;
}

TEST(Binary, AnUnwritableDataFolderIsAClearError) {
  // A regular file stands where a parent folder is needed, so creating the data folder fails for
  // every user. Taking away write permission would not stop a test run as root.
  fs::path blocker = TempDir("blocked") / "file";
  std::ofstream(blocker) << "not a folder";
  Result r = RunBinary("--headless --data-dir " + (blocker / "data").string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("data folder"), std::string::npos) << r.err;
}

// Steps are counted from 1 in the messages: in the first case the wait is valid and the unknown
// verb comes second, so "step 2" is expected. The timeout case is well formed and fails only while
// running, when its 0.2 seconds have passed, yet it ends with the same code 3 as the scripts that
// cannot be read.
TEST(Binary, BadScriptsExitThreeNamingTheStep) {
  struct Case {
    const char* name;
    const char* script;
    const char* expect;
  };
  const Case cases[] = {
      {"verb", R"([{"wait": 0.1}, {"dance": true}])", "step 2"},
      {"json", R"([{"wait": )", "not valid JSON"},
      {"array", R"({"wait": 1})", "JSON array"},
      {"timeout", R"([{"until": "never_true_here", "timeout": 0.2}])", "step 1"},
      {"two-verbs", R"([{"wait": 0.1, "hold": 0.1}])", "step 1 {\"hold\":0.1,\"wait\":0.1}: a step has one verb"},
      {"stray-modifier", R"([{"wait": 0.1, "timeout": 2}])", "\"timeout\" belongs to until, not to wait"},
  };
  for (const Case& c : cases) {
    // A fresh data folder for each case keeps one failed run from affecting the next.
    fs::path data = TempDir(std::string("bad-") + c.name);
    fs::path script = WriteScript(c.name, c.script);
    Result r = RunBinary("--headless --render none --data-dir " + data.string() + " --script " + script.string());
    EXPECT_EQ(r.code, 3) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.name << " -> " << r.err;
  }
}

// Every refused script ends with code 3, whether its path, its size or its nesting is the reason.
// The last part feeds a good script through standard input to show that this way in stays open
// although it is no named file.
TEST(Binary, ScriptsAreRegularFilesOfBoundedSizeAndDepthOrStandardInput) {
  fs::path dir = TempDir("script-files");
  fs::path fifo = dir / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // nothing ever writes to it: reading would block forever
  fs::path deep = dir / "deep.json";
  // Deep enough to overflow the stack of a recursive walk of the steps.
  std::ofstream(deep) << "[" << std::string(100000, '[') << std::string(100000, ']') << "]";
  fs::path big = dir / "big.json";
  {
    // The inner block closes the stream, so the file is flushed to its full size before the binary
    // reads it.
    std::ofstream out(big);
    out << "[";
    // Each step is 20 bytes long, so 900000 of them make 18 million bytes, above the limit of 16
    // MB. The last step, written after the loop without a comma, keeps the text valid JSON, so
    // size is the only thing wrong with it.
    for (int i = 0; i < 900000; ++i) out << "{\"wait\": 0.0000001},";
    out << "{\"wait\": 0}]";
  }
  struct Case {
    std::string script;
    const char* expect;
  };
  // The pipe and /dev/zero have to be refused by their file type before anything is read: the
  // first would block and the second never ends, so a check on the amount read would come too late
  // or not at all. A folder is no regular file either, but it has a message of its own.
  const Case cases[] = {
      {fifo.string(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.string(), "a folder, not a file"},
      {(dir / "missing.json").string(), "No such file"},
      {deep.string(), "deeper than 64 levels"},
      {big.string(), "larger than 16 MB"},
  };
  for (const Case& c : cases) {
    Result r = RunBinary("--headless --render none --data-dir " + (dir / "data").string() + " --script " + c.script);
    EXPECT_EQ(r.code, 3) << c.script << "\n" << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.script << " -> " << r.err;
  }
  fs::path ok = WriteScript("stdin", R"([{"wait": 0.1}, {"app": "quit"}])");
  // The lone dash selects standard input, and the last argument connects the script file to it;
  // the 0 before that means no file size limit. The quit step ends the run in the normal way,
  // hence exit code 0.
  Result r = RunBinary("--headless --render none --data-dir " + (dir / "data").string() + " --script -", "", 0, ok.string());
  EXPECT_EQ(r.code, 0) << r.err;
}

// The script waits 100 seconds and the limit is 1, so the limit is what ends the run. Reaching it
// counts as a failure with code 3, like a script step that fails, and the message has to name the
// option so that the two can be told apart.
TEST(Binary, MaxSecondsEndsARunThatNeverFinishes) {
  fs::path data = TempDir("max");
  fs::path script = WriteScript("long", R"([{"wait": 100}])");
  Result r = RunBinary("--headless --render none --max-seconds 1 --data-dir " + data.string() + " --script " + script.string());
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("--max-seconds"), std::string::npos) << r.err;
}

TEST(Binary, DumpStateHasEveryKeyInOrderAndTheStoreSurvivesTheRun) {
  fs::path data = TempDir("dump");
  fs::path script = WriteScript("dump", R"([{"wait": 0.2}, {"app": "pause"}, {"app": "resume"}])");
  // The dash sends the dump to standard output. The output is parsed as a whole below, so any
  // other line printed there would break the test.
  Result r = RunBinary("--headless --render none --data-dir " + data.string() + " --script " + script.string() +
                 " --dump-state -");
  ASSERT_EQ(r.code, 0) << r.err;
  // The ordered type keeps the keys as they stand in the text, while plain nlohmann::json sorts
  // them by name; with the plain type the order could not be checked. The false makes bad input a
  // discarded value instead of an exception, so the next assertion can print the output that
  // failed to parse.
  auto dump = nlohmann::ordered_json::parse(r.out, nullptr, false);
  ASSERT_TRUE(dump.is_object()) << r.out;
  std::vector<std::string> keys;
  for (auto it = dump.begin(); it != dump.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"prefs", "profile", "analytics", "userProperties", "log", "game", "hud",
                                            "winCard", "ads", "gallery", "skins", "settings", "rate", "resume", "toast",
                                            "album", "timelapse"}));
  EXPECT_TRUE(dump["log"].is_array());
  EXPECT_TRUE(dump["analytics"].is_array());
  EXPECT_TRUE(fs::exists(data / "prefs.sqlite3"));
  EXPECT_TRUE(fs::exists(data / "game.log"));
}

TEST(Binary, ScreenshotIsAPngOfTheRequestedSize) {
  fs::path data = TempDir("shot");
  fs::path png = data / "shot.png";
  Result r = RunBinary("--headless --render last --size 270x480 --data-dir " + data.string() + " --screenshot " + png.string());
  ASSERT_EQ(r.code, 0) << r.err;
  std::string bytes = ReadFile(png);
  // The highest byte read below is number 23, the last of the height, so a shorter file has to
  // stop the test here.
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // Puts four bytes together with the highest first, as PNG stores its numbers; the width starts
  // at byte 16 and the height at byte 20. The casts matter: 480 is stored as 00 00 01 E0, and E0
  // taken as a signed char would be negative and set all the upper bits of the result.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(be32(16), 270);
  EXPECT_EQ(be32(20), 480);
}

// The level stored in a data folder's store, 0 when there is none.
int StoredLevel(const fs::path& data) {
  auto store = db::Prefs::Open(data / "prefs.sqlite3");
  auto profile = nlohmann::json::parse(store->GetString("user_data"), nullptr, false);
  // The object test has to come first, because a text that does not parse gives a discarded value
  // that cannot be indexed. A missing "level" becomes null in this local copy only, which is no
  // integer and so gives 0.
  return profile.is_object() && profile["level"].is_number_integer() ? profile["level"].get<int>() : 0;
}

// A player's home whose user-dirs.dirs puts the pictures folder at `pictures` ("$HOME/..." or absolute).
std::string HomeWithPictures(const fs::path& home, const std::string& pictures) {
  // The returned text is meant for the env parameter of RunBinary. Pointing both the home and the
  // configuration folder into the test's own folder keeps the real user's settings out of the run
  // and the exported files out of the real pictures folder.
  fs::create_directories(home / "cfg");
  // The comment line and the desktop entry come before the one that matters, so the reader of this
  // file has to pass over lines it does not need.
  std::ofstream(home / "cfg" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                 << "XDG_PICTURES_DIR=\"" << pictures << "\"\n";
  return "HOME=" + home.string() + " XDG_CONFIG_HOME=" + (home / "cfg").string();
}

// A width of 0 stands for a file that could not be loaded, so tests check the width before they
// look at pixels.
struct Png {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, rows top to bottom
  // There is no range check: x must be below width and y below height. In an image 540 wide, the
  // pixel at 2, 1 is entry 542.
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

Png LoadPng(const fs::path& p) {
  Png png;
  SDL_Surface* loaded = IMG_Load(p.string().c_str());
  // Returns the empty image, so the failure shows up in the caller's check of the width, where
  // IMG_GetError still tells the reason.
  if (!loaded) return png;
  // Converting first gives every file the same layout of 32 bits a pixel, whatever format it was
  // saved in. The result is a separate surface, so the loaded one can be freed at once.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  png.width = s->w;
  png.height = s->h;
  // Rows are found through the pitch, in bytes, because a row may be longer than its pixels. The
  // mask drops the top byte, which carries no colour in this format and would spoil comparisons
  // between images.
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      png.rgb.push_back(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x] &
                        0xFFFFFFu);
  SDL_FreeSurface(s);
  return png;
}

// The script wins one level, and both exports are given as bare file names, which places them in
// the Doodlebloom folder under the pictures folder set in the player's configuration. The space in
// "My Pics" checks that such a folder name comes through whole.
TEST(Binary, AWonLevelExportsItsCardAndItsPictureAtHighResolutionIntoThePicturesFolder) {
  fs::path home = TempDir("export");
  fs::path script = WriteScript("export", R"([{"play_level": "right"}, {"wait": 1}])");
  Result r = RunBinary("--headless --render last --size 540x960 --data-dir " + (home / "data").string() + " --script " +
                           script.string() + " --export-card card.png --export-picture picture.png",
                       HomeWithPictures(home, "$HOME/My Pics"));
  ASSERT_EQ(r.code, 0) << r.err;
  const fs::path folder = home / "My Pics" / "Doodlebloom";

  // The picture: drawn again at 2048 px on its long side, on white, with the finished colours inside.
  Png picture = LoadPng(folder / "picture.png");
  ASSERT_GT(picture.width, 0) << IMG_GetError();
  // 2048 is more than either side of the 540x960 screen, so the picture cannot be a cut from the
  // frame on screen.
  EXPECT_EQ(std::max(picture.width, picture.height), 2048);
  EXPECT_GT(std::min(picture.width, picture.height), 512);
  // All four corners must be pure white, which shows that the background reaches every edge and
  // that nothing of the picture is cut off there.
  for (auto [x, y] : {std::pair{0, 0}, {picture.width - 1, 0}, {0, picture.height - 1}, {picture.width - 1, picture.height - 1}})
    EXPECT_EQ(picture.At(x, y), 0xFFFFFFu) << x << "," << y;
  std::size_t coloured = 0, dark = 0;
  for (std::uint32_t c : picture.rgb) {
    const int r8 = c >> 16, g8 = (c >> 8) & 0xFF, b8 = c & 0xFF;
    // The distance between the strongest and the weakest channel separates colour from grey: white
    // gives 0, a black or grey line gives close to 0, and a fill such as 200, 120, 40 gives 160.
    if (std::max({r8, g8, b8}) - std::min({r8, g8, b8}) > 60) ++coloured;  // a fill, not white or ink
    if (r8 + g8 + b8 < 150) ++dark;                                          // the ink of the lines
  }
  // At least a twentieth of the pixels must be coloured and at least a thousandth dark. The bounds
  // are loose on purpose in the sense that they tell a finished picture from an empty or an
  // unfilled one without fixing its exact look.
  EXPECT_GT(coloured, picture.rgb.size() / 20) << "the colours of the won level";
  EXPECT_GT(dark, picture.rgb.size() / 1000) << "the outline's ink";

  // The card: a part of the screen, smaller than it, and not one flat colour.
  Png card = LoadPng(folder / "card.png");
  ASSERT_GT(card.width, 0) << IMG_GetError();
  EXPECT_LE(card.width, 540);
  EXPECT_LT(card.height, 960);
  // A fifth of the screen is 103680 pixels, so a tiny cut fails here just as the full screen fails
  // the two checks above.
  EXPECT_GT(card.width * card.height, 540 * 960 / 5);
  EXPECT_NE(card.At(card.width / 2, card.height / 2), card.At(2, 2));

  // Written by renaming: no half file stays behind.
  std::vector<std::string> names;
  // The folder is listed in no particular order, so the names are sorted before the comparison. A
  // temporary file left behind would show up as a third name.
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"card.png", "picture.png"}));
}

// The pictures folder is placed below a regular file, so it cannot be created. The card goes to an
// absolute path, which does not depend on the pictures folder; its own folder "kept" does not
// exist beforehand, so the binary has to make it.
TEST(Binary, AnUnwritablePicturesFolderIsReportedAndLosesNothingElse) {
  fs::path home = TempDir("export-blocked");
  std::ofstream(home / "file") << "not a folder";
  fs::path script = WriteScript("export-blocked", R"([{"play_level": "right"}, {"wait": 1}])");
  const fs::path dump = home / "dump.json", card = home / "kept" / "card.png";
  Result r = RunBinary("--headless --render last --size 360x640 --data-dir " + (home / "data").string() + " --script " +
                           script.string() + " --export-picture picture.png --export-card " + card.string() +
                           " --dump-state " + dump.string(),
                       HomeWithPictures(home, (home / "file" / "Pictures").string()));
  // A failed export ends with 1, apart from the 2 of a usage or data folder error and the 3 of a
  // failed script.
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("cannot write " + (home / "file" / "Pictures" / "Doodlebloom" / "picture.png").string()),
            std::string::npos)
      << r.err;
  // The other export, the dump and the player's progress are all there.
  EXPECT_GT(LoadPng(card).width, 0);
  auto state = nlohmann::json::parse(ReadFile(dump), nullptr, false);
  ASSERT_TRUE(state.is_object());
  EXPECT_TRUE(state["winCard"].is_object());
  EXPECT_TRUE(fs::exists(home / "data" / "prefs.sqlite3"));
}

// The first run wins levels 1 to 3 and the second, on the same data folder, goes on with 4 and 5.
// The dump of the second run must therefore list five entries with the levels 5, 4, 3, 2, 1.
TEST(Binary, EveryWinAddsAnAlbumEntryWithItsThumbnailAndTheAlbumListsThemNewestFirstAcrossRuns) {
  fs::path data = TempDir("album");
  ASSERT_EQ(RunBinary("--headless --render none --autoplay 3 --data-dir " + data.string()).code, 0);
  Result r = RunBinary("--headless --render none --autoplay 2 --data-dir " + data.string() + " --dump-state -");
  ASSERT_EQ(r.code, 0) << r.err;
  auto dump = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(dump.is_object()) << r.out;
  const auto& album = dump["album"];
  EXPECT_EQ(album["stored"], true);
  ASSERT_EQ(album["entries"].size(), 5u) << album.dump();
  // Starting from the largest possible id lets the first entry pass the same comparison as all the
  // others.
  std::int64_t previousId = INT64_MAX;
  int expectLevel = 5;
  for (const auto& e : album["entries"]) {
    EXPECT_LT(e["id"].get<std::int64_t>(), previousId) << "newest first";
    previousId = e["id"].get<std::int64_t>();
    EXPECT_EQ(e["kind"], "level");
    EXPECT_EQ(e["index"], expectLevel--);
    EXPECT_EQ(e["accuracy"], 1.0);
    // Only the longer side is fixed at 256; the shorter one follows the shape of the picture.
    EXPECT_EQ(std::max(e["thumbnailWidth"].get<int>(), e["thumbnailHeight"].get<int>()), 256) << e.dump();
    EXPECT_EQ(e["hasRecording"], true) << "every level won is kept with its time-lapse";
    EXPECT_EQ(e["date"].get<std::string>().size(), 20u) << e.dump();
  }
}

// The first half saves twice in one run and inspects the files and the notice; the second half
// repeats the same script with a pictures folder that cannot be made, on a new data folder so that
// its level and album counts start from nothing.
TEST(Binary, TheSaveButtonKeepsTheCardAndThePictureAndAFailedSaveIsShownAndLosesNothing) {
  fs::path home = TempDir("save-button");
  fs::path script = WriteScript("save-button", R"([{"play_level": "right"}, {"wait": 1}, {"tap": "buttonSave"},
                                                   {"wait": 0.2}, {"tap": "buttonSave"}, {"wait": 0.2}])");
  const std::string run = "--headless --render none --size 360x640 --script " + script.string() + " --dump-state -";

  Result r = RunBinary(run + " --data-dir " + (home / "data").string(), HomeWithPictures(home, "$HOME/Pics"));
  ASSERT_EQ(r.code, 0) << r.err;
  auto state = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(state.is_object());
  const std::string notice = state["toast"]["shown"];
  const fs::path folder = home / "Pics" / "Doodlebloom";
  // Saved twice, the second time while the first one's notice is up: files in the order written.
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
  // Files written within the same clock tick compare by path. Even then a card comes before its
  // picture, because the two names first differ at "-card.png" against ".png", and the hyphen
  // sorts before the dot.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return std::pair(fs::last_write_time(a), a) < std::pair(fs::last_write_time(b), b);
  });
  // Two saves of two files each; fewer would mean that the second save had overwritten the first
  // or had not happened.
  ASSERT_EQ(files.size(), 4u);
  const fs::path card = files[0], picture = files[1];  // each save writes its card first
  EXPECT_EQ(card.filename().string().substr(0, 8), "level-1-");
  EXPECT_EQ(card.stem().string(), picture.stem().string() + "-card");
  // The notice in the final dump names the picture of the first save, although a second save came
  // after it: the first notice is still the one on screen.
  EXPECT_EQ(notice, "Saved " + picture.filename().string() + " and its card in ~/Pics/Doodlebloom");
  EXPECT_EQ(std::max(LoadPng(picture).width, LoadPng(picture).height), 2048);
  // The photo itself, not the win layout around it: about the photo frame's share of the screen.
  Png cut = LoadPng(card);
  // For the 360x640 screen this asks for a width between 121 and 269 and a height below 320, which
  // leaves out both the full screen and a small fragment.
  EXPECT_GT(cut.width, 360 / 3);
  EXPECT_LT(cut.width, 360 * 3 / 4);
  EXPECT_LT(cut.height, 640 / 2);
  EXPECT_NE(cut.At(cut.width / 2, cut.height / 2), cut.At(cut.width / 8, cut.height / 8));
  // The first save's notice, a dark strip over the top of the photo, is left out of the second card.
  auto darkAtTop = [](const Png& png) {
    int dark = 0;
    for (int y = 0; y < png.height / 8; ++y)
      for (int x = 0; x < png.width; ++x) {
        const std::uint32_t c = png.At(x, y);
        // The comparison is made after the sums and adds 1 or 0. A pixel counts as dark when its
        // three channels total less than 270, an average below 90.
        dark += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 90;
      }
    return dark;
  };
  // Confirms that the third file is the second save's card before it is compared; the suffix
  // "-card.png" is nine characters long.
  ASSERT_EQ(files[2].string().substr(files[2].string().size() - 9), "-card.png");
  EXPECT_EQ(darkAtTop(LoadPng(files[2])), darkAtTop(cut));

  // A pictures folder that cannot be made: the notice says so, the progress and the album are kept.
  std::ofstream(home / "file") << "not a folder";
  r = RunBinary(run + " --data-dir " + (home / "data2").string(),
                HomeWithPictures(home, (home / "file" / "Pictures").string()));
  ASSERT_EQ(r.code, 0) << r.err;
  state = nlohmann::json::parse(r.out, nullptr, false);
  const std::string failed = state["toast"]["shown"];
  // The folder as the player knows it and why, short enough for the notice: no whole file path.
  EXPECT_EQ(failed, "Could not save in ~/file/Pictures/Doodlebloom: cannot make its folder: Not a directory");
  EXPECT_EQ(StoredLevel(home / "data2"), 1) << "the level is won, not yet left";
  EXPECT_EQ(state["album"]["entries"].size(), 1u);
  auto store = db::Prefs::Open(home / "data2" / "prefs.sqlite3");
  EXPECT_TRUE(store->HasKey("user_data"));
  // Counts the entries in the store on disk, while the check on the dump sees what the running
  // game reported, so an entry kept only in memory would fail here.
  EXPECT_EQ(db::Album::Of(*store).Count(), 1u);
}

// The same data folder goes through three runs: one opens the album while it is still empty, one
// wins five levels, and one opens an entry and exports it. The first run has to come before the
// wins, or the empty panel would never be seen.
TEST(Binary, TheAlbumPanelListsTheWinsNewestFirstAndExportsTheOneOpened) {
  fs::path home = TempDir("album-panel");
  const fs::path data = home / "data";
  fs::path empty = WriteScript("album-empty", R"([{"until": "loading_done", "timeout": 20}, {"tap": "buttonAlbum"},
                                                 {"until": "album_shown", "timeout": 5}])");
  Result r = RunBinary("--headless --render none --data-dir " + data.string() + " --script " + empty.string() +
                       " --dump-state -");
  ASSERT_EQ(r.code, 0) << r.err;
  auto state = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_EQ(state["album"]["panel"]["cards"], 0);
  EXPECT_EQ(state["album"]["panel"]["emptyShown"], true);

  ASSERT_EQ(RunBinary("--headless --render none --autoplay 5 --data-dir " + data.string()).code, 0);
  // The second card is level 4: opened large, exported as it is stored.
  fs::path open = WriteScript("album-open", R"([{"until": "loading_done", "timeout": 20}, {"tap": "buttonAlbum"},
      {"until": "album_shown", "timeout": 5}, {"tap": "album_entry:1"}, {"until": "album_entry_shown", "timeout": 2},
      {"tap": "album_export"}, {"wait": 0.2}])");
  r = RunBinary("--headless --render none --data-dir " + data.string() + " --script " + open.string() +
                    " --dump-state -",
                HomeWithPictures(home, "$HOME/Pics"));
  ASSERT_EQ(r.code, 0) << r.err;
  state = nlohmann::json::parse(r.out, nullptr, false);
  const auto& album = state["album"];
  EXPECT_EQ(album["panel"]["cards"], 5);
  EXPECT_EQ(album["panel"]["emptyShown"], false);
  ASSERT_EQ(album["entries"].size(), 5u);
  // Cards are counted from 0 with the newest first: card 0 is level 5 and card 1, the one tapped
  // in the script, is level 4.
  EXPECT_EQ(album["entries"][1]["index"], 4);
  EXPECT_EQ(album["panel"]["openEntry"], album["entries"][1]["id"]);
  EXPECT_EQ(album["entries"][1]["hasRecording"], true);
  EXPECT_EQ(album["panel"]["watchShown"], true) << "an entry with a time-lapse offers to watch it";

  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(home / "Pics" / "Doodlebloom")) files.push_back(e.path());
  // The pictures folder is new in this test, so the single file in it must be the one just
  // exported.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().substr(0, 14), "album-level-4-");
  EXPECT_EQ(state["toast"]["shown"], "Saved " + files[0].filename().string() + " in ~/Pics/Doodlebloom");
  auto store = db::Prefs::Open(data / "prefs.sqlite3");
  const auto stored = db::Album::Of(*store).Find(album["entries"][1]["id"].get<std::int64_t>());
  ASSERT_TRUE(stored.has_value());
  const std::string bytes = ReadFile(files[0]);
  // The exported file has to equal the stored thumbnail byte for byte, so an export that decodes
  // the image and encodes it again fails even if it looks the same.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), stored->thumbnail);
}

// A first run leaves a real store at level 2, so there is something that the second instance could
// spoil. Comparing the bytes of the whole file catches any write, also one that leaves the level
// as it was.
TEST(Binary, ASecondInstanceOnTheSameDataFolderIsTurnedAwayAndWritesNothing) {
  fs::path data = TempDir("locked");
  ASSERT_EQ(RunBinary("--headless --render none --autoplay 1 --data-dir " + data.string()).code, 0);
  ASSERT_EQ(StoredLevel(data), 2);
  const std::string before = ReadFile(data / "prefs.sqlite3");

  // This test holds the folder as a running game would.
  db::DataDirLock owner;
  std::string error;
  // The lock is taken by this process and still held while the binary runs as another one, so the
  // refusal is tested between two processes as in real use.
  ASSERT_TRUE(owner.Acquire(data, error)) << error;
  Result r = RunBinary("--headless --render none --autoplay 2 --data-dir " + data.string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("another doodlebloom"), std::string::npos) << r.err;
  // One newline means a single line of output, without a second error following from the first.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(ReadFile(data / "prefs.sqlite3"), before);
}

TEST(Binary, AFailedSaveWarnsAndAFinalSaveThatFailsExitsTwoKeepingWhatWasSaved) {
  fs::path data = TempDir("unsaved");
  ASSERT_EQ(RunBinary("--headless --render none --autoplay 1 --data-dir " + data.string()).code, 0);
  ASSERT_EQ(StoredLevel(data), 2);
  const std::string before = ReadFile(data / "prefs.sqlite3");
  // A file size limit of 4 KiB makes every write of the store's journal fail, as a full disk does.
  fs::path script = WriteScript("unsaved", R"([{"play_level": "right"}, {"tap": "buttonNext"}, {"app": "pause"},
                                              {"app": "resume"}, {"wait": 0.5}])");
  Result r = RunBinary("--headless --render none --data-dir " + data.string() + " --script " + script.string() +
                           " --dump-state -",
                       "", 4);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("warning: the preferences store"), std::string::npos) << "the pause save:\n" << r.err;
  // The player is told on screen as well, by the notice that takes no touches.
  auto dump = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(dump.is_object()) << r.out;
  EXPECT_NE(dump["toast"]["shown"].get<std::string>().find("Progress not saved"), std::string::npos)
      << dump["toast"].dump();
  EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("progress since the last good save is lost"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(data / "prefs.sqlite3"), before) << "a failed save must not touch what was saved";
  // Besides having the same bytes, the store must still open and give the level of the last good
  // save.
  EXPECT_EQ(StoredLevel(data), 2);
}

// Each signal gets its own data folder and its own process. RunBinary cannot be used here, since
// it returns only when the binary has ended and gives no process id to send a signal to.
TEST(Binary, QuitSignalsSaveTheProgressAndExitLikeClosingTheWindow) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    fs::path data = TempDir(std::string("signal-") + sigabbrev_np(signal));
    // Level 7 reaches the store at the pause; level 9 only in memory, until the signal saves it.
    fs::path script = WriteScript("signal", R"([{"call": "ChooseLevel:7"}, {"app": "pause"}, {"app": "resume"},
                                               {"call": "ChooseLevel:9"}, {"wait": 100000}])");
    // The exec replaces the shell with env, and env in turn becomes the binary, so the process id
    // from fork belongs to the game itself. With a shell left in between, the signal would reach
    // the shell and its status would be the one collected.
    std::string cmd = "exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + std::string(DB_BINARY_DIR) +
                      "/bin/doodlebloom --headless --dev --render none --max-seconds 1000000 --data-dir " +
                      data.string() + " --script " + script.string() + " >/dev/null 2>&1 </dev/null";
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      // Reached only if the shell could not be started. _exit leaves the child without running the
      // exit handlers or flushing the output buffers it copied from the test process.
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    bool saved = false;
    // Looks every 50 ms, at most 600 times, so a slow start has about 30 seconds to bring level 7
    // to the store. The file is checked first, so the store is not opened here before the game has
    // made it.
    for (int i = 0; i < 600 && !saved; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      saved = fs::exists(data / "prefs.sqlite3") && StoredLevel(data) == 7;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the run is in its long wait by now (also under ASan)
    ::kill(pid, signal);
    int status = 0;
    // The child is signalled and collected before the check on saved, so a failed wait does not
    // leave a game running or a dead process behind.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(saved) << "the pause save never reached the store";
    // A signal left to its default action would end the process without a normal exit, and the
    // level 9 held in memory would be lost with it.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of quitting";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Level 7 was already on disk before the signal, so finding 9 proves that the quit itself
    // saved.
    EXPECT_EQ(StoredLevel(data), 9);
  }
}

TEST(Binary, MusicKeyAndCtrlQQuitSavingTheSwitchForTheNextRun) {
  fs::path data = TempDir("keys");
  // Ctrl+Q ends the run at once: the long wait after it never runs out.
  fs::path script = WriteScript("keys", R"([{"until": "loading_done", "timeout": 10}, {"key": "m"},
                                            {"key": "ctrl+q"}, {"wait": 500}])");
  // The limit of 100 seconds is shorter than the wait of 500. If Ctrl+Q did nothing, the run would
  // end at the limit with code 3 instead of 0.
  Result r = RunBinary("--headless --render none --max-seconds 100 --data-dir " + data.string() + " --script " +
                       script.string() + " --dump-state -");
  ASSERT_EQ(r.code, 0) << r.err;
  auto first = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(first.is_object()) << r.out;
  std::vector<std::string> log = first["log"];
  EXPECT_NE(std::find(log.begin(), log.end(), "music off (M)"), log.end());

  // A second run without a script starts from the stored preferences, so the 0 it reports for the
  // music must have been saved by the run before.
  r = RunBinary("--headless --render none --data-dir " + data.string() + " --dump-state -");
  ASSERT_EQ(r.code, 0) << r.err;
  auto next = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_EQ(next["prefs"]["music"], 0) << "quitting saved the switch:\n" << next["prefs"].dump();

  // F11 is one of the keys listed in the help for the window, but a script may not press it; the
  // step is refused and the message says which keys it takes.
  fs::path bad = WriteScript("badkey", R"([{"key": "f11"}])");
  r = RunBinary("--headless --render none --data-dir " + data.string() + " --script " + bad.string());
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("key takes"), std::string::npos) << r.err;
}

TEST(Binary, CheckContentPassesOnTheShippedPictures) {
  Result r = RunBinary("check-content");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // A folder that does not exist is a usage error with 2, while a folder that is there but fails
  // the check gives 1, as the test for other content folders shows.
  Result missing = RunBinary("check-content /no/such/folder");
  EXPECT_EQ(missing.code, 2);
}

// --content plays any content folder: one with a picture of its own is played to the win card; one
// without a playable level, or without a table, is a usage error naming the folder; check-content takes
// the same option.
TEST(Binary, ContentOptionPlaysAnotherFolder) {
  fs::path own = TempDir("content-own");
  fs::create_directories(own / "levels");
  // The picture is stored under a new name that only the table mentions, so it can be found only
  // by reading this folder's own table.
  fs::copy_file(fs::path(DB_SOURCE_DIR) / "content/levels/sun.json", own / "levels/only.json");
  std::ofstream(own / "levels.json") << R"({"levelTemplates": ["only.json"], "levelGalleryTemplates": []})";
  fs::path data = TempDir("content-data");
  Result played = RunBinary("--headless --render none --autoplay 1 --dump-state - --data-dir " + data.string() +
                            " --content " + own.string());
  ASSERT_EQ(played.code, 0) << played.err;
  nlohmann::json dump = nlohmann::json::parse(played.out, nullptr, false);
  ASSERT_FALSE(dump.is_discarded()) << played.out;
  // The table has a single level, yet winning it moves the player on to level 2: the level number
  // counts past the end of the table.
  EXPECT_EQ(dump["profile"]["level"], 2);
  EXPECT_EQ(RunBinary("check-content --content " + own.string()).code, 0);
  // The option is accepted on either side of the command word.
  EXPECT_EQ(RunBinary("--content " + own.string() + " check-content").code, 0);

  fs::path empty = TempDir("content-empty");
  fs::create_directories(empty / "levels");
  std::ofstream(empty / "levels.json") << R"({"levelTemplates": [], "levelGalleryTemplates": []})";
  Result none = RunBinary("--headless --render none --data-dir " + data.string() + " --content " + empty.string());
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("has no playable level"), std::string::npos) << none.err;
  // The same folder gives 2 when it is to be played, since the run cannot start, and 1 here, since
  // the check ran and found the content wanting.
  EXPECT_EQ(RunBinary("check-content --content " + empty.string()).code, 1);

  Result missing = RunBinary("--headless --render none --data-dir " + data.string() + " --content /no/such/folder");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("no level table"), std::string::npos) << missing.err;
  for (const fs::path& p : {own, data, empty}) fs::remove_all(p);
}

}  // namespace

// The time-lapse replays the level exactly: the frame after a watched replay is, pixel for pixel, the frame
// the level was won with in a run that never watched it.
TEST(Binary, AWatchedTimeLapseEndsOnTheVeryFrameTheLevelWasWonWith) {
  // The two runs use separate data folders, so both start as a new player and win level 1 under
  // the same conditions. Sharing one folder would let the second run start after the first one's
  // win.
  fs::path home = TempDir("timelapse");
  // Both runs end one frame after the card has come up, then a second later.
  fs::path won = WriteScript("won", R"([{"play_level": "right"}, {"until": "win_shown"}, {"wait": 1}])");
  fs::path watched = WriteScript("watched", R"([{"play_level": "right"}, {"until": "win_shown"}, {"wait": 1},
      {"tap": "buttonWatch"}, {"until": "replay_playing", "timeout": 30}, {"until": "replay_done", "timeout": 200},
      {"until": "win_shown"}, {"until": "win_shown"}, {"wait": 1}])");
  const std::string common = " --headless --render last --size 540x960 --remove-ads yes";
  Result a = RunBinary(common + " --data-dir " + (home / "a").string() + " --script " + won.string() + " --screenshot " +
                       (home / "won.png").string());
  ASSERT_EQ(a.code, 0) << a.err;
  Result b = RunBinary(common + " --data-dir " + (home / "b").string() + " --script " + watched.string() + " --screenshot " +
                       (home / "watched.png").string() + " --dump-state " + (home / "dump.json").string());
  ASSERT_EQ(b.code, 0) << b.err;

  // Without the false argument a dump that does not parse throws, which the test framework reports
  // as a failure of this test.
  auto dump = nlohmann::json::parse(ReadFile(home / "dump.json"));
  const auto& tl = dump["timelapse"];
  EXPECT_EQ(tl["replay"]["finished"], 1) << tl.dump();
  EXPECT_EQ(tl["replay"]["state"], "idle");
  EXPECT_EQ(tl["last"]["level"], 1);
  EXPECT_GT(tl["last"]["frames"].get<int>(), 300);
  EXPECT_TRUE(tl["watchShown"].get<bool>());
  EXPECT_EQ(StoredLevel(home / "a"), StoredLevel(home / "b")) << "watching keeps no progress";

  Png original = LoadPng(home / "won.png"), replayed = LoadPng(home / "watched.png");
  // A width of 540 also rules out an image that failed to load. Equal sizes are asserted before
  // the loop, because it uses one index for both images.
  ASSERT_EQ(original.width, 540) << IMG_GetError();
  ASSERT_EQ(replayed.width, original.width);
  ASSERT_EQ(replayed.height, original.height);
  std::size_t differ = 0;
  // Every unequal pair adds 1, so a failure tells how many pixels are off and not merely that some
  // are.
  for (std::size_t i = 0; i < original.rgb.size(); ++i) differ += original.rgb[i] != replayed.rgb[i];
  EXPECT_EQ(differ, 0u) << "pixels that differ between the won frame and the replayed one";
}

// Watched from the album in a later run: the kept recording plays, and the game then loads again where
// the player is, with nothing of the replay kept.
TEST(Binary, AnAlbumTimeLapseFromAnEarlierRunPlaysAndTheGameComesBackAsItWas) {
  // The first run wins level 1, which leaves one album entry with its recording and the player at
  // level 2. The second run plays that recording, and afterwards the level, the number of entries
  // and the store must all be as the first run left them.
  fs::path data = TempDir("albumwatch");
  ASSERT_EQ(RunBinary("--headless --render none --autoplay 1 --data-dir " + data.string()).code, 0);
  fs::path script = WriteScript("albumwatch", R"([{"until": "loading_done"}, {"call": "WatchAlbum:1:16"},
      {"until": "replay_playing", "timeout": 30}, {"until": "replay_done", "timeout": 200}, {"wait": 3},
      {"until": "loading_done"}])");
  Result r = RunBinary("--headless --render none --data-dir " + data.string() + " --script " + script.string() +
                       " --dump-state -");
  ASSERT_EQ(r.code, 0) << r.err;
  auto dump = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(dump.is_object()) << r.out;
  EXPECT_EQ(dump["timelapse"]["replay"]["finished"], 1) << dump["timelapse"].dump();
  EXPECT_EQ(dump["timelapse"]["replay"]["origin"], "album");
  EXPECT_FALSE(dump["timelapse"]["replaying"].get<bool>());
  EXPECT_EQ(dump["game"]["level"], 2) << "the player's own level again";
  EXPECT_EQ(dump["album"]["entries"].size(), 1u) << "a replay adds no entry";
  // The store is read once more from disk, since the dump only shows what the running game held at
  // its end.
  EXPECT_EQ(StoredLevel(data), 2);
}

// A gallery picture is recorded from its play to its win and kept with its album entry; watched from the
// album in a later run it plays to the same win: the same strokes in every area and the same screen once
// the card takes touches, but for the confetti, whose pieces fly a little differently.
TEST(Binary, AGalleryPictureIsRecordedAndItsAlbumTimeLapseEndsOnTheSameWin) {
  // Both runs share one data folder, because the second has to find the entry and the recording
  // that the first one stored.
  fs::path home = TempDir("gallerywatch");
  fs::path won = WriteScript("gallerywon", R"([{"until": "loading_done", "timeout": 10},
      {"tap": "rectTransformGallery"}, {"until": "gallery_shown", "timeout": 5}, {"tap": "gallery_item:0"},
      {"until": "gallery_play_shown", "timeout": 5}, {"play_gallery": "picture"}, {"until": "win_shown", "timeout": 10}])");
  fs::path watched = WriteScript("gallerywatched", R"([{"until": "loading_done", "timeout": 10},
      {"call": "WatchAlbum:1:1"}, {"until": "replay_playing", "timeout": 30}, {"until": "replay_done", "timeout": 200},
      {"until": "win_shown", "timeout": 2}])");
  const std::string common = " --headless --render last --size 540x960 --remove-ads yes --data-dir " + (home / "data").string();
  Result a = RunBinary(common + " --script " + won.string() + " --screenshot " + (home / "won.png").string() +
                       " --dump-state " + (home / "won.json").string());
  ASSERT_EQ(a.code, 0) << a.err;
  auto first = nlohmann::json::parse(ReadFile(home / "won.json"));
  ASSERT_EQ(first["album"]["entries"].size(), 1u);
  EXPECT_EQ(first["album"]["entries"][0]["kind"], "gallery");
  EXPECT_TRUE(first["album"]["entries"][0]["hasRecording"].get<bool>());
  EXPECT_TRUE(first["timelapse"]["last"]["gallery"].get<bool>());
  // The first gallery item was tapped, and gallery items are counted from 0, so this is the index
  // of a picture and not a level number.
  EXPECT_EQ(first["timelapse"]["last"]["level"], 0);
  EXPECT_FALSE(first["gallery"]["plateShown"].get<bool>()) << "the win card's ribbon, not the title, at the top";
  // The run quit on the win card, before DONE: the picture is still stored as finished.
  auto stored = nlohmann::json::parse(db::Prefs::Open(home / "data" / "prefs.sqlite3")->GetString("user_data"));
  // The list holds index 0 and nothing else: the one picture that was finished.
  EXPECT_EQ(stored["completedGalleryList"], nlohmann::json::array({0})) << stored.dump();

  Result b = RunBinary(common + " --script " + watched.string() + " --screenshot " + (home / "watched.png").string() +
                       " --dump-state " + (home / "watched.json").string());
  ASSERT_EQ(b.code, 0) << b.err;
  auto second = nlohmann::json::parse(ReadFile(home / "watched.json"));
  EXPECT_EQ(second["timelapse"]["replay"]["finished"], 1) << second["timelapse"].dump();
  EXPECT_EQ(second["timelapse"]["replay"]["message"], "");
  EXPECT_EQ(second["game"]["drawMode"], "Gallery");
  // Compares the whole description of the areas from both dumps, so a difference that the
  // screenshots do not show is found as well.
  EXPECT_EQ(second["game"]["areas"], first["game"]["areas"]) << "every area drawn and filled as it was";
  EXPECT_EQ(second["album"]["entries"].size(), 1u) << "a replay adds no entry";

  Png original = LoadPng(home / "won.png"), replayed = LoadPng(home / "watched.png");
  ASSERT_EQ(original.width, 540) << IMG_GetError();
  ASSERT_EQ(replayed.width, original.width);
  ASSERT_EQ(replayed.height, original.height);
  // The confetti falls through the top rows; below them the frames are the same to the pixel.
  std::size_t differ = 0;
  // The first 420 rows, 226800 pixels at this width, are skipped. That leaves the lower 540 of the
  // 960 rows to be compared.
  for (std::size_t i = 420u * static_cast<std::size_t>(original.width); i < original.rgb.size(); ++i)
    differ += original.rgb[i] != replayed.rgb[i];
  EXPECT_EQ(differ, 0u) << "pixels that differ below the confetti between the won frame and the replayed one";
}

// --export-timelapse replays the level won in the run into an animated GIF in the pictures folder; a run
// with nothing to replay says so, exits 1 and still writes its dump.
TEST(Binary, ExportTimelapseWritesAnAnimatedGifOfTheLevelWonOrSaysThereIsNone) {
  fs::path home = TempDir("timelapse-gif");
  fs::path script = WriteScript("timelapse-gif", R"([{"play_level": "right"}, {"wait": 1}])");
  // Drawing is switched off for the run itself, yet the export must still produce its frames; they
  // are expected at 270x480, half the width and half the height of the screen.
  Result r = RunBinary("--headless --render none --size 540x960 --data-dir " + (home / "data").string() + " --script " +
                           script.string() + " --export-timelapse level.gif",
                       HomeWithPictures(home, "$HOME/Pictures"));
  ASSERT_EQ(r.code, 0) << r.err;
  const fs::path gifPath = home / "Pictures" / "Doodlebloom" / "level.gif";
  int err = 0;
  GifFileType* gif = DGifOpenFileName(gifPath.string().c_str(), &err);
  ASSERT_TRUE(gif) << GifErrorString(err);
  // Reads every frame into memory. The frame count and the per-frame delays used below are there
  // only after this call.
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->SWidth, 270);
  EXPECT_EQ(gif->SHeight, 480);
  EXPECT_GT(gif->ImageCount, 20) << "a frame for every 0.4 s of the level";
  int centiseconds = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    // The delay of a frame is kept in an extension block in hundredths of a second. The block is
    // filled only when the call returns GIF_OK, so a frame without one adds nothing to the sum.
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) centiseconds += gcb.DelayTime;
  }
  // 300 hundredths are 3 seconds, so the animation has to play for longer than that in all.
  EXPECT_GT(centiseconds, 300);
  DGifCloseFile(gif, &err);
  EXPECT_LT(fs::file_size(gifPath), 1024u * 1024u) << "a time-lapse stays small";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(gifPath.parent_path())) names.push_back(e.path().filename().string());
  // With one file expected there is no order to settle; a temporary file left behind would make
  // the list longer and fail the comparison.
  EXPECT_EQ(names, std::vector<std::string>{"level.gif"});
  EXPECT_NE(ReadFile(home / "data" / "game.log").find("the time-lapse of level 1"), std::string::npos);

  fs::path empty = TempDir("timelapse-none");
  // No script and no autoplay are given, so nothing is won in this run. The failed export gives
  // exit code 1 and must leave no empty GIF behind, while the dump asked for in the same command
  // is still written.
  Result none = RunBinary("--headless --render none --data-dir " + (empty / "data").string() + " --export-timelapse " +
                          (empty / "x.gif").string() + " --dump-state " + (empty / "dump.json").string());
  EXPECT_EQ(none.code, 1) << none.err;
  EXPECT_NE(none.err.find("no level was won in this run"), std::string::npos) << none.err;
  EXPECT_FALSE(fs::exists(empty / "x.gif"));
  EXPECT_TRUE(fs::exists(empty / "dump.json"));
}
