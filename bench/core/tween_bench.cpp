// The per-frame cost of 10 000 running tweens, next to a bare loop over 10 000 items that does the same
// arithmetic (advance the time, ease out-quadratically, interpolate, store). The ratio is printed by
// this folder's main as "tweens_10000/manager" over "tweens_10000/baseline".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/core/ease.h"
#include "platform/core/tween.h"

namespace db {
namespace {

constexpr int kCount = 10000;
constexpr float kStep = 1.0f / 60.0f;
// Long enough that no tween ends during a benchmark run, so every tick does the full work.
constexpr float kDuration = 1.0e7f;

struct Item {
  float from;
  float to;
  double elapsed;
  float duration;
};

void BareLoop(benchmark::State& state) {
  std::vector<Item> items(kCount);
  std::vector<float> values(kCount, 0.0f);
  for (int i = 0; i < kCount; ++i) items[i] = {0.0f, static_cast<float>(i), 0.0, kDuration};
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      Item& it = items[i];
      it.elapsed += kStep;
      float t = static_cast<float>(std::min(1.0, it.elapsed / it.duration));
      float p = EaseValue(Ease::OutQuad, t);
      values[i] = it.from + (it.to - it.from) * p;
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void TweenManagerTick(benchmark::State& state) {
  std::vector<float> values(kCount, 0.0f);
  TweenManager tweens;
  for (int i = 0; i < kCount; ++i) {
    float* v = &values[i];
    tweens.To([v] { return *v; }, [v](float x) { *v = x; }, static_cast<float>(i), kDuration);
  }
  tweens.Tick(kStep, kStep);  // start them all: the start values are captured outside the timing
  for (auto _ : state) {
    tweens.Tick(kStep, kStep);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  if (tweens.Count() != static_cast<std::size_t>(kCount)) state.SkipWithError("tweens ended during the run");
  state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BareLoop)->Name("tweens_10000/baseline");
BENCHMARK(TweenManagerTick)->Name("tweens_10000/manager");

}  // namespace
}  // namespace db
