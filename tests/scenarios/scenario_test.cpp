// Whole levels played by the real binary through scripts, checked through its state dump: the score on
// the photo card, the skin marker, which ads the stages and navigation ask for, and going back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/prefs.h"
#include "presentation/random_string_extentions.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct GameRun {
  int code = -1;
  std::string err;
  json dump;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the binary headless (no rendering) with its data folder in `dir` (made if missing, kept), and
// reads its dump.
GameRun RunGameIn(const fs::path& dir, const std::string& args) {
  fs::create_directories(dir);
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + std::string(DB_BINARY_DIR) +
                    "/bin/doodlebloom --headless --render none --data-dir " + (dir / "data").string() +
                    " --dump-state " + (dir / "dump.json").string() + " " + args + " >/dev/null 2>" +
                    (dir / "err").string() + " </dev/null";
  int status = std::system(cmd.c_str());
  GameRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFile(dir / "err");
  r.dump = json::parse(ReadFile(dir / "dump.json"), nullptr, false);
  fs::remove(dir / "dump.json");
  return r;
}

// The same, but the run is ended by SIGTERM (as a session's logout ends it) once `ready` holds for the
// store in `dir`; its dump is read as after a normal end.
template <class Ready>
GameRun RunGameInUntilSignalled(const fs::path& dir, const std::string& args, Ready ready) {
  fs::create_directories(dir);
  std::string cmd = "exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + std::string(DB_BINARY_DIR) +
                    "/bin/doodlebloom --headless --render none --max-seconds 1000000 --data-dir " +
                    (dir / "data").string() + " --dump-state " + (dir / "dump.json").string() + " " + args +
                    " >/dev/null 2>" + (dir / "err").string() + " </dev/null";
  GameRun r;
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid <= 0) return r;
  bool seen = false;
  for (int i = 0; i < 1200 && !seen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen = fs::exists(dir / "data" / "prefs.sqlite3") && ready(*db::Prefs::Open(dir / "data" / "prefs.sqlite3"));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // well into the script's long wait
  ::kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = seen && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFile(dir / "err");
  r.dump = json::parse(ReadFile(dir / "dump.json"), nullptr, false);
  fs::remove(dir / "dump.json");
  return r;
}

// A data folder in `dir` whose profile stands at `level`, and optionally a stored resume point.
void StartAtLevel(const fs::path& dir, int level, const std::string& point = "") {
  std::unique_ptr<db::Prefs> store = db::Prefs::Open(dir / "data" / "prefs.sqlite3");
  store->SetString("user_data", "{\"level\":" + std::to_string(level) + "}");
  if (!point.empty()) store->SetString("level_resume", point);
  ASSERT_TRUE(store->Save());
}

bool Logged(const json& dump, const std::string& text) {
  for (const auto& line : dump["log"])
    if (line.dump().find(text) != std::string::npos) return true;
  return false;
}

fs::path FreshDir() {
  static int counter = 0;
  fs::path dir = fs::temp_directory_path() /
                 ("doodlebloom-scenario-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  fs::remove_all(dir);
  return dir;
}

// The same on a fresh data folder, removed afterwards.
GameRun RunGame(const std::string& args) {
  fs::path dir = FreshDir();
  GameRun r = RunGameIn(dir, args);
  fs::remove_all(dir);
  return r;
}

GameRun RunScript(const std::string& name, const std::string& extra = "") {
  return RunGame("--script " + std::string(DB_SCENARIO_DIR) + "/" + name + " " + extra);
}

std::vector<std::string> Placements(const json& dump) {
  std::vector<std::string> out;
  for (const auto& r : dump["ads"]["requests"]) out.push_back(r["placement"].get<std::string>());
  return out;
}

bool InList(std::span<const char* const> list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

TEST(Scenario, AutoplayingThreeLevelsReachesLevelFourWithThreeFinishes) {
  GameRun r = RunGame("--autoplay 3");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.dump["profile"]["level"], 4);
  EXPECT_EQ(r.dump["game"]["level"], 4);
  EXPECT_EQ(r.dump["game"]["drawMode"], "Line");
  int finishes = 0, starts = 0;
  for (const auto& e : r.dump["analytics"]) {
    if (e["name"] != "level_status") continue;
    const auto& action = e["params"][0];
    EXPECT_EQ(action[0], "action_name");
    if (action[1] == "_finish") ++finishes;
    if (action[1] == "_start") ++starts;
  }
  EXPECT_EQ(finishes, 3);
  // Level 1 starts before the analytics layer has answered its dependency check, so its start is lost.
  EXPECT_EQ(starts, 3);
  // From level minLevelShowForceAds (2) on, moving to the next level asks for an interstitial.
  EXPECT_EQ(Placements(r.dump), (std::vector<std::string>{"next_level", "next_level"}));
  EXPECT_EQ(r.dump["userProperties"]["unlock_level"], "1") << "first session";
  EXPECT_EQ(r.dump["userProperties"]["status_remove_ads"], "false");
}

TEST(Scenario, TheCardShowsTheShareOfRightAreasAndItsPraise) {
  struct Case {
    const char* script;
    const char* text;
    float fill;
    bool perfect;
  };
  const Case cases[] = {
      {"percent_one_of_three.json", "34 % ", 1.0f / 3.0f, false},
      {"percent_two_of_three.json", "67 % ", 2.0f / 3.0f, false},
      {"percent_all.json", "100 % ", 1.0f, true},
      {"percent_none.json", "0 % ", 0.0f, false},
  };
  for (const Case& c : cases) {
    GameRun r = RunScript(c.script);
    ASSERT_EQ(r.code, 0) << c.script << ": " << r.err;
    const json& card = r.dump["winCard"];
    EXPECT_TRUE(card["shown"].get<bool>()) << c.script;
    EXPECT_EQ(card["textAccuracy"], c.text) << c.script;
    EXPECT_NEAR(card["fillAmount"].get<double>(), c.fill, 1e-6) << c.script;
    const std::string comment = card["textComment"].get<std::string>();
    auto list = c.perfect ? db::RandomStringExtentions::PerfectPraiseWords()
                          : db::RandomStringExtentions::OtherPraiseWords();
    EXPECT_TRUE(InList(list, comment)) << c.script << ": " << comment;
    EXPECT_FALSE(card["textName"].get<std::string>().empty()) << "the avatar's player name";
    EXPECT_TRUE(r.dump["hud"]["winShown"].get<bool>());
    EXPECT_EQ(r.dump["profile"]["level"], 1) << "winning does not advance the level";
  }
}

TEST(Scenario, ReachingLevelTenTurnsTheSkinMarkerOnAndElevenDoesNot) {
  GameRun from9 = RunScript("skin_marker_from_9.json", "--dev");
  ASSERT_EQ(from9.code, 0) << from9.err;
  EXPECT_EQ(from9.dump["profile"]["level"], 10);
  EXPECT_TRUE(from9.dump["profile"]["isNotifySkin"].get<bool>());
  EXPECT_TRUE(from9.dump["hud"]["skinNotification"].get<bool>());

  GameRun from10 = RunScript("skin_marker_from_10.json", "--dev");
  ASSERT_EQ(from10.code, 0) << from10.err;
  EXPECT_EQ(from10.dump["profile"]["level"], 11);
  EXPECT_FALSE(from10.dump["profile"]["isNotifySkin"].get<bool>());
  EXPECT_FALSE(from10.dump["hud"]["skinNotification"].get<bool>());
}

TEST(Scenario, StageEndInterstitialsStartAtLevelFive) {
  GameRun r = RunScript("stage_ads_level_5.json", "--dev");
  ASSERT_EQ(r.code, 0) << r.err;
  // Level 5 (a level past the table's end, drawn from the middle ones) with minLevelShowForceAds 2 and
  // levelShowAdsPlus 3: the colour stage's entry and every area but the last.
  std::vector<std::string> placements = Placements(r.dump);
  ASSERT_FALSE(placements.empty());
  EXPECT_EQ(placements.front(), "draw_line_done");
  const auto areas = r.dump["game"]["colorAreaCount"].get<std::size_t>();
  EXPECT_EQ(std::count(placements.begin(), placements.end(), "draw_color_done"), static_cast<long>(areas - 1));
  EXPECT_EQ(placements.size(), areas);

  GameRun level1 = RunScript("percent_all.json");
  ASSERT_EQ(level1.code, 0) << level1.err;
  EXPECT_TRUE(Placements(level1.dump).empty()) << "level 1 asks for none";
}

TEST(Scenario, GoingBackReplaysOneStep) {
  GameRun line = RunScript("back_line_stage.json");
  ASSERT_EQ(line.code, 0) << line.err;
  EXPECT_EQ(line.dump["game"]["drawMode"], "Line");
  EXPECT_EQ(line.dump["game"]["currentMasterOutlineIndex"], 0) << "back from an untouched outline 1 to outline 0";
  EXPECT_FALSE(line.dump["game"]["outline"]["isCompleted"].get<bool>()) << "outline 0 is traced anew";
  EXPECT_EQ(line.dump["game"]["outline"]["drawLength"], 0.0);

  GameRun area = RunScript("back_first_area.json");
  ASSERT_EQ(area.code, 0) << area.err;
  EXPECT_EQ(area.dump["game"]["drawMode"], "Line");
  EXPECT_EQ(area.dump["game"]["currentMasterOutlineIndex"], area.dump["game"]["outlineCount"].get<int>() - 1);
  EXPECT_FALSE(area.dump["hud"]["colorButtonsShown"].get<bool>());

  GameRun partly = RunScript("back_partly_painted_area.json");
  ASSERT_EQ(partly.code, 0) << partly.err;
  const json& g = partly.dump["game"];
  EXPECT_EQ(g["drawMode"], "Color");
  EXPECT_EQ(g["currentColorAreaIndex"], 1);
  EXPECT_EQ(g["area"]["drawLength"], 0.0) << "the partly painted area is cleared";
  EXPECT_TRUE(g["areas"][0]["isFilled"].get<bool>()) << "the area before keeps its paint";
}

// The window's keys: Esc leaves a gallery picture for the list, closes the list (back to the regular
// levels) and closes the settings panel; M switches the music through the panel's own switch.
TEST(Scenario, EscGoesBackPanelByPanelAndMSwitchesTheMusic) {
  GameRun r = RunScript("keys_back_and_music.json");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.dump["game"]["drawMode"], "Line") << "back at the regular levels";
  EXPECT_FALSE(r.dump["gallery"]["shown"].get<bool>());
  EXPECT_FALSE(r.dump["gallery"]["inPlayShown"].get<bool>());
  EXPECT_FALSE(r.dump["settings"]["shown"].get<bool>());
  EXPECT_FALSE(r.dump["settings"]["musicEnabled"].get<bool>());
  EXPECT_EQ(r.dump["settings"]["mixer"]["MusicVolume"], -80.0);
}

TEST(Scenario, AScriptStepThatCannotBeDoneFailsTheRun) {
  std::string path = (fs::temp_directory_path() / ("doodlebloom-bad-" + std::to_string(::getpid()) + ".json")).string();
  std::ofstream(path) << R"([{"scribble": "area"}])";
  GameRun r = RunGame("--script " + path);
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("not in the colour stage"), std::string::npos) << r.err;
  std::ofstream(path) << R"([{"play_level": "best"}])";
  r = RunGame("--script " + path);
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("play_level takes"), std::string::npos) << r.err;
  fs::remove(path);
}

// Music and vibration switched off in the settings panel: the mixer silences music at once, and the
// switches are still off, with music still silent, when the game is started again.
TEST(Scenario, SwitchesSetInTheSettingsPanelActAtOnceAndSurviveARestart) {
  fs::path dir = FreshDir();
  GameRun first = RunGameIn(dir, "--script " + std::string(DB_SCENARIO_DIR) + "/settings_music_off.json");
  ASSERT_EQ(first.code, 0) << first.err;
  const json& s = first.dump["settings"];
  EXPECT_EQ(s["musicEnabled"], false);
  EXPECT_EQ(s["soundEnabled"], true);
  EXPECT_EQ(s["vibrateEnabled"], false);
  EXPECT_EQ(s["mixer"]["MusicVolume"], -80.0);
  EXPECT_EQ(s["mixer"]["EffectVolume"], 0.0);
  EXPECT_EQ(s["shown"], false);  // closed
  EXPECT_EQ(first.dump["prefs"]["music"], 0);
  EXPECT_EQ(first.dump["prefs"]["vibrate"], 0);

  GameRun again = RunGameIn(dir, "");
  fs::remove_all(dir);
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.dump["settings"]["musicEnabled"], false);
  EXPECT_EQ(again.dump["settings"]["vibrateEnabled"], false);
  EXPECT_EQ(again.dump["settings"]["mixer"]["MusicVolume"], -80.0);
}

// The colour-blind aid switched on in the settings panel: the buttons show their shapes and names and the
// pencil the chosen one's shape; it is stored under its own key beside the other switches (which keep
// their integers) and is still on after a restart. A new player starts without it.
TEST(Scenario, TheColourAidIsStoredAndStillOnAfterARestart) {
  fs::path dir = FreshDir();
  GameRun first = RunGameIn(dir, "--script " + std::string(DB_SCENARIO_DIR) + "/colour_aid_on.json");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.dump["settings"]["colourAidEnabled"], true);
  EXPECT_EQ(first.dump["prefs"]["colourAid"], 1);
  for (const char* key : {"music", "sound", "vibrate"}) EXPECT_EQ(first.dump["prefs"][key], 1) << key;
  const json marks = json::parse(R"([{"symbol": "circle", "name": "Yellow"}, {"symbol": "triangle", "name": "Azure"},
                                     {"symbol": "square", "name": "Purple"}])");
  EXPECT_EQ(first.dump["hud"]["colourAid"], marks);
  EXPECT_EQ(first.dump["hud"]["pencilSymbol"], "triangle");

  // The level resumes with B chosen again, and the pencil carries B's shape.
  GameRun again = RunGameIn(dir, "--script " + std::string(DB_SCENARIO_DIR) + "/colour_aid_resume.json");
  fs::remove_all(dir);
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.dump["settings"]["colourAidEnabled"], true);
  EXPECT_EQ(again.dump["hud"]["colourAid"], marks);
  EXPECT_EQ(again.dump["hud"]["pencilSymbol"], "triangle");

  GameRun fresh = RunScript("colour_stage_choose_c.json");
  ASSERT_EQ(fresh.code, 0) << fresh.err;
  EXPECT_EQ(fresh.dump["settings"]["colourAidEnabled"], false);
  EXPECT_EQ(fresh.dump["hud"]["colourAid"], json::parse("[null, null, null]"));
  EXPECT_TRUE(fresh.dump["hud"]["pencilSymbol"].is_null());
}

// The gallery through the binary: picture 0 played to its win and shown done, then picture 1 (unlocked
// on an earlier day) left through the back button after two areas; after a restart it resumes there.
TEST(Scenario, AGalleryPictureIsWonAndShownDoneAndOneLeftMidwayResumesAfterARestart) {
  fs::path dir = FreshDir();
  {
    std::unique_ptr<db::Prefs> store = db::Prefs::Open(dir / "data" / "prefs.sqlite3");
    store->SetString("user_data", R"({"level":1,"unlockGalleryList":[1]})");
    ASSERT_TRUE(store->Save());
  }
  GameRun first = RunGameIn(dir, "--script " + std::string(DB_SCENARIO_DIR) + "/gallery_win_then_leave.json");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.dump["profile"]["completedGalleryList"], json::array({0}));
  ASSERT_GE(first.dump["profile"]["stepBeginGallery"].size(), 2u);
  EXPECT_EQ(first.dump["profile"]["stepBeginGallery"][1], 2) << "left at its third area";
  const json& gallery = first.dump["gallery"];
  EXPECT_TRUE(gallery["shown"].get<bool>());
  EXPECT_TRUE(gallery["entries"][0]["completed"].get<bool>());
  EXPECT_FALSE(gallery["entries"][1]["locked"].get<bool>());
  EXPECT_EQ(gallery["galleryLevel"], 1);

  GameRun again = RunGameIn(dir, "--script " + std::string(DB_SCENARIO_DIR) + "/gallery_resume.json");
  fs::remove_all(dir);
  ASSERT_EQ(again.code, 0) << again.err;
  const json& game = again.dump["game"];
  EXPECT_EQ(game["drawMode"], "Gallery");
  EXPECT_EQ(game["currentColorAreaIndex"], 2);
  ASSERT_GE(game["areas"].size(), 3u);
  EXPECT_TRUE(game["areas"][0]["isFilled"].get<bool>());
  EXPECT_TRUE(game["areas"][1]["isFilled"].get<bool>());
  EXPECT_FALSE(game["areas"][2]["isFilled"].get<bool>());
  EXPECT_EQ(again.dump["gallery"]["entries"][0]["completed"], true) << "the win was kept";
}

// At level ten the second pencil waits: a rewarded house ad watched to the end unlocks it, a tap
// chooses it, and the next outline is traced with it.
TEST(Scenario, AtLevelTenTheSecondPencilIsUnlockedByAHouseAdChosenAndTracesWith) {
  GameRun r = RunScript("skin_unlock_level_10.json", "--dev");
  ASSERT_EQ(r.code, 0) << r.err;
  const json& s = r.dump["skins"];
  EXPECT_EQ(s["level"], 10);
  EXPECT_EQ(s["unlockSkinIndex"], 1);
  EXPECT_EQ(s["currentPencil"], 1);
  EXPECT_EQ(s["isNotifySkin"], false);
  EXPECT_EQ(s["pencil"], "Pencil1");
  EXPECT_EQ(s["entries"][1]["state"], "unlocked");
  EXPECT_EQ(s["entries"][1]["selected"], true);
  EXPECT_EQ(s["entries"][2]["state"], "level_locked");
  int rewarded = 0;
  for (const auto& q : r.dump["ads"]["requests"])
    if (q["placement"] == "rewarded_unlock_skin_pen" && q["outcome"] == "rewarded") ++rewarded;
  EXPECT_EQ(rewarded, 1);
  EXPECT_GE(r.dump["game"]["currentMasterOutlineIndex"], 1);  // the first outline was traced
  EXPECT_EQ(r.dump["prefs"]["user_data"].get<std::string>().find("\"currentPencil\":1") != std::string::npos, true);
}

// Level 2 left mid-colouring: two areas confirmed (buttons A and C), the third's colour chosen, then the
// window closed. The next start shows the level as it was left — every outline inked, the two areas
// filled, the third waiting with its colour — and once finished the card counts the choices made before
// the quit.
TEST(Scenario, ALevelQuitMidColouringResumesWhereItWasLeftAndTheCardCountsEveryChoice) {
  fs::path dir = FreshDir();
  {
    std::unique_ptr<db::Prefs> store = db::Prefs::Open(dir / "data" / "prefs.sqlite3");
    store->SetString("user_data", R"({"level":2})");
    ASSERT_TRUE(store->Save());
  }
  const std::string scripts = std::string(DB_SCENARIO_DIR) + "/";
  GameRun first = RunGameIn(dir, "--script " + scripts + "resume_quit_mid_colouring.json");
  ASSERT_EQ(first.code, 0) << first.err;
  const json& stored = first.dump["resume"]["stored"];
  ASSERT_TRUE(stored.is_object()) << first.dump["resume"];
  EXPECT_EQ(stored["level"], 2);
  EXPECT_EQ(stored["stage"], "colour");
  EXPECT_EQ(stored["outlinesDone"], first.dump["game"]["outlineCount"]);
  EXPECT_EQ(stored["areaChoices"], json::array({0, 2}));
  EXPECT_EQ(stored["currentChoice"], 1);
  EXPECT_EQ(first.dump["prefs"]["user_data"].get<std::string>().find("level_resume"), std::string::npos)
      << "the profile keeps its shape";
  const json& before = first.dump["game"]["areas"];
  ASSERT_GE(before.size(), 4u);

  GameRun look = RunGameIn(dir, "--script " + scripts + "resume_look.json");
  ASSERT_EQ(look.code, 0) << look.err;
  EXPECT_EQ(look.dump["resume"]["resumedFrom"], stored);
  EXPECT_EQ(look.dump["resume"]["stored"], stored) << "an unchanged point is written back as it was";
  const json& game = look.dump["game"];
  EXPECT_EQ(game["drawMode"], "Color");
  EXPECT_EQ(game["currentColorAreaIndex"], 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(game["areas"][i]["isFilled"].get<bool>()) << i;
    EXPECT_EQ(game["areas"][i]["chooseRightColor"], before[i]["chooseRightColor"]) << i;
  }
  EXPECT_FALSE(game["areas"][2]["isFilled"].get<bool>());
  EXPECT_EQ(game["areas"][2]["chooseRightColor"], before[2]["chooseRightColor"]) << "its colour is chosen again";

  GameRun last = RunGameIn(dir, "--script " + scripts + "resume_finish.json");
  fs::remove_all(dir);
  ASSERT_EQ(last.code, 0) << last.err;
  const json& areas = last.dump["game"]["areas"];
  int right = 0;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const bool expected = i < 3 ? before[i]["chooseRightColor"].get<bool>() : true;
    EXPECT_EQ(areas[i]["chooseRightColor"].get<bool>(), expected) << i;
    if (expected) ++right;
  }
  // The card's share in single precision, rounded up.
  const float share = static_cast<float>(right) / static_cast<float>(areas.size());
  const int percent = static_cast<int>(std::ceil(share * 100.0f));
  EXPECT_EQ(last.dump["winCard"]["textAccuracy"], std::to_string(percent) + " % ");
  EXPECT_TRUE(last.dump["resume"]["stored"].is_null()) << "a won level leaves no resume point";
}

// A stored point that does not fit the level is never applied: it is dropped with a log line and the
// level starts from its first outline.
TEST(Scenario, AResumePointThatDoesNotFitTheLevelIsDroppedAndTheLevelStartsAfresh) {
  struct Case {
    std::string point;
    const char* why;
  };
  const Case cases[] = {
      {R"({"level":2,"fingerprint":"0000000000000000","stage":"colour","outlinesDone":5,"areaChoices":[0]})",
       "content has changed"},
      {R"({"level":3,"fingerprint":"0000000000000000","stage":"line","outlinesDone":1})", "not level 2"},
      {R"(not a point)", ""},
      // Bigger than any point the game writes: refused before it is read.
      {R"({"level":2,"stage":"line","outlinesDone":1,"areaStrokes":[[)" + std::string(600000, '1') + "]]}", ""},
  };
  for (const Case& c : cases) {
    fs::path dir = FreshDir();
    {
      std::unique_ptr<db::Prefs> store = db::Prefs::Open(dir / "data" / "prefs.sqlite3");
      store->SetString("user_data", R"({"level":2})");
      store->SetString("level_resume", c.point);
      ASSERT_TRUE(store->Save());
    }
    GameRun r = RunGameIn(dir, "--script " + std::string(DB_SCENARIO_DIR) + "/resume_look.json");
    fs::remove_all(dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.dump["resume"]["resumedFrom"].is_null()) << c.point;
    EXPECT_NE(r.dump["resume"]["dropped"].get<std::string>().find(c.why), std::string::npos) << c.point;
    EXPECT_TRUE(r.dump["resume"]["stored"].is_null()) << c.point;
    EXPECT_EQ(r.dump["game"]["drawMode"], "Line") << c.point;
    EXPECT_EQ(r.dump["game"]["currentMasterOutlineIndex"], 0) << c.point;
    bool logged = false;
    for (const auto& line : r.dump["log"])
      if (line.dump().find("Resume point") != std::string::npos) logged = true;
    EXPECT_TRUE(logged) << c.point;
  }
}

// Level 2 left in the middle of its third outline: after a restart that outline is inked as far as it
// was, the pencil waits there, and the level plays on from it.
TEST(Scenario, ALevelQuitMidOutlineContinuesThatOutlineFromWhereItsInkStopped) {
  fs::path dir = FreshDir();
  StartAtLevel(dir, 2);
  const std::string scripts = std::string(DB_SCENARIO_DIR) + "/";
  GameRun first = RunGameIn(dir, "--script " + scripts + "resume_quit_mid_outline.json");
  ASSERT_EQ(first.code, 0) << first.err;
  const json& stored = first.dump["resume"]["stored"];
  ASSERT_TRUE(stored.is_object()) << first.dump["resume"];
  EXPECT_EQ(stored["stage"], "line");
  EXPECT_EQ(stored["outlinesDone"], 2);
  const double inked = stored["outlineInked"].get<double>();
  EXPECT_GT(inked, 5.0);
  EXPECT_NEAR(inked, first.dump["game"]["outline"]["drawLength"].get<double>(), 1e-3);
  EXPECT_LT(inked, first.dump["game"]["outline"]["totalLength"].get<double>());

  GameRun look = RunGameIn(dir, "--script " + scripts + "resume_look.json");
  ASSERT_EQ(look.code, 0) << look.err;
  const json& game = look.dump["game"];
  EXPECT_EQ(game["drawMode"], "Line");
  EXPECT_EQ(game["currentMasterOutlineIndex"], 2);
  EXPECT_NEAR(game["outline"]["drawLength"].get<double>(), inked, 1e-3) << "inked as far as before, not from 0";
  EXPECT_FALSE(game["outline"]["isCompleted"].get<bool>());
  EXPECT_NEAR(look.dump["resume"]["stored"]["outlineInked"].get<double>(), inked, 1e-3);
  EXPECT_TRUE(Logged(look.dump, "the next outline inked")) << look.dump["log"];

  GameRun last = RunGameIn(dir, "--script " + scripts + "resume_play_on.json");
  fs::remove_all(dir);
  ASSERT_EQ(last.code, 0) << last.err;
  EXPECT_EQ(last.dump["winCard"]["textAccuracy"], "100 % ");
  EXPECT_TRUE(last.dump["resume"]["stored"].is_null());
}

// Level 2 left while its second area is half scribbled (the first confirmed with A, the second's C
// chosen), once by closing the window and once by SIGTERM. After a restart the area shows the strokes
// painted before, with the same coverage points still missing, and needs only those; the card counts
// the choices made before the quit.
TEST(Scenario, AnAreaLeftHalfScribbledShowsItsStrokesAfterARestartAndNeedsOnlyTheMissingCoverage) {
  const std::string scripts = std::string(DB_SCENARIO_DIR) + "/";
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "SIGTERM" : "window closed");
    fs::path dir = FreshDir();
    StartAtLevel(dir, 2);
    GameRun first = signalled ? RunGameInUntilSignalled(dir, "--script " + scripts + "resume_signal_mid_scribble.json",
                                                        [](db::Prefs& store) {
                                                          // The second area, its colour chosen, scribbled.
                                                          const std::string p = store.GetString("level_resume");
                                                          return p.find("\"currentChoice\":2") != std::string::npos &&
                                                                 p.find("\"areaReached\":[]") == std::string::npos;
                                                        })
                              : RunGameIn(dir, "--script " + scripts + "resume_quit_mid_scribble.json");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(Logged(first.dump, "Quitting on signal 15"), signalled);
    const json& stored = first.dump["resume"]["stored"];
    const json& before = first.dump["game"]["area"];
    ASSERT_TRUE(stored.is_object()) << first.dump["resume"];
    EXPECT_EQ(stored["areaChoices"], json::array({0}));
    EXPECT_EQ(stored["currentChoice"], 2);
    ASSERT_FALSE(stored["areaStrokes"].empty());
    ASSERT_FALSE(stored["areaReached"].empty());
    ASSERT_GT(before["pendingPoints"].get<int>(), 0) << "the area is left uncovered";
    EXPECT_GT(before["drawLength"].get<double>(), 0.0);

    GameRun look = RunGameIn(dir, "--script " + scripts + "resume_look.json");
    ASSERT_EQ(look.code, 0) << look.err;
    EXPECT_EQ(look.dump["resume"]["resumedFrom"], stored);
    EXPECT_EQ(look.dump["resume"]["stored"], stored) << "an unchanged point is written back as it was";
    const json& area = look.dump["game"]["area"];
    EXPECT_EQ(look.dump["game"]["currentColorAreaIndex"], 1);
    EXPECT_EQ(area["pendingPoints"], before["pendingPoints"]);
    EXPECT_EQ(area["strokePoints"], before["strokePoints"]);
    // The strokes are painted again through their kept points: as long as before, to a unit or so.
    EXPECT_NEAR(area["drawLength"].get<double>(), before["drawLength"].get<double>(), 1.5);
    EXPECT_FALSE(area["isFilled"].get<bool>());
    EXPECT_FALSE(area["isCompleted"].get<bool>());
    EXPECT_EQ(area["chooseRightColor"], before["chooseRightColor"]);

    GameRun last = RunGameIn(dir, "--script " + scripts + "resume_finish.json");
    fs::remove_all(dir);
    ASSERT_EQ(last.code, 0) << last.err;
    const json& areas = last.dump["game"]["areas"];
    int right = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) right += areas[i]["chooseRightColor"].get<bool>() ? 1 : 0;
    EXPECT_EQ(areas[0]["chooseRightColor"], first.dump["game"]["areas"][0]["chooseRightColor"]);
    EXPECT_EQ(areas[1]["chooseRightColor"], before["chooseRightColor"]);
    const float share = static_cast<float>(right) / static_cast<float>(areas.size());
    EXPECT_EQ(last.dump["winCard"]["textAccuracy"], std::to_string(static_cast<int>(std::ceil(share * 100.0f))) + " % ");
  }
}

// A point written before strokes were kept (no such fields) resumes as it always did, and a point
// whose strokes or coverage are damaged drops only those, with a log line: the area is coloured
// again (from blank, or over its strokes) with its colour chosen and the areas before it filled.
TEST(Scenario, APointWithoutOrWithDamagedStrokesStillResumesTheRestOfTheLevel) {
  const std::string scripts = std::string(DB_SCENARIO_DIR) + "/";
  fs::path source = FreshDir();
  StartAtLevel(source, 2);
  GameRun played = RunGameIn(source, "--script " + scripts + "resume_quit_mid_scribble.json");
  fs::remove_all(source);
  ASSERT_EQ(played.code, 0) << played.err;
  const json stored = played.dump["resume"]["stored"];
  const int pending = played.dump["game"]["area"]["pendingPoints"];
  ASSERT_TRUE(stored.is_object());

  auto without = [&stored](std::initializer_list<const char*> keys, json extra = json::object()) {
    json p = stored;
    for (const char* k : keys) p.erase(k);
    p.update(extra);
    return p.dump();
  };
  struct Case {
    std::string point;
    bool strokesKept;
    const char* logged;  // "" for none
  };
  const Case cases[] = {
      {without({"outlineInked", "areaStrokes", "areaReached"}), false, ""},  // as today's points are
      {without({}, {{"areaStrokes", json::array({json::array({1, 2, 3})})}}), false, "the area's strokes and coverage dropped"},
      {without({}, {{"areaStrokes", "scribbles"}}), false, "cannot be read"},
      {without({}, {{"areaReached", json::array({0, 0})}}), true, "the area's coverage dropped"},
  };
  for (const Case& c : cases) {
    fs::path dir = FreshDir();
    StartAtLevel(dir, 2, c.point);
    GameRun r = RunGameIn(dir, "--script " + scripts + "resume_look.json");
    fs::remove_all(dir);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(r.dump["resume"]["resumedFrom"].is_object()) << c.point << r.dump["resume"];
    const json& game = r.dump["game"];
    EXPECT_EQ(game["currentColorAreaIndex"], 1) << c.point;
    EXPECT_TRUE(game["areas"][0]["isFilled"].get<bool>()) << c.point;
    EXPECT_EQ(game["area"]["chooseRightColor"], played.dump["game"]["area"]["chooseRightColor"]) << "colour chosen again";
    EXPECT_EQ(game["area"]["strokePoints"].get<int>() > 0, c.strokesKept) << c.point;
    EXPECT_GT(game["area"]["pendingPoints"].get<int>(), pending) << "coverage starts again: " << c.point;
    if (*c.logged) {
      EXPECT_TRUE(Logged(r.dump, c.logged)) << c.point << r.dump["log"];
      EXPECT_EQ(r.dump["resume"]["partsDropped"].size(), 1u) << c.point;
    } else {
      EXPECT_TRUE(r.dump["resume"]["partsDropped"].empty()) << c.point;
    }
  }
}

}  // namespace
