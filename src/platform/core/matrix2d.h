// The 2-D affine transform every layer shares: transforms compose their world matrix from it, the
// renderer maps world and canvas units to pixels with it.
#pragma once

#include "platform/core/types.h"

namespace db {

class Transform;

// x' = a·x + c·y + tx, y' = b·x + d·y + ty (z passes through unchanged).
struct Matrix2D {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  static constexpr Matrix2D Identity() { return {}; }
  // Translation, then z-rotation in degrees, then scale — the order a transform applies them.
  static Matrix2D TRS(Vec2 translation, float degrees, Vec2 scale);
  // The full local-to-world transform of `t` through all its parents.
  static Matrix2D LocalToWorld(const Transform& t);

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z}; }
  // The point that Apply maps onto `p`; the origin for a transform that collapses the plane.
  Vec2 ApplyInverse(Vec2 p) const;
  Matrix2D operator*(const Matrix2D& o) const;  // this after o
  bool operator==(const Matrix2D&) const = default;
};

}  // namespace db
