// Optional settings of an outline spline's object (and, in gallery pictures, of a colour spline's):
// whether the outline is traced from its end to its start.
#pragma once

#include "platform/core/scene.h"

namespace db {

struct OutlineConfigData {
  bool inverse = false;  // passed to GameUtility::ToMultiCurves; no component means false
};

class OutlineConfig : public Component, public OutlineConfigData {
 public:
  // The object's `inverse`, false when it carries no OutlineConfig.
  static bool InverseOf(const GameObject& object) {
    const OutlineConfig* c = object.GetComponent<OutlineConfig>();
    return c && c->inverse;
  }
};

}  // namespace db
