// Orthographic camera conversions between screen pixels and the picture's plane.
#include <cmath>
#include <numbers>

#include "platform/render/render.h"

namespace db {

namespace {

// Turns v counter-clockwise for positive degrees: (1, 0) at 90 becomes (0, 1), up to rounding.
Vec2 Rotate(Vec2 v, float degrees) {
  double rad = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  float cs = static_cast<float>(std::cos(rad));
  float sn = static_cast<float>(std::sin(rad));
  return {cs * v.x - sn * v.y, sn * v.x + cs * v.y};
}

}  // namespace

// With several enabled cameras marked isMain, the first in FindAll order wins; the result is null
// when none qualifies.
Camera* Camera::Main(const Scene& scene) {
  for (Camera* c : scene.FindAll<Camera>())
    if (c->enabled() && c->isMain) return c;
  return nullptr;
}

float Camera::aspect() const {
  int h = Screen::height();
  return h > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(h) : 1.0f;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ScreenToWorldPoint(screen, Screen::width(), Screen::height());
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return WorldToScreenPoint(world, Screen::width(), Screen::height());
}

// Pixels become -1..1 across the target, are scaled by the half extents, then turned and moved
// with the camera. With orthographicSize 5 and a 200x100 target, halfW is 10, so pixel (150, 50)
// is local (5, 0). screen.z is an offset from the camera's z.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen, int targetWidth, int targetHeight) const {
  const float w = static_cast<float>(targetWidth > 0 ? targetWidth : 1);
  const float h = static_cast<float>(targetHeight > 0 ? targetHeight : 1);
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * w / h;
  Vec2 local{(screen.x / w * 2.0f - 1.0f) * halfW, (screen.y / h * 2.0f - 1.0f) * halfH};
  Vec3 camPos = transform().position();
  Vec2 world = camPos.xy() + Rotate(local, transform().rotationZ());
  return {world.x, world.y, camPos.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int targetWidth, int targetHeight) const {
  const float w = static_cast<float>(targetWidth > 0 ? targetWidth : 1);
  const float h = static_cast<float>(targetHeight > 0 ? targetHeight : 1);
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * w / h;
  Vec3 camPos = transform().position();
  // Undoes ScreenToWorldPoint in reverse order: the position comes off first, then the opposite
  // turn. Swapping the two would rotate the camera's position as well.
  Vec2 local = Rotate(world.xy() - camPos.xy(), -transform().rotationZ());
  // An orthographicSize of 0 makes the extents zero, so the result is 0 instead of a division by
  // zero.
  float sx = halfW != 0.0f ? (local.x / halfW + 1.0f) * 0.5f * w : 0.0f;
  float sy = halfH != 0.0f ? (local.y / halfH + 1.0f) * 0.5f * h : 0.0f;
  return {sx, sy, world.z - camPos.z};
}

// Stops at the 0..1 fraction, so the camera's centre gives (0.5, 0.5) and points out of view fall
// outside that range.
Vec2 Camera::WorldToViewportPoint(Vec2 world, float targetAspect) const {
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * targetAspect;
  Vec3 camPos = transform().position();
  Vec2 local = Rotate(world - camPos.xy(), -transform().rotationZ());
  return {halfW != 0.0f ? (local.x / halfW + 1.0f) * 0.5f : 0.0f,
          halfH != 0.0f ? (local.y / halfH + 1.0f) * 0.5f : 0.0f};
}

}  // namespace db
