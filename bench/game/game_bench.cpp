// A whole level played the way --autoplay plays it (trace every outline, colour every area right,
// confirm), on the real play scene with the fixed 60 Hz step: game logic alone against the same run drawn
// into a 540 × 960 offscreen surface each frame, as `--render every` does. Counters give the simulated
// frames per second of real time and the 99th-percentile frame time. Also the cost of building the
// largest picture of the table into a playable level against instantiating its template alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "app/backend.h"
#include "app/game_automation.h"
#include "app/options.h"
#include "app/play_scene.h"
#include "game/level_collection.h"
#include "game/level_controller.h"
#include "game/script.h"
#include "platform/media/assets.h"
#include "platform/core/device.h"
#include "platform/core/frame_loop.h"
#include "platform/media/input.h"
#include "platform/core/prefs.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"

namespace db {
namespace {

using Clock = std::chrono::steady_clock;

// The window size the game opens with by default.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// The process state the binary prepares once: an offscreen backend (it also decodes the sprites), the
// assets, an in-memory store, the avatar folder.
Backend* Prepare() {
  static std::unique_ptr<Backend> backend = [] {
    std::string error;
    auto b = Backend::CreateOffscreen(kWidth, kHeight, error);
    if (!b) std::fprintf(stderr, "%s\n", error.c_str());
    if (!Assets::LoadAll(AssetPaths::Defaults(), error)) std::fprintf(stderr, "%s\n", error.c_str());
    ResourceFolders::SetFolder("Avatar", std::filesystem::path(DefaultContentDir()) / "avatars");
    return b;
  }();
  return backend.get();
}

struct Session {
  std::unique_ptr<FrameLoop> loop = std::make_unique<FrameLoop>(1.0f / 60.0f);

  Session() {
    Prefs::SetShared(std::make_shared<Prefs>());
    UserData::ResetForTests();
    Input::Reset();
    Random::Seed(1);
    Scene& scene = loop->scene();
    SingletonComponentBase::SetLoadedScene(&scene);
    PlaySceneOptions options;
    scene.SetBuilder([options](Scene& s) { BuildPlayScene(s, options); });
    RegisterGameAutomation(scene, options);
    scene.Load();
  }
  ~Session() {
    loop.reset();
    SingletonComponentBase::SetLoadedScene(nullptr);
  }
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// One level from a fresh scene to the win panel, frame by frame as the headless loop runs it.
void PlayOneLevel(benchmark::State& state, bool render) {
  Backend* backend = Prepare();
  if (!backend) {
    state.SkipWithError("no offscreen backend");
    return;
  }
  std::vector<double> frameMs;
  double frames = 0.0, seconds = 0.0;
  for (auto _ : state) {
    Session session;
    Scene& scene = session.loop->scene();
    automation::Runner runner(*session.loop, nlohmann::json::array({{{"play_level", "right"}}}));
    session.loop->onInput = [&runner] {
      runner.BeforeFrame();
      Input::ProcessFrame();
    };
    if (render) session.loop->onRender = [backend, &scene] { backend->Render(scene); };
    Clock::time_point levelStart = Clock::now();
    while (!runner.finished() && scene.time().unscaledTime < 120.0) {
      Clock::time_point t0 = Clock::now();
      session.loop->Step();
      frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      frames += 1.0;
    }
    seconds += std::chrono::duration<double>(Clock::now() - levelStart).count();
    if (runner.failed()) {
      state.SkipWithError(runner.error().c_str());
      return;
    }
  }
  state.counters["frames_per_level"] = frames / static_cast<double>(state.iterations());
  state.counters["sim_fps"] = seconds > 0.0 ? frames / seconds : 0.0;
  state.counters["p99_frame_ms"] = Percentile(frameMs, 0.99);
  state.counters["max_frame_ms"] = frameMs.empty() ? 0.0 : *std::max_element(frameMs.begin(), frameMs.end());
}

void BM_LevelLogicOnly(benchmark::State& state) { PlayOneLevel(state, false); }
BENCHMARK(BM_LevelLogicOnly)->Name("autoplay_level/baseline")->Unit(benchmark::kMillisecond);

void BM_LevelRendered(benchmark::State& state) { PlayOneLevel(state, true); }
BENCHMARK(BM_LevelRendered)->Name("autoplay_level/rendered_540x960")->Unit(benchmark::kMillisecond);

// The regular level with the most outline and colour splines.
int LargestLevel(Scene& scene, const LevelCollection& table) {
  int best = 1;
  std::size_t bestCount = 0;
  for (std::size_t i = 0; i < table.levelTemplates.size(); ++i) {
    GameObject* obj = scene.Instantiate(table.levelTemplates[i]);
    auto* level = obj->GetComponent<LevelController>();
    std::size_t count = level->outlineSplines.size() + level->colorSplines.size() + level->decorOutlineSplines.size();
    if (count > bestCount) {
      bestCount = count;
      best = static_cast<int>(i) + 1;
    }
    scene.DestroyImmediate(obj);
  }
  return best;
}

void LoadLargest(benchmark::State& state, bool full) {
  if (!Prepare()) {
    state.SkipWithError("no offscreen backend");
    return;
  }
  Session session;
  Script* script = game_automation::FindScript(session.loop->scene());
  session.loop->Step();
  const int level = LargestLevel(session.loop->scene(), *script->levelCollection);
  UserData::current->level = level;
  const Prefab* prefab = script->levelCollection->GetLevelTemplate(level, false);
  for (auto _ : state) {
    if (full) {
      script->StopAllRoutines();
      script->ClearLevel();
      script->LoadLevel();
    } else {
      GameObject* obj = session.loop->scene().Instantiate(*prefab);
      session.loop->scene().DestroyImmediate(obj);
    }
    session.loop->scene().EndFrame();  // the cleared objects go at the end of a frame
  }
  state.counters["level"] = level;
  if (full) {
    state.counters["outlines"] = static_cast<double>(script->masterOutlineInstances.size());
    state.counters["areas"] = static_cast<double>(script->colorAreaInstances.size());
  }
}

void BM_InstantiateLargestPicture(benchmark::State& state) { LoadLargest(state, false); }
BENCHMARK(BM_InstantiateLargestPicture)->Name("load_largest_picture/baseline")->Unit(benchmark::kMicrosecond);

void BM_LoadLargestPicture(benchmark::State& state) { LoadLargest(state, true); }
BENCHMARK(BM_LoadLargestPicture)->Name("load_largest_picture/load_level")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace db
