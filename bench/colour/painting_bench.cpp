// Painting in a colour area: one frame of Draw plus the late work (growth, live mesh rebuild, bake) with
// about 600 live segments, against one plain pass over 600 segments; and the heap allocations per frame
// once warm, counted by a counting operator new.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "colour/color_area.h"
#include "colour/colour_prefabs.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Out of line, so the compiler never pairs an inlined malloc with a sized delete and misreads the pair.
[[gnu::noinline]] void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace db {
namespace {

// Takes the bake draws without keeping anything, as a GPU-side device would.
class NullRenderDevice : public RenderDevice {
 public:
  void SetRenderTarget(RenderTexture* target) override { target_ = target; }
  RenderTexture* activeRenderTarget() const override { return target_; }
  void ClearRenderTarget(bool, bool, Rgba) override {}
  void DrawMeshNow(const Mesh& mesh, const Material&, int, const Matrix2D&) override { vertices += mesh.vertexCount(); }
  long vertices = 0;

 private:
  RenderTexture* target_ = nullptr;
};

constexpr float kFrame = 1.0f / 60.0f;
// A stroke of 29 units is cut into 15 pieces; a piece lives about 40 frames, so about 600 stay live.
constexpr float kStroke = 29.0f;

struct PaintingScene {
  NullRenderDevice device;
  Scene scene;
  ColorArea* area = nullptr;
  Vec2 tip{-60.0f, -60.0f};
  float heading = 0.0f;

  PaintingScene() {
    RenderDevice::SetCurrent(&device);
    RegisterColourPrefabs(scene, MakeColourAssets(nullptr, nullptr));
    area = scene.Instantiate(kColorAreaPrefab)->GetComponent<ColorArea>();
    area->Initialize(std::vector<Vec2>{{-80, -80}, {-80, 80}, {80, 80}, {80, -80}}, true);
    // Coverage points the scribble never reaches, so every stroke runs the full coverage test.
    std::vector<Vec2> points;
    for (int i = 0; i < 200; ++i) points.push_back({500.0f + static_cast<float>(i), 500.0f});
    area->SetAreaPoints(points);
  }
  ~PaintingScene() { RenderDevice::SetCurrent(nullptr); }

  // One frame: the touch loop's stroke, then the frame's late work.
  void Frame() {
    heading += 0.37f;
    Vec2 next = tip + Vec2{std::cos(heading), std::sin(heading)} * kStroke;
    next = {std::clamp(next.x, -70.0f, 70.0f), std::clamp(next.y, -70.0f, 70.0f)};
    area->Draw(tip, next);
    tip = next;
    scene.time().Advance(kFrame);
    scene.RunUpdate();
    scene.RunRoutines();
    scene.RunTweens();
    scene.RunLateUpdate();
    scene.EndFrame();
  }
};

void BM_PaintingFrame(benchmark::State& state) {
  PaintingScene s;
  for (int i = 0; i < 300; ++i) s.Frame();  // warm: lists and meshes at their steady size
  const long before = g_allocations.load();
  std::size_t live = 0;
  for (auto _ : state) {
    s.Frame();
    live += s.area->tempDrawSegments.size();
  }
  const long allocations = g_allocations.load() - before;
  state.counters["live_segments"] =
      benchmark::Counter(static_cast<double>(live) / static_cast<double>(state.iterations()));
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// The floor: one pass over 600 segments doing only the growth step.
void BM_PlainPassOver600Segments(benchmark::State& state) {
  std::vector<DrawSegment> segments(600);
  for (std::size_t i = 0; i < segments.size(); ++i)
    segments[i] = {{static_cast<float>(i), 0}, {static_cast<float>(i) + 2, 0}, {1, 0}, {0, 1}, 0.0f};
  const float g = ColorArea::kGrowthPerSecond * kFrame;
  for (auto _ : state) {
    for (DrawSegment& s : segments) s.t = s.t < 1.0f ? std::min(s.t + g, 1.0f) : 0.0f;
    benchmark::DoNotOptimize(segments.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_PaintingFrame)->Name("painting_600/draw_and_late_work")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPassOver600Segments)->Name("painting_600/baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace db
