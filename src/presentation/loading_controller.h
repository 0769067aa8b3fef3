// The loading screen that covers the first level's set-up when the scene starts: a pen draws a
// decorative line across the screen while two background decorations and the logo slowly grow. The line
// is an ordinary outline stroke drawn along a spline of the loading screen at a fixed speed, seen through
// the screen's own camera; the pen is a UI element kept on the end of the ink. While it runs the game's
// camera (and with it the game's UI) is off and the banner advertisement hidden; when the line is done
// it hands over to them.
#pragma once

#include <vector>

#include "platform/core/routines.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "platform/render/render.h"

namespace db {

class Spline;
class SubOutline;

class LoadingController : public Component {
 public:
  static constexpr float kSpeed = 25.0f;       // world units of line per second
  static constexpr float kLeadSeconds = 0.5f;  // before the pen starts, and after it ends

  // Set in the scene.
  Ref<Camera> uiCamera;  // the camera that renders the game and its UI; off while loading
  Ref<Camera> loadingCamera;
  Ref<RectTransform> canvasRectTransform;
  Ref<RectTransform> penRectTransform;  // anchored at the canvas's lower-left corner
  Ref<RectTransform> colorDecor;
  Ref<RectTransform> colorDecor2;
  Ref<RectTransform> logo;
  Ref<Spline> loadingSpline;  // on its own scene object
  Ref<SubOutline> subOutline;
  Rgba color{0.0f, 0.0f, 0.0f, 1.0f};
  std::vector<Ref<GameObject>> enabledObjects;

  void Play();
  void AnimateDecor();
  // How long the screen lasts for a line of `length` at `fps` steady frames per second: the lead, the
  // frames the pen needs (one beyond the end of the line), the tail.
  static float DurationFor(float length, int fps);

 private:
  Routine Run();
  // Puts the pen's point on the end of the ink, in the loading camera's view.
  void PlacePen(Vec2 canvasSize);
};

}  // namespace db
