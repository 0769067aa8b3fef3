// The per-frame touch loop: holding a finger inks the current outline by itself; in the colour stage
// the pencil follows the finger's motion and paints into the current area. Also vibration and camera fits.
#include <algorithm>

#include "colour/color_area.h"
#include "game/level_controller.h"
#include "game/script.h"
#include "outline/line_mark.h"
#include "outline/master_outline.h"
#include "outline/pencil_controller.h"
#include "platform/geometry/geometry2d.h"
#include "platform/media/input.h"
#include "presentation/camera_motion.h"
#include "presentation/cool_effect.h"
#include "profile/option_settings.h"
#include "services/vibration_service.h"

namespace db {

// Finds out whether anything was drawn by comparing the draw length before and after the stage's
// step, so the stage functions need not report it. The result drives the throttled saving.
void Script::Update() {
  const MasterOutline* outline = currentMasterOutline.get();
  const ColorArea* area = currentColorArea.get();
  const float inkedBefore = outline ? outline->GetDrawLength() : 0.0f;
  const float paintedBefore = area ? area->drawLength : 0.0f;
  if (drawMode == DrawMode::Color || drawMode == DrawMode::Gallery) {
    UpdateColorStage();
  } else {
    UpdateLineStage();
  }
  const bool drew = drawMode == DrawMode::Line ? outline && outline->GetDrawLength() != inkedBefore
                                               : area && area->drawLength != paintedBefore;
  StoreProgressWhileDrawing(drew);
}

// The finger drags the pencil by its motion, not to its position, so it can rest anywhere on the
// screen. The motion moves pencilTargetPosition at once; the pencil then closes part of the gap
// each frame, and the stretch it covers is painted.
void Script::UpdateColorStage() {
  PencilController* pencil = pencilInstance.get();
  ColorArea* area = currentColorArea.get();
  if (canDraw && TouchUtility::TouchCount() >= 1 && pencil && area) {
    if (drawMode == DrawMode::Gallery && isSetPattern) {
      area->SetPatternEnabled(false);
      isSetPattern = false;
    }
    Touch touch = TouchUtility::GetTouch(0);
    Vec2 t = touch.position;
    if (mainCamera) t = mainCamera->ScreenToWorldPoint(Vec3(touch.position, 0.0f)).xy();
    // The first frame of a touch only records where finger and pencil are, so the motion below is
    // zero. Otherwise the distance between the last touch and this one would count as a drag.
    if (touchFrameIndex == 0) {
      previousTouchPosition = t;
      pencilTargetPosition = pencil->GetPosition();
      touchFrameIndex = 1;
    }
    pencilTargetPosition += (t - previousTouchPosition) * kColorDragGain;
    // Holding the target itself at the area's edge keeps it from running far outside, so the
    // pencil responds as soon as the finger turns back.
    if (levelInstance && levelInstance->useColorBound && area->polygonCollider2D) {
      pencilTargetPosition = area->polygonCollider2D->ClosestPoint(pencilTargetPosition);
    }
    Vec2 p = pencil->GetPosition();
    // The share of the gap closed in this frame: at 0.25, a gap of 8 units shrinks to 6. The limit
    // of 1 keeps a long frame from carrying the pencil past its target.
    float k = std::clamp(time().deltaTime * kColorFollowRate, 0.0f, 1.0f);
    Vec2 n = p + (pencilTargetPosition - p) * k;
    pencil->SetPosition(n);
    if (Vec2::Distance(p, n) > kColorDabLength) {
      area->Draw(p, n);
      pencil->OnColorDrawOn();
    } else {
      // A pencil that hardly moves still paints, as a dab of fixed length to the right of its old
      // position.
      area->Draw(p, p + Vec2{kColorDabLength, 0.0f});
      pencil->OnColorDrawOff();
    }
    previousTouchPosition = t;
  } else {
    // Also reached when drawing is disabled during a touch, so that touch is started afresh once
    // drawing is allowed again.
    touchFrameIndex = 0;
    if (pencil) pencil->OnColorDrawOff();
  }
}

// Inking happens while a finger is down, but whether the outline counts as finished is decided
// only after it lifts. The pencil must reach the paper before any ink flows.
void Script::UpdateLineStage() {
  if (!canDraw) return;
  MasterOutline* outline = currentMasterOutline.get();
  PencilController* pencil = pencilInstance.get();
  if (!outline || !pencil) return;
  // A touch on the interface counts as no finger, so it lifts the pencil like a release.
  const bool press = TouchUtility::TouchCount() >= 1 && !TouchUtility::TouchedUI();

  if (!press) {
    drawSpeed = kLineReleaseSpeed;
    if (!outlineCompleted && !pencil->isLifting) pencil->Lift(outline->GetCurrentPosition());
    if (!checkOutlineDrawMatch) return;
    // Set by inking and cleared here, so the check for a finished outline runs once per lift and
    // not on each idle frame.
    checkOutlineDrawMatch = false;
    const Vec3 effectAt(outline->endPosition, 0.0f);
    if (outline->IsCompleted()) {
      // While held, the pencil runs on past the end of a finished outline. Stopping too far beyond
      // it costs the effect, but the outline still counts as completed.
      if (Vec2::Distance(pencil->GetPosition(), outline->endPosition) < kFinishRadius) {
        if (coolEffect) coolEffect->Play(effectAt, true);
        if (vibrateOnLineCompleted) {
          Vibrate();
          vibrateOnLineCompleted = false;
        }
      }
      outlineCompleted = true;
    } else if (Vec2::Distance(outline->GetCurrentPosition(), outline->endPosition) < kFinishRadius &&
               outline->GetDrawLength() > kFinishMinLength) {
      // Stopping just short of the end is good enough. The minimum length matters for an outline
      // whose end lies near its start, where the first bit of ink would otherwise finish it.
      outline->ForceCompleted();
      if (coolEffect) coolEffect->Play(effectAt, true);
      outlineCompleted = true;
      if (vibrateOnLineCompleted) {
        Vibrate();
        vibrateOnLineCompleted = false;
      }
    }
    return;
  }

  if (outlineCompleted) return;
  if (pencil->contactPaper) {
    const float dt = time().deltaTime;
    drawSpeed = std::min(drawSpeed + dt * kLineAcceleration, kLineMaxSpeed);
    checkOutlineDrawMatch = true;
    const float d = dt * drawSpeed;
    currentLineDrawDistance += d;
    // The end mark appears at the fixed distance or at half the outline, whichever comes first, so
    // a line of 10 units shows it after 5 at the latest.
    if (!endMarkShown &&
        (currentLineDrawDistance > kEndMarkDistance || currentLineDrawDistance > outline->totalLength * 0.5f)) {
      if (startLineMark) startLineMark->Hide(false);
      if (endLineMark) endLineMark->Show(kEndMarkDelay);
      endMarkShown = true;
    }
    if (outline->IsCompleted()) {
      pencil->SetPosition(pencil->GetPosition() + outline->endDirection * d);
    } else {
      outline->Draw(d);
      pencil->SetPosition(outline->GetCurrentPosition());
      if (vibrateOnLineCompleted) {
        Vibrate();
        vibrateOnLineCompleted = false;
      }
    }
    if (vibrateOnPecilContact) {
      Vibrate();
      vibrateOnPecilContact = false;
    }
  } else if (!pencil->isDropping) {
    pencil->Drop(outline->GetCurrentPosition());
  }
}

void Script::Vibrate() {
  if (!OptionSettings::vibrateEnabled || replaying_) return;
  try {
    VibrationService::VibratePop();
  } catch (...) {
    // The device's vibration never stops the game.
  }
}

void Script::FitCamera(Vec4 bound, bool playState, bool isGallery) {
  if (cameraMotion) {
    // The bound holds the lower corner in x, y and the upper one in z, w: (-2, -1, 4, 3) has its
    // centre at (1, 1) and size 6 by 4.
    Vec2 centre{(bound.x + bound.z) * 0.5f, (bound.y + bound.w) * 0.5f};
    Vec2 size{bound.z - bound.x, bound.w - bound.y};
    cameraMotion->Fit(centre, size, playState, cameraFitInstantly ? 0.0f : kCameraFitDuration, isGallery);
  }
  // The instant fit lasts for one call, and is used up even without a camera motion.
  cameraFitInstantly = false;
}

void Script::FitCameraGallery(Vec2 position, int targetOrthographicSize) {
  if (cameraMotion) cameraMotion->Fit(position, targetOrthographicSize);
}

}  // namespace db
