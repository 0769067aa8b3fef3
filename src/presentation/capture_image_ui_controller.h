// The photo card of a won level: the finished picture with the player's avatar and name, the level
// icon, the accuracy as text and as a filling bar, and a praise phrase. While it is shown the camera keeps
// its colour buffer, so the picture window of the card is the only place the world shows through.
#pragma once

#include <string>

#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/media/ui.h"

namespace db {

class CaptureImageUIController : public Component {
 public:
  // Tall phone screens (long side over short side above 1.6 as a 32-bit float) get the larger card.
  static constexpr double kTallScreenRatio = static_cast<double>(1.6f);
  static constexpr float kTallScreenScale = 0.9f;
  static constexpr float kOtherScreenScale = 0.8f;
  static constexpr float kShowSeconds = 0.5f;

  Ref<CanvasGroup> canvasGroup;
  Ref<Text> textName;
  Ref<Text> textComment;
  Ref<Text> textAccuracy;
  Ref<Image> iconImage;
  Ref<Image> avatarImage;
  Ref<Image> accuracyImage;  // filled; its fill amount shows the accuracy
  Ref<Camera> mainCamera;
  Ref<RectTransform> mainObject;  // the card's main body, scaled in
  Ref<RectTransform> photoFrame;  // the photo itself (frame, picture window and tape): what a saved card shows

  // `accuracy` runs from 0 to 1.
  void SetData(const SpritePtr& avatar, const std::string& name, const std::string& comment,
               const std::string& stringAccuracy, const SpritePtr& icon, float accuracy);
  // Shows the card unless it is shown already.
  void Play();
  // Hides the card and lets the camera clear to its background again; nothing when it is hidden.
  void Stop();

  // The card's scale for a screen of this size.
  static float TargetScale(int width, int height);
};

}  // namespace db
