#include "presentation/camera_motion.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

Vec2 CameraMotion::CompletedCameraPosition(Vec2 p, float size, float degrees) const {
  const Vec2 lo = completedStateLowerBoundNormalized;
  const Vec2 hi = completedStateUpperBoundNormalized;
  // The window's centre relative to the view's centre, in the camera's own (turned) frame.
  const Vec2 o{((lo.x + hi.x) * 0.5f - 0.5f) * 2.0f * size * camera->aspect(), ((lo.y + hi.y) * 0.5f - 0.5f) * 2.0f * size};
  const float a = degrees * 0.017453292519943295f;
  const Vec2 turned{o.x * std::cos(a) - o.y * std::sin(a), o.x * std::sin(a) + o.y * std::cos(a)};
  return p - turned;
}

void CameraMotion::Fit(Vec2 p, Vec2 s, bool state, float duration, bool isGallery) {
  last_.valid = true;
  last_.p = p;
  last_.s = s;
  last_.playState = state;
  last_.isGallery = isGallery;
  last_.galleryFit = false;

  playState = state;
  Camera* cam = camera.get();
  Transform* t = &cameraTransform();
  TweenManager& tweens = scene().tweens();

  // A level's finished picture is shown turned; the window must hold the turned rectangle.
  const float tilt = (!playState && !isGallery) ? kCompletedTiltDegrees : 0.0f;
  const float a = tilt * 0.017453292519943295f;
  s += Vec2{2.0f * framePadding, 2.0f * framePadding};
  const Vec2 held{s.x * std::cos(a) + s.y * std::sin(a), s.x * std::sin(a) + s.y * std::cos(a)};

  Vec2 b1, b2;
  GetBoundPoints(b1, b2);
  // The target rectangle grows with the orthographic size, so scaling the size by the tighter axis's
  // ratio makes the rectangle just contain `s`.
  const float f = std::max(held.x / (b2.x - b1.x), held.y / (b2.y - b1.y));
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
  Vec3 target = t->localPosition + Vec3{d.x, d.y, 0.0f};

  // The finished picture: squat screens and gallery pictures keep a fixed size, but never one that would
  // spill the picture over its frame. The camera goes where the turned window lands on the picture.
  float finalSize = z;
  if (!playState) {
    if (IsSquatScreen(Screen::width(), Screen::height())) {
      finalSize = std::max(kSquatCompletedSize, z);
    } else if (isGallery) {
      finalSize = std::max(kGalleryCompletedSize, z);
    }
    const Vec2 at = CompletedCameraPosition(p, duration > 0.0f ? finalSize : z, tilt);
    const Vec3 world = t->position();
    target = t->localPosition + Vec3{at.x - world.x, at.y - world.y, 0.0f};
  }

  const auto camGuard = cam->Guard();
  const auto objGuard = t->gameObject()->Guard();
  if (duration > 0.0f) {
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

  tweens.ToAngles([t] { return t->rotationZ(); }, [t](float v) { t->SetRotationZ(v); }, tilt, playState ? 0.1f : 0.5f)
      .SetTarget(t)
      .SetGuard(objGuard);
}

void CameraMotion::Refit() {
  if (!camera || !canvasRectTransform) return;
  Initialize();
  if (!last_.valid) return;
  const LastFit last = last_;
  Camera* cam = camera.get();
  Transform* t = &cameraTransform();
  TweenManager& tweens = scene().tweens();
  tweens.KillAll(cam);
  tweens.KillAll(t);
  const float tilt = (!last.playState && !last.isGallery) ? kCompletedTiltDegrees : 0.0f;
  // Fit from the final pose, so the bounds are read for the view the picture will be seen through.
  t->SetRotationZ(tilt);
  if (last.galleryFit) {
    if (last.gallerySize >= 1) cam->orthographicSize = static_cast<float>(last.gallerySize);
    t->localPosition = {last.galleryPosition.x, last.galleryPosition.y, kCameraZ};
    last_ = last;
    return;
  }
  // Play fits are limited per step; a refit goes the whole way.
  const float maxX = maxHorizontalTranslate, maxY = maxVerticalTranslate;
  maxHorizontalTranslate = maxVerticalTranslate = std::numeric_limits<float>::max();
  Fit(last.p, last.s, last.playState, 0.0f, last.isGallery);
  maxHorizontalTranslate = maxX;
  maxVerticalTranslate = maxY;
  if (!last.playState) {
    // The completed framing ends at its fixed size where the screen asks for one.
    float size = cam->orthographicSize;
    if (IsSquatScreen(Screen::width(), Screen::height())) {
      size = std::max(kSquatCompletedSize, size);
    } else if (last.isGallery) {
      size = std::max(kGalleryCompletedSize, size);
    }
    cam->orthographicSize = size;
    const Vec2 at = CompletedCameraPosition(last.p, size, tilt);
    const Vec3 world = t->position();
    t->localPosition += Vec3{at.x - world.x, at.y - world.y, 0.0f};
  }
  tweens.KillAll(t);
  t->SetRotationZ(tilt);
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
  last_.galleryFit = true;
  last_.galleryPosition = position;
  last_.gallerySize = targetOrthographicSize;
}

}  // namespace db
