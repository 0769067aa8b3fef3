// Polygon paths: inside test, closest boundary point, the collider component and RDP simplification.
#include "platform/geometry/geometry2d.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace db {

namespace geometry2d {

bool PathContainsPoint(std::span<const Vec2> path, Vec2 p) {
  const std::size_t n = path.size();
  if (n < 3) return false;
  bool inside = false;
  // j trails i by one and starts at the last point, so the closing edge is tested with the others.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = path[i], b = path[j];
    // Using the same strict test on both ends counts a vertex level with p once where the outline
    // passes through it, and skips horizontal edges. For the square (0,0), (2,0), (2,2), (0,2) and
    // p = (1,1), the crossings are at x = 2 and x = 0; only the first lies to the right, so the
    // flag flips once and p is inside.
    if ((a.y > p.y) != (b.y > p.y)) {
      // x where the edge crosses the horizontal through p; the division is safe because a.y != b.y.
      const float x = a.x + (b.x - a.x) * ((p.y - a.y) / (b.y - a.y));
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

Vec2 ClosestPointOnSegment(Vec2 a, Vec2 b, Vec2 p) {
  const Vec2 ab = b - a;
  const float len2 = ab.SqrLength();
  // A segment of no length would make the division below 0 / 0.
  if (len2 <= 0.0f) return a;
  // The clamp keeps the projection between the ends: for a = (0,0), b = (4,0), p = (6,3) the
  // quotient is 24 / 16 = 1.5, so t becomes 1 and the answer is b.
  const float t = std::clamp(Vec2::Dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

Vec2 ClosestPointOnPath(std::span<const Vec2> path, Vec2 p, float* distanceSquared) {
  float best = std::numeric_limits<float>::infinity();
  Vec2 bestPoint = p;
  const std::size_t n = path.size();
  if (n == 1) {
    bestPoint = path[0];
    best = (p - bestPoint).SqrLength();
  }
  // The modulo joins the last point back to the first. On a tie the earlier edge stays, because a
  // later one must be strictly nearer.
  for (std::size_t i = 0; n >= 2 && i < n; ++i) {
    const Vec2 q = ClosestPointOnSegment(path[i], path[(i + 1) % n], p);
    const float d = (p - q).SqrLength();
    if (d < best) {
      best = d;
      bestPoint = q;
    }
  }
  if (distanceSquared) *distanceSquared = best;
  return bestPoint;
}

}  // namespace geometry2d

// ---- LineUtility ----

namespace {

float SegmentDistanceSquared(Vec2 a, Vec2 b, Vec2 p) {
  return (p - geometry2d::ClosestPointOnSegment(a, b, p)).SqrLength();
}

}  // namespace

void LineUtility::Simplify(std::span<const Vec2> points, float tolerance, std::vector<Vec2>& out) {
  // The input must not be a view of `out`, whose contents go before the points are read.
  out.clear();
  const std::size_t n = points.size();
  if (n <= 2) {
    out.assign(points.begin(), points.end());
    return;
  }
  const float tol = std::max(0.0f, tolerance);
  const float tol2 = tol * tol;
  std::vector<unsigned char> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  // Stretches still to split, as (first, last) index pairs; an explicit stack keeps deep outlines safe.
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  stack.emplace_back(0, n - 1);
  while (!stack.empty()) {
    auto [first, last] = stack.back();
    stack.pop_back();
    if (last <= first + 1) continue;
    float worst = -1.0f;
    std::size_t worstAt = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const float d = SegmentDistanceSquared(points[first], points[last], points[i]);
      if (d > worst) {
        worst = d;
        worstAt = i;
      }
    }
    // Both sides are squared, which spares a square root, and a point exactly at the tolerance is
    // dropped. With (0,0), (1,0.1), (2,0) and tolerance 0.5, 0.01 does not exceed 0.25 and the
    // middle point goes.
    if (worst > tol2) {
      keep[worstAt] = 1;
      stack.emplace_back(first, worstAt);
      stack.emplace_back(worstAt, last);
    }
  }
  // Walking the flags gives the points in input order, whatever order the stack split the
  // stretches in.
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(points[i]);
}

std::vector<Vec2> LineUtility::Simplify(std::span<const Vec2> points, float tolerance) {
  std::vector<Vec2> out;
  Simplify(points, tolerance, out);
  return out;
}

// ---- PolygonCollider2D ----

void PolygonCollider2D::SetPathCount(int count) {
  paths_.resize(static_cast<std::size_t>(std::max(0, count)));
  UpdateBounds();
}

void PolygonCollider2D::SetPath(int index, std::span<const Vec2> points) {
  if (index < 0 || index >= pathCount())
    throw std::out_of_range("PolygonCollider2D::SetPath: path " + std::to_string(index) + " of " +
                            std::to_string(pathCount()));
  paths_[static_cast<std::size_t>(index)].assign(points.begin(), points.end());
  UpdateBounds();
}

const std::vector<Vec2>& PolygonCollider2D::GetPath(int index) const {
  if (index < 0 || index >= pathCount())
    throw std::out_of_range("PolygonCollider2D::GetPath: path " + std::to_string(index) + " of " +
                            std::to_string(pathCount()));
  return paths_[static_cast<std::size_t>(index)];
}

int PolygonCollider2D::totalPointCount() const {
  std::size_t n = 0;
  for (const auto& p : paths_) n += p.size();
  return static_cast<int>(n);
}

void PolygonCollider2D::UpdateBounds() {
  // Rebuilt from nothing because a replaced or dropped path may have been the one that reached the
  // old edge.
  bounds_ = EmptyBounds();
  for (const auto& path : paths_)
    for (Vec2 p : path) GrowBounds(bounds_, p);
}

Vec2 PolygonCollider2D::ToLocal(Vec2 world) const {
  if (!gameObject()) return world;
  return transform().InverseTransformPoint(Vec3(world)).xy();
}

Vec2 PolygonCollider2D::ToWorld(Vec2 local) const {
  if (!gameObject()) return local;
  return transform().TransformPoint(Vec3(local)).xy();
}

bool PolygonCollider2D::OverlapPoint(Vec2 worldPoint) const {
  const Vec2 p = ToLocal(worldPoint);
  // With no points the box is still inverted, so an ordinary point is turned away here.
  if (p.x < bounds_.x || p.x > bounds_.z || p.y < bounds_.y || p.y > bounds_.w) return false;
  for (const auto& path : paths_)
    if (geometry2d::PathContainsPoint(path, p)) return true;
  return false;
}

Vec2 PolygonCollider2D::ClosestPoint(Vec2 worldPoint) const {
  if (OverlapPoint(worldPoint)) return worldPoint;
  const Vec2 p = ToLocal(worldPoint);
  float best = std::numeric_limits<float>::infinity();
  Vec2 bestPoint = p;
  for (const auto& path : paths_) {
    float d = 0.0f;
    // An empty path reports an infinite distance and so cannot win.
    const Vec2 q = geometry2d::ClosestPointOnPath(path, p, &d);
    if (d < best) {
      best = d;
      bestPoint = q;
    }
  }
  if (best == std::numeric_limits<float>::infinity()) return worldPoint;
  return ToWorld(bestPoint);
}

}  // namespace db
