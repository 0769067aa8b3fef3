/*
 * Moves a two-pivot pencil by tweens and keeps the flags and sounds that go with its state.
 * Placement, drop, lift and hide share the one handle liftDropTween and kill the earlier move
 * first, so at most one of them runs at a time. Turns go through TurnTo, whose handle is dropped,
 * so they run on beside those moves. Paper contact is set only in the completion of a drop, so a
 * drop cut short starts neither contact nor the line sound.
 */
#include "outline/pencil_controller.h"

namespace db {

void PencilController::SetMode(DrawMode drawMode) {
  float s = 0.0f;
  switch (drawMode) {
    case DrawMode::Line:
      s = 1.0f;
      break;
    case DrawMode::Color:
    case DrawMode::Gallery:
      s = 1.35f;
      break;
    // Any other mode keeps the present scale.
    default:
      return;
  }
  if (translationPivot) translationPivot->transform().localScale = {s, s, s};
}

// With the pivot turned 90 degrees about z in world space, its right axis points up, so the pencil
// lifts upwards.
Vec2 PencilController::LiftDirection() const {
  if (!rotationPivot) return {1.0f, 0.0f};
  return rotationPivot->transform().TransformDirection({1.0f, 0.0f, 0.0f}).xy();
}

TweenHandle PencilController::MoveTo(Vec3 target, float duration) {
  if (!translationPivot) return {};
  // The guard is this component (completions use it); the pivot is re-checked at every write.
  Ref<GameObject> pivot = translationPivot;
  return scene()
      .tweens()
      .To([pivot] { return pivot ? pivot->transform().position() : Vec3{}; },
          [pivot](Vec3 p) {
            if (pivot) pivot->transform().SetPosition(p);
          },
          target, duration)
      .SetTarget(&pivot->transform())
      .SetGuard(Guard());
}

TweenHandle PencilController::TurnTo(float angle, float duration) {
  if (!rotationPivot) return {};
  Ref<GameObject> pivot = rotationPivot;
  return scene()
      .tweens()
      .ToAngles([pivot] { return pivot ? pivot->transform().localEulerAngles : Vec3{}; },
                [pivot](Vec3 e) {
                  if (pivot) pivot->transform().localEulerAngles = e;
                },
                Vec3{0.0f, 0.0f, angle}, duration)
      .SetTarget(&pivot->transform())
      .SetGuard(Guard());
}

void PencilController::SetStartPositionAndRotation(Vec2 targetPosition, float angle, float duration, bool offset) {
  contactPaper = false;
  isDropping = false;
  isLifting = true;
  KillTween();
  if (offset) targetPosition += LiftDirection() * kLiftOffset;  // read before the new angle applies
  if (duration > 0.0f) {
    liftDropTween = MoveTo(Vec3(targetPosition, 0.0f), duration);
    TurnTo(angle, duration);
  } else {
    if (translationPivot) translationPivot->transform().SetPosition(Vec3(targetPosition, 0.0f));
    if (rotationPivot) rotationPivot->transform().localEulerAngles = {0.0f, 0.0f, angle};
  }
  if (lineSFX) lineSFX->Stop();
}

void PencilController::Drop(Vec2 targetPosition) {
  KillTween();
  isDropping = true;
  isLifting = false;
  liftDropTween = MoveTo(Vec3(targetPosition, 0.0f), kDropSeconds).OnComplete([this] {
    contactPaper = true;
    isDropping = false;
    if (lineSFX) lineSFX->Play();
  });
}

void PencilController::Lift(Vec2 targetPosition) {
  if (lineSFX) lineSFX->Stop();
  KillTween();  // an unfinished drop never reaches the paper
  isLifting = true;
  contactPaper = false;
  isDropping = false;
  liftDropTween = MoveTo(Vec3(targetPosition + LiftDirection() * liftOffset, 0.0f), kDropSeconds);
}

void PencilController::Hide(float duration) {
  KillTween();
  // Without a hide point the running move has still been killed, so the pencil stays where that
  // move left it.
  if (!hidePoint) return;
  liftDropTween = MoveTo(hidePoint->transform().position(), duration);
}

void PencilController::KillTween() {
  if (liftDropTween.IsActive()) {
    liftDropTween.Kill();
    liftDropTween = {};
  }
}

void PencilController::SetColor(Rgba c) {
  color = c;
  if (tipRenderer) tipRenderer->color = c;
}

// An index outside the array, such as -1 or 3, is stored as -1, so symbol() gives either a usable
// index or -1.
void PencilController::SetSymbol(int button, Rgba colour, Rgba ink) {
  const bool shown = button >= 0 && button < static_cast<int>(symbolSprites.size());
  symbol_ = shown ? button : -1;
  if (symbolBadge) symbolBadge->SetActive(shown);
  if (!shown) return;
  // Alpha is forced to 1, so a translucent colour still gives a solid disc.
  if (symbolDisc) symbolDisc->color = {colour.r, colour.g, colour.b, 1.0f};
  if (symbolShape) {
    symbolShape->sprite = symbolSprites[static_cast<std::size_t>(button)];
    symbolShape->color = ink;
  }
}

// Does not stop a running move, whose later writes replace this position; call KillTween first if
// it has to hold.
void PencilController::SetPosition(Vec2 position) {
  if (translationPivot) translationPivot->transform().SetPosition(Vec3(position, 0.0f));
}

Vec2 PencilController::GetPosition() const {
  return translationPivot ? translationPivot->transform().position().xy() : Vec2{};
}

void PencilController::SetAngle(float angle) { TurnTo(angle, 0.5f); }

// The flag lets repeated calls pass without another Play, so a caller may report each step of a
// scribble.
void PencilController::OnColorDrawOn() {
  if (isColorDrawSFXPlaying) return;
  if (colorSFX) colorSFX->Play();
  isColorDrawSFXPlaying = true;
}

void PencilController::OnColorDrawOff() {
  if (!isColorDrawSFXPlaying) return;
  if (colorSFX) colorSFX->Pause();
  isColorDrawSFXPlaying = false;
}

}  // namespace db
