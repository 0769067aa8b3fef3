#include "app/game_app.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/automation.h"
#include "app/backend.h"
#include "app/data_dir.h"
#include "app/key_commands.h"
#include "app/picture_export.h"
#include "app/play_scene.h"
#include "app/quit_signals.h"
#include "app/service_settings.h"
#include "app/state_dump.h"
#include "app/time_lapse_export.h"
#include "game/level_replay.h"
#include "platform/media/assets.h"
#include "platform/core/device.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_files.h"
#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/main_thread.h"
#include "platform/core/text_file.h"
#include "platform/services/analytics_log.h"
#include "platform/services/attribution_log.h"
#include "platform/services/event_uploader.h"
#include "platform/services/http_remote_config.h"
#include "platform/services/services.h"
#include "platform/core/tween.h"
#include "profile/album.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"
#include "screens/toast.h"

namespace db {

namespace {

// What the window says when a save fails; the store keeps the values and tries again.
constexpr const char* kSaveFailedNotice =
    "Progress not saved; the game tries again at the next pause or quit.";

// The ad script and the service settings are small; anything larger is not one.
constexpr std::size_t kMaxServiceFileBytes = 1u << 20;

// How long a headless run without a script lasts once the loading screen has handed over: long enough
// for the start-up animations.
constexpr double kIdleHeadlessSeconds = 2.0;
constexpr double kLoadingTimeout = 30.0;
// The longest a window sleeps when nothing on screen changes: input wakes it at once, and timed game
// logic (a wait of a few seconds) runs at most this late. Well under the frame loop's delta clamp.
constexpr double kIdleWaitSeconds = 0.1;

nlohmann::json AutoplaySteps(int levels, Options::Choose choose) {
  const char* how = choose == Options::Choose::Wrong ? "wrong" : choose == Options::Choose::First ? "first" : "right";
  nlohmann::json steps = nlohmann::json::array();
  for (int i = 0; i < levels; ++i) {
    steps.push_back({{"play_level", how}});
    steps.push_back({{"tap", "buttonNext"}});
  }
  // Let the last "next" take effect (the next level loads) before the run ends.
  steps.push_back({{"wait", 0.5}});
  return steps;
}

}  // namespace

GameApp::GameApp(Options options) : options_(std::move(options)) {}

GameApp::~GameApp() = default;

int GameApp::Run() {
  if (options_.headless && options_.render == Options::Render::None &&
      (!options_.screenshot.empty() || !options_.exportCard.empty())) {
    std::cerr << "doodlebloom: --screenshot and --export-card need a rendered frame; use --render last or every\n";
    return kExitUsage;
  }
  // Before SDL starts: it would otherwise turn SIGINT and SIGTERM into window-close events, which a
  // headless run never reads.
  QuitSignals::Install();
  std::string error;
  if (!Prepare(error)) {
    std::cerr << "doodlebloom: " << error << "\n";
    // A window build may have been started from a menu: it says so on the desktop too (a second
    // instance on the same data folder is the usual case).
    if (!options_.headless && !noDisplay_) Backend::ShowStartError("Doodlebloom cannot start: " + error);
    return kExitUsage;
  }
  int code = options_.headless ? RunHeadless() : RunWindowed();
  Shutdown();
  // Losing the player's progress outweighs every other outcome of the run.
  if (!FinalSaveSucceeded()) code = kExitUsage;
  return code;
}

void GameApp::WatchSignalsAndSaves() {
  if (int signal = QuitSignals::Received(); signal != 0 && !quit_) {
    Log::Info("Quitting on signal " + std::to_string(signal) + " (" + sigabbrev_np(signal) + ")");
    quit_ = true;
  }
  const Prefs& store = Prefs::Shared();
  if (int failures = store.SaveFailureCount(); failures != saveFailuresSeen_) {
    saveFailuresSeen_ = failures;
    std::cerr << "doodlebloom: warning: " << store.LastSaveError()
              << "; the progress is kept in memory and saved again at the next pause or quit\n";
    // The player sees it too, without being stopped: the details are on stderr and in the log.
    Toast::Instance(loop_->scene()).Show(kSaveFailedNotice);
  }
}

bool GameApp::FinalSaveSucceeded() {
  Prefs& store = Prefs::Shared();
  if (!store.HasUnsavedChanges() || store.Save()) return true;
  std::cerr << "doodlebloom: " << store.LastSaveError() << "; the progress since the last good save is lost\n";
  return false;
}

bool GameApp::Prepare(std::string& error) {
  std::filesystem::path dataDir = ResolveDataDir(options_.dataDir);
  if (!PrepareDataDir(dataDir, error)) return false;
  if (!dataDirLock_.Acquire(dataDir, error)) return false;
  Log::SetFile(dataDir / "game.log");
  try {
    Prefs::SetShared(std::shared_ptr<Prefs>(Prefs::Open(dataDir / "prefs.sqlite3")));
    Album::Shared();  // read (or set up) now, so that a problem with it is logged at start-up
  } catch (const PrefsError& e) {
    error = e.what();  // names the store or its folder, and the reason
    return false;
  }
  Random::Seed(options_.seed);

  // The backend first: it decodes the SVG sprites that the asset check loads.
  if (options_.headless) {
    backend_ = Backend::CreateOffscreen(options_.width, options_.height, error);
    if (!backend_) return false;
  } else {
    backend_ = Backend::CreateWindowed(options_.width, options_.height, error, noDisplay_);
    if (!backend_) {
      if (noDisplay_) error = "no display to open a window on; run with --headless (see --help)";
      return false;
    }
  }

  // The sprites, sounds and default pictures come from the game files beside the binary.
  std::filesystem::path files = GameFiles::Root();
  std::error_code ec;
  if (!std::filesystem::is_directory(files, ec)) {
    error = "the game's files are missing: looked for " + files.string() + " (from the binary in " +
            GameFiles::BinaryDir().string() + "); reinstall the game";
    return false;
  }
  Log::Info("game files: " + files.string());
  std::filesystem::path content = DefaultContentDir();
  ResourceFolders::SetFolder("Avatar", content / "avatars");
  if (!Assets::LoadAll(AssetPaths::Defaults(), error)) return false;

  // The pictures to play: a folder without a playable level is a usage error, named here rather than
  // met as an empty screen.
  const std::filesystem::path levels = ContentDirOf(options_);
  if (!std::filesystem::is_regular_file(levels / "levels.json", ec)) {
    error = "no level table " + (levels / "levels.json").generic_string() + " (see --content)";
    return false;
  }
  if (SharedLevelTable(levels)->levelTemplates.empty()) {
    error = "the content folder " + levels.generic_string() + " has no playable level; check-content " +
            levels.generic_string() + " names the faults";
    return false;
  }

  fixedStep_ = 1.0f / static_cast<float>(options_.fps);
  loop_ = std::make_unique<FrameLoop>(fixedStep_);
  Scene& scene = loop_->scene();
  SingletonComponentBase::SetLoadedScene(&scene);
  PlaySceneOptions sceneOptions;
  sceneOptions.dev = options_.dev;
  sceneOptions.contentDir = levels.string();
  sceneOptions.storeUrl = options_.storeUrl;
  if (!PrepareServices(dataDir, content, sceneOptions, error)) return false;
  scene.SetBuilder([sceneOptions](Scene& s) { BuildPlayScene(s, sceneOptions); });
  RegisterGameAutomation(scene, sceneOptions);
  KeyCommands::RegisterScriptVerb([this](KeyCommand k) { OnKey(k); });
  scene.Load();
  return true;
}

bool GameApp::PrepareServices(const std::filesystem::path& dataDir, const std::filesystem::path& content,
                              PlaySceneOptions& sceneOptions, std::string& error) {
  ServiceSettings settings;
  std::vector<std::string> warnings;
  settings.ApplyFile(content / "services.json", warnings);
  settings.ApplyFile(dataDir / "services.json", warnings);
  for (const std::string& w : warnings) Log::Warning(w);
  if (!options_.remoteConfig.empty()) settings.remoteConfigUrl = options_.remoteConfig;

  if (options_.ads.rfind("scripted:", 0) == 0) {
    std::filesystem::path file = options_.ads.substr(9);
    std::string text, why;
    if (TextFile::Read(file, kMaxServiceFileBytes, text, why) != TextFile::Status::Ok) {
      error = "cannot read the ad script " + file.string() + ": " + why;
      return false;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
      error = "the ad script " + file.string() + " is not JSON";
      return false;
    }
    if (!AdScript::Parse(doc, sceneOptions.adScript, why)) {
      error = "the ad script " + file.string() + ": " + why;
      return false;
    }
    sceneOptions.adNetwork = PlaySceneOptions::AdNetworkKind::Scripted;
  }
  sceneOptions.adSdkKey = settings.adSdkKey;
  sceneOptions.interstitialAdUnitId = settings.interstitialAdUnitId;
  sceneOptions.rewardedAdUnitId = settings.rewardedAdUnitId;
  sceneOptions.bannerAdUnitId = settings.bannerAdUnitId;

  std::shared_ptr<EventUploader> uploader;
  if (!settings.analyticsCollectorUrl.empty()) {
    uploader = std::make_shared<EventUploader>(settings.analyticsCollectorUrl, dataDir / "analytics-outbox");
  }
  Services::Install(
      std::make_shared<AnalyticsLog>(JsonLinesFile(dataDir / "analytics.jsonl", settings.analyticsMaxBytes,
                                                   AnalyticsLog::kDefaultKeepRotated),
                                     uploader),
      std::make_shared<HttpRemoteConfig>(settings.remoteConfigUrl, settings.remoteConfigTimeoutSeconds),
      std::make_shared<AttributionLog>(
          JsonLinesFile(dataDir / "attribution.jsonl", settings.analyticsMaxBytes, AnalyticsLog::kDefaultKeepRotated)));

  if (!options_.removeAds.empty()) {
    // The player's choice is part of the profile: stored now, so it holds in later runs too.
    UserData::Load(false);
    UserData::current->adsData.removedAds = options_.removeAds == "yes";
    UserData::Save();
    Log::Info(std::string("Ads: interstitials and the banner are ") +
              (UserData::current->adsData.removedAds ? "off" : "on"));
  }
  return true;
}

void GameApp::OnKey(KeyCommand command) {
  KeyCommands::Run(command, loop_->scene(), [this] { quit_ = true; });
}

void GameApp::OnAppEvent(int event) {
  Scene& scene = loop_->scene();
  switch (static_cast<WindowEvent>(event)) {
    case WindowEvent::Pause:
      if (paused_) return;
      paused_ = true;
      Input::QueueCancelAll();
      scene.BroadcastPause(true);
      break;
    case WindowEvent::Resume:
      if (!paused_) return;
      paused_ = false;
      scene.BroadcastPause(false);
      break;
    case WindowEvent::Quit:
      quit_ = true;
      break;
  }
}

int GameApp::RunHeadless() {
  nlohmann::json steps = nlohmann::json::array();
  if (!options_.script.empty()) {
    std::string error;
    auto loaded = automation::Runner::LoadFile(options_.script, error);
    if (!loaded) {
      std::cerr << "doodlebloom: " << error << "\n";
      return kExitScript;
    }
    steps = std::move(*loaded);
  } else if (options_.autoplay > 0) {
    steps = AutoplaySteps(options_.autoplay, options_.choose);
  } else {
    steps.push_back({{"until", "loading_done"}, {"timeout", kLoadingTimeout}});
    steps.push_back({{"wait", kIdleHeadlessSeconds}});
  }

  automation::Runner runner(*loop_, std::move(steps));
  runner.onAppEvent = [this](automation::AppEvent e) {
    OnAppEvent(static_cast<int>(e == automation::AppEvent::Pause    ? WindowEvent::Pause
                                : e == automation::AppEvent::Resume ? WindowEvent::Resume
                                                                    : WindowEvent::Quit));
  };
  Scene& scene = loop_->scene();
  loop_->onInput = [&runner] {
    runner.BeforeFrame();
    Input::ProcessFrame();
  };
  if (options_.render == Options::Render::Every) loop_->onRender = [this, &scene] { backend_->Render(scene); };

  int code = kExitOk;
  while (!runner.finished() && !quit_) {
    if (scene.time().unscaledTime >= options_.maxSeconds) {
      std::ostringstream m;
      m << "the run did not finish within " << options_.maxSeconds << " game seconds (--max-seconds)";
      std::cerr << "doodlebloom: " << m.str() << "\n";
      Log::Error(m.str());
      code = kExitScript;
      break;
    }
    StepHeadless();
    PictureExport::AfterFrame(scene, *backend_);
    WatchSignalsAndSaves();
  }
  if (runner.failed()) {
    std::cerr << "doodlebloom: script " << runner.error() << "\n";
    Log::Error("script " + runner.error());
    code = kExitScript;
  }

  if (options_.render == Options::Render::Last) backend_->Render(scene);
  if (!options_.screenshot.empty()) {
    std::string error;
    if (!backend_->SaveScreenshot(options_.screenshot, error)) {
      std::cerr << "doodlebloom: " << error << "\n";
      if (code == kExitOk) code = kExitFailure;
    }
  }
  // Each export is tried on its own: one that fails is reported and loses nothing else.
  using Save = bool (*)(Scene&, Backend&, const std::string&, std::filesystem::path&, std::string&);
  const struct {
    const std::string& file;
    Save save;
  } exports[] = {{options_.exportCard, &PictureExport::SaveCard}, {options_.exportPicture, &PictureExport::SavePicture}};
  for (const auto& [file, save] : exports) {
    if (file.empty()) continue;
    std::filesystem::path saved;
    std::string error;
    if (save(scene, *backend_, file, saved, error)) {
      Log::Info("saved " + saved.string());
    } else {
      std::cerr << "doodlebloom: " << error << "\n";
      Log::Error(error);
      if (code == kExitOk) code = kExitFailure;
    }
  }
  if (!options_.dumpState.empty()) {
    std::string error;
    if (!StateDump::Write(options_.dumpState, error)) {
      std::cerr << "doodlebloom: " << error << "\n";
      if (code == kExitOk) code = kExitFailure;
    }
  }
  // Last, as it plays the level again, which the dump and the other exports are not to see.
  if (!options_.exportTimelapse.empty()) {
    loop_->onRender = nullptr;  // only the frames kept are drawn
    TimeLapseExport::Summary s;
    std::filesystem::path saved;
    std::string error;
    if (TimeLapseExport::Save(scene, *backend_, [this] { StepHeadless(); }, options_.exportTimelapse, saved, s, error)) {
      std::ostringstream m;
      m << "saved " << saved.string() << ": the time-lapse of "
        << (s.gallery ? "gallery picture " + std::to_string(s.level + 1) : "level " + std::to_string(s.level)) << ", "
        << s.width << "x" << s.height
        << ", " << s.frames << " frames, " << s.centiseconds / 100.0 << " s, " << s.bytes << " bytes";
      Log::Info(m.str());
    } else {
      std::cerr << "doodlebloom: " << error << "\n";
      Log::Error(error);
      if (code == kExitOk) code = kExitFailure;
    }
  }
  return code;
}

int GameApp::RunWindowed() {
  Scene& scene = loop_->scene();
  loop_->onInput = [this] {
    backend_->PumpEvents([this](WindowEvent e) { OnAppEvent(static_cast<int>(e)); },
                         [this](KeyCommand k) { OnKey(k); });
    Input::ProcessFrame();
  };
  loop_->onRender = [this, &scene] { backend_->Render(scene); };

  auto render = [this, &scene] { backend_->Render(scene); };
  double last = backend_->NowSeconds();
  bool shown = false;
  while (!quit_) {
    double frameStart = backend_->NowSeconds();
    const auto elapsed = static_cast<float>(frameStart - last);
    // A replay at 4x or 16x runs that many frames for each one drawn, with the recorded lengths.
    LevelReplay* replay = Replay();
    const int frames = replay ? replay->FramesPerRender() : 1;
    for (int i = 0; i < frames && !quit_; ++i) {
      loop_->onRender = i + 1 == frames ? std::function<void()>(render) : nullptr;
      loop_->Frame(replay ? replay->NextFrameSeconds(elapsed) : elapsed);
    }
    loop_->onRender = render;
    last = frameStart;
    if (!shown && backend_->LastFrameDrew()) {
      shown = true;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - made_);
      Log::Info("first frame shown " + std::to_string(ms.count()) + " ms after the game started");
    }
    PictureExport::AfterFrame(scene, *backend_);
    WatchSignalsAndSaves();
    int fps = scene.time().targetFrameRate > 0 ? scene.time().targetFrameRate : backend_->RefreshRate();
    if (paused_) fps = 10;  // minimised or in the background: keep ticking, gently
    double spent = backend_->NowSeconds() - frameStart;
    double budget = 1.0 / static_cast<double>(fps);
    if (!backend_->LastFrameDrew() && scene.tweens().Count() == 0) {
      // Nothing moved and nothing is animating: sleep until input, or a while for timed game logic.
      backend_->WaitForEvent(kIdleWaitSeconds - spent);
    } else if (spent < budget) {
      backend_->Sleep(budget - spent);
    }
  }
  return kExitOk;
}

LevelReplay* GameApp::Replay() {
  if (!replay_ && loop_) replay_ = loop_->scene().FindFirst<LevelReplay>(true);
  return replay_.get();
}

void GameApp::StepHeadless() {
  LevelReplay* replay = Replay();
  loop_->SetFixedStep(replay ? replay->NextFrameSeconds(fixedStep_) : fixedStep_);
  loop_->Step();
}

void GameApp::Shutdown() {
  if (!loop_) return;
  // Closing the game is the quit notification: the profile handler saves and flushes the store.
  loop_->scene().BroadcastQuit();
  loop_->onInput = nullptr;
  loop_->onRender = nullptr;
  // Writes what the logs still buffer and ends the service threads (a fetch or an upload in progress
  // is waited for, within its timeout).
  Services::FlushAll();
  Services::Reset();
  MainThread::Clear();
}

}  // namespace db
