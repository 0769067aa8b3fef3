// Ear clipping with a vertex index for the containment scan.
//
// The plain algorithm asks, for every candidate ear, whether any remaining vertex lies strictly inside
// it, by walking all n vertices: about 7·n² tests in the worst case. Here a bounding-volume tree over the
// vertices (Morton order, eight children per node, live counts) answers the same question by opening
// only the nodes near the triangle, and every vertex it does reach gets exactly the same float test.
// The tree may only skip a vertex for which that float test is certainly false, so the index lists
// come out identical. Inputs with non-finite or enormous coordinates, and small ones, use the walk.
#include "colour/triangulator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace db {

namespace {

// Why skipping is sound. The float edge test of TriangleContainsPoint for an edge from V with direction
// e, at a point P, is d~ = fl(fl(fl(e.x)·fl(P.y − V.y)) − fl(fl(e.y)·fl(P.x − V.x))). Against the exact
// value d = e.x·(P.y − V.y) − e.y·(P.x − V.x) it is off by at most 4.0001·u·(|e.x·(P.y−V.y)| + |e.y·(P.x−V.x)|)
// plus a few subnormal steps, u = 2^-24; with every vertex inside the polygon's box of extent R that is
// below a = 4.0001·u·(|e.x| + |e.y|)·R + tiny. The exact d is affine, so over a box it is smallest at one
// corner, and the same float formula evaluated there is again within a of it. Hence:
//   - a box whose corner value is ≥ 9·u·(|e.x| + |e.y|)·R > 2a has exact d ≥ a everywhere in it, so
//     every float test of that edge there is ≥ 0 and no vertex in the box has all three tests < 0
//     (likewise ≤ −that rules out all three > 0);
//   - the three exact edge values sum to cross(A, B, C) at every point, and the float Cross is within a
//     of it, so when Cross ≤ −10·u·(sum of |e.x| + |e.y|)·R no point anywhere has all three float tests
//     > 0; for a clockwise triangle this settles one half of the question once, leaving one edge test
//     per box.
// A box is skipped only when both halves are ruled out. Collinear and sliver triangles therefore still
// use the tree: only the boxes along their thin band are opened.
constexpr double kUnitRoundoff = 1.0 / 16777216.0;         // 2^-24
constexpr float kTiny = 0x1p-140f;                         // above any subnormal rounding of the tests
constexpr float kMaxIndexedCoordinate = 1e18f;             // products of differences stay finite in float
constexpr int kFan = 8;        // children per inner node
constexpr int kBottomFan = 8; // points per bottom node
enum BoxSide { kMinX = 0, kMinY = 1, kMaxX = 2, kMaxY = 3 };

std::uint32_t SpreadBits(std::uint32_t v) {
  v &= 0xFFFu;
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  v = (v | (v << 1)) & 0x55555555u;
  return v;
}

// Indices 0 .. n-1 ordered by their 24-bit keys (stable), three byte-wide counting passes.
std::vector<int> RadixOrder(const std::vector<std::uint32_t>& key) {
  const std::size_t n = key.size();
  std::vector<int> order(n), scratch(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
  for (int shift = 0; shift < 24; shift += 8) {
    std::size_t count[257] = {};
    for (std::size_t i = 0; i < n; ++i) ++count[((key[i] >> shift) & 0xFFu) + 1];
    if (count[1 + ((key[0] >> shift) & 0xFFu)] == n) continue;  // every key has the same byte here
    for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
    for (std::size_t i = 0; i < n; ++i) {
      const int idx = order[i];
      scratch[count[(key[static_cast<std::size_t>(idx)] >> shift) & 0xFFu]++] = idx;
    }
    order.swap(scratch);
  }
  return order;
}

// W child boxes side by side, so one node's children are tested in a few vector instructions. A bottom
// node's children are single points (min = max).
template <int W>
struct alignas(16) Node {
  float side[4][W];        // [BoxSide][child]
  std::int32_t live[W];    // live points under each child
  int firstChild;          // a point slot for bottom nodes, an inner or bottom node otherwise
};

// One edge's test evaluated in float over boxes, from its start vertex: d(P) = ex·(P.y − vy) − ey·(P.x − vx).
// That is the triangle test's own formula, so its value at a box corner is within the same rounding
// allowance of the exact value there; `eps` is more than twice the allowance.
struct EdgeTest {
  float ex, ey, vx, vy, eps, l1;
  int loY, loX, hiY, hiX;  // the box sides giving the smallest and the largest d
};

// A node's children that may hold a contained vertex. With `clockwiseOnly` ("all > 0" already ruled out)
// a child closes as soon as one edge is certainly ≥ 0 over its box; otherwise it closes only when both
// "all < 0" and "all > 0" are ruled out over it.
template <int W>
unsigned OpenChildren(const Node<W>& n, const EdgeTest (&e)[3], bool clockwiseOnly) {
  unsigned mask = 0;
  for (int j = 0; j < W; ++j) {
    if (n.live[j] <= 0) continue;
    bool negOut = false;
    bool posOut = clockwiseOnly;
    for (const EdgeTest& t : e) {
      const float lo = t.ex * (n.side[t.loY][j] - t.vy) - t.ey * (n.side[t.loX][j] - t.vx);
      const float hi = t.ex * (n.side[t.hiY][j] - t.vy) - t.ey * (n.side[t.hiX][j] - t.vx);
      negOut = negOut || lo >= t.eps;
      posOut = posOut || hi <= -t.eps;
    }
    if (!(negOut && posOut)) mask |= 1u << j;
  }
  return mask;
}

#if defined(__SSE2__)
// The clockwise-case edge tests with their constants already spread across vector lanes.
struct EdgeLanes {
  __m128 ex, ey, vx, vy, eps;
  int loY, loX;
};

template <int W>
inline __m128 EdgeBelow(const Node<W>& n, const EdgeLanes& t, int q) {
  const __m128 d = _mm_sub_ps(_mm_mul_ps(t.ex, _mm_sub_ps(_mm_load_ps(n.side[t.loY] + q), t.vy)),
                              _mm_mul_ps(t.ey, _mm_sub_ps(_mm_load_ps(n.side[t.loX] + q), t.vx)));
  return _mm_cmplt_ps(d, t.eps);
}

// OpenChildren for the clockwise case, four children per instruction.
template <int W>
unsigned OpenChildrenClockwise(const Node<W>& n, const EdgeLanes (&e)[3]) {
  const __m128i zeroI = _mm_setzero_si128();
  unsigned mask = 0;
  for (int q = 0; q < W; q += 4) {
    const __m128 live =
        _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(n.live + q)), zeroI));
    const __m128 open =
        _mm_and_ps(_mm_and_ps(live, EdgeBelow(n, e[0], q)), _mm_and_ps(EdgeBelow(n, e[1], q), EdgeBelow(n, e[2], q)));
    mask |= static_cast<unsigned>(_mm_movemask_ps(open)) << q;
  }
  return mask;
}
#endif

class VertexIndex {
 public:
  // False when the input is unsuitable (non-finite or enormous coordinates); then the caller walks.
  bool Build(std::span<const Vec2> v) {
    const int n = static_cast<int>(v.size());
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (const Vec2& p : v) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
      if (std::fabs(p.x) > kMaxIndexedCoordinate || std::fabs(p.y) > kMaxIndexedCoordinate) return false;
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
    const double w = static_cast<double>(maxX) - minX;
    const double h = static_cast<double>(maxY) - minY;
    // Rounded up on the way to float by the extra factor.
    const double extent = std::max(w, h) * (1.0 + 0x1p-20);
    edgeSlack_ = static_cast<float>(9.0 * kUnitRoundoff * extent);
    crossSlack_ = static_cast<float>(10.0 * kUnitRoundoff * extent);

    // Morton order keeps neighbours under the same nodes whatever order the outline lists them in.
    const double sx = w > 0.0 ? 4095.0 / w : 0.0;
    const double sy = h > 0.0 ? 4095.0 / h : 0.0;
    std::vector<std::uint32_t> key(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      auto qx = static_cast<std::uint32_t>((v[i].x - static_cast<double>(minX)) * sx);
      auto qy = static_cast<std::uint32_t>((v[i].y - static_cast<double>(minY)) * sy);
      key[static_cast<std::size_t>(i)] = SpreadBits(qx) | (SpreadBits(qy) << 1);
    }
    const std::vector<int> order = RadixOrder(key);

    points_.assign(static_cast<std::size_t>(n), {});
    slotOf_.assign(static_cast<std::size_t>(n), 0);
    for (int s = 0; s < n; ++s) {
      const int i = order[static_cast<std::size_t>(s)];
      points_[static_cast<std::size_t>(s)] = {v[i].x, v[i].y, i};
      slotOf_[static_cast<std::size_t>(i)] = s;
    }

    // Bottom nodes over the points, then inner levels of eight, bottom level first, the root last.
    const int bottomCount = (n + kBottomFan - 1) / kBottomFan;
    bottom_.assign(static_cast<std::size_t>(bottomCount), {});
    for (int i = 0; i < bottomCount; ++i) {
      auto& node = bottom_[static_cast<std::size_t>(i)];
      node.firstChild = i * kBottomFan;
      for (int j = 0; j < kBottomFan; ++j) {
        const int slot = i * kBottomFan + j;
        const bool real = slot < n;
        const Point p = real ? points_[static_cast<std::size_t>(slot)] : Point{};
        node.side[kMinX][j] = node.side[kMaxX][j] = p.x;
        node.side[kMinY][j] = node.side[kMaxY][j] = p.y;
        node.live[j] = real ? 1 : 0;
      }
    }
    inner_.clear();
    innerLevelStart_.clear();
    int below = bottomCount;
    while (below > 1 || innerLevelStart_.empty()) {
      const bool overBottom = innerLevelStart_.empty();
      const int belowStart = overBottom ? 0 : innerLevelStart_.back();
      const int count = (below + kFan - 1) / kFan;
      const int start = static_cast<int>(inner_.size());
      innerLevelStart_.push_back(start);
      inner_.resize(inner_.size() + static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        auto& node = inner_[static_cast<std::size_t>(start + i)];
        node.firstChild = belowStart + i * kFan;
        for (int j = 0; j < kFan; ++j) {
          const int child = i * kFan + j;
          float box[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
          int live = 0;
          if (child < below) {
            if (overBottom)
              Merge(bottom_[static_cast<std::size_t>(child)], box, live);
            else
              Merge(inner_[static_cast<std::size_t>(belowStart + child)], box, live);
          }
          for (int k = 0; k < 4; ++k) node.side[k][j] = box[k];
          node.live[j] = live;
        }
      }
      below = count;
    }
    return true;
  }

  // Takes a cut vertex out: its lane goes dead and the counts above it drop.
  void Remove(int vertex) {
    const int slot = slotOf_[static_cast<std::size_t>(vertex)];
    bottom_[static_cast<std::size_t>(slot / kBottomFan)].live[slot % kBottomFan] = 0;
    int item = slot / kBottomFan;
    for (int start : innerLevelStart_) {
      --inner_[static_cast<std::size_t>(start + item / kFan)].live[item % kFan];
      item /= kFan;
    }
  }

  // Whether a live vertex other than a, b, c lies strictly inside triangle (A, B, C) by the float test.
  // `cross` is Cross(A, B, C) as the caller computed it.
  bool AnyInside(int a, int b, int c, Vec2 A, Vec2 B, Vec2 C, float cross) const {
    // A corner repeated: that edge's float test is exactly zero everywhere, so nothing is inside.
    if (A == B || B == C || C == A) return false;
    const EdgeTest edges[3] = {MakeEdge(A, B), MakeEdge(B, C), MakeEdge(C, A)};
    // Whether "all three tests > 0" is ruled out everywhere by the exact sum of the tests. (Its mirror,
    // "all < 0" ruled out everywhere, would need an exactly counter-clockwise triangle, which the caller
    // never passes with a clear margin; it is simply not assumed.)
    const bool clockwise = -cross >= crossSlack_ * (edges[0].l1 + edges[1].l1 + edges[2].l1) + 4.0f * kTiny;
#if defined(__SSE2__)
    EdgeLanes lanes[3];
    for (int i = 0; i < 3; ++i)
      lanes[i] = {_mm_set1_ps(edges[i].ex), _mm_set1_ps(edges[i].ey), _mm_set1_ps(edges[i].vx),
                  _mm_set1_ps(edges[i].vy), _mm_set1_ps(edges[i].eps), edges[i].loY, edges[i].loX};
    auto open = [&](const auto& node) {
      return clockwise ? OpenChildrenClockwise(node, lanes) : OpenChildren(node, edges, false);
    };
#else
    auto open = [&](const auto& node) { return OpenChildren(node, edges, clockwise); };
#endif

    // The corners themselves sit on the triangle's edges and always survive the box tests; their lanes
    // are closed directly.
    const int slots[3] = {slotOf_[static_cast<std::size_t>(a)], slotOf_[static_cast<std::size_t>(b)],
                          slotOf_[static_cast<std::size_t>(c)]};
    // Inner nodes waiting to be opened (as indices into inner_) and bottom nodes found open.
    int stack[64 * kFan];
    int top = 0;
    stack[top++] = static_cast<int>(inner_.size()) - 1;
    const int lowestInnerEnd = innerLevelStart_.size() > 1 ? innerLevelStart_[1] : static_cast<int>(inner_.size());
    while (top > 0) {
      const auto& node = inner_[static_cast<std::size_t>(stack[--top])];
      const bool overBottom = stack[top] < lowestInnerEnd;
      unsigned mask = open(node);
      while (mask) {
        const int child = node.firstChild + std::countr_zero(mask);
        mask &= mask - 1;
        if (!overBottom) {
          stack[top++] = child;
          continue;
        }
        const auto& leaf = bottom_[static_cast<std::size_t>(child)];
        unsigned points = open(leaf);
        for (int slot : slots)
          if (slot - leaf.firstChild >= 0 && slot - leaf.firstChild < kBottomFan) points &= ~(1u << (slot - leaf.firstChild));
        while (points) {
          const Point& p = points_[static_cast<std::size_t>(leaf.firstChild + std::countr_zero(points))];
          points &= points - 1;
          if (Triangulate::TriangleContainsPoint(A, B, C, {p.x, p.y})) return true;
        }
      }
    }
    return false;
  }

 private:
  struct Point {
    float x = 0.0f, y = 0.0f;
    int id = 0;  // index in the outline
  };

  template <int W>
  static void Merge(const Node<W>& c, float (&box)[4], int& live) {
    for (int k = 0; k < W; ++k) {
      box[kMinX] = std::min(box[kMinX], c.side[kMinX][k]);
      box[kMinY] = std::min(box[kMinY], c.side[kMinY][k]);
      box[kMaxX] = std::max(box[kMaxX], c.side[kMaxX][k]);
      box[kMaxY] = std::max(box[kMaxY], c.side[kMaxY][k]);
      live += c.live[k];
    }
  }

  EdgeTest MakeEdge(Vec2 from, Vec2 to) const {
    const float ex = to.x - from.x, ey = to.y - from.y;
    const float l1 = std::fabs(ex) + std::fabs(ey);
    const bool minAtLowY = ex >= 0.0f, minAtHighX = ey >= 0.0f;
    return {ex, ey, from.x, from.y, edgeSlack_ * l1 + 2.0f * kTiny, l1,
            minAtLowY ? kMinY : kMaxY, minAtHighX ? kMaxX : kMinX,
            minAtLowY ? kMaxY : kMinY, minAtHighX ? kMinX : kMaxX};
  }

  float edgeSlack_ = 0.0f;   // 9·u·R: times an edge's |e.x| + |e.y|, its box-test allowance
  float crossSlack_ = 0.0f;  // 10·u·R: times the edges' summed |e.x| + |e.y|, the margin on cross(A, B, C)
  std::vector<Point> points_;               // Morton order
  std::vector<int> slotOf_;                 // outline index → Morton slot
  std::vector<Node<kBottomFan>> bottom_;    // points in groups
  std::vector<Node<kFan>> inner_;           // every inner level, lowest first, the root last
  std::vector<int> innerLevelStart_;        // first node of each inner level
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
    const float cross = Cross(A, B, C);
    if (cross <= 0.0f) {
      bool inside = false;
      if (indexed) {
        inside = index.AnyInside(a, b, c, A, B, C, cross);
        ++st.indexedScans;
      } else {
        inside = AnyInsideByWalk(vertices, removed, a, b, c);
        ++st.fullScans;
      }
      ear = !inside;
    }

    if (ear) {
      triangles.push_back(a);
      triangles.push_back(b);
      triangles.push_back(c);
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
