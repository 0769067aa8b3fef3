// Cost of one frame of the loop with nothing in it, and with N idle components, each against a bare
// loop over the same number of items.
#include <benchmark/benchmark.h>

#include "platform/frame_loop.h"

namespace {

class Idle : public db::Component {
 public:
  void Update() override { benchmark::DoNotOptimize(++ticks); }
  int ticks = 0;
};

void BM_EmptyFrame(benchmark::State& state) {
  db::FrameLoop loop;
  for (auto _ : state) loop.Step();
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithIdleComponents(benchmark::State& state) {
  db::FrameLoop loop;
  for (int i = 0; i < state.range(0); ++i) loop.scene().CreateObject("idle")->AddComponent<Idle>();
  loop.Step();
  for (auto _ : state) loop.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000);

// The floor: a plain loop touching the same number of counters.
void BM_BareLoop(benchmark::State& state) {
  std::vector<int> counters(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (int& c : counters) benchmark::DoNotOptimize(++c);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareLoop)->Arg(1000);

}  // namespace
