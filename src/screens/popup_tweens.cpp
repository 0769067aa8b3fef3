#include "screens/popup_tweens.h"

#include <utility>

namespace db {

TweenHandle PopupTweens::Fade(CanvasGroup& group, float from, float to, float duration, float delay,
                              std::function<void()> onComplete) {
  CanvasGroup* g = &group;
  TweenManager& tweens = group.scene().tweens();
  tweens.KillAll(g);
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

}  // namespace db
