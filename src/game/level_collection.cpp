/*
 * Looks up a level's template, drawing one at random when the number runs past the table.
 */
#include "game/level_collection.h"

#include "platform/core/device.h"

namespace db {

const Prefab* LevelCollection::GetLevelTemplate(int level, bool isChoosenGallery) const {
  if (level < 1) return nullptr;  // also keeps level - 1 from overflowing
  int i = level - 1;
  if (isChoosenGallery) {
    if (i >= static_cast<int>(levelGalleryTemplates.size())) return nullptr;
    return &levelGalleryTemplates[static_cast<std::size_t>(i)];
  }
  const int n = static_cast<int>(levelTemplates.size());
  if (n == 0) return nullptr;
  // With five levels this draws an index from 1 to 3, the upper end being left out.
  if (i >= n) i = n >= 3 ? Random::Range(1, n - 1) : n - 1;
  return &levelTemplates[static_cast<std::size_t>(i)];
}

}  // namespace db
