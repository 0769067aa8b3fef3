// Authoring aid for closed outlines: rotates which control point comes first, which decides where the
// player starts tracing. The level author runs it while editing; the game never calls it.
#pragma once

#include "platform/core/scene.h"

namespace db {

class SplinePointShift : public Component {
 public:
  void ShiftRight() { Shift(1); }
  void ShiftLeft() { Shift(-1); }
  // Makes distinct point `delta` (counted with wrap-around, either sign) the first one. No change for a
  // delta of 0, an open spline, a closed one without points, or no Spline on this object.
  void Shift(int delta);
};

}  // namespace db
