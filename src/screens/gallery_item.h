// One entry of the gallery panel: a gallery picture shown as line art until it is finished and as the
// coloured picture after, with a lock while it still has to be unlocked by a rewarded advertisement
// and a check mark once completed. A click opens the already-done panel, asks for the unlock, or starts
// the picture, in that order of precedence.
#pragma once

#include <functional>

#include "platform/core/scene.h"
#include "platform/media/ui.h"

namespace db {

class GalleryItem : public Component {
 public:
  // The name of the direct child whose image carries the finished picture (the already-done panel
  // shows it).
  static constexpr const char* kCompleteImageName = "complete_image";

  // ---- set in the scene ----
  Ref<GameObject> lockImange;        // active while the entry is locked
  Ref<GameObject> mainPicture;       // the picture before completion
  Ref<GameObject> completedPicture;  // the picture after completion
  Ref<GameObject> checkDoneImage;    // check mark of a completed entry
  Ref<Button> button;                // its click runs OnClickButton

  // ---- set by the panel ----
  std::function<void(int)> OnChoosenGallery;
  std::function<void()> OnReloadGallery;
  std::function<void(int)> OnAlreadyDone;

  int indexGallery = 0;

  void InitGalleryItem(bool isLockAds, bool isCompleted, int index);
  void OnClickButton();

  bool isLocked() const { return lockImange && lockImange->activeSelf(); }
  bool isCompleted() const { return completedPicture && completedPicture->activeSelf(); }
};

}  // namespace db
