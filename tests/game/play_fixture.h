// The real play scene on a simulated clock, with pictures made for the test: the scene builder of the
// game, a fresh in-memory store and profile, the service stand-ins cleared, and touches queued through
// the same input path as a finger.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "app/game_automation.h"
#include "app/options.h"
#include "app/play_scene.h"
#include "colour/color_area.h"
#include "game/level_controller.h"
#include "game/script.h"
#include "outline/line_mark.h"
#include "outline/master_outline.h"
#include "outline/pencil_controller.h"
#include "platform/media/assets.h"
#include "platform/core/device.h"
#include "platform/core/frame_loop.h"
#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/services/services.h"
#include "platform/core/prefs.h"
#include "platform/render/render.h"
#include "platform/media/ui.h"
#include "presentation/capture_image_ui_controller.h"
#include "presentation/cool_effect.h"
#include "profile/audio_master.h"
#include "profile/option_settings.h"
#include "profile/serialize_event_handler.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"
#include "screens/play_ui_controller.h"
#include "services/ad_manager.h"
#include "services/ads_utility.h"
#include "screens/rate_popup.h"
#include "services/analytics_service.h"
#include "services/remote_config_control.h"
#include "services/tracker.h"
#include "services/vibration_service.h"

namespace db::testing {

using json = nlohmann::json;

// ---- pictures ----

inline json Point(float x, float y) { return json{{"type", 1}, {"position", {x, y}}}; }

// An open straight outline from `a` to `b`.
inline json LineSpline(const std::string& name, Vec2 a, Vec2 b) {
  return json{{"name", name}, {"points", json::array({Point(a.x, a.y), Point(b.x, b.y)})}};
}

// A closed square outline of half-size `h` around `c`, starting at its upper-left corner.
inline json SquareSpline(const std::string& name, Vec2 c, float h) {
  return json{{"name", name},
              {"closed", true},
              {"points", json::array({Point(c.x - h, c.y + h), Point(c.x + h, c.y + h), Point(c.x + h, c.y - h),
                                      Point(c.x - h, c.y - h)})}};
}

// A playable square area (clockwise) with a grid of coverage points and its right colour.
inline json SquareArea(const std::string& name, Vec2 c, float h, int order, int right) {
  json area = SquareSpline(name, c, h);
  json points = json::array();
  for (float dy : {-0.5f, 0.5f})
    for (float dx : {-0.5f, 0.5f}) points.push_back({c.x + dx * h, c.y + dy * h});
  area["ColorAreaPoints"] = {{"order", order},
                             {"colorA", "#ff0000"},
                             {"colorB", "#00ff00"},
                             {"colorC", "#0000ff"},
                             {"accurateColorIndex", right},
                             {"startPoint", {c.x, c.y}},
                             {"points", points}};
  return area;
}

struct PictureSpec {
  std::string name = "test";
  bool useColorBound = false;
  std::vector<json> outlines;
  std::vector<json> areas;        // playable ones first
  std::vector<json> decorOutlines;
};

// A picture with `outlines` straight outlines of `outlineLength` stacked upwards and `areas` squares of
// side 30 in a row.
inline PictureSpec Strip(int outlines, int areas, float outlineLength = 80.0f) {
  PictureSpec p;
  for (int i = 0; i < outlines; ++i) {
    float y = -30.0f + 20.0f * static_cast<float>(i);
    p.outlines.push_back(
        LineSpline("outline_" + std::to_string(i), {-outlineLength * 0.5f, y}, {outlineLength * 0.5f, y}));
  }
  for (int i = 0; i < areas; ++i) {
    float x = -45.0f * static_cast<float>(areas - 1) * 0.5f + 45.0f * static_cast<float>(i);
    p.areas.push_back(SquareArea("area_" + std::to_string(i), {x, 0.0f}, 15.0f, i + 1, i % 3));
  }
  p.decorOutlines.push_back(LineSpline("decor", {-50.0f, 50.0f}, {50.0f, 50.0f}));
  return p;
}

// Writes a content folder (levels.json and levels/*.json) with the pictures as levels 1, 2, ...
inline std::filesystem::path WriteContent(const std::string& tag, const std::vector<PictureSpec>& pictures) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("doodlebloom-game-test-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "levels");
  json table{{"levelTemplates", json::array()}, {"levelGalleryTemplates", json::array()}};
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const PictureSpec& p = pictures[i];
    // Level k's picture is named <name>k, so every level is a file and an object of its own.
    json pic{{"name", p.name + std::to_string(i + 1)}, {"useColorBound", p.useColorBound}};
    pic["outlineSplines"] = p.outlines;
    pic["colorSplines"] = p.areas;
    pic["decorOutlineSplines"] = p.decorOutlines;
    std::string file = pic["name"].get<std::string>() + ".json";
    std::ofstream(dir / "levels" / file) << pic.dump(1);
    table["levelTemplates"].push_back(file);
    table["levelGalleryTemplates"].push_back(file);
  }
  std::ofstream(dir / "levels.json") << table.dump(1);
  return dir;
}

// ---- the scene ----

class PlayTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  void SetUp() override {
    ResetProcessState();
    // The game's art and sounds, as the binary loads them (the praise words need their sprites).
    static const bool loaded = [] {
      std::string error;
      bool ok = Assets::LoadAll(AssetPaths::Defaults(), error);
      if (!ok) ADD_FAILURE() << error;
      return ok;
    }();
    (void)loaded;
  }

  void TearDown() override {
    runner_.reset();
    loop_.reset();
    ResetProcessState();
  }

  static void ResetProcessState() {
    Input::Reset();
    Prefs::SetShared(std::make_shared<Prefs>());
    UserData::ResetForTests();
    OptionSettings::ResetForTests();
    AudioMaster::ResetForTests();
    Tracker::ResetForTests();
    AnalyticsService::Clear();
    AdsUtility::ResetForTests();
    AdManager::ResetForTests();
    Services::Reset();
    MainThread::Clear();
    RemoteConfigControl::ResetStaticsForTests();
    RemoteConfigControl::ResetForTests();
    VibrationService::ResetForTests();
    SingletonComponentBase::SetLoadedScene(nullptr);
    automation::Registry::Clear();
    ResourceFolders::SetFolder("Avatar", std::filesystem::path(DefaultContentDir()) / "avatars");
    Random::Seed(1);
  }

  // Builds the play scene over `pictures` with the profile at `level`, and runs until the first
  // outline waits for the finger (or the colour stage, for a picture without outlines).
  void Start(const std::vector<PictureSpec>& pictures, int level = 1, bool dev = false) {
    // A folder of its own per start: the game reads a content folder's level table once per process.
    static int starts = 0;
    content_ = WriteContent(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                                std::to_string(++starts),
                            pictures);
    UserData::Load(false);
    UserData::current->level = level;
    loop_ = std::make_unique<FrameLoop>(kStep);
    Scene& scene = loop_->scene();
    SingletonComponentBase::SetLoadedScene(&scene);
    PlaySceneOptions options;
    options.dev = dev;
    options.contentDir = content_.string();
    // Ads come from a script: by default one whose every load fails, so no ad ever shows.
    options.adNetwork = PlaySceneOptions::AdNetworkKind::Scripted;
    std::string adError;
    EXPECT_TRUE(AdScript::Parse(adScript, options.adScript, adError)) << adError;
    scene.SetBuilder([options](Scene& s) { BuildPlayScene(s, options); });
    RegisterGameAutomation(scene, options);
    loop_->onInput = [this] {
      if (runner_) runner_->BeforeFrame();
      Input::ProcessFrame();
    };
    scene.Load();
    ASSERT_TRUE(RunUntil([this] { return script() && script()->canDraw; }, 10.0f)) << "the level never started";
  }

  // The ad network's script for the next Start (see ScriptedAdNetwork); set it before calling Start.
  json adScript = json::object();
  // A script whose rewarded ads fill and reward (watched for a second), interstitials never fill.
  static json RewardingAds() { return {{"rewarded", json::array({{{"fill", true}, {"watch_seconds", 1.0}}})}}; }

  Scene& scene() { return loop_->scene(); }
  Script* script() { return game_automation::FindScript(scene()); }
  PlayUIController* hud() { return script()->playUIController.get(); }
  MasterOutline* outline() { return script()->currentMasterOutline.get(); }
  ColorArea* area() { return script()->currentColorArea.get(); }
  PencilController* pencil() { return script()->pencilInstance.get(); }

  void Step(int frames = 1) { loop_->RunFrames(frames); }
  void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds / kStep))); }
  bool RunUntil(const std::function<bool()>& pred, float timeout = 10.0f) { return loop_->RunUntil(pred, timeout); }

  // A screen point (bottom-left pixels) over the picture, away from the UI.
  Vec2 FreeScreenPoint() const { return {Screen::width() * 0.5f, Screen::height() * 0.5f}; }
  Vec2 ScreenOf(Vec2 world) { return Camera::Main(scene())->WorldToScreenPoint(Vec3(world, 0.0f)).xy(); }
  Vec2 WorldOf(Vec2 screen) { return Camera::Main(scene())->ScreenToWorldPoint(Vec3(screen, 0.0f)).xy(); }

  void Down(Vec2 screen) { Input::QueueFingerDown(0, screen); }
  void Move(Vec2 screen) { Input::QueueFingerMove(0, screen); }
  void Up(Vec2 screen) { Input::QueueFingerUp(0, screen); }

  // Holds a finger on the picture until `pred` holds (tested after each frame), then lifts it.
  bool HoldUntil(const std::function<bool()>& pred, float timeout = 10.0f) {
    Down(FreeScreenPoint());
    bool ok = RunUntil(pred, timeout);
    Up(FreeScreenPoint());
    Step(2);  // a lifted finger is still listed, as ended, in the frame it lifts
    return ok;
  }

  // Runs script steps through the automation runner until they finish; false with the error on failure.
  ::testing::AssertionResult RunScript(const json& steps, float timeout = 120.0f) {
    runner_ = std::make_unique<automation::Runner>(*loop_, steps);
    bool finished = loop_->RunUntil([this] { return runner_->finished(); }, timeout);
    std::string error = runner_->error();
    runner_.reset();
    if (!finished) return ::testing::AssertionFailure() << "script did not finish in " << timeout << " s";
    if (!error.empty()) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }

  // Traces every outline and waits for the first area's colour buttons.
  void TraceAll() { ASSERT_TRUE(RunScript(json::array({{{"trace", "all"}}, {{"until", "colour_buttons_shown"}}}))); }

  // Picks the colour `index` of the current area through its button and waits until drawing is enabled.
  void Choose(int index) {
    static const char* const names[] = {"imageColorButtonA", "imageColorButtonB", "imageColorButtonC"};
    ASSERT_TRUE(RunScript(json::array({{{"tap", names[index]}}})));
    ASSERT_TRUE(RunUntil([this] { return script()->canDraw; }, 2.0f));
  }

  std::filesystem::path content_;
  std::unique_ptr<FrameLoop> loop_;
  std::unique_ptr<automation::Runner> runner_;
};

}  // namespace db::testing
