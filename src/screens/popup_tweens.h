// The animations every panel of the game is shown and hidden with: a canvas group's fade, an anchored
// slide, a card's zoom and a button's shake. Each starts from the value given, and first stops whatever earlier fade or slide is
// still running on the same group or rectangle, so a panel opened again while it is still closing is
// not put away by the old tween's completion.
#pragma once

#include <functional>

#include "platform/core/tween.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"

namespace db {

class PopupTweens {
 public:
  // Sets the alpha to `from`, then fades it to `to` over `duration` seconds after `delay`.
  static TweenHandle Fade(CanvasGroup& group, float from, float to, float duration, float delay = 0.0f,
                          std::function<void()> onComplete = {});
  // Places the rectangle at `from`, then slides its anchored position to `to` (no snapping).
  static TweenHandle Slide(RectTransform& rect, Vec2 from, Vec2 to, float duration, float delay = 0.0f,
                           std::function<void()> onComplete = {});
  // How a panel leaves: its group fades from 1 to 0 while its rectangle slides from `from` to `to`, both
  // over `duration`; when the fade ends, `panel` is deactivated.
  static void FadeOutAndSlide(CanvasGroup& group, RectTransform& rect, Vec2 from, Vec2 to, float duration,
                              GameObject* panel);
  // Sets the object's x and y scale to `from`, then scales both to `to`.
  static TweenHandle Zoom(GameObject& obj, float from, float to, float duration, float delay = 0.0f,
                          std::function<void()> onComplete = {});
  // A fading scale shake of the button's object, around its scale when the shake starts.
  static TweenHandle ShakeScale(Button& button, float duration, float strength, int vibrato, float randomness);
};

}  // namespace db
