// The first level's hint: a finger that presses at a point of the picture, with a line of advice on a
// plate beside it and a SKIP button. It knows nothing of the game; the tutorial driver says what to show
// where, and reads whether the player asked to skip.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"

namespace db {

class TutorialHint : public Component {
 public:
  Ref<CanvasGroup> group;
  Ref<RectTransform> finger;  // pressed and released in a loop
  Ref<RectTransform> ripple;  // grows and fades from the fingertip
  Ref<RectTransform> plate;   // the advice and the skip button
  Ref<Text> text;
  Ref<Button> skipButton;
  bool skipped = false;  // the skip button was pressed

  // Shows `message` with the finger pressing at `screenPoint` (pixels, y up).
  void Show(const std::string& message, Vec2 screenPoint);
  void Hide();
  bool shown() const;
  void Skip();

  void Update() override;

 private:
  float clock_ = 0.0f;
  // What the last Show laid out, so a call every frame with the same point redoes nothing.
  Ref<Canvas> canvas_;
  std::uint64_t canvasVersion_ = 0;  // the scene's structure version the canvas was looked up at
  bool laidOut_ = false;
  Vec2 shownPoint_, shownCanvasSize_;
  float shownScale_ = 0.0f;
};

}  // namespace db
