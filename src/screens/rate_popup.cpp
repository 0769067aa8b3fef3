/*
 * Drives the rating prompt: a tapped star sets the score and redraws the stars, and canClose lets
 * Close through once the fade-in has completed.
 */
#include "screens/rate_popup.h"

#include "platform/core/device.h"
#include "profile/user_data.h"
#include "screens/popup_tweens.h"

namespace db {

void RatePopup::Awake() {
  // Read once, as Show and Close later move the rectangle away from it.
  startAnchoredPosition = rectTransform ? rectTransform->anchoredPosition() : Vec2{};
  hiddenAnchoredPosition = startAnchoredPosition + kHiddenOffset;
}

void RatePopup::UpdateStars() {
  for (int k = 0; k < kStars; ++k) {
    if (Image* gray = imagesStarGray[static_cast<std::size_t>(k)].get()) gray->gameObject()->SetActive(k >= starScore);
    if (Image* gold = imagesStarGold[static_cast<std::size_t>(k)].get()) gold->gameObject()->SetActive(k < starScore);
  }
  // A score of 4 or 5 submits from here, while Show's reset to 0 passes by.
  if (starScore > 3) Submit();
}

void RatePopup::SelectStar(std::int32_t index) {
  starScore = index;
  UpdateStars();
}

void RatePopup::Submit() {
  if (starScore > 3) {
    if (UserData::current) UserData::current->rated = true;
    Device::OpenURL(storeUrl);
  }
  Close();
}

void RatePopup::Show(float delayed) {
  starScore = 0;
  UpdateStars();
  gameObject()->SetActive(true);
  canClose = false;
  PopupTweens::Fade(*canvasGroup, 0.0f, 1.0f, kFadeSeconds, delayed, [this] { canClose = true; });
  PopupTweens::Slide(*rectTransform, hiddenAnchoredPosition, startAnchoredPosition, kSlideSeconds);
}

void RatePopup::Close() {
  if (!canClose) return;
  // Cleared at once so that a second press cannot restart the closing animation.
  canClose = false;
  PopupTweens::FadeOutAndSlide(*canvasGroup, *rectTransform, startAnchoredPosition, hiddenAnchoredPosition, kFadeSeconds,
                               gameObject());
}

}  // namespace db
