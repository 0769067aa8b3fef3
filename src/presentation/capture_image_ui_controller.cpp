/*
 * Fills the photo card and switches it on and off. Play and Stop both test the object's active
 * flag first, so a repeated call changes nothing, and each changes that flag together with the
 * camera's clear mode.
 */
#include "presentation/capture_image_ui_controller.h"

#include "platform/core/tween.h"

namespace db {

// Divides the longer side by the shorter, so orientation does not matter: 1080x2400 and 2400x1080
// both give 2.22 and scale 0.9, while 1536x2048 gives 1.33 and scale 0.8.
float CaptureImageUIController::TargetScale(int width, int height) {
  double r = static_cast<double>(height) / static_cast<double>(width);
  if (r < 1.0) r = static_cast<double>(width) / static_cast<double>(height);
  return r > kTallScreenRatio ? kTallScreenScale : kOtherScreenScale;
}

void CaptureImageUIController::SetData(const SpritePtr& avatar, const std::string& name, const std::string& comment,
                                       const std::string& stringAccuracy, const SpritePtr& icon, float accuracy) {
  textName->text = name;
  textComment->text = comment;
  textAccuracy->text = stringAccuracy;
  iconImage->sprite = icon;
  avatarImage->sprite = avatar;
  accuracyImage->fillAmount = accuracy;
}

void CaptureImageUIController::Play() {
  if (gameObject()->activeSelf()) return;
  TweenManager& tweens = scene().tweens();

  const float scale = TargetScale(Screen::width(), Screen::height());
  Transform* body = &mainObject->transform();
  tweens.To([body] { return body->localScale; }, [body](Vec3 v) { body->localScale = v; }, Vec3{scale, scale, scale},
            kShowSeconds)
      .SetTarget(body)
      .SetGuard(body->gameObject()->Guard());

  gameObject()->SetActive(true);
  mainCamera->clearFlags = CameraClearFlags::DepthOnly;

  CanvasGroup* group = canvasGroup.get();
  // Set before the tween is created, so each showing fades in from fully transparent.
  group->alpha = 0.0f;
  tweens.To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, kShowSeconds)
      .SetTarget(group)
      .SetGuard(group->Guard());
}

void CaptureImageUIController::Stop() {
  if (!gameObject()->activeSelf()) return;
  gameObject()->SetActive(false);
  mainCamera->clearFlags = CameraClearFlags::SolidColor;
}

}  // namespace db
