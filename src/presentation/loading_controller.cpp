/*
 * Runs the loading screen as one routine. Play switches the objects over and starts Run, which
 * samples the spline into the stroke, waits, inks a little more each frame with the pen following,
 * waits again and hands back to the game. DurationFor only feeds the log line; the real length
 * follows the frame times.
 */
#include "presentation/loading_controller.h"

#include <cmath>
#include <sstream>

#include "outline/game_utility.h"
#include "outline/sub_outline.h"
#include "platform/core/log.h"
#include "platform/core/tween.h"
#include "platform/spline/spline.h"
#include "services/ads_utility.h"

namespace db {

namespace {

void SetActive(Component* c, bool flag) {
  if (c) c->gameObject()->SetActive(flag);
}

void GrowTo(RectTransform* rect, float scale, float duration) {
  if (!rect) return;
  Transform* t = &rect->transform();
  rect->scene()
      .tweens()
      .To([t] { return t->localScale; }, [t](Vec3 v) { t->localScale = v; }, Vec3(scale, scale, scale), duration)
      .SetTarget(t)
      .SetGuard(t->gameObject()->Guard());
}

}  // namespace

void LoadingController::Play() {
  gameObject()->SetActive(true);
  SetActive(loadingSpline.get(), true);
  SetActive(uiCamera.get(), false);
  for (const Ref<GameObject>& obj : enabledObjects)
    if (obj) obj->SetActive(true);
  StartRoutine(Run());
}

void LoadingController::AnimateDecor() {
  GrowTo(colorDecor.get(), 1.5f, 5.0f);
  GrowTo(colorDecor2.get(), 2.0f, 6.0f);
  GrowTo(logo.get(), 1.1f, 7.0f);
}

Routine LoadingController::Run() {
  AdsUtility::SetBannerVisible(false);
  const Vec2 canvasSize = canvasRectTransform ? canvasRectTransform->size() : Vec2{};
  // The spline is rebuilt before it is sampled below, so the points come from its current shape.
  if (loadingSpline) loadingSpline->RebuildImmediate();
  AnimateDecor();
  SubOutline* stroke = subOutline.get();
  if (stroke && loadingSpline) {
    stroke->points = GameUtility::GetSampleVector2Positions(*loadingSpline, true);
    stroke->loop = false;
    stroke->Initialize();
    stroke->SetDotsVisible(true);
    stroke->SetColor(color);
    PlacePen(canvasSize);  // waiting at the line's start
    // A refresh rate of zero or less falls back to 60, which also keeps DurationFor from dividing
    // by zero.
    const int fps = Screen::currentRefreshRate() > 0 ? Screen::currentRefreshRate() : 60;
    std::ostringstream line;
    line << "Loading screen: a line of " << stroke->totalLength << " units, about " << DurationFor(stroke->totalLength, fps)
         << " s at " << fps << " frames a second";
    Log::Info(line.str());
  }
  const float speed = kSpeed;
  co_await WaitSeconds(kLeadSeconds);

  // The reference is tested on every pass because the routine is suspended between frames. Without
  // a stroke the loop is skipped and only the two waits remain.
  while (subOutline && !subOutline->IsCompleted()) {
    subOutline->Draw(scene().time().deltaTime * speed);
    PlacePen(canvasSize);
    co_await NextFrame();
  }
  co_await WaitSeconds(kLeadSeconds);

  SetActive(uiCamera.get(), true);
  AdsUtility::SetBannerVisible(true);
  // Last: deactivating stops this routine, which has nothing left to do.
  gameObject()->SetActive(false);
}

void LoadingController::PlacePen(Vec2 canvasSize) {
  if (!loadingCamera || !penRectTransform || !subOutline) return;
  // The viewport position is a fraction of the view, so it scales by the canvas size: (0.5, 0.25)
  // on a 1080x1920 canvas becomes (540, 480).
  const Vec2 viewport =
      loadingCamera->WorldToViewportPoint(subOutline->GetCurrentDrawPosition(), loadingCamera->aspect());
  penRectTransform->SetAnchoredPosition({viewport.x * canvasSize.x, viewport.y * canvasSize.y});
}

// For example, 100 units at 50 frames a second: the step is 0.5, so 201 frames or 4.02 s, plus two
// leads of 0.5 s, gives 5.02 s.
float LoadingController::DurationFor(float length, int fps) {
  const float step = kSpeed / static_cast<float>(fps);
  // The stroke completes on the first step that runs past its last point.
  const float frames = std::floor(length / step) + 1.0f;
  return 2.0f * kLeadSeconds + frames / static_cast<float>(fps);
}

}  // namespace db
