// Cost of one frame of the loop with nothing in it, and with N idle components, each against a bare
// loop over the same number of items.
#include <benchmark/benchmark.h>

#include "platform/core/frame_loop.h"

namespace {

constexpr int kItems = 1000;

class Idle : public db::Component {
 public:
  void Update() override { benchmark::DoNotOptimize(++ticks); }
  int ticks = 0;
};

void BM_EmptyFrame(benchmark::State& state) {
  db::FrameLoop loop;
  for (auto _ : state) loop.Step();
}
BENCHMARK(BM_EmptyFrame)->Name("frame_empty/loop");

void BM_FrameWithIdleComponents(benchmark::State& state) {
  db::FrameLoop loop;
  for (int i = 0; i < kItems; ++i) loop.scene().CreateObject("idle")->AddComponent<Idle>();
  loop.Step();
  for (auto _ : state) loop.Step();
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_FrameWithIdleComponents)->Name("frame_1000_components/loop");

// The floor: a plain loop touching the same number of counters.
void BM_BareLoop(benchmark::State& state) {
  std::vector<int> counters(kItems);
  for (auto _ : state) {
    for (int& c : counters) benchmark::DoNotOptimize(++c);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BareLoop)->Name("frame_1000_components/baseline");

}  // namespace
