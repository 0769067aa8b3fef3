// Builds the dotted guide that shows the player where to trace: small square quads, evenly spaced
// along a stroke, each textured with the dot sprite by the guide's material.
#pragma once

#include <vector>

#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class DotLineGenerator : public Component {
 public:
  float radius = 2.0f;   // half the side of a dot quad
  float padding = 8.0f;  // the largest distance between dot centres the stroke asks for

  // Puts a new mesh into this object's mesh slot with `count` dots at arc lengths step, 2·step, ...
  // along `points`; the step that runs past the end puts its dot on the last point, and quads for dots
  // the polyline is too short for stay all-zero. Fewer than two points, count < 1 or a step that is
  // not positive give an empty mesh. Returns the new mesh.
  MeshPtr Generate(const std::vector<Vec2>& points, int count, float step);

  // The same dots written into `mesh` (cleared first), without touching the mesh slot.
  static void BuildDots(Mesh& mesh, const std::vector<Vec2>& points, int count, float step, float radius);
};

}  // namespace db
