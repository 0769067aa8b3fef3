// Ear clipping with a vertex index for the containment scan.
//
// The plain algorithm asks, for every candidate ear, whether any remaining vertex lies strictly inside
// it, by walking all n vertices: about 7·n² tests in the worst case. Here a bounding-volume tree over the
// vertices (Morton order, eight per leaf, live counts per node) answers the same question by visiting
// only the leaves near the triangle, and every vertex it does visit gets exactly the same float test.
// The tree may only skip a vertex for which that float test is certainly false, so the index lists
// come out identical. Inputs with non-finite or enormous coordinates, and small ones, use the walk.
#include "colour/triangulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace db {

namespace {

// Why skipping is sound. The float edge test of TriangleContainsPoint for an edge from V with direction
// e, at a point P, is d~ = fl(fl(fl(e.x)·fl(P.y − V.y)) − fl(fl(e.y)·fl(P.x − V.x))). Against the exact
// value d = e.x·(P.y − V.y) − e.y·(P.x − V.x) it is off by at most 4.0001·u·(|e.x·(P.y−V.y)| + |e.y·(P.x−V.x)|)
// plus a few subnormal steps, u = 2^-24. With every vertex inside the polygon's box of extent R, that is
// below eps = 8·u·(|e.x| + |e.y|)·R (the spare half covers the double arithmetic used here). So a vertex
// can be contained only if both "all three float tests < 0" and "all three > 0" stay possible, and
//   - a tree box on which the exact d of one edge is ≥ eps has every float test of that edge ≥ 0, so no
//     vertex in it has all three < 0 (likewise ≤ −eps rules out all three > 0);
//   - the three exact edge values sum to cross(A, B, C) at every point, so when that is below
//     −(eps0 + eps1 + eps2) no point anywhere has all three float tests > 0 (for a clockwise triangle
//     this settles one half of the question once, leaving one edge test per box).
// A box is skipped only when both halves are ruled out. Collinear and sliver triangles therefore still
// use the tree: only the boxes along their thin band are opened.
constexpr double kUnitRoundoff = 1.0 / 16777216.0;     // 2^-24
constexpr double kDoubleSlack = 1.0 / 1125899906842624.0;  // 2^-50
constexpr double kTiny = 7.174648137343064e-43;        // 2^-140, above any subnormal rounding of the tests
constexpr float kMaxIndexedCoordinate = 1e18f;         // products of differences stay finite in float
constexpr int kLeafSize = 8;

std::uint32_t SpreadBits(std::uint32_t v) {
  v &= 0xFFFFu;
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  v = (v | (v << 1)) & 0x55555555u;
  return v;
}

struct Box {
  float minX, minY, maxX, maxY;
};

// One edge's exact test in double with its rounding allowance: d(P) = ex·P.y − ey·P.x + k.
struct EdgeBound {
  double ex, ey, k, eps;
  // The smallest exact value of d over the box.
  double MinOver(const Box& b) const {
    return ex * (ex >= 0.0 ? b.minY : b.maxY) - ey * (ey >= 0.0 ? b.maxX : b.minX) + k;
  }
  // The largest.
  double MaxOver(const Box& b) const {
    return ex * (ex >= 0.0 ? b.maxY : b.minY) - ey * (ey >= 0.0 ? b.minX : b.maxX) + k;
  }
};

class VertexIndex {
 public:
  // False when the input is unsuitable (non-finite or enormous coordinates); then the caller walks.
  bool Build(std::span<const Vec2> v) {
    const int n = static_cast<int>(v.size());
    Box all{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
            std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    double maxAbs = 0.0;
    for (const Vec2& p : v) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
      if (std::fabs(p.x) > kMaxIndexedCoordinate || std::fabs(p.y) > kMaxIndexedCoordinate) return false;
      all.minX = std::min(all.minX, p.x);
      all.minY = std::min(all.minY, p.y);
      all.maxX = std::max(all.maxX, p.x);
      all.maxY = std::max(all.maxY, p.y);
      maxAbs = std::max({maxAbs, static_cast<double>(std::fabs(p.x)), static_cast<double>(std::fabs(p.y))});
    }
    extent_ = std::max(static_cast<double>(all.maxX) - all.minX, static_cast<double>(all.maxY) - all.minY);
    maxAbs_ = maxAbs;

    // Morton order keeps neighbours in the same leaves whatever order the outline lists them in.
    const double w = static_cast<double>(all.maxX) - all.minX;
    const double h = static_cast<double>(all.maxY) - all.minY;
    const double sx = w > 0.0 ? 65535.0 / w : 0.0;
    const double sy = h > 0.0 ? 65535.0 / h : 0.0;
    std::vector<std::uint64_t> keyed(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      auto qx = static_cast<std::uint32_t>((v[i].x - static_cast<double>(all.minX)) * sx);
      auto qy = static_cast<std::uint32_t>((v[i].y - static_cast<double>(all.minY)) * sy);
      std::uint64_t morton = SpreadBits(qx) | (SpreadBits(qy) << 1);
      keyed[static_cast<std::size_t>(i)] = (morton << 32) | static_cast<std::uint32_t>(i);
    }
    std::sort(keyed.begin(), keyed.end());

    const int leaves = (n + kLeafSize - 1) / kLeafSize;
    leafBase_ = 1;
    while (leafBase_ < leaves) leafBase_ <<= 1;
    const auto slots = static_cast<std::size_t>(leafBase_) * kLeafSize;
    px_.assign(slots, 0.0f);
    py_.assign(slots, 0.0f);
    id_.assign(slots, -1);
    slotOf_.assign(static_cast<std::size_t>(n), 0);
    for (int s = 0; s < n; ++s) {
      int i = static_cast<int>(keyed[static_cast<std::size_t>(s)] & 0xFFFFFFFFu);
      px_[static_cast<std::size_t>(s)] = v[i].x;
      py_[static_cast<std::size_t>(s)] = v[i].y;
      id_[static_cast<std::size_t>(s)] = i;
      slotOf_[static_cast<std::size_t>(i)] = s;
    }

    const Box empty{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    boxes_.assign(static_cast<std::size_t>(2 * leafBase_), empty);
    live_.assign(static_cast<std::size_t>(2 * leafBase_), 0);
    for (int leaf = 0; leaf < leaves; ++leaf) {
      const int first = leaf * kLeafSize;
      const int count = std::min(kLeafSize, n - first);
      Box b = empty;
      for (int s = first; s < first + count; ++s) {
        b.minX = std::min(b.minX, px_[static_cast<std::size_t>(s)]);
        b.minY = std::min(b.minY, py_[static_cast<std::size_t>(s)]);
        b.maxX = std::max(b.maxX, px_[static_cast<std::size_t>(s)]);
        b.maxY = std::max(b.maxY, py_[static_cast<std::size_t>(s)]);
      }
      boxes_[static_cast<std::size_t>(leafBase_ + leaf)] = b;
      live_[static_cast<std::size_t>(leafBase_ + leaf)] = count;
    }
    for (int node = leafBase_ - 1; node >= 1; --node) {
      const Box& l = boxes_[static_cast<std::size_t>(2 * node)];
      const Box& r = boxes_[static_cast<std::size_t>(2 * node + 1)];
      boxes_[static_cast<std::size_t>(node)] = {std::min(l.minX, r.minX), std::min(l.minY, r.minY),
                                                std::max(l.maxX, r.maxX), std::max(l.maxY, r.maxY)};
      live_[static_cast<std::size_t>(node)] =
          live_[static_cast<std::size_t>(2 * node)] + live_[static_cast<std::size_t>(2 * node + 1)];
    }
    return true;
  }

  // Takes a cut vertex out: its leaf keeps its live vertices packed at the front.
  void Remove(int vertex) {
    const int s = slotOf_[static_cast<std::size_t>(vertex)];
    const int leaf = s / kLeafSize;
    int& count = live_[static_cast<std::size_t>(leafBase_ + leaf)];
    const int last = leaf * kLeafSize + count - 1;
    if (s != last) {
      const int moved = id_[static_cast<std::size_t>(last)];
      px_[static_cast<std::size_t>(s)] = px_[static_cast<std::size_t>(last)];
      py_[static_cast<std::size_t>(s)] = py_[static_cast<std::size_t>(last)];
      id_[static_cast<std::size_t>(s)] = moved;
      slotOf_[static_cast<std::size_t>(moved)] = s;
    }
    id_[static_cast<std::size_t>(last)] = -1;
    for (int node = (leafBase_ + leaf) >> 1; node >= 1; node >>= 1) --live_[static_cast<std::size_t>(node)];
    --count;
  }

  // Whether a live vertex other than a, b, c lies strictly inside triangle (A, B, C) by the float test.
  bool AnyInside(int a, int b, int c, Vec2 A, Vec2 B, Vec2 C) const {
    // A corner repeated: that edge's float test is exactly zero everywhere, so nothing is inside.
    if (A == B || B == C || C == A) return false;
    const EdgeBound edges[3] = {MakeEdge(A, B), MakeEdge(B, C), MakeEdge(C, A)};
    const double cross = (static_cast<double>(B.x) - A.x) * (static_cast<double>(C.y) - A.y) -
                         (static_cast<double>(B.y) - A.y) * (static_cast<double>(C.x) - A.x);
    const double slack = edges[0].eps + edges[1].eps + edges[2].eps;
    // Whether "all three tests > 0" (or "< 0") is ruled out everywhere by the exact sum of the tests.
    const bool noAllPositive = -cross >= slack;
    const bool noAllNegative = cross >= slack;

    int stack[64];
    int top = 0;
    stack[top++] = 1;
    while (top > 0) {
      const int node = stack[--top];
      if (live_[static_cast<std::size_t>(node)] == 0) continue;
      const Box& box = boxes_[static_cast<std::size_t>(node)];
      bool blocksNegative = noAllNegative;
      for (int i = 0; i < 3 && !blocksNegative; ++i) blocksNegative = edges[i].MinOver(box) >= edges[i].eps;
      if (blocksNegative) {
        bool blocksPositive = noAllPositive;
        for (int i = 0; i < 3 && !blocksPositive; ++i) blocksPositive = edges[i].MaxOver(box) <= -edges[i].eps;
        if (blocksPositive) continue;
      }
      if (node >= leafBase_) {
        const int first = (node - leafBase_) * kLeafSize;
        const int end = first + live_[static_cast<std::size_t>(node)];
        for (int s = first; s < end; ++s) {
          const int k = id_[static_cast<std::size_t>(s)];
          if (k == a || k == b || k == c) continue;
          if (Triangulate::TriangleContainsPoint(A, B, C,
                                                 {px_[static_cast<std::size_t>(s)], py_[static_cast<std::size_t>(s)]}))
            return true;
        }
        continue;
      }
      stack[top++] = 2 * node + 1;
      stack[top++] = 2 * node;
    }
    return false;
  }

 private:
  EdgeBound MakeEdge(Vec2 from, Vec2 to) const {
    const double ex = static_cast<double>(to.x) - from.x;
    const double ey = static_cast<double>(to.y) - from.y;
    const double l1 = std::fabs(ex) + std::fabs(ey);
    return {ex, ey, ey * from.x - ex * from.y,
            8.0 * kUnitRoundoff * l1 * extent_ + kDoubleSlack * l1 * maxAbs_ + kTiny};
  }

  double extent_ = 0.0;
  double maxAbs_ = 0.0;
  int leafBase_ = 1;  // index of the first leaf node; the root is node 1
  std::vector<float> px_, py_;
  std::vector<int> id_;
  std::vector<int> slotOf_;
  std::vector<Box> boxes_;
  std::vector<int> live_;
};

bool AnyInsideByWalk(std::span<const Vec2> v, const std::vector<unsigned char>& removed, int a, int b, int c) {
  const Vec2 A = v[static_cast<std::size_t>(a)], B = v[static_cast<std::size_t>(b)], C = v[static_cast<std::size_t>(c)];
  const int n = static_cast<int>(v.size());
  for (int k = 0; k < n; ++k) {
    if (k == a || k == b || k == c || removed[static_cast<std::size_t>(k)]) continue;
    if (Triangulate::TriangleContainsPoint(A, B, C, v[static_cast<std::size_t>(k)])) return true;
  }
  return false;
}

}  // namespace

void Triangulate::Execute(std::span<const Vec2> vertices, std::vector<int>& triangles, Stats* stats) {
  Stats local;
  Stats& st = stats ? *stats : local;
  st = {};
  const int n = static_cast<int>(vertices.size());
  if (n == 3) {
    triangles.insert(triangles.end(), {0, 1, 2});
    return;
  }
  if (n < 3) return;

  std::vector<unsigned char> removed(static_cast<std::size_t>(n), 0);
  // The next remaining vertex after each one, in index order with wrap-around.
  std::vector<int> nextLive(static_cast<std::size_t>(n));
  std::vector<int> prevLive(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    nextLive[static_cast<std::size_t>(i)] = i + 1 == n ? 0 : i + 1;
    prevLive[static_cast<std::size_t>(i)] = i == 0 ? n - 1 : i - 1;
  }
  VertexIndex index;
  const bool indexed = n >= kIndexedMinVertices && index.Build(vertices);

  int remaining = n;
  long budget = 7L * n;
  int a = 0, b = 1, c = 2;
  for (;;) {
    ++st.candidateTests;
    const Vec2 A = vertices[static_cast<std::size_t>(a)];
    const Vec2 B = vertices[static_cast<std::size_t>(b)];
    const Vec2 C = vertices[static_cast<std::size_t>(c)];
    bool ear = false;
    if (Cross(A, B, C) <= 0.0f) {
      bool inside = false;
      if (indexed) {
        inside = index.AnyInside(a, b, c, A, B, C);
        ++st.indexedScans;
      } else {
        inside = AnyInsideByWalk(vertices, removed, a, b, c);
        ++st.fullScans;
      }
      ear = !inside;
    }

    if (ear) {
      triangles.insert(triangles.end(), {a, b, c});
      if (remaining == 3) return;
      removed[static_cast<std::size_t>(b)] = 1;
      const int p = prevLive[static_cast<std::size_t>(b)], q = nextLive[static_cast<std::size_t>(b)];
      nextLive[static_cast<std::size_t>(p)] = q;
      prevLive[static_cast<std::size_t>(q)] = p;
      if (indexed) index.Remove(b);
      --remaining;
    } else {
      a = b;
    }
    b = c;
    c = nextLive[static_cast<std::size_t>(c)];

    if (budget == 0) return;
    --budget;
  }
}

}  // namespace db
