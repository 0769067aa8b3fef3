// The gallery panel: lists the extra pictures and starts one (OnPlayGallery: picture index, area to
// resume at), or leaves the gallery back to the regular levels (OnReloadNomalLevel).
//
// Stand-in: no panel yet. The callbacks are kept so the game controller can wire them, Show only logs,
// and nothing ever calls the callbacks from a player's choice. The gallery panel replaces it with the
// same fields.
#pragma once

#include <functional>

#include "platform/scene.h"

namespace db {

class GalleryPopup : public Component {
 public:
  std::function<void(int, int)> OnPlayGallery;
  std::function<void()> OnReloadNomalLevel;
  bool isDrawGallery = false;
  int galleryLevel = -1;

  void Show();
};

}  // namespace db
