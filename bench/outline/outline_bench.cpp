// Per-frame inking and guide building on a 2 000-point outline, each measured against one plain pass
// over the same points (summing the segment lengths) in the same run. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "outline/dot_line_generator.h"
#include "outline/master_outline.h"
#include "outline/outline_prefabs.h"
#include "platform/core/frame_loop.h"

namespace db {
namespace {

constexpr int kPoints = 2000;
constexpr int kStrokes = 4;

// A wobbly closed loop about 160 units across, like a picture's outline.
std::vector<Vec2> OutlinePoints() {
  std::vector<Vec2> pts;
  pts.reserve(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    double t = 2.0 * std::numbers::pi * i / (kPoints - 1);
    double r = 80.0 + 6.0 * std::sin(7.0 * t);
    pts.push_back({static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t))});
  }
  return pts;
}

// The outline cut into strokes that share their joints, as the curve extraction cuts at corners.
std::vector<SplineCurve> OutlineStrokes(const std::vector<Vec2>& pts) {
  std::vector<SplineCurve> curves;
  const int per = (kPoints - 1) / kStrokes;
  for (int s = 0; s < kStrokes; ++s) {
    int from = s * per;
    int to = s == kStrokes - 1 ? kPoints - 1 : (s + 1) * per;
    curves.push_back({std::vector<Vec2>(pts.begin() + from, pts.begin() + to + 1), false});
  }
  return curves;
}

float PlainPass(const std::vector<Vec2>& pts) {
  float sum = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) sum += Vec2::Distance(pts[i - 1], pts[i]);
  return sum;
}

void BM_PlainPass(benchmark::State& state) {
  const auto pts = OutlinePoints();
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainPass(pts));
  }
}
BENCHMARK(BM_PlainPass)->Name("outline_2000/baseline");

// One frame of tracing as the touch loop does it: ink by this frame's distance, read where the ink ends.
// A finished outline is reset and traced again, so every frame inks.
void BM_MasterOutlineDrawFrame(benchmark::State& state) {
  FrameLoop loop;
  OutlineAssets assets;
  RegisterOutlinePrefabs(loop.scene(), assets);
  auto* outline = loop.scene().CreateObject("Outline")->AddComponent<MasterOutline>();
  outline->subOutlineTemplate = *loop.scene().FindPrefab(kSubOutlinePrefab);
  const auto curves = OutlineStrokes(OutlinePoints());
  outline->Initialize(curves);
  const float perFrame = 1.5f;
  for (auto _ : state) {
    if (outline->IsCompleted()) outline->ResetState();
    outline->Draw(perFrame);
    benchmark::DoNotOptimize(outline->GetCurrentPosition());
  }
}
BENCHMARK(BM_MasterOutlineDrawFrame)->Name("outline_2000/master_outline_draw_frame");

void BM_DotLineGenerate(benchmark::State& state) {
  FrameLoop loop;
  GameObject* obj = loop.scene().CreateObject("Guide");
  obj->AddComponent<MeshFilter>();
  auto* gen = obj->AddComponent<DotLineGenerator>();
  const auto pts = OutlinePoints();
  const float length = PlainPass(pts);
  const int count = static_cast<int>(length / gen->padding) + 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gen->Generate(pts, count, length / static_cast<float>(count)));
  }
  state.counters["dots"] = count;
}
BENCHMARK(BM_DotLineGenerate)->Name("outline_2000/dot_line_generate");

}  // namespace
}  // namespace db
