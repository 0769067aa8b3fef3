// What the time-lapse costs while a level is played: the first level played the way --autoplay plays it,
// game logic alone, with its recorder switched off (baseline) and on, as the game always plays (counters:
// the recording's bytes, frames and touch events), and the same two played in turns, whose ratio a busy
// machine disturbs less. Also the recorder's own work in one frame (one pointer event applied, the frame
// counted) against the same frame with nothing recorded, stepped in turns, beside a memcpy of a frame; and
// the bytes stored for each of the first ten levels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "app/game_automation.h"
#include "app/options.h"
#include "app/play_scene.h"
#include "play_session.h"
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
  Session session(level);
  FrameLoop* loop = session.loop.get();
  Scene& scene = loop->scene();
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
  return error.empty();
}

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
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

// The same pair played in turns, unrecorded then recorded, so that a busy machine slows both alike: the
// counter is the median of the pairs' ratios.
void BM_LevelPairs(benchmark::State& state) {
  PrepareAssets();
  std::vector<double> ratios;
  for (auto _ : state) {
    double ms[2] = {0.0, 0.0};
    for (int record = 0; record < 2; ++record) {
      std::optional<InputRecording> recording;
      std::string error;
      const Clock::time_point t0 = Clock::now();
      if (!PlayLevel(1, record == 1, recording, error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      ms[record] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    ratios.push_back(ms[1] / ms[0]);
  }
  state.counters["recorded_per_unrecorded"] = Median(ratios);
}
BENCHMARK(BM_LevelPairs)->Name("level_1_played_in_turns/recorded_per_unrecorded")->Unit(benchmark::kMillisecond)->Iterations(9);

// One frame of a scene holding only the recorder, a finger moving on it: the frame's input step and
// updates, with the recorder idle or recording (the event appended, the frame counted), in turns of a
// thousand frames so that both see the same machine; each frame is timed and the counters are the
// medians, beside a memcpy of a 1080 x 1920 frame measured in the same loop, the floor of any drawn frame.
void BM_RecorderFrames(benchmark::State& state) {
  Input::Reset();
  FrameLoop loop(1.0f / 60.0f);
  loop.onInput = [] { Input::ProcessFrame(); };
  auto* recorder = loop.scene().CreateObject("InputRecorder")->AddComponent<InputRecorder>();
  loop.RunFrames(1);
  Input::QueueFingerDown(0, {10.0f, 10.0f});
  loop.RunFrames(1);
  std::vector<unsigned char> a(1080u * 1920u * 4u, 1), b(a.size(), 2);
  std::vector<double> ns[3];
  float x = 10.0f;
  int frame = 0;
  for (auto _ : state) {
    const bool recording = (frame / 1000) % 2 == 1;
    if (frame % 1000 == 0) {
      if (recording) {
        recorder->Begin(InputRecording{});
      } else {
        recorder->Abandon();
      }
    }
    ++frame;
    x = x > 500.0f ? 10.0f : x + 1.5f;
    Input::QueueFingerMove(0, {x, 20.0f});
    Clock::time_point t0 = Clock::now();
    loop.Step();
    ns[recording ? 1 : 0].push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    if (frame % 10 == 0) {
      t0 = Clock::now();
      std::memcpy(b.data(), a.data(), a.size());
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
      ns[2].push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
  }
  const double idleNs = Median(ns[0]), busyNs = Median(ns[1]), memcpyNs = Median(ns[2]);
  state.counters["idle_frame_ns"] = idleNs;
  state.counters["recording_frame_ns"] = busyNs;
  state.counters["recording_minus_idle_ns"] = busyNs - idleNs;
  state.counters["memcpy_1080x1920_ns"] = memcpyNs;
  state.counters["extra_per_memcpy"] = memcpyNs > 0.0 ? (busyNs - idleNs) / memcpyNs : 0.0;
  recorder->Abandon();
  Input::Reset();
}
BENCHMARK(BM_RecorderFrames)->Name("recorder_frame_in_turns/idle_and_recording")->Iterations(20000);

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
