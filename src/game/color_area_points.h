// The colouring data of one area, on its colour spline's object: stacking order, the three offered
// colours and which one is right, where the pencil waits, and the coverage points the player's strokes
// must pass near. An area whose spline lacks this component is shown but never played.
#pragma once

#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

struct ColorAreaPointsData {
  int order = 0;                      // renderers get sorting order order * 3 - 100 and the next two
  Rgba colorA{1.0f, 0.0f, 0.0f, 1.0f};  // colour button 0
  Rgba colorB{1.0f, 0.0f, 0.0f, 1.0f};  // colour button 1
  Rgba colorC{1.0f, 0.0f, 0.0f, 1.0f};  // colour button 2
  int accurateColorIndex = 0;         // 0 = colorA, 1 = colorB, 2 = colorC; anything else is never right
  Vec2 startPoint;                    // world position of the pencil when the area's colouring starts
  std::vector<Vec2> points;           // world positions inside the area to be covered

  // The sorting order the area's renderers start from.
  int LayerOrder() const { return order * 3 - 100; }
  const Rgba& Color(int index) const { return index == 1 ? colorB : index == 2 ? colorC : colorA; }
};

class ColorAreaPoints : public Component, public ColorAreaPointsData {};

}  // namespace db
