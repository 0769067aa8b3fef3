// The start or end mark of the outline being traced: it comes into view by growing from nothing while
// its inner sprite fades in, and leaves by shrinking while the sprite fades out.
#pragma once

#include "platform/core/ease.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/tween.h"

namespace db {

class LineMark : public Component {
 public:
  Ref<SpriteRenderer> spriteRendererIn;  // the part that fades; its tint stays white
  AnimationCurve showScaleCurve;
  float showScaleDuration = 1.0f;
  float fadeInDuration = 1.0f;
  AnimationCurve hideScaleCurve;
  float hideScaleDuration = 1.0f;
  float fadeOutDuration = 1.0f;
  TweenHandle tweenScale;
  TweenHandle tweenFade;

  // Activates the mark at scale 0 and alpha 0, then grows and fades it in after `delayed` seconds.
  void Show(float delayed);
  // At once: scale 0, alpha 0, the object stays active. Animated: from full size and opacity down to
  // nothing, and the object is deactivated when the fade ends.
  void Hide(bool instantly);

 private:
  void StopTweens();
};

}  // namespace db
