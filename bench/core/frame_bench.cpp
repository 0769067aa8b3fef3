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

// A scene shaped like the play screen: most of its panels hidden, so only about one component in ten
// runs. 100 panels of 13 components each, three levels deep (panel, row, cell); 10 panels shown.
constexpr int kPanels = 100;
constexpr int kShownPanels = 10;

void BM_FrameMostlyHidden(benchmark::State& state) {
  db::FrameLoop loop;
  db::Scene& scene = loop.scene();
  for (int p = 0; p < kPanels; ++p) {
    db::GameObject* panel = scene.CreateObject("panel");
    panel->AddComponent<Idle>();
    for (int r = 0; r < 3; ++r) {
      db::GameObject* row = scene.CreateObject("row", panel);
      for (int c = 0; c < 4; ++c) scene.CreateObject("cell", row)->AddComponent<Idle>();
    }
    if (p % (kPanels / kShownPanels) != 0) panel->SetActive(false);
  }
  loop.Step();
  for (auto _ : state) loop.Step();
  state.SetItemsProcessed(state.iterations() * kShownPanels * 13);
}
BENCHMARK(BM_FrameMostlyHidden)->Name("frame_1300_components_130_shown/loop");

// The floor for it: a plain loop touching the counters of the components shown.
void BM_BareLoopShown(benchmark::State& state) {
  std::vector<int> counters(kShownPanels * 13);
  for (auto _ : state) {
    for (int& c : counters) benchmark::DoNotOptimize(++c);
  }
  state.SetItemsProcessed(state.iterations() * kShownPanels * 13);
}
BENCHMARK(BM_BareLoopShown)->Name("frame_1300_components_130_shown/baseline");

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
