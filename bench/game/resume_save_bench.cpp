// What one write of the resume point costs on a store on disk (the game's own: one transaction, full
// sync), as the game writes it while the player inks or scribbles: a point without strokes (what every
// stage boundary writes) is the baseline; against it a point holding a scribbled area of 200 kept
// points (a large area coloured half-way), 2 000, and the 8 192 a point may hold at most. Also the
// text alone (serialising the 8 192-point record) against the same baseline, to tell the disk's share.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/level_resume.h"
#include "platform/core/prefs.h"

namespace db {
namespace {

namespace fs = std::filesystem;

LevelResume Point(int strokePoints) {
  LevelResume p;
  p.level = 12;
  p.fingerprint = "04b31acf47b4ad8b";
  p.stage = std::string(LevelResume::kColourStage);
  p.outlinesDone = 9;
  p.areaChoices = {0, 2, 1, 1};
  p.currentChoice = 2;
  std::vector<std::vector<Vec2>> strokes(1);
  for (int i = 0; i < strokePoints; ++i) {
    const float t = static_cast<float>(i);
    strokes[0].push_back({60.0f + 40.0f * std::sin(t * 0.03f), 80.0f + 35.0f * std::cos(t * 0.071f)});
  }
  if (strokePoints > 0) p.SetStrokes(strokes);
  for (int i = 0; i < 20; i += 2) p.areaReached.push_back(i);
  return p;
}

// A store on disk as the game keeps it: the profile and the settings beside the point.
struct DiskStore {
  fs::path dir = fs::temp_directory_path() / ("doodlebloom-resume-bench-" + std::to_string(::getpid()));
  DiskStore() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::shared_ptr<Prefs> store = Prefs::Open(dir / "prefs.sqlite3");
    store->SetString("user_data", R"({"level":12,"currentPencil":1,"stepBeginGallery":[0,3,0,0,2],"rated":false})");
    store->SetInt("music", 1);
    store->SetInt("sound", 1);
    store->Save();
    Prefs::SetShared(store);
  }
  ~DiskStore() {
    Prefs::SetShared(nullptr);
    fs::remove_all(dir);
  }
};

void Store(benchmark::State& state, int strokePoints) {
  DiskStore disk;
  const LevelResume point = Point(strokePoints);
  state.counters["bytes"] = static_cast<double>(ToJson(point).size());
  for (auto _ : state) point.Store();
}

void StoreBaseline(benchmark::State& state) { Store(state, 0); }
void StoreStrokes200(benchmark::State& state) { Store(state, 200); }
void StoreStrokes2000(benchmark::State& state) { Store(state, 2000); }
void StoreStrokesMax(benchmark::State& state) { Store(state, 8192); }

void TextOfTheLargestPoint(benchmark::State& state) {
  const LevelResume point = Point(8192);
  for (auto _ : state) benchmark::DoNotOptimize(ToJson(point));
}

BENCHMARK(StoreBaseline)->Name("resume_store/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StoreStrokes200)->Name("resume_store/strokes_200")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StoreStrokes2000)->Name("resume_store/strokes_2000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StoreStrokesMax)->Name("resume_store/strokes_8192")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TextOfTheLargestPoint)->Name("resume_store/text_only_8192")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace db
