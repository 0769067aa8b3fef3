// The scale and fade tweens shared by the two mark components.
#pragma once

#include "platform/core/ease.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/tween.h"

namespace db {

// The inner sprite shows in white; only its alpha changes.
inline void SetInnerAlpha(const Ref<SpriteRenderer>& sprite, float alpha) {
  if (sprite) sprite->color = {1.0f, 1.0f, 1.0f, alpha};
}

// A uniform scale tween of the mark's object to `to`, eased by `curve`, living as long as `mark`.
inline TweenHandle TweenMarkScale(Component& mark, float to, float duration, const AnimationCurve& curve) {
  Transform* t = &mark.transform();
  return mark.scene()
      .tweens()
      .To([t] { return t->localScale; }, [t](Vec3 v) { t->localScale = v; }, Vec3{to, to, to}, duration)
      .SetEase(curve)
      .SetTarget(t)
      .SetGuard(mark.Guard());
}

// An alpha tween of the inner sprite to `to` with the default ease, living as long as `mark`.
inline TweenHandle TweenMarkAlpha(Component& mark, Ref<SpriteRenderer> sprite, float to, float duration) {
  return mark.scene()
      .tweens()
      .To([sprite] { return sprite ? sprite->color.a : 0.0f; },
          [sprite](float a) {
            if (sprite) sprite->color.a = a;
          },
          to, duration)
      .SetTarget(sprite.get())
      .SetGuard(mark.Guard());
}

}  // namespace db
