// The prompt that asks the player to rate the game with one to five stars, shown after the first area
// of the levels the remote setting lists. Four or five stars at once mark the profile as rated, open the
// game's store page and close the prompt; a lower rating only closes it when the player submits.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"

namespace db {

class RatePopup : public Component {
 public:
  static constexpr int kStars = 5;
  static constexpr float kFadeSeconds = 0.25f;
  static constexpr float kSlideSeconds = 0.25f;
  static constexpr Vec2 kHiddenOffset{0.0f, 100.0f};

  // Set in the scene.
  Ref<CanvasGroup> canvasGroup;
  Ref<RectTransform> rectTransform;
  std::array<Ref<Image>, kStars> imagesStarGray;  // index 0 = leftmost
  std::array<Ref<Image>, kStars> imagesStarGold;
  // Maintained by code.
  std::int32_t starScore = 0;
  Vec2 startAnchoredPosition;
  Vec2 hiddenAnchoredPosition;
  bool canClose = false;
  // Set in the scene from the store-page setting: the page a good rating opens.
  std::string storeUrl;

  void Awake() override;

  // Opens with an empty rating; the fade-in waits `delayed` seconds.
  void Show(float delayed);
  void SelectStar(std::int32_t index);
  void Submit();
  // Ignored until the prompt has finished appearing.
  void Close();
  void UpdateStars();
  bool isShown() const { return gameObject()->activeSelf(); }
};

}  // namespace db
