// A content tool: builds a textured ribbon along a polyline that always closes back on its first
// point, its u measuring distance so a texture repeats a whole number of times around the loop.
#pragma once

#include <vector>

#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class LineGenerator : public Component {
 public:
  std::vector<Vec2> points;

  // Puts a new mesh into this object's mesh slot and fills it with the ribbon of `points`, half-width 2.
  MeshPtr Generate();

  // Clears `mesh` and fills it with the closed ribbon of `points`, each side `width` from the centre
  // line (mitred at the corners). `totalLength` receives the texture length at the seam: the loop's
  // length rounded to a whole number (ties to even). Fewer than two points or a loop of length 0
  // leave the mesh empty and `totalLength` 0.
  static Mesh& CreateLineMeshFromPoints(Mesh& mesh, const std::vector<Vec2>& points, float width,
                                        float& totalLength);

  // Nearest whole number, ties to even, whatever the floating-point rounding mode.
  static int RoundHalfToEven(float value);
};

}  // namespace db
