// Triangulation of clockwise outlines: the indexed triangulator against the plain walk, side by side.
// Each fast run is checked against the plain output once before timing.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

#include "../../tests/colour/polygon_gen.h"
#include "../../tests/colour/reference_triangulate.h"
#include "colour/triangulator.h"

namespace db {
namespace {

std::vector<Vec2> Shape(int kind, int n) { return kind == 0 ? polygen::Round(n) : polygen::Star(n); }

void CheckSame(const std::vector<Vec2>& v) {
  std::vector<int> fast, plain;
  Triangulate::Execute(v, fast);
  reference::PlainTriangulate(v, plain);
  if (fast != plain) throw std::runtime_error("fast and plain triangulations differ");
}

void BM_TriangulateFast(benchmark::State& state) {
  const auto v = Shape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  CheckSame(v);
  std::vector<int> out;
  for (auto _ : state) {
    out.clear();
    Triangulate::Execute(v, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(state.range(0) == 0 ? "round" : "star");
}

void BM_TriangulatePlain(benchmark::State& state) {
  const auto v = Shape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<int> out;
  for (auto _ : state) {
    out.clear();
    reference::PlainTriangulate(v, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(state.range(0) == 0 ? "round" : "star");
}

// Arguments: shape (0 = round, 1 = star), vertex count.
BENCHMARK(BM_TriangulateFast)->Name("triangulate/fast")->ArgsProduct({{0, 1}, {100, 1000, 5000}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriangulatePlain)->Name("triangulate/baseline")->ArgsProduct({{0, 1}, {100, 1000, 5000}})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace db
