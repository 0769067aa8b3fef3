#include "colour/triangulator.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "colour/polygon_gen.h"
#include "colour/reference_triangulate.h"

namespace db {
namespace {

std::vector<int> Cut(const std::vector<Vec2>& v, Triangulate::Stats* stats = nullptr) {
  std::vector<int> out;
  Triangulate::Execute(v, out, stats);
  return out;
}

TEST(Triangulate, SmallPolygonsGiveTheListedTriangles) {
  struct Case {
    const char* name;
    std::vector<Vec2> polygon;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 1, 2, 0, 2, 3}},
      {"clockwise L-shape", {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
      // A vertex on the diagonal of the first ear does not block it; the collinear triple that follows
      // is cut as a zero-area triangle.
      {"vertex on an ear's edge", {{0, 0}, {0, 2}, {2, 2}, {1, 1}, {2, 0}}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      // The repeated corner coincides with the first ear's corner and does not block it.
      {"duplicated corner", {{0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      // The reflex vertex 3 lies inside the first candidate, so the window moves on before cutting.
      {"reflex vertex blocks an ear", {{0, 0}, {1, 3}, {2, 0}, {1, 1}}, {1, 2, 3, 1, 3, 0}},
      {"three collinear points", {{0, 0}, {1, 1}, {2, 2}}, {0, 1, 2}},
      {"three counter-clockwise points", {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}},
      {"two points", {{0, 0}, {1, 1}}, {}},
      {"no points", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cut(c.polygon), c.expected) << c.name;
    std::vector<int> plain;
    reference::PlainTriangulate(c.polygon, plain);
    EXPECT_EQ(plain, c.expected) << c.name << " (reference)";
  }
}

TEST(Triangulate, CounterClockwiseSquareSpendsTheWholeBudgetAndCutsNothing) {
  Triangulate::Stats stats;
  EXPECT_TRUE(Cut({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, &stats).empty());
  EXPECT_EQ(stats.candidateTests, 29);  // 7 · 4 + 1
}

TEST(Triangulate, AppendsAfterIndicesAlreadyInTheList) {
  std::vector<int> out = {7, 8, 9};
  Triangulate::Execute(std::vector<Vec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, out);
  EXPECT_EQ(out, (std::vector<int>{7, 8, 9, 0, 1, 2, 0, 2, 3}));
}

TEST(Triangulate, SimpleClockwisePolygonIsFullyCut) {
  // A round outline large enough to go through the vertex index: n - 2 triangles, fanned from vertex 0.
  auto v = polygen::Round(500);
  Triangulate::Stats stats;
  auto out = Cut(v, &stats);
  ASSERT_EQ(out.size(), 3u * 498u);
  for (int t = 0; t < 498; ++t) {
    EXPECT_EQ(out[3 * t], 0);
    EXPECT_EQ(out[3 * t + 1], t + 1);
    EXPECT_EQ(out[3 * t + 2], t + 2);
  }
  EXPECT_EQ(stats.fullScans, 0);
  EXPECT_GT(stats.indexedScans, 0);
}

TEST(TriangleContainsPoint, StrictlyInsideInEitherOrientation) {
  const Vec2 a{0, 0}, b{0, 4}, c{4, 0};  // clockwise
  struct Case {
    Vec2 p;
    bool inside;
  };
  const Case cases[] = {
      {{1, 1}, true},    {{0, 2}, false},  // on edge a-b
      {{2, 2}, false},                     // on edge b-c
      {{2, 0}, false},                     // on edge c-a
      {{0, 0}, false},   {{4, 0}, false},  // corners
      {{3, 3}, false},   {{-1, 1}, false}, {{5, -1}, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Triangulate::TriangleContainsPoint(a, b, c, k.p), k.inside) << k.p.x << "," << k.p.y;
    EXPECT_EQ(Triangulate::TriangleContainsPoint(a, c, b, k.p), k.inside) << "ccw " << k.p.x << "," << k.p.y;
  }
  EXPECT_TRUE(Triangulate::TriangleIsClockwise(a, b, c));
  EXPECT_FALSE(Triangulate::TriangleIsClockwise(a, c, b));
  EXPECT_TRUE(Triangulate::TriangleIsClockwise({0, 0}, {1, 1}, {2, 2}));  // collinear counts as clockwise
}

// The fast triangulator against the plain reference on generated polygons of every kind of input the
// game can be handed. Every list must match index for index.
TEST(Triangulate, MatchesThePlainAlgorithmOnGeneratedPolygons) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> size(4, 260);
  struct Family {
    const char* name;
    std::function<std::vector<Vec2>(int)> make;
  };
  const std::vector<Family> families = {
      {"round", [](int n) { return polygen::Round(n); }},
      {"star", [](int n) { return polygen::Star(n); }},
      {"random star", [&](int n) { return polygen::RandomStar(n, rng); }},
      {"comb", [&](int n) { return polygen::Comb(std::max(1, n / 4), rng); }},
      {"counter-clockwise round", [](int n) { return polygen::Reversed(polygen::Round(n)); }},
      {"counter-clockwise random star", [&](int n) { return polygen::Reversed(polygen::RandomStar(n, rng)); }},
      {"self-intersecting scatter", [&](int n) { return polygen::Scatter(n, rng); }},
      {"self-intersecting snapped scatter",
       [&](int n) {
         auto v = polygen::Scatter(n, rng, 6.0f);
         polygen::Snap(v, 1.0f);
         return v;
       }},
      {"duplicated points",
       [&](int n) {
         auto v = polygen::RandomStar(n, rng);
         polygen::DuplicatePoints(v, rng, std::max(1, n / 8));
         return v;
       }},
      {"collinear runs",
       [&](int n) {
         auto v = polygen::RandomStar(n, rng);
         polygen::Snap(v, 0.5f);
         polygen::AddCollinearRuns(v, rng, std::max(1, n / 6));
         return v;
       }},
      {"comb with duplicates and runs",
       [&](int n) {
         auto v = polygen::Comb(std::max(1, n / 5), rng);
         polygen::AddCollinearRuns(v, rng, std::max(1, n / 10));
         polygen::DuplicatePoints(v, rng, std::max(1, n / 10));
         return v;
       }},
      {"nearly collinear", [&](int n) { return polygen::NearlyCollinear(n, rng); }},
      {"far from the origin",
       [&](int n) {
         auto v = polygen::RandomStar(n, rng);
         for (Vec2& p : v) p += Vec2{3.0e5f, -7.0e5f};
         return v;
       }},
      {"tiny coordinates",
       [&](int n) {
         auto v = polygen::RandomStar(n, rng);
         for (Vec2& p : v) p *= 1e-36f;
         return v;
       }},
  };

  int compared = 0;
  long indexed = 0, walked = 0;
  for (const Family& f : families) {
    for (int round = 0; round < 250; ++round) {
      auto v = f.make(size(rng));
      std::vector<int> fast = {-1}, plain = {-1};  // a prefilled entry must survive in both
      Triangulate::Stats stats;
      Triangulate::Execute(v, fast, &stats);
      int plainTests = reference::PlainTriangulate(v, plain);
      ASSERT_EQ(fast, plain) << f.name << " #" << round << " with " << v.size() << " points";
      ASSERT_EQ(stats.candidateTests, plainTests) << f.name << " #" << round;
      indexed += stats.indexedScans;
      walked += stats.fullScans;
      ++compared;
    }
  }
  // The index must actually carry the load; otherwise this compares the walk with itself.
  EXPECT_GT(indexed, 20 * walked);
  RecordProperty("polygons", compared);
}

TEST(Triangulate, MatchesThePlainAlgorithmOnLargeOutlines) {
  std::mt19937 rng(7);
  for (int n : {1000, 2000}) {
    for (auto v : {polygen::Round(n), polygen::Star(n), polygen::RandomStar(n, rng)}) {
      std::vector<int> fast, plain;
      Triangulate::Execute(v, fast);
      reference::PlainTriangulate(v, plain);
      ASSERT_EQ(fast, plain) << n;
    }
  }
}

// A sliver at the rounding level: Cross calls it clockwise, yet all three float edge tests of P come out
// positive, so the float test counts P as inside and the first candidate is no ear. An index that
// trusted the sign of Cross alone would skip P and cut the sliver.
TEST(Triangulate, RoundingLevelSliverIsBlockedByAVertexTheFloatTestCallsInside) {
  const Vec2 A{0x1.24552p+0f, 0x1.d5eccep+2f}, B{0x1.3cbb14p+4f, 0x1.9e09d8p+3f},
      C{0x1.7203fep+6f, 0x1.160262p+5f}, P{0x1.8418c4p+4f, 0x1.c8dbaap+3f};
  ASSERT_LT(Triangulate::Cross(A, B, C), 0.0f);
  ASSERT_TRUE(Triangulate::TriangleContainsPoint(A, B, C, P));
  std::vector<Vec2> v = {A, B, C, P};
  for (Vec2 p : polygen::Round(60, 1000.0f, {50.0f, 20.0f})) v.push_back(p);
  std::vector<int> fast, plain;
  Triangulate::Stats stats;
  Triangulate::Execute(v, fast, &stats);
  reference::PlainTriangulate(v, plain);
  ASSERT_GT(stats.indexedScans, 0);
  EXPECT_EQ(fast, plain);
  ASSERT_GE(fast.size(), 3u);
  EXPECT_NE(std::vector<int>(fast.begin(), fast.begin() + 3), (std::vector<int>{0, 1, 2}));
}

TEST(Triangulate, NonFiniteCoordinatesEndQuietlyLikeThePlainWalk) {
  auto v = polygen::Round(100);
  v[10] = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
  v[50] = {std::numeric_limits<float>::infinity(), 1.0f};
  std::vector<int> fast, plain;
  Triangulate::Stats stats;
  Triangulate::Execute(v, fast, &stats);
  reference::PlainTriangulate(v, plain);
  EXPECT_EQ(fast, plain);
  EXPECT_LE(stats.candidateTests, 701);
}

}  // namespace
}  // namespace db
