// What the time-lapse costs while a level is played: the first level played the way --autoplay plays it,
// game logic alone, with its recorder switched off (baseline) and on, as the game always plays. Counters
// give the recording's bytes, frames and touch events. Also the recorder's own work for one frame (one
// pointer event applied, the frame counted) against the same frame of a scene with nothing recorded, and
// the bytes stored for each of the first ten levels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "app/game_automation.h"
#include "app/options.h"
#include "app/play_scene.h"
#include "game/input_recorder.h"
#include "game/script.h"
#include "platform/core/device.h"
#include "platform/core/frame_loop.h"
#include "platform/core/prefs.h"
#include "platform/media/assets.h"
#include "platform/media/input.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"

namespace db {
namespace {

bool PrepareAssets() {
  static const bool ok = [] {
    std::string error;
    // The sprites decode without a renderer; the play scene needs them to build.
    if (!Assets::LoadAll(AssetPaths::Defaults(), error)) std::fprintf(stderr, "%s\n", error.c_str());
    ResourceFolders::SetFolder("Avatar", std::filesystem::path(DefaultContentDir()) / "avatars");
    return true;
  }();
  return ok;
}

// Plays level `level` to its win on a fresh scene; the recording, when `record`, is left in `out`.
bool PlayLevel(int level, bool record, std::optional<InputRecording>& out, std::string& error) {
  Prefs::SetShared(std::make_shared<Prefs>());
  UserData::ResetForTests();
  UserData::Load(false);
  UserData::current->level = level;
  Input::Reset();
  Random::Seed(1);
  auto loop = std::make_unique<FrameLoop>(1.0f / 60.0f);
  Scene& scene = loop->scene();
  SingletonComponentBase::SetLoadedScene(&scene);
  PlaySceneOptions options;
  scene.SetBuilder([options](Scene& s) { BuildPlayScene(s, options); });
  RegisterGameAutomation(scene, options);
  scene.Load();
  // The controller starts in the first frame; before it, its recorder can be taken away.
  if (!record)
    if (Script* s = game_automation::FindScript(scene)) s->inputRecorder.reset();
  automation::Runner runner(*loop, nlohmann::json::array({{{"play_level", "right"}}}));
  loop->onInput = [&runner] {
    runner.BeforeFrame();
    Input::ProcessFrame();
  };
  while (!runner.finished() && scene.time().unscaledTime < 300.0) loop->Step();
  loop->Step();  // the win's recording is put together at the end of its frame
  if (auto* recorder = scene.FindFirst<InputRecorder>(true)) out = recorder->last();
  error = runner.error();
  loop.reset();
  SingletonComponentBase::SetLoadedScene(nullptr);
  return error.empty();
}

void Level(benchmark::State& state, bool record) {
  PrepareAssets();
  std::optional<InputRecording> recording;
  for (auto _ : state) {
    std::string error;
    if (!PlayLevel(1, record, recording, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  if (record && recording) {
    state.counters["bytes"] = static_cast<double>(recording->Encode().size());
    state.counters["frames"] = recording->FrameCount();
    state.counters["events"] = static_cast<double>(recording->events.size());
  }
}

void BM_LevelUnrecorded(benchmark::State& state) { Level(state, false); }
void BM_LevelRecorded(benchmark::State& state) { Level(state, true); }
BENCHMARK(BM_LevelUnrecorded)->Name("level_1_played/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelRecorded)->Name("level_1_played/recorded")->Unit(benchmark::kMillisecond);

// One frame of a scene holding only the recorder, a finger moving on it: the frame's input step and
// updates, with the recorder idle (baseline) or recording (the event appended, the frame counted).
void RecorderFrame(benchmark::State& state, bool record) {
  Input::Reset();
  FrameLoop loop(1.0f / 60.0f);
  loop.onInput = [] { Input::ProcessFrame(); };
  auto* recorder = loop.scene().CreateObject("InputRecorder")->AddComponent<InputRecorder>();
  loop.RunFrames(1);
  Input::QueueFingerDown(0, {10.0f, 10.0f});
  loop.RunFrames(1);
  if (record) recorder->Begin(InputRecording{});
  float x = 10.0f;
  for (auto _ : state) {
    x = x > 500.0f ? 10.0f : x + 1.5f;
    Input::QueueFingerMove(0, {x, 20.0f});
    loop.Step();
    // A level's worth of events at most; then a fresh recording, so memory stays as a level's would.
    if (record && recorder->recording() && loop.scene().time().frameCount % 20000 == 0) recorder->Begin(InputRecording{});
  }
  Input::Reset();
}

void BM_RecorderIdle(benchmark::State& state) { RecorderFrame(state, false); }
void BM_RecorderRecording(benchmark::State& state) { RecorderFrame(state, true); }
BENCHMARK(BM_RecorderIdle)->Name("recorder_frame/baseline")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RecorderRecording)->Name("recorder_frame/recording")->Unit(benchmark::kNanosecond);

// Bytes stored per level for the first ten levels (played once each; the time is not the figure).
void BM_BytesPerLevel(benchmark::State& state) {
  PrepareAssets();
  double total = 0.0, most = 0.0, frames = 0.0;
  for (auto _ : state) {
    total = most = frames = 0.0;
    for (int level = 1; level <= 10; ++level) {
      std::optional<InputRecording> recording;
      std::string error;
      if (!PlayLevel(level, true, recording, error) || !recording) {
        state.SkipWithError(("level " + std::to_string(level) + ": " + (error.empty() ? "no recording" : error)).c_str());
        return;
      }
      const double bytes = static_cast<double>(recording->Encode().size());
      total += bytes;
      most = std::max(most, bytes);
      frames += recording->FrameCount();
    }
  }
  state.counters["mean_bytes"] = total / 10.0;
  state.counters["max_bytes"] = most;
  state.counters["bytes_per_minute"] = frames > 0.0 ? total / (frames / 3600.0) : 0.0;
}
BENCHMARK(BM_BytesPerLevel)->Name("recording_size/levels_1_to_10")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace db
