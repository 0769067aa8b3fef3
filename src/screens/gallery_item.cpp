#include "screens/gallery_item.h"

#include <algorithm>

#include "profile/user_data.h"
#include "services/ads_utility.h"

namespace db {

void GalleryItem::InitGalleryItem(bool isLockAds, bool isCompleted, int index) {
  if (lockImange) lockImange->SetActive(isLockAds);
  if (completedPicture) completedPicture->SetActive(isCompleted);
  if (checkDoneImage) checkDoneImage->SetActive(isCompleted);
  if (mainPicture) mainPicture->SetActive(!isCompleted);
  indexGallery = index;
}

void GalleryItem::OnClickButton() {
  if (isCompleted()) {
    if (OnAlreadyDone) OnAlreadyDone(indexGallery);
  } else if (isLocked()) {
    // The reward may arrive after this entry is gone (a scene reload while the ad plays): the unlock is
    // kept in the profile either way, and only a living entry refreshes the panel.
    Ref<GalleryItem> self = this;
    const int index = indexGallery;
    AdsUtility::ShowRewarded("unlock_rewarded_gallery", [self, index] {
      if (!UserData::current) UserData::Load(false);
      auto& unlocked = UserData::current->unlockGalleryList;
      if (std::find(unlocked.begin(), unlocked.end(), index) == unlocked.end()) unlocked.push_back(index);
      if (self && self->OnReloadGallery) self->OnReloadGallery();
    });
  } else if (OnChoosenGallery) {
    OnChoosenGallery(indexGallery);
  }
}

}  // namespace db
