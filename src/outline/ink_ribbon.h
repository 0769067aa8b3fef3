// The ink's ribbon with soft edges: an open strip along a polyline whose inner band is solid and whose
// two outer bands fade from solid to clear in their vertex colours, so the ink's edge is anti-aliased by
// any renderer that blends vertex colours (the software one and the GPU one alike). The texture
// coordinate u runs 0..1 by distance along the polyline, so the ink material's reveal cut works on it.
#pragma once

#include <span>

#include "platform/core/types.h"
#include "platform/render/render.h"

namespace db {

class InkRibbon {
 public:
  // A miter longer than this many half-widths is cut back to it (sharp turns within a stroke).
  static constexpr float kMiterLimit = 2.0f;

  // Fills `mesh` with the ribbon of `points`, `width` across from the middle of one fade to the middle of
  // the other, each fade `feather` wide. Fewer than two points, or a polyline of no length, give an empty
  // mesh.
  static void Build(Mesh& mesh, std::span<const Vec2> points, float width, float feather);
};

}  // namespace db
