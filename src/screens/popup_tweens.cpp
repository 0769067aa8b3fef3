/*
 * Starts the tweens that move panels, with the animated object itself as the tween's target. Fade,
 * Slide and Zoom share one order: kill what runs on that target, write the start value, then start
 * the tween with its optional delay and completion. A group and a rectangle are separate targets,
 * so a fade and a slide can run side by side, which FadeOutAndSlide relies on.
 */
#include "screens/popup_tweens.h"

#include <utility>

namespace db {

TweenHandle PopupTweens::Fade(CanvasGroup& group, float from, float to, float duration, float delay,
                              std::function<void()> onComplete) {
  CanvasGroup* g = &group;
  TweenManager& tweens = group.scene().tweens();
  tweens.KillAll(g);
  // Written at once rather than left to the tween, so the start value already holds during the
  // delay.
  g->alpha = from;
  TweenHandle h = tweens.To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, duration)
                      .SetTarget(g)
                      .SetGuard(g->Guard());
  if (delay > 0.0f) h.SetDelay(delay);
  if (onComplete) h.OnComplete(std::move(onComplete));
  return h;
}

TweenHandle PopupTweens::Slide(RectTransform& rect, Vec2 from, Vec2 to, float duration, float delay,
                               std::function<void()> onComplete) {
  RectTransform* r = &rect;
  TweenManager& tweens = rect.scene().tweens();
  tweens.KillAll(r);
  r->SetAnchoredPosition(from);
  TweenHandle h = tweens.To([r] { return r->anchoredPosition(); }, [r](Vec2 p) { r->SetAnchoredPosition(p); }, to,
                            duration)
                      .SetTarget(r)
                      .SetGuard(r->Guard());
  if (delay > 0.0f) h.SetDelay(delay);
  if (onComplete) h.OnComplete(std::move(onComplete));
  return h;
}

TweenHandle PopupTweens::Zoom(GameObject& obj, float from, float to, float duration, float delay,
                              std::function<void()> onComplete) {
  Transform* t = &obj.transform();
  TweenManager& tweens = obj.scene().tweens();
  tweens.KillAll(t);
  // Both axes are levelled here because the tween reads x alone; z stays as it was.
  t->localScale.x = t->localScale.y = from;
  TweenHandle h = tweens
                      .To([t] { return t->localScale.x; },
                          [t](float s) {
                            t->localScale.x = s;
                            t->localScale.y = s;
                          },
                          to, duration)
                      .SetTarget(t)
                      .SetGuard(obj.Guard());
  if (delay > 0.0f) h.SetDelay(delay);
  if (onComplete) h.OnComplete(std::move(onComplete));
  return h;
}

TweenHandle PopupTweens::ShakeScale(Button& button, float duration, float strength, int vibrato, float randomness) {
  Transform* t = &button.transform();
  // The target is the transform, so a later Zoom of the same object stops the shake.
  return button.scene()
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

void PopupTweens::FadeOutAndSlide(CanvasGroup& group, RectTransform& rect, Vec2 from, Vec2 to, float duration,
                                  GameObject* panel) {
  // The deactivation hangs on the fade, so a new Fade on the group before it ends drops it too and
  // the panel stays active.
  Fade(group, 1.0f, 0.0f, duration, 0.0f, [panel] { panel->SetActive(false); });
  Slide(rect, from, to, duration);
}

}  // namespace db
