/*
 * Builds, combines and inverts 2-D affine transforms. LocalToWorld joins TRS and the product
 * operator to carry a transform up its parent chain.
 */
#include "platform/core/matrix2d.h"

#include <cmath>
#include <numbers>

#include "platform/core/scene.h"

namespace db {

Matrix2D Matrix2D::TRS(Vec2 translation, float degrees, Vec2 scale) {
  double rad = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  float cs = static_cast<float>(std::cos(rad));
  float sn = static_cast<float>(std::sin(rad));
  Matrix2D m;
  // Scale acts before rotation: 90 degrees with scale (2, 1) sends (1, 0) to about (0, 2).
  m.a = cs * scale.x;
  m.b = sn * scale.x;
  m.c = -sn * scale.y;
  m.d = cs * scale.y;
  m.tx = translation.x;
  m.ty = translation.y;
  return m;
}

Matrix2D Matrix2D::operator*(const Matrix2D& o) const {
  Matrix2D r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

Matrix2D Matrix2D::LocalToWorld(const Transform& t) {
  Matrix2D local = TRS(t.localPosition.xy(), t.localEulerAngles.z, {t.localScale.x, t.localScale.y});
  // The parent goes on the left because the local matrix must act on the point first.
  if (GameObject* p = t.parent()) return LocalToWorld(p->transform()) * local;
  return local;
}

Vec2 Matrix2D::ApplyInverse(Vec2 p) const {
  float det = a * d - b * c;
  // A zero scale on either axis gives a zero determinant, which cannot be divided by.
  if (std::fabs(det) < 1e-20f) return {0.0f, 0.0f};
  float x = p.x - tx, y = p.y - ty;
  return {(d * x - c * y) / det, (-b * x + a * y) / det};
}

}  // namespace db
