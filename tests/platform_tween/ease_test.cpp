/*
 * Checks the two sources of tween progress: named easing shapes, evaluated through EaseValue, and
 * keyframed AnimationCurve objects. The first tests sweep a table of shapes for exact ends,
 * clamping and continuity, then compare chosen points with values worked out by hand. The later
 * ones build curves from keys and check the interpolation between them, the values held outside
 * their range, and curves with too few keys to interpolate. The tests share no state.
 */
#include "platform/core/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace db {
namespace {

// Kept by hand: a shape missing from this list is not covered by the sweep below.
constexpr Ease kAllEases[] = {
    Ease::Linear,    Ease::InSine,     Ease::OutSine,      Ease::InOutSine,  Ease::InQuad,     Ease::OutQuad,
    Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,     Ease::InOutCubic, Ease::InQuart,    Ease::OutQuart,
    Ease::InOutQuart, Ease::InQuint,   Ease::OutQuint,     Ease::InOutQuint, Ease::InExpo,     Ease::OutExpo,
    Ease::InOutExpo, Ease::InCirc,     Ease::OutCirc,      Ease::InOutCirc,  Ease::InBack,     Ease::OutBack,
    Ease::InOutBack, Ease::InElastic,  Ease::OutElastic,   Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Eases, EveryShapeStartsAtZeroEndsAtOneAndIsContinuousNearTheEnds) {
  for (Ease e : kAllEases) {
    SCOPED_TRACE(static_cast<int>(e));
    // Compared exactly, not nearly. The usual exponential formula gives 2^-10, about 0.001, at 0,
    // so such a shape has to treat its ends specially to pass.
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
    EXPECT_EQ(EaseValue(e, -0.5f), 0.0f) << "clamped below";
    EXPECT_EQ(EaseValue(e, 1.5f), 1.0f) << "clamped above";
    EXPECT_NEAR(EaseValue(e, 1e-6f), 0.0f, 0.01f);
    EXPECT_NEAR(EaseValue(e, 1.0f - 1e-6f), 1.0f, 0.01f);
    // In-out shapes meet in the middle. (Probes sit close: circular shapes rise vertically there.)
    float left = EaseValue(e, 0.5f - 1e-6f), right = EaseValue(e, 0.5f + 1e-6f);
    EXPECT_NEAR(left, right, 0.01f);
  }
}

TEST(Eases, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Worked by hand: OutQuad at 0.5 is 1 - 0.5^2 = 0.75, InOutQuad at 0.25 is 2 * 0.25^2 = 0.125,
  // and OutBounce at 1/2.75 is where its first arc reaches 1, since 7.5625 / 2.75^2 = 1.
  const Case cases[] = {
      {Ease::OutQuad, 0.5f, 0.75f},     {Ease::InQuad, 0.5f, 0.25f},      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},    {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::OutSine, 0.5f, std::sqrt(0.5f)}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f}, {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
  }
  // Back overshoots past the end before settling; in-back dips below the start.
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
}

TEST(AnimationCurves, HermitePiecesThroughTheKeys) {
  AnimationCurve flat = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_NEAR(flat.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(flat.Evaluate(0.25f), 0.15625f, 1e-6f);  // 3s^2 - 2s^3
  AnimationCurve line = AnimationCurve::Linear(0.0f, 2.0f, 2.0f, 6.0f);
  EXPECT_NEAR(line.Evaluate(0.5f), 3.0f, 1e-6f);
  EXPECT_NEAR(line.Evaluate(1.5f), 5.0f, 1e-6f);
  // Unequal spacing: tangents are slopes per unit of time, not per piece.
  AnimationCurve steep({{0.0f, 0.0f, 0.0f, 10.0f}, {0.1f, 1.0f, 10.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  // A slope of 10 over a piece 0.1 long is a rise of 1, just the difference between the keys, so
  // this piece is a straight line and its middle is 0.5.
  EXPECT_NEAR(steep.Evaluate(0.05f), 0.5f, 1e-5f);
  EXPECT_NEAR(steep.Evaluate(0.55f), 1.0f, 1e-5f);
}

TEST(AnimationCurves, EndsHoldAndDegenerateCurves) {
  AnimationCurve c({{1.0f, 5.0f}, {0.2f, -1.0f}});  // given out of order
  EXPECT_EQ(c.Keys().front().time, 0.2f);
  EXPECT_EQ(c.Evaluate(-3.0f), -1.0f);
  EXPECT_EQ(c.Evaluate(9.0f), 5.0f);
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
  EXPECT_EQ(AnimationCurve({{0.5f, 3.0f}}).Evaluate(0.9f), 3.0f);
  const float inf = std::numeric_limits<float>::infinity();
  // An infinite outgoing tangent turns the piece into a step: it holds the left key's value until
  // the right key's time is reached.
  AnimationCurve step({{0.0f, 0.0f, 0.0f, inf}, {1.0f, 1.0f, 0.0f, 0.0f}});
  EXPECT_EQ(step.Evaluate(0.99f), 0.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 1.0f);
  c.AddKey({0.6f, 2.0f});
  ASSERT_EQ(c.Keys().size(), 3u);
  EXPECT_EQ(c.Keys()[1].time, 0.6f);
  EXPECT_NEAR(c.Evaluate(0.6f), 2.0f, 1e-6f);
}

}  // namespace
}  // namespace db
