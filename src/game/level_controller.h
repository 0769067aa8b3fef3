// The root component of every level template: the picture's thumbnail, whether the pencil is held inside
// the current area while colouring, and the picture's splines and decoration sprites in the order the
// game plays them. The game only reads it.
#pragma once

#include <vector>

#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/spline/spline.h"

namespace db {

class LevelController : public Component {
 public:
  SpritePtr icon;              // shown on the level-start banner and the photo card
  bool useColorBound = false;  // keep the pencil inside the area while colouring; each area's useBound
  std::vector<Ref<Spline>> outlineSplines;       // traced, in this order
  std::vector<Ref<Spline>> colorSplines;         // area borders, coloured in this order
  std::vector<Ref<Spline>> decorOutlineSplines;  // shown fully inked once tracing is over
  std::vector<Ref<SpriteRenderer>> decorSpriteRenderers;  // shown once tracing is over
};

}  // namespace db
