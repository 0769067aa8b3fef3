// Plane geometry for keeping the pencil inside a colour area: a polygon collider of one or more closed
// paths with an inside test and a closest-point query, and Ramer–Douglas–Peucker polyline
// simplification that thins the area outlines before they become collider paths.
#pragma once

#include <span>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

namespace geometry2d {

// Even-odd inside test of one closed path (the closing edge from the last point to the first is implied).
// Fewer than three points enclose nothing. Points exactly on the boundary may fall either way.
bool PathContainsPoint(std::span<const Vec2> path, Vec2 p);

// The closest point to `p` on the closed path's boundary (its edges, closing edge included). One point is
// its own closest point. Writes the squared distance when asked. An empty path returns `p` with an
// infinite distance.
Vec2 ClosestPointOnPath(std::span<const Vec2> path, Vec2 p, float* distanceSquared = nullptr);

// The closest point to `p` on the segment a–b (a when the segment has no length).
Vec2 ClosestPointOnSegment(Vec2 a, Vec2 b, Vec2 p);

}  // namespace geometry2d

// Polyline simplification.
struct LineUtility {
  // Ramer–Douglas–Peucker: keeps the first and last points, and recursively every point that lies farther
  // than `tolerance` from the segment joining the ends of its stretch. Distances are to the segment, so a
  // stretch whose ends coincide (a closed loop) measures from that point. Writes into `out` (cleared
  // first, capacity kept). Two points or fewer come back unchanged; a negative tolerance counts as 0.
  static void Simplify(std::span<const Vec2> points, float tolerance, std::vector<Vec2>& out);
  static std::vector<Vec2> Simplify(std::span<const Vec2> points, float tolerance);
};

// A collider made of closed paths in its object's local space. A point is inside when it lies inside at
// least one path (even-odd rule per path), so separate or overlapping parts of one area form their union;
// no path cuts a hole in another. Queries take and return world points, mapped through the object's
// transform (an object without a scene object, or at the origin unrotated and unscaled, uses them as is).
class PolygonCollider2D : public Component {
 public:
  int pathCount() const { return static_cast<int>(paths_.size()); }
  // New paths start empty; surplus paths are dropped. A negative count counts as 0.
  void SetPathCount(int count);
  // Throws std::out_of_range for an index outside 0 .. pathCount() - 1.
  void SetPath(int index, std::span<const Vec2> points);
  const std::vector<Vec2>& GetPath(int index) const;
  int totalPointCount() const;

  bool OverlapPoint(Vec2 worldPoint) const;
  // `worldPoint` itself when it is inside; otherwise the closest point on the boundary of any path.
  // With no points at all there is nothing to hold on to, and `worldPoint` comes back unchanged.
  Vec2 ClosestPoint(Vec2 worldPoint) const;

 private:
  Vec2 ToLocal(Vec2 world) const;
  Vec2 ToWorld(Vec2 local) const;
  void UpdateBounds();

  std::vector<std::vector<Vec2>> paths_;
  Vec4 bounds_ = EmptyBounds();  // over every path, local space
};

}  // namespace db
