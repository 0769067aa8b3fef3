/*
 * Runs the mark's appearance and disappearance as a pair of tweens, one for scale and one for the
 * inner sprite's alpha. Both entry points stop the running pair and set the starting values before
 * new tweens are made, so a change of mind midway begins from a known state.
 */
#include "outline/line_mark.h"

#include "outline/line_mark_tweens.h"

namespace db {

void LineMark::StopTweens() {
  // An interrupted hide must not deactivate the mark later, so the stale tweens are killed, not completed.
  if (tweenScale.IsActive()) {
    tweenScale.Kill();
    tweenScale = {};
  }
  if (tweenFade.IsActive()) {
    tweenFade.Kill();
    tweenFade = {};
  }
}

void LineMark::Show(float delayed) {
  StopTweens();
  transform().localScale = {0.0f, 0.0f, 0.0f};
  SetInnerAlpha(spriteRendererIn, 0.0f);
  // Activated only after scale and alpha are zero, so the mark stays unseen during the delay.
  gameObject()->SetActive(true);
  tweenScale = TweenMarkScale(*this, 1.0f, showScaleDuration, showScaleCurve).SetDelay(delayed);
  tweenFade = TweenMarkAlpha(*this, spriteRendererIn, 1.0f, fadeInDuration).SetDelay(delayed);
}

void LineMark::Hide(bool instantly) {
  StopTweens();
  if (instantly) {
    transform().localScale = {0.0f, 0.0f, 0.0f};
    SetInnerAlpha(spriteRendererIn, 0.0f);
    return;
  }
  transform().localScale = {1.0f, 1.0f, 1.0f};
  SetInnerAlpha(spriteRendererIn, 1.0f);
  tweenScale = TweenMarkScale(*this, 0.0f, hideScaleDuration, hideScaleCurve);
  // The end of the fade decides when the object goes inactive, even if the scale tween is longer.
  GameObject* obj = gameObject();
  tweenFade = TweenMarkAlpha(*this, spriteRendererIn, 0.0f, fadeOutDuration).OnComplete([obj] { obj->SetActive(false); });
}

}  // namespace db
