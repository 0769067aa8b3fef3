/*
 * Works out the state of each skin from the player's profile and shows the panel. InitSkinPopup is
 * the one place that decides it: Show calls it on opening, and an entry's OnReloaded calls it
 * again after a change.
 */
#include "screens/skin_popup.h"

#include "profile/user_data.h"
#include "screens/popup_tweens.h"

namespace db {

void SkinPopup::Awake() {
  startAnchoredPosition = rectTransform ? rectTransform->anchoredPosition() : Vec2{};
  hiddenAnchoredPosition = startAnchoredPosition + kHiddenOffset;
}

void SkinPopup::Start() {
  for (const Ref<PencilSkin>& entry : pencils) {
    if (!entry) continue;
    // All entries are refreshed, as unlocking one skin can pass the advertisement on to the next.
    // OnSkinChanged follows once the panel is up to date.
    entry->OnReloaded = [this] {
      InitSkinPopup();
      if (OnSkinChanged) OnSkinChanged();
    };
  }
}

void SkinPopup::InitSkinPopup() {
  if (!UserData::current) return;
  UserData& profile = *UserData::current;
  bool enableAdsImage = true;
  bool notify = false;
  // Whole division: level 35 gives tier 3, so skins 0 to 3 pass the level lock.
  const int tier = profile.level / kLevelsPerSkin;
  for (int i = 0; i < static_cast<int>(pencils.size()); ++i) {
    bool isunlockLevel = true, isUnlockAds = true, isSelected = false;
    // The level is tested first, so a skin locked by level does not count as waiting for an
    // advertisement.
    if (tier < i) {
      isunlockLevel = false;
    } else if (profile.unlockSkinIndex < i) {
      isUnlockAds = false;
    } else {
      isSelected = profile.currentPencil == i;
    }
    if (PencilSkin* entry = pencils[static_cast<std::size_t>(i)].get())
      entry->Init(isunlockLevel, isUnlockAds, isSelected, i, enableAdsImage);
    // Cleared after Init, so the first waiting skin still gets the advertisement image and later
    // ones do not. At level 35 with unlockSkinIndex 1, skin 2 offers it and skin 3 waits.
    if (!isUnlockAds) {
      notify = true;
      enableAdsImage = false;
    }
  }
  profile.isNotifySkin = notify;
}

void SkinPopup::Show() {
  gameObject()->SetActive(true);
  InitSkinPopup();
  canClose = false;
  PopupTweens::Fade(*canvasGroup, 0.0f, 1.0f, kFadeSeconds);
  // Closing becomes possible after 0.25 + 0.45 = 0.7 seconds, when the slide ends.
  PopupTweens::Slide(*rectTransform, hiddenAnchoredPosition, startAnchoredPosition, kSlideSeconds, kSlideDelay,
                     [this] { canClose = true; })
      .SetEase(Ease::OutQuad);
  PopupTweens::Fade(*penSetCanvasGroup, 0.0f, 1.0f, kListFadeSeconds, kSlideDelay);
}

void SkinPopup::Close() {
  if (!canClose) return;
  canClose = false;
  GameObject* obj = gameObject();
  PopupTweens::Fade(*canvasGroup, 1.0f, 0.0f, kFadeSeconds, 0.0f, [obj] { obj->SetActive(false); });
}

}  // namespace db
