/*
 * Shows one skin's state and handles its tap. Init sets the locks and marks from the caller's
 * flags; OnClickButton then reads the unlockAds object's active state to choose between
 * advertisement and selection, so that object's visibility decides what a tap does.
 */
#include "screens/pencil_skin.h"

#include "profile/user_data.h"
#include "services/ads_utility.h"

namespace db {

namespace {

void SetActive(const Ref<GameObject>& obj, bool flag) {
  if (obj) obj->SetActive(flag);
}

}  // namespace

void PencilSkin::Init(bool isunlockLevel, bool isUnlockAds, bool isSelected, int index, bool enableAdsImage) {
  if (isunlockLevel) SetActive(unlockLevel, false);
  SetActive(unlockAds, !isUnlockAds);
  SetActive(selectedImage, isSelected);
  SetActive(selectedIcon, isSelected);
  SetActive(adsImange, enableAdsImage);
  if (button) button->interactable = isunlockLevel && enableAdsImage;
  indexPencil = index;
}

void PencilSkin::OnClickButton() {
  if (unlockAds && unlockAds->activeSelf()) {
    Ref<PencilSkin> self = this;
    AdsUtility::ShowRewarded(kRewardedPlacement, [self] {
      // The reward may come frames later, after the panel (or the whole scene) has gone.
      if (!self || !UserData::current) return;
      // Records the unlock only; currentPencil is left as it was.
      UserData::current->unlockSkinIndex = self->indexPencil;
      SetActive(self->unlockAds, false);
      if (self->OnReloaded) self->OnReloaded();
    });
    return;
  }
  if (!UserData::current) return;
  UserData::current->currentPencil = indexPencil;
  // Marks this entry alone; clearing the previously selected one is left to OnReloaded.
  SetActive(selectedImage, true);
  SetActive(selectedIcon, true);
  if (OnReloaded) OnReloaded();
}

}  // namespace db
