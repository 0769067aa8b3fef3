// The small value types every subsystem shares: vectors, colours, the play mode and the polyline record.
#pragma once

#include <cmath>
#include <vector>

namespace db {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;

  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrLength() const { return x * x + y * y; }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
  static float Distance(Vec2 a, Vec2 b) { return (b - a).Length(); }
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static float Distance(Vec3 a, Vec3 b) { return (b - a).Length(); }
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Four floats. As a camera bound: x = minimum x, y = minimum y, z = maximum x, w = maximum y.
struct Vec4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  constexpr bool operator==(const Vec4&) const = default;
};

// Colour as four floats in 0..1.
struct Rgba {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  constexpr bool operator==(const Rgba&) const = default;
  static constexpr Rgba Lerp(Rgba p, Rgba q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
  }
};

// Play mode: tracing, colouring a regular level, colouring a gallery picture.
enum class DrawMode { Line = 0, Color = 1, Gallery = 2 };

// A polyline record: ordered points and whether the last point joins the first.
struct SplineCurve {
  std::vector<Vec2> points;
  bool closed = false;
};

// Below this length a difference counts as no direction at all.
inline constexpr float kDirectionEpsilon = 1e-5f;

// (b - a) / |b - a|, or (0, 0) when the points are closer than kDirectionEpsilon.
inline Vec2 UnitDirection(Vec2 a, Vec2 b) {
  Vec2 d = b - a;
  float len = d.Length();
  if (len > kDirectionEpsilon) return d / len;
  return {0.0f, 0.0f};
}

// Running bounding boxes start from these and shrink onto the first point added.
inline constexpr float kBoundsStartMin = 3.4028235e38f;
inline constexpr float kBoundsStartMax = -3.4028235e38f;

// A bound that contains nothing yet (x = min x, y = min y, z = max x, w = max y).
inline constexpr Vec4 EmptyBounds() { return {kBoundsStartMin, kBoundsStartMin, kBoundsStartMax, kBoundsStartMax}; }

// Grows `b` to contain `p`.
inline void GrowBounds(Vec4& b, Vec2 p) {
  if (p.x < b.x) b.x = p.x;
  if (p.y < b.y) b.y = p.y;
  if (p.x > b.z) b.z = p.x;
  if (p.y > b.w) b.w = p.y;
}

}  // namespace db
