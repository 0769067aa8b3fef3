// Loading a picture and extracting its strokes, against reading the same file's bytes. The picture has
// ten closed outlines of about 200 samples each, every other point a corner, as a busy level would. The
// ratios of each step to the plain read are printed at the end ("picture/..." over "picture/baseline").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/content_check.h"
#include "game/level_controller.h"
#include "game/level_loader.h"
#include "game/outline_config.h"
#include "outline/game_utility.h"

namespace db {
namespace {

// Ten wobbly loops of eight points (corners and smooth points in turn), clockwise, in a 5 x 2 grid,
// each with a matching colour area so the picture is a complete, valid level.
std::string GeneratedPicture() {
  std::ostringstream out;
  auto loop = [&](float cx, float cy, float r) {
    out << "\"closed\": true, \"points\": [";
    for (int i = 0; i < 8; ++i) {
      const float a = 1.5707963f - static_cast<float>(i) * 0.7853982f;
      const float rr = r * (i % 2 ? 0.8f : 1.0f);
      const float x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
      const float k = 0.4f * rr;
      out << (i ? ", " : "") << "{\"type\": " << (i % 2) << ", \"position\": [" << x << ", " << y << "]"
          << ", \"tangentOut\": [" << k * std::sin(a) << ", " << -k * std::cos(a) << "]";
      if (i % 2) out << ", \"tangentIn\": [" << -k * std::sin(a) * 0.5f << ", " << k * std::cos(a) * 0.5f << "]";
      out << "}";
    }
    out << "]";
  };
  out << "{\n  \"name\": \"bench\",\n  \"outlineSplines\": [\n";
  for (int i = 0; i < 10; ++i) {
    out << (i ? ",\n" : "") << "    {\"name\": \"outline" << i << "\", ";
    loop(-100.0f + 50.0f * static_cast<float>(i % 5), i < 5 ? 30.0f : -30.0f, 15.0f);
    out << "}";
  }
  out << "\n  ],\n  \"colorSplines\": [\n";
  for (int i = 0; i < 10; ++i) {
    const float cx = -100.0f + 50.0f * static_cast<float>(i % 5), cy = i < 5 ? 30.0f : -30.0f;
    out << (i ? ",\n" : "") << "    {\"name\": \"area" << i << "\", ";
    loop(cx, cy, 15.0f);
    out << ", \"ColorAreaPoints\": {\"startPoint\": [" << cx << ", " << cy << "], \"points\": [[" << cx << ", " << cy
        << "]]}}";
  }
  out << "\n  ]\n}\n";
  return out.str();
}

const std::filesystem::path& PictureFile() {
  static const std::filesystem::path path = [] {
    std::filesystem::path p = std::filesystem::path(DB_BINARY_DIR) / "content_bench_picture.json";
    std::ofstream(p, std::ios::binary) << GeneratedPicture();
    return p;
  }();
  return path;
}

std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Baseline(benchmark::State& state) {
  const auto& file = PictureFile();
  for (auto _ : state) {
    std::string bytes = ReadBytes(file);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void Parse(benchmark::State& state) {
  const auto& file = PictureFile();
  for (auto _ : state) {
    std::vector<ContentFault> faults;
    auto picture = LevelLoader::ReadPictureFile(file, "bench.json", faults);
    benchmark::DoNotOptimize(picture);
  }
}

// What loading a level costs: read, parse, build the objects (sampling every spline), then rebuild each
// outline and split it into strokes, as level loading does.
void LoadAndExtract(benchmark::State& state) {
  const auto& file = PictureFile();
  Scene scene;
  std::size_t samples = 0, strokes = 0;
  for (auto _ : state) {
    std::vector<ContentFault> faults;
    auto picture = LevelLoader::ReadPictureFile(file, "bench.json", faults);
    GameObject* root = LevelLoader::Build(scene, *picture, nullptr);
    samples = strokes = 0;
    for (const Ref<Spline>& s : root->GetComponent<LevelController>()->outlineSplines) {
      s->RebuildImmediate();
      std::vector<SplineCurve> curves = GameUtility::ToMultiCurves(*s, OutlineConfig::InverseOf(*s->gameObject()));
      samples += s->samples().size();
      strokes += curves.size();
      benchmark::DoNotOptimize(curves.data());
    }
    scene.DestroyImmediate(root);
  }
  state.counters["samples_per_outline"] = static_cast<double>(samples) / 10.0;
  state.counters["strokes"] = static_cast<double>(strokes);
}

// The check the level table runs on each picture at start-up.
void ParseAndCheck(benchmark::State& state) {
  const auto& file = PictureFile();
  std::size_t faults = 0;
  for (auto _ : state) faults = ContentCheck::CheckPictureFile(file, "bench.json").size();
  state.counters["faults"] = static_cast<double>(faults);
}

// ---- the self-crossing test on a 40 000-corner polygon ----

// A comb of 10 000 teeth 100 units long: every tooth's edges overlap every other's in x, which is
// what made the former test compare nearly every pair. Clockwise, not crossing itself.
std::vector<Vec2> Comb() {
  const int teeth = 10000;
  const float s = 0.5f;
  std::vector<Vec2> pts = {{0.0f, 0.0f}};
  for (int t = 0; t < teeth; ++t) {
    float y = static_cast<float>(t) * s;
    pts.push_back({100.0f, y});
    pts.push_back({100.0f, y + s / 2});
    pts.push_back({1.0f, y + s / 2});
    pts.push_back({1.0f, y + s});
  }
  pts.push_back({0.0f, static_cast<float>(teeth) * s});
  std::reverse(pts.begin(), pts.end());  // clockwise in y-up
  return pts;
}

// The former test, kept here to measure against: edges sorted by their left end, each compared with
// every later edge whose x-range overlaps its own.
struct P2 {
  double x, y;
};
double Cross2(P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
bool FormerSegmentsMeet(P2 a, P2 b, P2 c, P2 d) {
  double d1 = Cross2(c, d, a), d2 = Cross2(c, d, b), d3 = Cross2(a, b, c), d4 = Cross2(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}
bool FormerSweep(const std::vector<P2>& poly) {
  const std::size_t n = poly.size();
  struct Edge {
    std::size_t i;
    double minX, maxX;
  };
  std::vector<Edge> edges(n);
  for (std::size_t i = 0; i < n; ++i) {
    const P2& a = poly[i];
    const P2& b = poly[(i + 1) % n];
    edges[i] = {i, std::min(a.x, b.x), std::max(a.x, b.x)};
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.minX < r.minX; });
  for (std::size_t e = 0; e < n; ++e)
    for (std::size_t f = e + 1; f < n && edges[f].minX <= edges[e].maxX + 1e-5; ++f) {
      std::size_t i = edges[e].i, j = edges[f].i;
      if ((i + 1) % n == j || (j + 1) % n == i) continue;
      if (FormerSegmentsMeet(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) return true;
    }
  return false;
}

void FormerCrossingTest(benchmark::State& state) {
  std::vector<P2> poly;
  for (Vec2 v : Comb()) poly.push_back({v.x, v.y});
  bool crossed = false;
  for (auto _ : state) benchmark::DoNotOptimize(crossed = FormerSweep(poly));
  state.counters["crossed"] = crossed;
}

// Today's whole check of a picture whose one area is the comb (sampling, orientation, crossings,
// coverage).
void CheckOfTheComb(benchmark::State& state) {
  Picture picture;
  PictureSpline area;
  area.closed = true;
  for (Vec2 v : Comb()) {
    SplinePoint p;
    p.type = SplinePointType::Broken;
    p.position = Vec3(v);
    area.points.push_back(p);
  }
  ColorAreaPointsData cap;
  cap.points = {{50.0f, 0.1f}};
  cap.startPoint = cap.points[0];
  area.colorAreaPoints = cap;
  picture.colorSplines.push_back(area);
  std::size_t faults = 0;
  for (auto _ : state) {
    std::vector<ContentFault> f;
    ContentCheck::CheckPicture(picture, "comb", f);
    faults = f.size();
  }
  state.counters["faults"] = static_cast<double>(faults);
}

BENCHMARK(FormerCrossingTest)->Name("comb_40000/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(CheckOfTheComb)->Name("comb_40000/check")->Unit(benchmark::kMillisecond);

BENCHMARK(Baseline)->Name("picture/baseline");
BENCHMARK(Parse)->Name("picture/parse");
BENCHMARK(LoadAndExtract)->Name("picture/load_and_extract");
BENCHMARK(ParseAndCheck)->Name("picture/parse_and_check");

}  // namespace
}  // namespace db
