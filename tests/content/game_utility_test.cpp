/*
 * Checks how sampled splines are turned into strokes and polygons, and how the helpers that search
 * and move scene objects behave. Most spline tests build a Spline in a Scene, read its sample
 * positions, and compare them with the curves made from the same spline. A few pass control points
 * and samples straight to ToMultiCurves, so that the two can be made to disagree. The remaining
 * tests work on small object trees and transforms whose expected values can be worked out by hand.
 */
#include "outline/game_utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "content_helpers.h"

namespace db {
namespace {

using testing::CirclePoints;
using testing::Corner;
using testing::MakeSpline;
using testing::SmoothAt;

// Takes its argument by value, so the list the caller compares against stays in its own order.
std::vector<Vec2> Reversed(std::vector<Vec2> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

// An open wave of four points whose middle two are corners; curved segments, so many samples.
std::vector<SplinePoint> WaveWithTwoCorners() {
  // At both corners the in and out tangents are exact opposites, so the curve runs through them
  // without a visible kink. What splits the wave there is the Broken type that Corner sets, not an
  // angle in the drawn line.
  SplinePoint b = Corner(30, 0), c = Corner(60, 0);
  b.tangentIn = {-8, 10, 0};
  b.tangentOut = {8, -10, 0};
  c.tangentIn = {-8, -10, 0};
  c.tangentOut = {8, 10, 0};
  return {SmoothAt(0, 0, {8, 10}), b, c, SmoothAt(90, 0, {8, -10})};
}

// The test framework makes a new fixture object for each test, so no spline is left over from an
// earlier one.
class ToMultiCurvesTest : public ::testing::Test {
 protected:
  Scene scene;
};

TEST_F(ToMultiCurvesTest, CornersSplitTheOutlineIntoStrokesThatShareTheirJoints) {
  Spline* s = MakeSpline(scene, WaveWithTwoCorners(), false);
  // Passing true keeps the last sample, which the totals and end points below are compared with.
  const auto samples = GameUtility::GetSampleVector2Positions(*s, true);
  std::vector<SplineCurve> strokes = GameUtility::ToMultiCurves(*s, false);
  // Two inner corners cut the wave into three strokes. The ASSERT protects the indexing of
  // strokes[0] to strokes[2] further down.
  ASSERT_EQ(strokes.size(), 3u);
  std::size_t total = 0;
  for (const SplineCurve& c : strokes) {
    EXPECT_FALSE(c.closed);
    EXPECT_GE(c.points.size(), 2u);
    total += c.points.size();
  }
  EXPECT_EQ(total, samples.size() + 2);  // each joint is in two strokes
  EXPECT_EQ(strokes[0].points.front(), samples.front());
  EXPECT_EQ(strokes[0].points.back(), strokes[1].points.front());
  EXPECT_EQ(strokes[1].points.back(), strokes[2].points.front());
  EXPECT_EQ(strokes[2].points.back(), samples.back());
  // The joints are compared exactly, without a tolerance: a sample has to fall right on each
  // corner's control point.
  EXPECT_EQ(strokes[0].points.back(), (Vec2{30, 0}));
  EXPECT_EQ(strokes[1].points.back(), (Vec2{60, 0}));
  // The strokes are the samples, in order.
  std::vector<Vec2> joined = strokes[0].points;
  // The first point of a later stroke repeats the last point of the one before it, so it is
  // skipped when the strokes are joined again.
  joined.insert(joined.end(), strokes[1].points.begin() + 1, strokes[1].points.end());
  joined.insert(joined.end(), strokes[2].points.begin() + 1, strokes[2].points.end());
  EXPECT_EQ(joined, samples);
}

TEST_F(ToMultiCurvesTest, InverseGivesTheStrokesInOppositeOrderEachReversed) {
  Spline* s = MakeSpline(scene, WaveWithTwoCorners(), false);
  // Kept from before the inverse extraction; reversing the spline's samples in place would show up
  // as a difference from this copy.
  const auto samplesBefore = GameUtility::GetSampleVector3Positions(*s);
  std::vector<SplineCurve> forward = GameUtility::ToMultiCurves(*s, false);
  std::vector<SplineCurve> backward = GameUtility::ToMultiCurves(*s, true);
  ASSERT_EQ(backward.size(), forward.size());
  // With three strokes, backward[0] is forward[2] reversed, backward[1] is forward[1] reversed and
  // backward[2] is forward[0] reversed. Laid end to end they trace the same line from its end to
  // its start.
  for (std::size_t i = 0; i < forward.size(); ++i)
    EXPECT_EQ(backward[i].points, Reversed(forward[forward.size() - 1 - i].points)) << "stroke " << i;
  // The spline's own samples keep their order, so a second extraction agrees with the first.
  EXPECT_EQ(GameUtility::GetSampleVector3Positions(*s), samplesBefore);
  std::vector<SplineCurve> again = GameUtility::ToMultiCurves(*s, true);
  ASSERT_EQ(again.size(), backward.size());
  for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].points, backward[i].points);
}

// The name becomes part of the generated test name, so it may hold only letters, digits and
// underscores and must differ from case to case.
struct SingleStrokeCase {
  const char* name;
  std::vector<SplinePoint> points;
  bool closed;
};

class ToMultiCurvesSingleStroke : public ::testing::TestWithParam<SingleStrokeCase> {};

// Without a corner between its ends an outline is one stroke holding every sample.
TEST_P(ToMultiCurvesSingleStroke, IsOneStrokeOfAllSamples) {
  Scene scene;
  Spline* s = MakeSpline(scene, GetParam().points, GetParam().closed);
  const auto samples = GameUtility::GetSampleVector2Positions(*s, true);
  for (bool inverse : {false, true}) {
    std::vector<SplineCurve> strokes = GameUtility::ToMultiCurves(*s, inverse);
    ASSERT_EQ(strokes.size(), 1u);
    // With a single stroke there is no order of strokes to turn round, so inverse amounts to
    // reversing the points.
    EXPECT_EQ(strokes[0].points, inverse ? Reversed(samples) : samples);
    EXPECT_FALSE(strokes[0].closed);
  }
  // A closed spline's samples come back to the starting position, and the stroke keeps that
  // repeated point. It still reports closed as false, so the equal end points are the only sign of
  // the loop.
  if (GetParam().closed) {
    std::vector<SplineCurve> strokes = GameUtility::ToMultiCurves(*s, false);
    EXPECT_EQ(strokes[0].points.front(), strokes[0].points.back());
  }
}

// In the two open shapes the Broken point is an end of the spline. A stroke starts or stops there
// anyway, so it must not produce an additional cut or an empty stroke.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ToMultiCurvesSingleStroke,
    ::testing::Values(SingleStrokeCase{"ClosedCircle", CirclePoints({0, 0}, 20), true},
                      SingleStrokeCase{"OnlyTheLastPointBroken",
                                       {SmoothAt(0, 0, {5, 5}), SmoothAt(20, 0, {5, -5}), Corner(40, 0)},
                                       false},
                      SingleStrokeCase{"OnlyTheFirstPointBroken",
                                       {Corner(0, 0), SmoothAt(20, 0, {5, -5}), SmoothAt(40, 0, {5, 5})},
                                       false}),
    [](const ::testing::TestParamInfo<SingleStrokeCase>& info) { return std::string(info.param.name); });

TEST_F(ToMultiCurvesTest, AClosedOutlineOfCornersEndsOnItsFirstPoint) {
  Spline* s = MakeSpline(scene, {Corner(0, 0), Corner(0, 10), Corner(10, 10), Corner(10, 0)}, true);
  std::vector<SplineCurve> strokes = GameUtility::ToMultiCurves(*s, false);
  // One stroke for each of the four edges. The same corners on an open spline would give three,
  // because the edge from (10, 0) back to (0, 0) would not exist.
  ASSERT_EQ(strokes.size(), 4u);
  // A straight edge between two corners contributes only its two end points, so the stroke can be
  // written out in full.
  EXPECT_EQ(strokes[0].points, (std::vector<Vec2>{{0, 0}, {0, 10}}));
  EXPECT_EQ(strokes[3].points, (std::vector<Vec2>{{10, 0}, {0, 0}}));  // the closing edge is the last stroke
}

TEST(ToMultiCurves, ControlPointsMissedBySamplesLeaveOneStroke) {
  std::vector<SplinePoint> points = {Corner(0, 0), Corner(5, 5), Corner(10, 0)};
  std::vector<SplineSample> samples(4);
  // The samples run from (0, 0) to (3, 0) and never come near the inner corner at (5, 5). A corner
  // without a matching sample is passed over, and the samples still come back as one complete
  // stroke.
  for (int i = 0; i < 4; ++i) samples[static_cast<std::size_t>(i)].position = {static_cast<float>(i), 0, 0};
  std::vector<SplineCurve> strokes = GameUtility::ToMultiCurves(points, samples, false);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].points.size(), 4u);
}

// The two offsets bracket the tolerance: 5e-6 still matches and 2e-5 no longer does. Floats near 1
// are about 1.2e-7 apart, so both offsets survive being stored.
TEST(ToMultiCurves, PositionsWithinTheToleranceCountAsTheControlPoint) {
  std::vector<SplinePoint> points = {Corner(0, 0), Corner(1, 0), Corner(2, 0)};
  std::vector<SplineSample> samples(3);
  samples[0].position = {0, 0, 0};
  samples[1].position = {1.000005f, 0, 0};  // 5e-6 away: the same point
  samples[2].position = {2, 0, 0};
  EXPECT_EQ(GameUtility::ToMultiCurves(points, samples, false).size(), 2u);
  samples[1].position = {1.00002f, 0, 0};  // 2e-5 away: not the corner, so no split
  EXPECT_EQ(GameUtility::ToMultiCurves(points, samples, false).size(), 1u);
}

TEST(ToMultiCurves, RefusesTooLittleInput) {
  Scene scene;
  // A single control point has no segment, so there is nothing to make a stroke from.
  Spline* one = MakeSpline(scene, {Corner(0, 0)}, false);
  EXPECT_THROW(GameUtility::ToMultiCurves(*one, false), std::out_of_range);
  std::vector<SplinePoint> two = {Corner(0, 0), Corner(1, 0)};
  EXPECT_THROW(GameUtility::ToMultiCurves(two, {}, false), std::out_of_range);
  // The cast selects the overload that takes a pointer. A null spline is reported as
  // invalid_argument, unlike too few points or samples, which are out_of_range.
  EXPECT_THROW(GameUtility::ToMultiCurves(static_cast<const Spline*>(nullptr), false), std::invalid_argument);
}

TEST(SamplePositions, CountsWithAndWithoutTheLastSample) {
  Scene scene;
  Spline* open = MakeSpline(scene, WaveWithTwoCorners(), false);
  Spline* closed = MakeSpline(scene, CirclePoints({0, 0}, 10), true);
  for (Spline* s : {open, closed}) {
    const std::size_t k = s->samples().size();
    auto v3 = GameUtility::GetSampleVector3Positions(*s);
    // The loop below indexes both lists up to k - 1, so their sizes have to be confirmed first.
    ASSERT_EQ(v3.size(), k);
    EXPECT_EQ(GameUtility::GetSampleVector2Positions(*s, true).size(), k);
    auto without = GameUtility::GetSampleVector2Positions(*s, false);
    ASSERT_EQ(without.size(), k - 1);
    for (std::size_t i = 0; i < k - 1; ++i) EXPECT_EQ(without[i], v3[i].xy());
  }
  // With no samples there is no last one to leave out, and the result has to be an empty list
  // rather than a size of 0 - 1.
  Spline* empty = MakeSpline(scene, {}, false);
  EXPECT_TRUE(GameUtility::GetSampleVector2Positions(*empty, false).empty());
}

TEST(ToCurve, PolygonAndOpenForms) {
  Scene scene;
  Spline* open = MakeSpline(scene, {Corner(0, 0), Corner(10, 0), Corner(10, 10)}, false);
  // Sampling this one returns to (0, 0), so it has four samples where the open spline has three.
  // That is why closing a curve must drop the last sample here but keep it for the open spline.
  Spline* closed = MakeSpline(scene, {Corner(0, 0), Corner(10, 0), Corner(10, 10)}, true);

  SplineCurve a = GameUtility::ToCurve(*open, false);  // drops the end sample
  EXPECT_EQ(a.points, (std::vector<Vec2>{{0, 0}, {10, 0}}));
  EXPECT_FALSE(a.closed);
  SplineCurve b = GameUtility::ToCurve(*open, true);  // keeps it: the polygon closes itself
  EXPECT_EQ(b.points, (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_TRUE(b.closed);
  SplineCurve c = GameUtility::ToCurve(*closed, true);  // no repeated first point
  EXPECT_EQ(c.points, (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_TRUE(c.closed);
}

TEST(CenterSize, BoxOfThePointsAndOfNothing) {
  Vec2 center, size;
  // The x values span -4 to 6, giving centre 1 and size 10; the y values span -8 to 12, giving
  // centre 2 and size 20.
  GetCenterSize(SplineCurve{{{-4, 2}, {6, -8}, {1, 12}}, false}, center, size);
  EXPECT_EQ(center, (Vec2{1, 2}));
  EXPECT_EQ(size, (Vec2{10, 20}));
  // The same output variables are reused, so the zero centre shows that it is written even when
  // there are no points. The size is then negative infinity, and a caller has to handle that
  // before computing with it.
  GetCenterSize(SplineCurve{}, center, size);
  EXPECT_EQ(center, (Vec2{0, 0}));
  EXPECT_EQ(size.x, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(size.y, -std::numeric_limits<float>::infinity());
}

TEST(GameUtilityFind, DepthFirstParentBeforeDescendants) {
  // The tree is root > star > star_a > "big star", with root > moon > star beside it. Expected
  // lists follow depth-first order, so everything below the first star comes before the star under
  // moon.
  Scene scene;
  GameObject* root = scene.CreateObject("root");
  GameObject* star = scene.CreateObject("star", root);
  GameObject* starA = scene.CreateObject("star_a", star);
  GameObject* bigStar = scene.CreateObject("big star", starA);
  GameObject* moon = scene.CreateObject("moon", root);
  GameObject* moonStar = scene.CreateObject("star", moon);
  auto names = [](const std::vector<Transform*>& v) {
    std::vector<GameObject*> out;
    for (Transform* t : v) out.push_back(t->gameObject());
    return out;
  };
  const Transform& tf = root->transform();
  // The first flag accepts names that merely contain the text, the second searches below the
  // direct children. With both set, star_a and "big star" match as well.
  EXPECT_EQ(names(GameUtility::Find(tf, "star", true, true)), (std::vector<GameObject*>{star, starA, bigStar, moonStar}));
  EXPECT_EQ(names(GameUtility::Find(tf, "star", false, true)), (std::vector<GameObject*>{star, moonStar}));
  // Without the descent only star and moon are looked at, so star_a is not found although its name
  // contains the text.
  EXPECT_EQ(names(GameUtility::Find(tf, "star", true, false)), (std::vector<GameObject*>{star}));
  EXPECT_TRUE(GameUtility::Find(tf, "Star", true, true).empty());  // ordinal: case counts

  std::vector<Transform*> into = {&root->transform()};
  GameUtility::Find(tf, into, "moon", false, false);
  EXPECT_EQ(names(into), (std::vector<GameObject*>{root, moon}));  // appended, not replaced

  // Two objects are called "star"; the one met first in depth-first order is returned, here the
  // direct child of root. A name that isn't in the tree gives null.
  EXPECT_EQ(GameUtility::FindRecursive(tf, "star"), &star->transform());
  EXPECT_EQ(GameUtility::FindRecursive(tf, "big star"), &bigStar->transform());
  EXPECT_EQ(GameUtility::FindRecursive(tf, "sun"), nullptr);
}

TEST(GameUtilityTransforms, WorldSettersKeepTheOtherAxesAndSwapsExchange) {
  Scene scene;
  GameObject* parent = scene.CreateObject("parent");
  // The offset and the scale of 2 make local and world values differ, so mixing them up would
  // fail. Object a starts at local (1, 1), which is world (10 + 2 * 1, 20 + 2 * 1) = (12, 22).
  parent->transform().localPosition = {10, 20, 0};
  parent->transform().localScale = {2, 2, 1};
  GameObject* a = scene.CreateObject("a", parent);
  a->transform().localPosition = {1, 1, 0};
  GameObject* b = scene.CreateObject("b");
  b->transform().localPosition = {-5, 7, 3};
  b->transform().localEulerAngles = {0, 0, 30};

  // World x = 0 needs local x = (0 - 10) / 2 = -5, while world y has to stay at 22.
  GameUtility::SetPositionX(a->transform(), 0);
  EXPECT_NEAR(a->transform().position().x, 0, 1e-5f);
  EXPECT_NEAR(a->transform().position().y, 22, 1e-5f);
  // This setter works in local space: y = 4 puts the object at world y = 20 + 2 * 4 = 28, the
  // value b receives in the swap below.
  GameUtility::SetLocalPositionY(a->transform(), 4);
  EXPECT_EQ(a->transform().localPosition, (Vec3{-5, 4, 0}));

  // World positions are exchanged, not local ones. Object a ends at world (-5, 7), which under its
  // parent is local (-7.5, -6.5), and b, which has no parent, takes (0, 28).
  GameUtility::SwapPosition(a->transform(), b->transform());
  EXPECT_NEAR(a->transform().position().x, -5, 1e-5f);
  EXPECT_NEAR(a->transform().position().y, 7, 1e-5f);
  EXPECT_NEAR(b->transform().position().x, 0, 1e-5f);
  EXPECT_NEAR(b->transform().position().y, 28, 1e-5f);

  // The parent is not rotated, so a's rotation before the swap is 0 and b's is 30.
  GameUtility::SwapRotation(a->transform(), b->transform());
  EXPECT_NEAR(a->transform().rotationZ(), 30, 1e-4f);
  EXPECT_NEAR(b->transform().rotationZ(), 0, 1e-4f);

  GameUtility::SetLocalPositionAndRotation(b->transform(), {1, 2, 3}, {0, 0, 45});
  EXPECT_EQ(b->transform().localPosition, (Vec3{1, 2, 3}));
  EXPECT_EQ(b->transform().localEulerAngles, (Vec3{0, 0, 45}));

  Vec3 v{3, 0, 4};
  float len = 0;
  // The vector is normalised in place and its former length comes back through len: (3, 0, 4) has
  // length 5 and becomes (0.6, 0, 0.8).
  GameUtility::NormalizeWithLength(v, len);
  EXPECT_FLOAT_EQ(len, 5);
  EXPECT_NEAR(v.x, 0.6f, 1e-6f);
  EXPECT_NEAR(v.z, 0.8f, 1e-6f);
}

}  // namespace
}  // namespace db
