// Cuts a colour area's outline polygon into triangles for its flat mesh: ear clipping with a fixed
// budget of 7·n candidate tests. It expects clockwise outlines (y up), never corrects the orientation and
// always terminates; counter-clockwise, degenerate or self-intersecting input ends quietly with whatever
// ears were found.
#pragma once

#include <span>
#include <vector>

#include "platform/core/types.h"

namespace db {

class Triangulate {
 public:
  // What one run did; for tests and benchmarks.
  struct Stats {
    int candidateTests = 0;  // candidate ears examined
    int indexedScans = 0;    // containment scans answered by the vertex index
    int fullScans = 0;       // containment scans that walked every remaining vertex
  };

  // Appends three indices per triangle to `triangles` (existing entries stay in place). Each triangle
  // is (previous, corner, next) of the remaining polygon when it was cut, so it keeps the winding.
  static void Execute(std::span<const Vec2> vertices, std::vector<int>& triangles, Stats* stats = nullptr);

  // Collinear counts as clockwise.
  static bool TriangleIsClockwise(Vec2 a, Vec2 b, Vec2 c) { return Cross(a, b, c) <= 0.0f; }

  // Strictly inside, in either orientation: a point on an edge or a corner is not contained.
  static bool TriangleContainsPoint(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    float dAB = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    float dBC = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    float dCA = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    return (dAB > 0.0f && dBC > 0.0f && dCA > 0.0f) || (dAB < 0.0f && dBC < 0.0f && dCA < 0.0f);
  }

  // Negative: a → b → c turns clockwise; positive: counter-clockwise; zero: collinear.
  static float Cross(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

  // Below this many vertices the index costs more than it saves; the scan walks every vertex.
  static constexpr int kIndexedMinVertices = 48;
};

}  // namespace db
