/*
 * Checks the flat geometry beneath the area's collider, from plain functions on point lists up to
 * the component that uses them. Paths are closed implicitly, with an edge from the last point back
 * to the first. A collider holds several such paths, converts queries through its object's
 * transform, and answers with the point itself when it is inside any of them, or else with the
 * nearest border point. Path simplification is tested separately and treats its input as an open
 * run.
 */
#include "platform/geometry/geometry2d.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/core/scene.h"

namespace db {
namespace {

const std::vector<Vec2> kSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// A U open at the top: the notch x 3..7, y 3..10 is outside.
const std::vector<Vec2> kU = {{0, 0}, {0, 10}, {3, 10}, {3, 3}, {7, 3}, {7, 10}, {10, 10}, {10, 0}};

void ExpectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
}

TEST(PathContainsPoint, EvenOddInsideTest) {
  struct Case {
    const char* name;
    const std::vector<Vec2>* path;
    Vec2 p;
    bool inside;
  };
  const std::vector<Vec2> bowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  const std::vector<Vec2> segment = {{0, 0}, {10, 10}};
  // A point is inside if a ray from it crosses the border an odd number of times. Going right from
  // the notch point (5, 8) it meets x = 7 and x = 10, so it is outside; from the arm point (1.5,
  // 8) it meets 3, 7 and 10, so it is inside.
  const Case cases[] = {
      {"square centre", &kSquare, {5, 5}, true},
      {"square outside", &kSquare, {11, 5}, false},
      {"square below", &kSquare, {5, -1}, false},
      {"U arm", &kU, {1.5f, 8}, true},
      {"U notch", &kU, {5, 8}, false},
      {"U base", &kU, {5, 1.5f}, true},
      {"bow-tie left lobe", &bowTie, {2, 5}, true},
      {"bow-tie top gap", &bowTie, {5, 8}, false},
      {"two points enclose nothing", &segment, {5, 5}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(geometry2d::PathContainsPoint(*c.path, c.p), c.inside) << c.name;
}

TEST(ClosestPointOnPath, NearestBoundaryPointIncludingTheClosingEdge) {
  struct Case {
    const char* name;
    Vec2 p;
    Vec2 want;
  };
  const Case cases[] = {
      {"beside an edge", {-3, 4}, {0, 4}},
      {"past a corner", {13, 14}, {10, 10}},
      {"closing edge (last to first)", {4, -2}, {4, 0}},
      {"in the U's notch, nearest the base", {5, 4}, {5, 3}},
      {"in the U's notch, nearest an arm", {3.5f, 9}, {3, 9}},
  };
  for (const Case& c : cases) {
    // The first letter of the name selects the path: names starting with 'i' use the U and the
    // others the square. A new case has to be named accordingly.
    const auto& path = c.name[0] == 'i' ? kU : kSquare;
    // A squared distance cannot be negative, so -1 would expose an output that was never written.
    // For (-3, 4) the expected value is 9.
    float d2 = -1.0f;
    ExpectNear(geometry2d::ClosestPointOnPath(path, c.p, &d2), c.want, c.name);
    EXPECT_NEAR(d2, (c.p - c.want).SqrLength(), 1e-4f) << c.name;
  }
  ExpectNear(geometry2d::ClosestPointOnPath(std::vector<Vec2>{{2, 3}}, {9, 9}), {2, 3}, "single point");
  float d2 = 0.0f;
  ExpectNear(geometry2d::ClosestPointOnPath(std::vector<Vec2>{}, {9, 9}, &d2), {9, 9}, "empty path");
  // An infinite distance means that an empty path loses every comparison when the nearest of
  // several paths is sought.
  EXPECT_TRUE(std::isinf(d2));
}

class ColliderTest : public ::testing::Test {
 protected:
  Scene scene;
  PolygonCollider2D* MakeCollider(std::vector<std::vector<Vec2>> paths, Vec3 position = {}) {
    GameObject* obj = scene.CreateObject("area");
    obj->transform().localPosition = position;
    auto* c = obj->AddComponent<PolygonCollider2D>();
    // The slots must exist before they are filled, because SetPath throws for an index outside the
    // count.
    c->SetPathCount(static_cast<int>(paths.size()));
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) c->SetPath(i, paths[static_cast<std::size_t>(i)]);
    return c;
  }
};

TEST_F(ColliderTest, PointInsideAnyPathIsItsOwnClosestPoint) {
  const std::vector<Vec2> right = {{20, 0}, {20, 10}, {30, 10}, {30, 0}};
  auto* c = MakeCollider({kSquare, right});
  EXPECT_EQ(c->pathCount(), 2);
  for (Vec2 p : {Vec2{5, 5}, Vec2{25, 2}}) {
    EXPECT_TRUE(c->OverlapPoint(p));
    EXPECT_EQ(c->ClosestPoint(p), p);
  }
  // Between the parts: the nearer part's border wins.
  ExpectNear(c->ClosestPoint({14, 5}), {10, 5}, "nearer the left part");
  // From (17, 5) the right part is 3 away and the left part 7; at x = 14 it was 6 against 4.
  ExpectNear(c->ClosestPoint({17, 5}), {20, 5}, "nearer the right part");
  EXPECT_FALSE(c->OverlapPoint({15, 5}));
}

TEST_F(ColliderTest, OverlappingPartsFormTheirUnion) {
  const std::vector<Vec2> shifted = {{5, 0}, {5, 10}, {15, 10}, {15, 0}};
  auto* c = MakeCollider({kSquare, shifted});
  // Each path is tested by itself. Counting crossings over both together would meet x = 10 and x =
  // 15, an even number, and report a hole.
  EXPECT_TRUE(c->OverlapPoint({7, 5}));  // inside both: not a hole
  EXPECT_EQ(c->ClosestPoint({7, 5}), (Vec2{7, 5}));
}

TEST_F(ColliderTest, QueriesFollowTheObjectsTransform) {
  auto* c = MakeCollider({kSquare}, {100, 50, 0});
  EXPECT_TRUE(c->OverlapPoint({105, 55}));
  EXPECT_FALSE(c->OverlapPoint({5, 5}));
  // The query becomes (-5, 5) in the object's space, the nearest border point there is (0, 5), and
  // adding the position gives the world result.
  ExpectNear(c->ClosestPoint({95, 55}), {100, 55}, "world result");
}

TEST_F(ColliderTest, EmptyColliderLeavesThePointAlone) {
  auto* c = MakeCollider({});
  EXPECT_FALSE(c->OverlapPoint({1, 1}));
  EXPECT_EQ(c->ClosestPoint({1, 1}), (Vec2{1, 1}));
  // A new slot holds no points, so it offers no border to move to, just like having no path at
  // all.
  c->SetPathCount(1);  // one empty path
  EXPECT_EQ(c->ClosestPoint({1, 1}), (Vec2{1, 1}));
}

TEST_F(ColliderTest, PathIndexOutsideTheCountThrows) {
  auto* c = MakeCollider({kSquare});
  EXPECT_THROW(c->SetPath(1, kSquare), std::out_of_range);
  EXPECT_THROW(c->SetPath(-1, kSquare), std::out_of_range);
  EXPECT_THROW(static_cast<void>(c->GetPath(3)), std::out_of_range);
  // Shrinking the count discards the paths, so a point that was inside the square is now outside.
  c->SetPathCount(0);
  EXPECT_EQ(c->pathCount(), 0);
  EXPECT_FALSE(c->OverlapPoint({5, 5}));
}

TEST(LineUtilitySimplify, KeepsOnlyPointsFartherThanTheTolerance) {
  struct Case {
    const char* name;
    std::vector<Vec2> in;
    float tolerance;
    std::vector<Vec2> out;
  };
  // The point farthest from the chord between the ends is kept if it is strictly more than the
  // tolerance away, and both halves are then treated alike. In the corner case (10, 0) lies about
  // 8.3 from the first chord and splits the run; the rest is then within 0.1.
  const std::vector<Case> cases = {
      {"wobble under the tolerance", {{0, 0}, {1, 0.4f}, {2, -0.5f}, {3, 0.3f}, {4, 0}}, 1.0f, {{0, 0}, {4, 0}}},
      {"a bump just over it stays", {{0, 0}, {1, 0.2f}, {2, 1.01f}, {3, 0.2f}, {4, 0}}, 1.0f,
       {{0, 0}, {2, 1.01f}, {4, 0}}},
      {"exactly at the tolerance goes", {{0, 0}, {2, 1.0f}, {4, 0}}, 1.0f, {{0, 0}, {4, 0}}},
      {"a corner is found recursively",
       {{0, 0}, {5, 0.1f}, {10, 0}, {10, 5}, {10.1f, 10}, {10, 15}},
       1.0f,
       {{0, 0}, {10, 0}, {10, 15}}},
      {"two points come back unchanged", {{0, 0}, {0, 0.1f}}, 1.0f, {{0, 0}, {0, 0.1f}}},
      {"a negative tolerance drops only collinear points", {{0, 0}, {1, 0}, {2, 0.5f}, {3, 0.5f}}, -1.0f,
       {{0, 0}, {1, 0}, {2, 0.5f}, {3, 0.5f}}},
  };
  for (const Case& c : cases) EXPECT_EQ(LineUtility::Simplify(c.in, c.tolerance), c.out) << c.name;
}

TEST(LineUtilitySimplify, ClosedLoopWithRepeatedEndKeepsItsFarSide) {
  // First and last coincide, so distances are measured from that point.
  const std::vector<Vec2> loop = {{0, 0}, {5, 0.2f}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  // From (0, 0) the farthest point is (10, 10), which splits the loop into two ordinary runs. The
  // other corners are about 7.1 from that diagonal and stay, while (5, 0.2) is 0.2 from its edge
  // and goes.
  EXPECT_EQ(LineUtility::Simplify(loop, 1.0f), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

TEST(LineUtilitySimplify, ReusesTheOutputList) {
  // The list starts longer than the result, so leftovers would show whether the output was
  // appended to or just partly overwritten.
  std::vector<Vec2> out = {{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}};
  LineUtility::Simplify(std::vector<Vec2>{{0, 0}, {1, 0.1f}, {2, 0}}, 1.0f, out);
  EXPECT_EQ(out, (std::vector<Vec2>{{0, 0}, {2, 0}}));
}

}  // namespace
}  // namespace db
