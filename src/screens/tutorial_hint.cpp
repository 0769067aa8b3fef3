#include "screens/tutorial_hint.h"

#include <cmath>

#include "platform/core/time.h"

namespace db {

namespace {
constexpr float kPressSeconds = 1.2f;  // one press and release of the finger
}  // namespace

void TutorialHint::Show(const std::string& message, Vec2 screenPoint) {
  // The driver calls this every frame to follow the point. The canvas is looked up again only once the
  // scene's structure changed (a move to another parent changes it), and nothing is laid out again while
  // the point, the message and the canvas's size and scale stay as they were.
  if (canvasVersion_ != scene().structureVersion() || !canvas_) {
    RectTransform* own = gameObject()->GetComponent<RectTransform>();
    canvas_ = own ? own->canvas() : nullptr;
    canvasVersion_ = scene().structureVersion();
  }
  Canvas* canvas = canvas_.get();
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  const Vec2 canvasSize = canvas ? canvas->size() : Vec2{};
  if (laidOut_ && gameObject()->activeSelf() && (!text || text->text == message) && screenPoint == shownPoint_ &&
      scale == shownScale_ && canvasSize == shownCanvasSize_)
    return;
  laidOut_ = true;
  shownPoint_ = screenPoint;
  shownScale_ = scale;
  shownCanvasSize_ = canvasSize;
  if (text) text->text = message;
  const Vec2 at = screenPoint / scale;  // canvas units from the lower-left corner
  if (finger) finger->SetAnchoredPosition(at);
  if (ripple) ripple->SetAnchoredPosition(at);
  if (plate && canvas) {
    // Below the finger when there is room, else above it; kept inside the screen sideways.
    const float half = plate->size().x * 0.5f + 20.0f;
    const float x = std::fmin(std::fmax(at.x, half), canvasSize.x - half);
    const float y = at.y > 420.0f ? at.y - 250.0f : at.y + 250.0f;
    plate->SetAnchoredPosition({x, y});
  }
  if (!gameObject()->activeSelf()) {
    clock_ = 0.0f;
    gameObject()->SetActive(true);
  }
}

void TutorialHint::Hide() {
  if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

bool TutorialHint::shown() const { return gameObject()->activeSelf(); }

void TutorialHint::Skip() {
  skipped = true;
  Hide();
}

void TutorialHint::Update() {
  clock_ += time().unscaledDeltaTime;
  const float phase = std::fmod(clock_, kPressSeconds) / kPressSeconds;
  // The finger comes down in the first third, rests, and lifts; the ripple spreads while it is down.
  const float press = phase < 0.33f ? phase / 0.33f : (phase < 0.66f ? 1.0f : 1.0f - (phase - 0.66f) / 0.34f);
  if (finger) {
    const float s = 1.0f - 0.18f * press;
    finger->transform().localScale = {s, s, 1.0f};
  }
  if (ripple) {
    const float spread = phase < 0.33f ? 0.0f : (phase - 0.33f) / 0.67f;
    const float s = 0.6f + 1.2f * spread;
    ripple->transform().localScale = {s, s, 1.0f};
    if (auto* img = ripple->gameObject()->GetComponent<Image>()) img->color.a = 0.8f * (1.0f - spread);
  }
  if (group) group->alpha = std::fmin(1.0f, clock_ / 0.3f);
}

}  // namespace db
