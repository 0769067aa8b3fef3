#include "presentation/camera_motion.h"

#include <algorithm>

#include "platform/core/tween.h"

namespace db {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

bool CameraMotion::IsSquatScreen(int width, int height) {
  const double w = static_cast<double>(width);
  const double h = static_cast<double>(height);
  return std::max(w / h, h / w) <= kSquatScreenRatio;
}

Transform& CameraMotion::cameraTransform() const { return camera->transform(); }

void CameraMotion::Initialize() {
  const Vec2 size = canvasRectTransform->size();
  const float W = size.x;
  const float H = size.y;
  const Vec2 p1 = p1RectTransform->anchoredPosition();
  const Vec2 p2 = p2RectTransform->anchoredPosition();
  playStateLowerBoundNormalized = {p1.x / W, p1.y / H};
  playStateUpperBoundNormalized = {p2.x / W + 1.0f, p2.y / H + 1.0f};

  // The markers sit in the card image's own frame; the image is anchored at the canvas centre.
  const Transform& image = captureImage->transform();
  const Vec3 k = image.localScale;
  const Vec2 c = image.localPosition.xy();
  const Vec2 p3 = p3RectTransform->anchoredPosition();
  const Vec2 p4 = p4RectTransform->anchoredPosition();
  completedStateLowerBoundNormalized = {(p3.x * k.x + c.x) / W + 0.5f, (p3.y * k.y + c.y) / H + 0.5f};
  completedStateUpperBoundNormalized = {(p4.x * k.x + c.x) / W + 0.5f, (p4.y * k.y + c.y) / H + 0.5f};
}

Vec2 CameraMotion::GetCameraSize() const {
  const float size = camera->orthographicSize;
  return {2.0f * size * camera->aspect(), 2.0f * size};
}

void CameraMotion::GetBoundPoints(Vec2& p1, Vec2& p2) const {
  const Vec3 centre = cameraTransform().position();
  const Vec2 wh = GetCameraSize();
  const float left = centre.x - wh.x / 2.0f;
  const float bottom = centre.y - wh.y / 2.0f;
  const Vec2 lower = playState ? playStateLowerBoundNormalized : completedStateLowerBoundNormalized;
  const Vec2 upper = playState ? playStateUpperBoundNormalized : completedStateUpperBoundNormalized;
  p1 = {left + wh.x * Clamp01(lower.x), bottom + wh.y * Clamp01(lower.y)};
  p2 = {left + wh.x * Clamp01(upper.x), bottom + wh.y * Clamp01(upper.y)};
}

Vec2 CameraMotion::GetBoundSize() const {
  const Vec2 wh = GetCameraSize();
  return {wh.x * (playStateUpperBoundNormalized.x - playStateLowerBoundNormalized.x),
          wh.y * (playStateUpperBoundNormalized.y - playStateLowerBoundNormalized.y)};
}

void CameraMotion::Fit(Vec2 p, Vec2 s, bool state, float duration, bool isGallery) {
  playState = state;
  Camera* cam = camera.get();
  Transform* t = &cameraTransform();
  TweenManager& tweens = scene().tweens();

  Vec2 b1, b2;
  GetBoundPoints(b1, b2);
  // The target rectangle grows with the orthographic size, so scaling the size by the tighter axis's
  // ratio makes the rectangle just contain `s`.
  const float f = std::max(s.x / (b2.x - b1.x), s.y / (b2.y - b1.y));
  float z = f * cam->orthographicSize;
  if (playState) {
    if (z < minOrthographicSize) {
      z = minOrthographicSize;
    } else if (z > maxOrthographicSize) {
      z = maxOrthographicSize;
    }
  }

  const float z0 = cam->orthographicSize;
  cam->orthographicSize = z;
  GetBoundPoints(b1, b2);
  Vec2 d = p - (b1 + b2) / 2.0f;
  if (playState && !isGallery) {
    d.x = std::clamp(d.x, -maxHorizontalTranslate, maxHorizontalTranslate);
    d.y = std::clamp(d.y, -maxVerticalTranslate, maxVerticalTranslate);
  }
  const Vec3 target = t->localPosition + Vec3{d.x, d.y, 0.0f};

  const auto camGuard = cam->Guard();
  const auto objGuard = t->gameObject()->Guard();
  if (duration > 0.0f) {
    float finalSize = z;
    if (!playState) {
      if (IsSquatScreen(Screen::width(), Screen::height())) {
        finalSize = kSquatCompletedSize;
      } else if (isGallery) {
        finalSize = kGalleryCompletedSize;
      }
    }
    cam->orthographicSize = z0;
    tweens.KillAll(cam);
    tweens.To([cam] { return cam->orthographicSize; }, [cam](float v) { cam->orthographicSize = v; }, finalSize, duration)
        .SetTarget(cam)
        .SetGuard(camGuard);
    tweens.KillAll(t);
    tweens.To([t] { return t->localPosition; }, [t](Vec3 v) { t->localPosition = v; }, target, duration)
        .SetTarget(t)
        .SetGuard(objGuard);
  } else {
    t->localPosition = target;
  }

  auto rotateTo = [&](float degrees, float seconds) {
    tweens.ToAngles([t] { return t->rotationZ(); }, [t](float v) { t->SetRotationZ(v); }, degrees, seconds)
        .SetTarget(t)
        .SetGuard(objGuard);
  };
  // Tweens one world coordinate of the camera, leaving the others as they are at each step.
  auto moveWorldAxis = [&](float Vec3::*axis, float to, float seconds) {
    tweens.To([t, axis] { return t->position().*axis; },
              [t, axis](float v) {
                Vec3 w = t->position();
                w.*axis = v;
                t->SetPosition(w);
              },
              to, seconds)
        .SetTarget(t)
        .SetGuard(objGuard);
  };
  if (playState) {
    rotateTo(0.0f, 0.1f);
    return;
  }
  if (isGallery) {
    moveWorldAxis(&Vec3::y, kGalleryCompletedWorldY, 0.5f);
  } else {
    rotateTo(kCompletedTiltDegrees, 0.5f);
  }
  moveWorldAxis(&Vec3::x, kCompletedWorldX, 0.5f);
}

void CameraMotion::Fit(Vec2 position, int targetOrthographicSize) {
  Camera* cam = camera.get();
  Transform* t = &cameraTransform();
  TweenManager& tweens = scene().tweens();
  if (targetOrthographicSize >= 1) {
    tweens.To([cam] { return cam->orthographicSize; }, [cam](float v) { cam->orthographicSize = v; },
              static_cast<float>(targetOrthographicSize), 0.5f)
        .SetTarget(cam)
        .SetGuard(cam->Guard());
  }
  tweens.To([t] { return t->localPosition; }, [t](Vec3 v) { t->localPosition = v; },
            Vec3{position.x, position.y, kCameraZ}, 0.5f)
      .SetTarget(t)
      .SetGuard(t->gameObject()->Guard());
}

}  // namespace db
