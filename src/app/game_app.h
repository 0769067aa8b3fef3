// The game process: prepares the data folder, the store, the log and the assets, builds the play scene
// and runs it — in a window at real time, or headless with simulated time under a script.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/data_dir_lock.h"
#include "app/key_commands.h"
#include "app/options.h"
#include "platform/core/scene.h"

namespace db {

class Backend;
class FrameLoop;
class LevelReplay;
struct PlaySceneOptions;

// Exit codes of the binary.
enum ExitCode : int {
  kExitOk = 0,
  kExitFailure = 1,    // an internal failure (e.g. the state dump could not be written)
  kExitUsage = 2,      // bad command line, or an environment problem (no display, data folder in use or
                       // not writable, the store cannot be read or the final save failed, assets)
  kExitScript = 3,     // a script step failed or timed out, or --max-seconds passed
};

class GameApp {
 public:
  explicit GameApp(Options options);
  ~GameApp();
  int Run();

 private:
  bool Prepare(std::string& error);
  // The service settings, the ad network choice and the client services (analytics, attribution and
  // remote configuration over the data folder and the configured URLs).
  bool PrepareServices(const std::filesystem::path& dataDir, const std::filesystem::path& content,
                       PlaySceneOptions& sceneOptions, std::string& error);
  int RunHeadless();
  int RunWindowed();
  void OnAppEvent(int event);  // automation::AppEvent / WindowEvent values share Pause, Resume, Quit
  void OnKey(KeyCommand command);
  void Shutdown();
  // Per frame: ends the run on a quit signal, and warns once about each new failed save.
  void WatchSignalsAndSaves();
  // After the quit notification: retries a save that failed, and reports one that still fails.
  bool FinalSaveSucceeded();
  // The scene's replay (kept across loads), or null.
  LevelReplay* Replay();
  // One headless frame: the fixed step, or the recorded frame's length while a replay plays.
  void StepHeadless();

  Options options_;
  DataDirLock dataDirLock_;  // held from before the store opens until the process ends
  std::unique_ptr<Backend> backend_;  // outlives the scene, which may still draw or play sounds at teardown
  std::unique_ptr<FrameLoop> loop_;
  bool quit_ = false;
  bool paused_ = false;
  bool noDisplay_ = false;  // a window was asked for and there is no display to show it on
  int saveFailuresSeen_ = 0;
  float fixedStep_ = 0.0f;
  Ref<LevelReplay> replay_;
  // When the game was made: a window logs how long its first frame took to show from here.
  std::chrono::steady_clock::time_point made_ = std::chrono::steady_clock::now();
};

}  // namespace db
