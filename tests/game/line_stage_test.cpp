// The tracing stage as a finger drives it: inking speed, the finish test, the marks and the vibration
// permits, through the real scene and the input queue.
#include <unistd.h>

#include <cmath>

#include "play_fixture.h"

namespace db::testing {
namespace {

class LineStage : public PlayTest {};

TEST_F(LineStage, HoldingStillInksAtARampedSpeedWhereverTheFingerIs) {
  // Two runs: the finger held still in the middle, and one wandering around the screen.
  float inked[2] = {};
  for (int run = 0; run < 2; ++run) {
    Start({Strip(1, 1, 200.0f)});
    Down(FreeScreenPoint());
    ASSERT_TRUE(RunUntil([this] { return pencil()->contactPaper; }, 2.0f));
    float maxSpeed = 0.0f;
    for (int f = 0; f < 60; ++f) {
      if (run == 1) Move({FreeScreenPoint().x + 30.0f * std::sin(f * 0.3f), FreeScreenPoint().y + 10.0f * f});
      Step();
      maxSpeed = std::max(maxSpeed, script()->drawSpeed);
      EXPECT_LE(script()->drawSpeed, Script::kLineMaxSpeed);
    }
    EXPECT_FLOAT_EQ(maxSpeed, 60.0f);
    inked[run] = outline()->GetDrawLength();
    Up(FreeScreenPoint());
    Step(2);  // a lifted finger is still listed, as ended, in the frame it lifts
    EXPECT_FLOAT_EQ(script()->drawSpeed, 15.0f) << "every release frame drops the speed back";
    TearDown();
    SetUp();
  }
  // A second of contact from rest (a new scene starts at 0), +300 per second, capped at 60.
  EXPECT_GT(inked[0], 50.0f);
  EXPECT_LT(inked[0], 60.0f);
  EXPECT_FLOAT_EQ(inked[0], inked[1]) << "the finger's position and motion change nothing";
}

TEST_F(LineStage, AFingerOnTheUiCountsAsNoTouch) {
  Start({Strip(1, 1, 200.0f)});
  // The top bar's gallery button takes pointers.
  Vec2 onUi = hud()->rectTransformGallery->ScreenCenter();
  ASSERT_TRUE(EventSystem::current()->IsScreenPointOverUI(onUi));
  Down(onUi);
  StepSeconds(1.0f);
  EXPECT_FALSE(pencil()->contactPaper);
  EXPECT_FLOAT_EQ(outline()->GetDrawLength(), 0.0f);
  Up(FreeScreenPoint());  // lifted away from the button, so it does not open the gallery
  Step(2);

  // Inking, then the finger slides onto the UI: the pencil lifts and the ink stops.
  Down(FreeScreenPoint());
  ASSERT_TRUE(RunUntil([this] { return outline()->GetDrawLength() > 10.0f; }, 2.0f));
  Move(onUi);
  Step(2);
  float stopped = outline()->GetDrawLength();
  EXPECT_TRUE(pencil()->isLifting);
  EXPECT_FALSE(script()->checkOutlineDrawMatch) << "the finish test ran as on a release";
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(outline()->GetDrawLength(), stopped);
  Up(onUi);
}

TEST_F(LineStage, ReleasingAfterGlidingPastTheEndStillFinishesWithoutEffectOrVibration) {
  Start({Strip(2, 1, 40.0f)});
  Down(FreeScreenPoint());
  ASSERT_TRUE(RunUntil([this] { return outline()->IsCompleted(); }, 5.0f));
  Vec2 end = outline()->endPosition;
  ASSERT_TRUE(RunUntil([&] { return Vec2::Distance(pencil()->GetPosition(), end) >= 8.5f; }, 2.0f));
  EXPECT_EQ(script()->currentMasterOutlineIndex(), 0) << "inked, but not finished while the finger stays down";
  const int words = script()->coolEffect->currentWordIndex;
  const int pops = VibrationService::PopCount();
  Up(FreeScreenPoint());
  Step(2);
  EXPECT_EQ(script()->currentMasterOutlineIndex(), 1) << "accepted on the release frame";
  EXPECT_EQ(script()->coolEffect->currentWordIndex, words) << "no praise word";
  EXPECT_EQ(VibrationService::PopCount(), pops);
}

TEST_F(LineStage, ReleasingAtTheEndPlaysTheEffect) {
  Start({Strip(2, 1, 40.0f)});
  const int words = script()->coolEffect->currentWordIndex;
  ASSERT_TRUE(HoldUntil([this] { return outline()->IsCompleted(); }));
  EXPECT_EQ(script()->currentMasterOutlineIndex(), 1);
  EXPECT_EQ(script()->coolEffect->currentWordIndex, words + 1);
}

struct EarlyRelease {
  float length;      // of the straight outline
  float inkAtLeast;  // the finger lifts once this much is inked (one more frame inks on, at 60 units/s)
  bool finished;
};

TEST_F(LineStage, EarlyReleaseFinishesOnlyNearTheEndAndAfterMoreThanEightUnits) {
  const EarlyRelease cases[] = {
      {12.0f, 5.0f, false},   // 7 from the end, but only 5 inked
      {14.0f, 6.0f, false},   // within 8 of the end, 7.5 inked at the release
      {30.0f, 23.0f, true},   // within 8 of the end after 23 units: the rest is inked at once
      {30.0f, 12.0f, false},  // too far from the end
  };
  for (const EarlyRelease& c : cases) {
    Start({Strip(2, 1, c.length)});
    Down(FreeScreenPoint());
    ASSERT_TRUE(RunUntil([&] { return outline()->GetDrawLength() >= c.inkAtLeast; }, 3.0f));
    const float inked = outline()->GetDrawLength();
    ASSERT_FALSE(outline()->IsCompleted()) << c.length;
    MasterOutline* first = outline();
    Up(FreeScreenPoint());
    Step(2);
    EXPECT_EQ(script()->currentMasterOutlineIndex() == 1, c.finished)
        << "length " << c.length << ", released after " << inked;
    EXPECT_EQ(first->IsCompleted(), c.finished);
    TearDown();
    SetUp();
  }
}

TEST_F(LineStage, EndMarkShowsOnceAfterSevenUnitsOrHalfTheOutline) {
  for (float length : {80.0f, 10.0f}) {
    Start({Strip(1, 1, length)});
    const float threshold = std::min(7.0f, length * 0.5f);
    EXPECT_FALSE(script()->endMarkShown);
    Down(FreeScreenPoint());
    ASSERT_TRUE(RunUntil([this] { return script()->endMarkShown; }, 3.0f));
    EXPECT_GT(script()->currentLineDrawDistance, threshold) << "total " << outline()->totalLength;
    EXPECT_LT(script()->currentLineDrawDistance, threshold + 1.01f) << "shown on the frame it passed";
    EXPECT_TRUE(script()->endLineMark->gameObject()->activeSelf());
    Up(FreeScreenPoint());
    TearDown();
    SetUp();
  }
}

TEST_F(LineStage, FirstInkingFrameSpendsBothVibrationPermits) {
  for (bool enabled : {true, false}) {
    Prefs::Shared().SetInt(OptionSettings::kVibrateKey, enabled ? 1 : 0);
    Start({Strip(2, 1, 40.0f)});
    const int before = VibrationService::PopCount();
    Down(FreeScreenPoint());
    ASSERT_TRUE(RunUntil([this] { return outline()->GetDrawLength() > 0.0f; }, 2.0f));
    EXPECT_EQ(VibrationService::PopCount() - before, enabled ? 2 : 0);
    EXPECT_FALSE(script()->vibrateOnPecilContact);
    EXPECT_FALSE(script()->vibrateOnLineCompleted);
    ASSERT_TRUE(RunUntil([this] { return outline()->IsCompleted(); }, 3.0f));
    Up(FreeScreenPoint());
    Step(2);
    EXPECT_EQ(VibrationService::PopCount() - before, enabled ? 2 : 0) << "finishing adds none";
    TearDown();
    SetUp();
  }
}

TEST_F(LineStage, EachOutlineWidensTheCameraBoundAndTheLastOneLeadsToTheColourStage) {
  Start({Strip(3, 2, 40.0f)});
  const auto& bounds = script()->masterOutlineBounds;
  ASSERT_EQ(bounds.size(), 3u);
  EXPECT_FLOAT_EQ(bounds[0].y, -30.0f);
  EXPECT_FLOAT_EQ(bounds[0].w, -30.0f);
  EXPECT_FLOAT_EQ(bounds[2].w, 10.0f) << "cumulative over outlines 0 to 2";
  ASSERT_EQ(script()->colorAreaBounds.size(), 2u);
  EXPECT_FLOAT_EQ(script()->colorAreaBounds[1].x, -37.5f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(script()->currentBound, bounds[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(RunScript(json::array({{{"trace", "outline"}}})));
  }
  EXPECT_EQ(script()->drawMode, DrawMode::Color);
  EXPECT_EQ(script()->currentMasterOutlineIndex(), 3) << "one past the last outline";
  for (const auto& decor : script()->decorOutlines) EXPECT_TRUE(decor->gameObject()->activeSelf());
}

}  // namespace
}  // namespace db::testing
