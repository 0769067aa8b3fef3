#include "platform/spline/spline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content_helpers.h"

namespace db {
namespace {

using testing::CirclePoints;
using testing::Corner;
using testing::MakeSpline;
using testing::SmoothAt;

float TurnDegrees(Vec2 a, Vec2 b, Vec2 c) {
  Vec2 u = b - a, v = c - b;
  float cosA = Vec2::Dot(u, v) / (u.Length() * v.Length());
  return std::acos(std::fmin(1.0f, std::fmax(-1.0f, cosA))) * 180.0f / 3.14159265f;
}

struct SamplingCase {
  const char* name;
  std::vector<SplinePoint> points;
  bool closed;
};

class SplineSamplingShapes : public ::testing::TestWithParam<SamplingCase> {};

// The stroke split compares sample positions with control points, so every control point must be one
// of the samples exactly, in order, and a closed spline must come back to its first point.
TEST_P(SplineSamplingShapes, EveryControlPointIsASampleBitForBit) {
  const SamplingCase& c = GetParam();
  std::vector<int> at;
  std::vector<SplineSample> samples = SampleSplinePoints(c.points, c.closed, {}, &at);
  const std::size_t expected = c.points.size() + (c.closed ? 1 : 0);
  ASSERT_EQ(at.size(), expected);
  EXPECT_EQ(at.front(), 0);
  EXPECT_EQ(at.back(), static_cast<int>(samples.size()) - 1);
  for (std::size_t i = 0; i < expected; ++i) {
    const Vec3 want = c.points[i % c.points.size()].position;
    EXPECT_EQ(samples[static_cast<std::size_t>(at[i])].position, want) << "control point " << i;
    if (i > 0) {
      EXPECT_GT(at[i], at[i - 1]);
    }
  }
  if (c.closed) {
    EXPECT_EQ(samples.back().position, c.points.front().position);
  }
  EXPECT_FLOAT_EQ(samples.front().distance, 0.0f);
  for (std::size_t i = 1; i < samples.size(); ++i) EXPECT_GE(samples[i].distance, samples[i - 1].distance);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SplineSamplingShapes,
    ::testing::Values(
        SamplingCase{"OpenCorners", {Corner(0, 0), Corner(10, 0), Corner(10, 10)}, false},
        SamplingCase{"ClosedSquare", {Corner(0, 0), Corner(0, 20), Corner(20, 20), Corner(20, 0)}, true},
        SamplingCase{"ClosedCircle", CirclePoints({3.3f, -7.1f}, 41.7f), true},
        SamplingCase{"OpenWave",
                     {SmoothAt(0, 0, {5, 9}), SmoothAt(23.1f, 1.7f, {4, -12}), Corner(40, 5), SmoothAt(61, 9, {2, 2})},
                     false},
        SamplingCase{"RepeatedPoint", {Corner(0, 0), Corner(5, 5), Corner(5, 5), Corner(9, 0)}, false}),
    [](const ::testing::TestParamInfo<SamplingCase>& info) { return std::string(info.param.name); });

TEST(SplineSampling, StraightSegmentsGetOnlyTheirEnds) {
  // Corners without tangents, and handles lying on the chord, both make straight segments.
  std::vector<SplinePoint> square = {Corner(0, 0), Corner(0, 50), Corner(50, 50), Corner(50, 0)};
  EXPECT_EQ(SampleSplinePoints(square, true).size(), 5u);
  EXPECT_EQ(SampleSplinePoints(square, false).size(), 4u);

  SplinePoint a = Corner(0, 0), b = Corner(100, 0);
  a.tangentOut = {30, 0, 0};
  b.tangentIn = {-30, 0, 0};
  EXPECT_EQ(SampleSplinePoints(std::vector<SplinePoint>{a, b}, false).size(), 2u);

  b.tangentIn = {-30, 0.5f, 0};  // off the chord: a (slight) curve
  EXPECT_GT(SampleSplinePoints(std::vector<SplinePoint>{a, b}, false).size(), 50u);
}

class SplineSamplingDensity : public ::testing::TestWithParam<float> {};

// Outlines are drawn straight from sample to sample: on curves no gap may be longer than about a world
// unit, and small tight curves must not turn into visible polygons either.
TEST_P(SplineSamplingDensity, CurvesStaySmoothAtEveryScale) {
  const float r = GetParam();
  std::vector<SplineSample> s = SampleSplinePoints(CirclePoints({0, 0}, r), true);
  for (std::size_t i = 1; i < s.size(); ++i) {
    EXPECT_LE(Vec3::Distance(s[i - 1].position, s[i].position), 1.0f + 1e-4f) << "gap at " << i;
    EXPECT_NEAR(s[i].position.xy().Length(), r, r * 0.001f) << "sample " << i << " is off the circle";
  }
  for (std::size_t i = 2; i < s.size(); ++i)
    EXPECT_LE(TurnDegrees(s[i - 2].position.xy(), s[i - 1].position.xy(), s[i].position.xy()), 5.5f) << i;
  // Not wastefully dense either: within a few times what the limits need.
  const float circumference = 2 * 3.14159265f * r;
  EXPECT_LT(static_cast<float>(s.size()), 2.5f * (circumference + 72.0f) + 8.0f);
}

INSTANTIATE_TEST_SUITE_P(Radii, SplineSamplingDensity, ::testing::Values(1.5f, 8.0f, 50.0f, 120.0f));

TEST(SplineSampling, SamplesGatherWhereTheCurveBends) {
  // One segment that runs nearly straight and then hooks round: the hook gets most of the samples.
  SplinePoint a = Corner(0, 0), b = Corner(60, 0);
  a.tangentOut = {75, 0, 0};
  b.tangentIn = {0, 12, 0};
  std::vector<SplineSample> s = SampleSplinePoints(std::vector<SplinePoint>{a, b}, false);
  std::size_t firstHalf = 0;
  for (const SplineSample& p : s) firstHalf += p.position.x < 30 ? 1 : 0;
  EXPECT_LT(firstHalf * 2, s.size());
}

TEST(SplineSampling, DegenerateInputs) {
  EXPECT_TRUE(SampleSplinePoints({}, true).empty());
  std::vector<SplinePoint> one = {Corner(4, 5)};
  ASSERT_EQ(SampleSplinePoints(one, false).size(), 1u);
  // A closed spline of one point still ends on its first point again.
  auto closedOne = SampleSplinePoints(one, true);
  ASSERT_EQ(closedOne.size(), 2u);
  EXPECT_EQ(closedOne.back().position, one[0].position);
}

TEST(SplineComponent, SmoothPointsMirrorTheirTangentsOthersKeepThem) {
  Scene scene;
  SplinePoint smooth = Corner(0, 0), free = Corner(10, 0), broken = Corner(20, 0);
  for (SplinePoint* p : {&smooth, &free, &broken}) {
    p->tangentIn = {1, 2, 0};
    p->tangentOut = {3, 1, 0};
  }
  smooth.type = SplinePointType::Smooth;
  free.type = SplinePointType::SmoothFree;
  Spline* s = MakeSpline(scene, {smooth, free, broken}, false);
  EXPECT_EQ(s->localPoints()[0].tangentIn, (Vec3{-3, -1, 0}));
  EXPECT_EQ(s->localPoints()[1].tangentIn, (Vec3{1, 2, 0}));
  EXPECT_EQ(s->localPoints()[2].tangentIn, (Vec3{1, 2, 0}));
}

TEST(SplineComponent, SamplesAndControlPointsAreInWorldSpace) {
  Scene scene;
  GameObject* parent = scene.CreateObject("parent");
  parent->transform().localPosition = {100, -20, 0};
  parent->transform().localEulerAngles = {0, 0, 90};
  parent->transform().localScale = {2, 2, 1};
  std::vector<SplinePoint> local = CirclePoints({5, 0}, 10);
  local[1].color = {0.1f, 0.2f, 0.3f, 0.4f};
  local[1].size = 7;
  Spline* s = MakeSpline(scene, local, true, parent);
  const Transform& tf = s->transform();

  // Sampled on the world-space curve: on the circle once mapped back, and dense in world units.
  ASSERT_GT(s->samples().size(), 100u);
  for (std::size_t i = 0; i < s->samples().size(); ++i) {
    Vec3 back = tf.InverseTransformPoint(s->samples()[i].position);
    EXPECT_NEAR((back.xy() - Vec2{5, 0}).Length(), 10.0f, 0.01f) << i;
    if (i > 0) {
      EXPECT_LE(Vec3::Distance(s->samples()[i - 1].position, s->samples()[i].position), 1.0f + 1e-4f);
    }
  }

  std::vector<SplinePoint> world = s->GetControlPoints();
  ASSERT_EQ(world.size(), 5u);  // four points and the closing copy
  EXPECT_EQ(world.back(), world.front());
  EXPECT_EQ(s->controlPointCount(), 5);
  // Point 1 at local (15, 0): rotated a quarter turn, doubled, moved.
  EXPECT_NEAR(world[1].position.x, 100.0f, 1e-4f);
  EXPECT_NEAR(world[1].position.y, 10.0f, 1e-4f);
  // Its tangent (0, -k) turns to (2k, 0).
  EXPECT_NEAR(world[1].tangentOut.x, 2 * 0.5522847f * 10, 1e-3f);
  EXPECT_NEAR(world[1].tangentOut.y, 0.0f, 1e-4f);
  EXPECT_EQ(world[1].color, local[1].color);
  EXPECT_EQ(world[1].size, 7.0f);
  for (std::size_t i = 0; i + 1 < world.size(); ++i)
    EXPECT_EQ(s->samples()[static_cast<std::size_t>(s->SampleIndexOfControlPoint(static_cast<int>(i)))].position,
              world[i].position);

  // Writing the world points back changes nothing.
  s->SetControlPoints(world);
  ASSERT_EQ(s->localPoints().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(s->localPoints()[i].position.x, local[i].position.x, 1e-4f);
    EXPECT_NEAR(s->localPoints()[i].position.y, local[i].position.y, 1e-4f);
    EXPECT_NEAR(s->localPoints()[i].tangentOut.x, local[i].tangentOut.x, 1e-4f);
    EXPECT_NEAR(s->localPoints()[i].tangentOut.y, local[i].tangentOut.y, 1e-4f);
  }
}

TEST(SplineComponent, RebuildImmediatePicksUpAMove) {
  Scene scene;
  Spline* s = MakeSpline(scene, {Corner(0, 0), Corner(10, 0)}, false);
  s->transform().localPosition = {0, 5, 0};
  EXPECT_EQ(s->samples().back().position, (Vec3{10, 0, 0}));  // the cache as it was built
  s->RebuildImmediate();
  EXPECT_EQ(s->samples().back().position, (Vec3{10, 5, 0}));
  EXPECT_FLOAT_EQ(s->length(), 10.0f);
}

TEST(SplineComponent, OpeningAndClosingRebuilds) {
  Scene scene;
  Spline* s = MakeSpline(scene, {Corner(0, 0), Corner(0, 10), Corner(10, 10)}, false);
  EXPECT_EQ(s->samples().size(), 3u);
  EXPECT_EQ(s->GetControlPoints().size(), 3u);
  s->SetClosed(true);
  EXPECT_EQ(s->samples().size(), 4u);
  EXPECT_EQ(s->GetControlPoints().size(), 4u);
}

}  // namespace
}  // namespace db
