/*
 * Runs a scale tween and an alpha tween side by side under the same delay.
 */
#include "outline/end_line_mark.h"

#include "outline/line_mark_tweens.h"

namespace db {

void EndLineMark::Show(float delayed) {
  gameObject()->SetActive(true);
  TweenMarkScale(*this, 1.0f, showScaleDuration, showScaleCurve).SetDelay(delayed);
  TweenMarkAlpha(*this, spriteRendererIn, 1.0f, fadeInDuration).SetDelay(delayed);
}

void EndLineMark::Hide(float delayed) {
  TweenMarkScale(*this, 0.0f, hideScaleDuration, hideScaleCurve).SetDelay(delayed);
  // Deactivation hangs on the fade alone, so a hideScaleDuration longer than fadeOutDuration is
  // still shrinking when the object goes inactive.
  GameObject* obj = gameObject();
  TweenMarkAlpha(*this, spriteRendererIn, 0.0f, fadeOutDuration)
      .SetDelay(delayed)
      .OnComplete([obj] { obj->SetActive(false); });
}

}  // namespace db
