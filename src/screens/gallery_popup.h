// The gallery panel's entry points: what the play HUD and the game controller reach it by. Showing it
// brings the panel up over the play screen; the list of pictures, unlocking and the already-done panel
// live with the panel's own layout.
#pragma once

#include <functional>

#include "platform/core/scene.h"
#include "platform/media/ui.h"

namespace db {

class GalleryPopup : public Component {
 public:
  Ref<CanvasGroup> canvasGroup;
  // Start a gallery picture at (picture index, area index); set by the game controller.
  std::function<void(int, int)> OnPlayGallery;
  // Leave the gallery for the regular levels; set by the game controller.
  std::function<void()> OnReloadNomalLevel;
  bool isDrawGallery = false;  // a gallery picture was chosen since the panel was last left
  int galleryLevel = -1;       // the picture chosen last

  // Activates the panel and fades it in.
  void Show();
  bool isShown() const { return gameObject()->activeSelf(); }
};

}  // namespace db
