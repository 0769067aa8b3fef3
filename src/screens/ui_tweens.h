// The few UI animations every panel is made of: a canvas group fading, a button shaking its scale, an
// element sliding to an anchored position and scaling. Each tween is aimed at what it moves, so "stop
// every tween on X" finds it, and dies with the object.
#pragma once

#include <functional>

#include "platform/core/ease.h"
#include "platform/core/scene.h"
#include "platform/core/tween.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"

namespace db {

class UiTweens {
 public:
  UiTweens() = delete;

  // Fades `group`'s alpha from what it holds to `to`; `onComplete` (optional) runs when it ends.
  static TweenHandle FadeGroup(CanvasGroup* group, float to, float duration, std::function<void()> onComplete = {},
                               float delay = 0.0f);
  // A fading scale shake of `button`'s object.
  static TweenHandle ShakeScale(Button* button, float duration, float strength, int vibrato, float randomness);
  // Moves `rect` to the anchored position `to`.
  static TweenHandle MoveAnchored(RectTransform* rect, Vec2 to, float duration, Ease ease = Ease::OutQuad);
  // Scales `obj` uniformly (x and y) to `to`.
  static TweenHandle ScaleUniform(GameObject* obj, float to, float duration, Ease ease = Ease::OutQuad);
};

}  // namespace db
