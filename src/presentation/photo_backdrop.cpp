#include "presentation/photo_backdrop.h"

namespace db {

namespace {

// Scales the renderer's object so its sprite covers `size` world units.
void Cover(SpriteRenderer& r, Vec2 size) {
  const Vec2 native = r.sprite ? r.sprite->worldSize() : Vec2{1.0f, 1.0f};
  r.transform().localScale = {size.x / native.x, size.y / native.y, 1.0f};
}

}  // namespace

void PhotoBackdrop::LateUpdate() {
  if (!camera) return;
  const bool keepsColour = camera->clearFlags == CameraClearFlags::DepthOnly;
  if (fill) fill->SetEnabled(keepsColour);
  if (paper) paper->SetEnabled(keepsColour && cameraMotion);
  if (!keepsColour) return;

  const float size = camera->orthographicSize;
  const Vec2 view{2.0f * size * camera->aspect(), 2.0f * size};
  // The backdrop rides on the camera, so the view is an axis-aligned rectangle around the local origin.
  transform().localPosition = {0.0f, 0.0f, -CameraMotion::kCameraZ};
  transform().localEulerAngles = {0.0f, 0.0f, 0.0f};
  transform().localScale = {1.0f, 1.0f, 1.0f};
  if (fill) {
    fill->transform().localPosition = {0.0f, 0.0f, 0.0f};
    // A little extra so no edge shows while the camera turns.
    Cover(*fill, view * 1.2f);
  }
  if (paper && cameraMotion) {
    const Vec2 lo = cameraMotion->completedStateLowerBoundNormalized;
    const Vec2 hi = cameraMotion->completedStateUpperBoundNormalized;
    const Vec2 centre{((lo.x + hi.x) * 0.5f - 0.5f) * view.x, ((lo.y + hi.y) * 0.5f - 0.5f) * view.y};
    Transform& t = paper->transform();
    t.localPosition = {centre.x, centre.y, 0.0f};
    // The card's frame may be tilted; the paper follows it on screen.
    t.localEulerAngles = {0.0f, 0.0f,
                          cameraMotion->captureImage ? cameraMotion->captureImage->transform().localEulerAngles.z : 0.0f};
    Cover(*paper, Vec2{(hi.x - lo.x) * view.x, (hi.y - lo.y) * view.y} * paperScale);
  }
}

}  // namespace db
