// Cost of drawing: one offscreen 1080 × 1920 frame of a typical play scene against the floor of clearing
// the same surface, and start-up (SDL, fonts, every asset, the scene) to the first presented frame.
// Ratios are printed at the end, from timings of this one run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <map>
#include <string>

#include "../../tests/render/play_scene.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_renderer.h"

namespace db {
namespace {

std::unique_ptr<sdl::SdlBackend> MakeBackend(int w, int h, bool audio = false) {
  sdl::BackendOptions o;
  o.headless = true;
  o.width = w;
  o.height = h;
  o.audio = audio;
  std::string error;
  auto b = sdl::SdlBackend::Create(o, error);
  if (!b) std::fprintf(stderr, "%s\n", error.c_str());
  return b;
}

void BM_ClearSurface(benchmark::State& state) {
  auto b = MakeBackend(1080, 1920);
  SDL_Renderer* r = b->sdlRenderer();
  for (auto _ : state) {
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 250, 246, 238, 255);
    SDL_RenderClear(r);
    SDL_RenderFlush(r);
  }
}
BENCHMARK(BM_ClearSurface)->Unit(benchmark::kMillisecond);

void BM_EmptySceneFrame(benchmark::State& state) {
  auto b = MakeBackend(1080, 1920);
  Scene scene;
  scene.CreateObject("cam")->AddComponent<Camera>()->orthographicSize = 120;
  for (auto _ : state) {
    b->Render(scene);
    SDL_RenderFlush(b->sdlRenderer());
  }
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMillisecond);

void BM_PlaySceneFrame(benchmark::State& state) {
  auto b = MakeBackend(1080, 1920);
  std::string error;
  if (!Assets::LoadAll(AssetPaths::Defaults(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Scene scene;
  test::PlayScene play;
  play.Build(scene);
  b->Render(scene);  // first frame rasterises the sprites and texts
  for (auto _ : state) {
    b->Render(scene);
    SDL_RenderFlush(b->sdlRenderer());
  }
  state.counters["triangles"] = b->renderer().lastStats().triangles;
  state.counters["renderers"] = b->renderer().lastStats().renderers;
  Assets::Clear();
}
BENCHMARK(BM_PlaySceneFrame)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto b = MakeBackend(540, 960, /*audio=*/true);
    std::string error;
    if (!b || !Assets::LoadAll(AssetPaths::Defaults(), error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    Scene scene;
    test::PlayScene play;
    play.Build(scene);
    b->Render(scene);
    b->Present();
    SDL_RenderFlush(b->sdlRenderer());
    Assets::Clear();
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto get = [&](const char* n) { return times_.count(n) ? times_[n] : 0.0; };
    double floor = get("BM_ClearSurface");
    if (floor <= 0) return;
    std::printf("\nratios to clearing the 1080x1920 surface (measured in this run):\n");
    for (const char* n : {"BM_EmptySceneFrame", "BM_PlaySceneFrame", "BM_StartupToFirstFrame"})
      if (get(n) > 0) std::printf("  %-24s %8.2f x\n", n, get(n) / floor);
    if (get("BM_PlaySceneFrame") > 0 && get("BM_StartupToFirstFrame") > 0)
      std::printf("  start-up = %.1f play frames\n", get("BM_StartupToFirstFrame") / get("BM_PlaySceneFrame"));
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace db

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  db::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
