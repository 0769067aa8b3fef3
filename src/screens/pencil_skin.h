// One entry of the pencil skin panel: the skin's picture with the lock that asks for a higher level, the
// lock that offers an advertisement (with its advertisement icon), and the selection frame and mark. A
// tap unlocks the skin by a rewarded advertisement when it is waiting for one, or else selects it.
#pragma once

#include <functional>

#include "platform/core/scene.h"
#include "platform/media/ui.h"

namespace db {

class PencilSkin : public Component {
 public:
  static constexpr const char* kRewardedPlacement = "rewarded_unlock_skin_pen";

  // Set in the scene.
  Ref<GameObject> unlockLevel;  // hidden once the level is reached; never shown again by code
  Ref<GameObject> unlockAds;    // active while the skin is available but not unlocked
  Ref<GameObject> selectedImage;
  Ref<Button> button;
  Ref<GameObject> adsImange;    // the advertisement icon shown with the unlockAds lock
  // Maintained by code.
  int indexPencil = 0;
  std::function<void()> OnReloaded;  // set by the panel to its refresh
  Ref<GameObject> selectedIcon;      // set in the scene

  void Init(bool isunlockLevel, bool isUnlockAds, bool isSelected, int index, bool enableAdsImage);
  void OnClickButton();
};

}  // namespace db
