// Cost of drawing: one offscreen 1080 × 1920 frame of a typical play scene against the floor of clearing
// the same surface, and start-up (SDL, fonts, every asset, the scene) to the first presented frame.
// The "bus" group compares frames of the same scene with a memcpy of one frame: every pixel drawn again,
// a frame where nothing changed, and a frame where only the pencil moved. The "unchanged" group steps
// the same scene in a frame loop, drawing off against drawing a frame where nothing changed. Ratios are
// printed at the end, from timings of this one run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include <map>
#include <string>

#include "../../tests/render/play_scene.h"
#include "platform/core/frame_loop.h"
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


void BM_FrameMemcpy(benchmark::State& state) {
  std::size_t bytes = std::size_t{1080} * 1920 * 4;
  std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    a.swap(b);
  }
}
BENCHMARK(BM_FrameMemcpy)->Name("bus_1080x1920/baseline")->Unit(benchmark::kMillisecond);

enum class Change { Everything, Nothing, Pencil };

void BusFrame(benchmark::State& state, Change change) {
  auto b = MakeBackend(1080, 1920);
  std::string error;
  if (!Assets::LoadAll(AssetPaths::Defaults(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Scene scene;
  test::PlayScene play;
  play.Build(scene);
  GameObject* pencil = scene.Find("Level/pencil_skin_galaxy");
  b->Render(scene);
  b->Render(scene);
  int frame = 0;
  for (auto _ : state) {
    if (change == Change::Everything) b->renderer().InvalidateAll();
    if (change == Change::Pencil && pencil) {
      ++frame;
      pencil->transform().localPosition.x += (frame % 2 ? 0.5f : -0.5f);
    }
    b->Render(scene);
    SDL_RenderFlush(b->sdlRenderer());
  }
  const sdl::SdlRenderer::Stats& stats = b->renderer().lastStats();
  state.counters["triangles"] = stats.triangles;
  state.counters["renderers"] = stats.renderers;
  state.counters["damage_rects"] = stats.damageRects;
  state.counters["damaged_pixels"] = static_cast<double>(stats.damagedPixels);
  Assets::Clear();
}

void BM_PlaySceneFrame(benchmark::State& state) { BusFrame(state, Change::Everything); }
BENCHMARK(BM_PlaySceneFrame)->Name("frame_1080x1920/play_scene")->Unit(benchmark::kMillisecond);

void BM_BusFullRedraw(benchmark::State& state) { BusFrame(state, Change::Everything); }
BENCHMARK(BM_BusFullRedraw)->Name("bus_1080x1920/play_full_redraw")->Unit(benchmark::kMillisecond);
void BM_BusUnchanged(benchmark::State& state) { BusFrame(state, Change::Nothing); }
BENCHMARK(BM_BusUnchanged)->Name("bus_1080x1920/play_unchanged")->Unit(benchmark::kMillisecond);
void BM_BusPencil(benchmark::State& state) { BusFrame(state, Change::Pencil); }
BENCHMARK(BM_BusPencil)->Name("bus_1080x1920/play_pencil_moves")->Unit(benchmark::kMillisecond);

// The play scene in a frame loop, with nothing changing: the loop alone, and the loop drawing each frame.
void UnchangedLoop(benchmark::State& state, bool draw) {
  auto b = MakeBackend(1080, 1920);
  std::string error;
  if (!b || !Assets::LoadAll(AssetPaths::Defaults(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    FrameLoop loop;
    Scene& scene = loop.scene();
    test::PlayScene play;
    play.Build(scene);
    loop.onRender = [&] { b->Render(scene); };
    loop.RunFrames(3);
    if (!draw) loop.onRender = nullptr;
    for (auto _ : state) loop.Step();
    state.counters["built"] = b->renderer().lastStats().built;
    state.counters["drew"] = b->renderer().lastFrameDrew() ? 1 : 0;
  }
  Assets::Clear();
}

void BM_LoopDrawingOff(benchmark::State& state) { UnchangedLoop(state, false); }
BENCHMARK(BM_LoopDrawingOff)->Name("unchanged_1080x1920/baseline")->Unit(benchmark::kMicrosecond);
void BM_LoopUnchanged(benchmark::State& state) { UnchangedLoop(state, true); }
BENCHMARK(BM_LoopUnchanged)->Name("unchanged_1080x1920/play_unchanged")->Unit(benchmark::kMicrosecond);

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
