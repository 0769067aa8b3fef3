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
BENCHMARK(BM_ClearSurface)->Name("frame_1080x1920/baseline")->Unit(benchmark::kMillisecond);

void BM_EmptySceneFrame(benchmark::State& state) {
  auto b = MakeBackend(1080, 1920);
  Scene scene;
  scene.CreateObject("cam")->AddComponent<Camera>()->orthographicSize = 120;
  for (auto _ : state) {
    b->Render(scene);
    SDL_RenderFlush(b->sdlRenderer());
  }
}
BENCHMARK(BM_EmptySceneFrame)->Name("frame_1080x1920/empty_scene")->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_PlaySceneFrame)->Name("frame_1080x1920/play_scene")->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_StartupToFirstFrame)->Name("frame_1080x1920/startup_to_first_frame")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace db
