/*
 * Each function builds a tween whose getter and setter work on a captured raw pointer, and returns
 * its handle for further settings. The guard taken from the moved object is what keeps the tween
 * from running on that pointer once the object is gone. Slides, shakes and scalings are targeted
 * at the transform, fades at the group.
 */
#include "screens/ui_tweens.h"

#include <utility>

namespace db {

TweenHandle UiTweens::FadeGroup(CanvasGroup* group, float to, float duration, std::function<void()> onComplete,
                                float delay) {
  TweenHandle h = group->scene()
                      .tweens()
                      .To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, to, duration)
                      .SetTarget(group)
                      .SetGuard(group->Guard());
  if (delay > 0.0f) h.SetDelay(delay);
  if (onComplete) h.OnComplete(std::move(onComplete));
  return h;
}

TweenHandle UiTweens::ShakeScale(Button* button, float duration, float strength, int vibrato, float randomness) {
  // A missing button gives an empty handle; the other functions need a valid pointer.
  if (!button) return {};
  Transform* t = &button->transform();
  return button->scene()
      .tweens()
      .Shake([t] { return t->localScale.xy(); },
             [t](Vec2 v) {
               t->localScale.x = v.x;
               t->localScale.y = v.y;
             },
             duration, strength, vibrato, randomness, false, true)
      .SetTarget(t)
      .SetGuard(t->gameObject()->Guard());
}

TweenHandle UiTweens::MoveAnchored(RectTransform* rect, Vec2 to, float duration, Ease ease) {
  return rect->scene()
      .tweens()
      .To([rect] { return rect->anchoredPosition(); }, [rect](Vec2 p) { rect->SetAnchoredPosition(p); }, to, duration)
      .SetEase(ease)
      .SetTarget(&rect->transform())
      .SetGuard(rect->Guard());
}

TweenHandle UiTweens::ScaleUniform(GameObject* obj, float to, float duration, Ease ease) {
  Transform* t = &obj->transform();
  return obj->scene()
      .tweens()
      .To([t] { return t->localScale.x; },
          [t](float s) {
            // Both axes follow the x value, so an object scaled 1 by 0.5 has its y pulled to x at
            // the first step.
            t->localScale.x = s;
            t->localScale.y = s;
          },
          to, duration)
      .SetEase(ease)
      .SetTarget(t)
      .SetGuard(obj->Guard());
}

}  // namespace db
