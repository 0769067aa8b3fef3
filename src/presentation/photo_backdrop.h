// While the photo card is up the camera stops clearing its colour buffer, so whatever the world does not
// draw would keep the previous frames (the play screen, falling confetti) and smear. This backdrop, a
// child of the camera's object, repaints the whole view behind the picture each frame the camera keeps
// its colour, and lays a sheet of photo paper under the card's picture window.
#pragma once

#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "presentation/camera_motion.h"

namespace db {

class PhotoBackdrop : public Component {
 public:
  static constexpr int kSortingOrder = -30000;  // below everything the pictures draw

  Ref<Camera> camera;
  Ref<CameraMotion> cameraMotion;  // where the picture window is
  Ref<SpriteRenderer> fill;        // on a child object; covers the view
  Ref<SpriteRenderer> paper;       // on a child object; under the picture window
  // The paper is this much larger than the window, so the card's frame hides its edge when tilted.
  float paperScale = 1.08f;

  void LateUpdate() override;
};

}  // namespace db
