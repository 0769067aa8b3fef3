// The level table: the templates of the regular levels (entry 0 is level 1) and of the gallery pictures
// (entry k is gallery picture k), and the lookup the game controller builds a level from.
#pragma once

#include <vector>

#include "platform/core/scene.h"

namespace db {

class LevelCollection {
 public:
  std::vector<Prefab> levelTemplates;
  std::vector<Prefab> levelGalleryTemplates;

  // Regular level `level` (1-based), or gallery picture level - 1. Past the last regular level a level
  // is drawn at random, anew on every call, from all but the first and the last (with three levels: the
  // middle one); with only one or two levels there is no such choice and the last level is replayed.
  // nullptr when there is no entry: a level below 1, a gallery index outside the table, an empty table.
  const Prefab* GetLevelTemplate(int level, bool isChoosenGallery) const;
};

}  // namespace db
