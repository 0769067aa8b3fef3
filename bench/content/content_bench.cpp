// Loading a picture and extracting its strokes, against reading the same file's bytes. The picture has
// ten closed outlines of about 200 samples each, every other point a corner, as a busy level would. The
// ratios of each step to the plain read are printed at the end ("picture/..." over "picture/baseline").
#include <benchmark/benchmark.h>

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

BENCHMARK(Baseline)->Name("picture/baseline");
BENCHMARK(Parse)->Name("picture/parse");
BENCHMARK(LoadAndExtract)->Name("picture/load_and_extract");
BENCHMARK(ParseAndCheck)->Name("picture/parse_and_check");

}  // namespace
}  // namespace db
