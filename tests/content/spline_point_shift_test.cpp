/*
 * Rotates the start of five-point splines through SplinePointShift and checks which old record
 * lands at each index. Every corner stores its own index in size, so Order() can read the
 * arrangement back as a list of integers after a shift. A closed spline reports its first point
 * again at the end, so its lists have six entries where an open one has five. The component works
 * on the spline of the game object it is added to, so each test builds the spline first and then
 * attaches the shifter.
 */
#include "outline/spline_point_shift.h"

#include <gtest/gtest.h>

#include "content_helpers.h"
#include "platform/spline/spline.h"

namespace db {
namespace {

using testing::Corner;
using testing::MakeSpline;

// Five distinct corners told apart by position and by a carried property.
std::vector<SplinePoint> Pentagon() {
  std::vector<SplinePoint> p;
  const float xs[] = {0, 10, 14, 5, -4};
  const float ys[] = {10, 12, 0, -8, 0};
  for (int i = 0; i < 5; ++i) {
    p.push_back(Corner(xs[i], ys[i]));
    p.back().size = static_cast<float>(i);
    // One corner differs in type, so a shift that moved positions but left types in place would
    // fail the record comparison.
    p.back().type = i == 2 ? SplinePointType::SmoothFree : SplinePointType::Broken;
  }
  return p;
}

std::vector<int> Order(const Spline& s) {
  std::vector<int> out;
  for (const SplinePoint& p : s.GetControlPoints()) out.push_back(static_cast<int>(p.size));
  return out;
}

struct ShiftCase {
  // Any whole number: new record i is old record (i + delta) modulo 5, wrapped to be non-negative.
  // For -8 that is -8 + 10 = 2, so the order starts at 2, the same as for delta 2 or -13; 5 is a
  // full turn and changes nothing.
  int delta;
  std::vector<int> order;  // the old index of each new record, the closing copy included
};

class SplinePointShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(SplinePointShiftTest, RotatesTheStartOfAClosedSpline) {
  Scene scene;
  Spline* s = MakeSpline(scene, Pentagon(), true);
  auto* shift = s->gameObject()->AddComponent<SplinePointShift>();
  const std::vector<SplinePoint> before = s->GetControlPoints();
  shift->Shift(GetParam().delta);
  EXPECT_EQ(Order(*s), GetParam().order);
  // Whole records move: type, position and carried properties together.
  const std::vector<SplinePoint> after = s->GetControlPoints();
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i], before[static_cast<std::size_t>(GetParam().order[i])]) << "record " << i;
  // No rebuild is requested here, so Shift itself has to leave the cached samples up to date.
  EXPECT_EQ(s->samples().front().position, after.front().position);  // the samples follow
}

INSTANTIATE_TEST_SUITE_P(Deltas, SplinePointShiftTest,
                         ::testing::Values(ShiftCase{3, {3, 4, 0, 1, 2, 3}}, ShiftCase{-8, {2, 3, 4, 0, 1, 2}},
                                           ShiftCase{2, {2, 3, 4, 0, 1, 2}}, ShiftCase{1, {1, 2, 3, 4, 0, 1}},
                                           ShiftCase{-1, {4, 0, 1, 2, 3, 4}}, ShiftCase{5, {0, 1, 2, 3, 4, 0}},
                                           ShiftCase{-13, {2, 3, 4, 0, 1, 2}}));

TEST(SplinePointShift, RightAndLeftAreOneStepEachWay) {
  Scene scene;
  Spline* s = MakeSpline(scene, Pentagon(), true);
  auto* shift = s->gameObject()->AddComponent<SplinePointShift>();
  shift->ShiftRight();
  EXPECT_EQ(Order(*s), (std::vector<int>{1, 2, 3, 4, 0, 1}));
  // Shifts add up: from start 1, two steps left pass 0 and wrap to 4.
  shift->ShiftLeft();
  shift->ShiftLeft();
  EXPECT_EQ(Order(*s), (std::vector<int>{4, 0, 1, 2, 3, 4}));
}

TEST(SplinePointShift, LeavesOpenSplinesAndZeroDeltasAlone) {
  Scene scene;
  Spline* open = MakeSpline(scene, Pentagon(), false);
  open->gameObject()->AddComponent<SplinePointShift>()->Shift(2);
  EXPECT_EQ(Order(*open), (std::vector<int>{0, 1, 2, 3, 4}));

  Spline* closed = MakeSpline(scene, Pentagon(), true);
  closed->gameObject()->AddComponent<SplinePointShift>()->Shift(0);
  EXPECT_EQ(Order(*closed), (std::vector<int>{0, 1, 2, 3, 4, 0}));

  // Nothing to rotate, and no spline at all: no change and no failure.
  Spline* empty = MakeSpline(scene, {}, true);
  empty->gameObject()->AddComponent<SplinePointShift>()->Shift(3);
  EXPECT_TRUE(empty->GetControlPoints().empty());
  scene.CreateObject("bare")->AddComponent<SplinePointShift>()->Shift(1);
}

TEST(SplinePointShift, WorksInWorldSpaceUnderAMovedParent) {
  Scene scene;
  GameObject* parent = scene.CreateObject("parent");
  // The offset and rotation make local and world coordinates differ, so mixing up the two spaces
  // would show in the positions below.
  parent->transform().localPosition = {50, 50, 0};
  parent->transform().localEulerAngles = {0, 0, 30};
  Spline* s = MakeSpline(scene, Pentagon(), true, parent);
  const std::vector<SplinePoint> before = s->GetControlPoints();
  s->gameObject()->AddComponent<SplinePointShift>()->Shift(1);
  const std::vector<SplinePoint> after = s->GetControlPoints();
  // Compared with a tolerance because the points go through the transform and back.
  EXPECT_NEAR(after[0].position.x, before[1].position.x, 1e-3f);
  EXPECT_NEAR(after[0].position.y, before[1].position.y, 1e-3f);
  EXPECT_NEAR(s->localPoints()[0].position.x, 10.0f, 1e-3f);  // stored back in local space
  EXPECT_NEAR(s->localPoints()[0].position.y, 12.0f, 1e-3f);
}

}  // namespace
}  // namespace db
