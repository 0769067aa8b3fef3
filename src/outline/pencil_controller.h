// The pencil the player sees: placed by the game controller on the end of the ink or on the scribble
// point, it drops onto the paper, lifts off it and leaves the picture with short moves, carries the
// two drawing sounds and tints its tip with the current colour. With the colour-blind aid on it also
// carries a badge by its tip: a disc of the chosen colour with the chosen button's shape on it.
#pragma once

#include <array>

#include "platform/media/audio.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/tween.h"
#include "platform/core/types.h"

namespace db {

class PencilController : public Component {
 public:
  Rgba color;
  Ref<GameObject> translationPivot;  // moved: its world position is the pencil's, its local scale the size
  Ref<GameObject> rotationPivot;     // turned about z: its world right axis is the lift direction
  Ref<GameObject> hidePoint;         // off the picture
  Ref<SpriteRenderer> tipRenderer;
  Ref<GameObject> symbolBadge;  // hidden until SetSymbol shows it
  Ref<SpriteRenderer> symbolDisc, symbolShape;
  std::array<SpritePtr, 3> symbolSprites;  // the shapes of the three colour buttons
  Ref<AudioSource> lineSFX;   // while on the paper tracing an outline
  Ref<AudioSource> colorSFX;  // while scribbling colour
  TweenHandle liftDropTween;  // the last move of start placement, drop, lift or hide
  bool contactPaper = false;
  bool isDropping = false;
  bool isLifting = false;
  bool isColorDrawSFXPlaying = false;
  // How far a lift carries the pencil off the ink along its lift direction; the skin templates rest it
  // on the end of the ink.
  float liftOffset = kLiftOffset;

  static constexpr float kDropSeconds = 0.3f;
  static constexpr float kLiftOffset = 10.0f;

  // Size 1 for tracing, 1.35 for colouring (regular and gallery).
  void SetMode(DrawMode drawMode);
  // Places the lifted pencil at a start point (beside it along the lift direction when `offset`),
  // turned to `angle` degrees, moving there over `duration` seconds or at once when it is not positive.
  void SetStartPositionAndRotation(Vec2 targetPosition, float angle, float duration, bool offset);
  // Touches down on `targetPosition`; on paper once the 0.3 s move ends, which starts the line sound.
  void Drop(Vec2 targetPosition);
  // Rises off `targetPosition` to 10 units along the lift direction.
  void Lift(Vec2 targetPosition);
  // Moves to the hide point over `duration` seconds; the state flags are kept.
  void Hide(float duration);
  // Kills the kept move (its completion does not run).
  void KillTween();
  void SetColor(Rgba c);
  // Shows the shape of colour button `button` (0..2) on the badge, the disc in `colour` and the shape in
  // `ink`; any other `button` hides the badge.
  void SetSymbol(int button, Rgba colour, Rgba ink);
  int symbol() const { return symbol_; }
  void SetPosition(Vec2 position);
  Vec2 GetPosition() const;
  // Turns to `angle` degrees over 0.5 s (not kept, so KillTween leaves it running).
  void SetAngle(float angle);
  void OnColorDrawOn();
  void OnColorDrawOff();

 private:
  int symbol_ = -1;
  TweenHandle MoveTo(Vec3 target, float duration);
  TweenHandle TurnTo(float angle, float duration);
  Vec2 LiftDirection() const;
};

}  // namespace db
