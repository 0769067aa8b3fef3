// A simpler mark that animates from whatever state it is in and keeps no hold on its tweens, so an
// earlier animation is never cut short. The game uses LineMark; this one is kept for content that wants it.
#pragma once

#include "platform/core/ease.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"

namespace db {

class EndLineMark : public Component {
 public:
  Ref<SpriteRenderer> spriteRendererIn;
  AnimationCurve showScaleCurve;
  float showScaleDuration = 1.0f;
  float fadeInDuration = 1.0f;
  AnimationCurve hideScaleCurve;
  float hideScaleDuration = 1.0f;
  float fadeOutDuration = 1.0f;

  // Activates the object and, after `delayed` seconds, grows it to scale 1 and fades it in.
  void Show(float delayed);
  // After `delayed` seconds shrinks it to 0 and fades it out; the end of the fade deactivates it.
  void Hide(float delayed);
};

}  // namespace db
