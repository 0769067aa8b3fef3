// Polygon generators for triangulator tests and benchmarks: round and star outlines, rectilinear combs,
// scattered (self-intersecting) point sets, and damage passes that duplicate points, add collinear runs
// or snap to a grid. Clockwise means clockwise in the y-up plane.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/core/types.h"

namespace db::polygen {

inline constexpr float kTwoPi = 6.28318530718f;

// n points on a circle, clockwise from angle 0.
inline std::vector<Vec2> Round(int n, float radius = 100.0f, Vec2 centre = {0.0f, 0.0f}) {
  std::vector<Vec2> v;
  for (int i = 0; i < n; ++i) {
    float a = -kTwoPi * static_cast<float>(i) / static_cast<float>(n);
    v.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
  }
  return v;
}

// n points alternating between an outer and an inner radius: a star with n / 2 spikes, clockwise.
inline std::vector<Vec2> Star(int n, float outer = 100.0f, float inner = 40.0f) {
  std::vector<Vec2> v;
  for (int i = 0; i < n; ++i) {
    float a = -kTwoPi * static_cast<float>(i) / static_cast<float>(n);
    float r = (i % 2 == 0) ? outer : inner;
    v.push_back(Vec2{std::cos(a), std::sin(a)} * r);
  }
  return v;
}

// A star-shaped outline with random radii at random (sorted) angles: simple, clockwise, many reflex corners.
inline std::vector<Vec2> RandomStar(int n, std::mt19937& rng, float rMin = 20.0f, float rMax = 100.0f) {
  std::uniform_real_distribution<float> ang(0.0f, kTwoPi), rad(rMin, rMax);
  std::vector<float> angles(static_cast<std::size_t>(n));
  for (float& a : angles) a = ang(rng);
  std::sort(angles.begin(), angles.end(), std::greater<float>());
  angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
  std::vector<Vec2> v;
  for (float a : angles) v.push_back(Vec2{std::cos(a), std::sin(a)} * rad(rng));
  return v;
}

// A rectilinear comb on integer coordinates, clockwise: many exactly collinear and axis-aligned edges.
inline std::vector<Vec2> Comb(int teeth, std::mt19937& rng) {
  std::uniform_int_distribution<int> height(2, 9);
  std::vector<Vec2> v;
  // Up the left side, along the teeth to the right, back along the bottom.
  v.push_back({0.0f, 0.0f});
  for (int t = 0; t < teeth; ++t) {
    float x = static_cast<float>(2 * t);
    float h = static_cast<float>(height(rng));
    v.push_back({x, h});
    v.push_back({x + 1.0f, h});
    v.push_back({x + 1.0f, 1.0f});
    v.push_back({x + 2.0f, 1.0f});
  }
  v.back() = {static_cast<float>(2 * teeth), 1.0f};
  v.push_back({static_cast<float>(2 * teeth), 0.0f});
  return v;
}

// Points scattered at random in a box, in random order: self-intersecting almost always.
inline std::vector<Vec2> Scatter(int n, std::mt19937& rng, float size = 100.0f) {
  std::uniform_real_distribution<float> d(-size, size);
  std::vector<Vec2> v;
  for (int i = 0; i < n; ++i) v.push_back({d(rng), d(rng)});
  return v;
}

// Points near one line with a jitter of a few float steps: triangles at the rounding level.
inline std::vector<Vec2> NearlyCollinear(int n, std::mt19937& rng) {
  std::uniform_real_distribution<float> t(0.0f, 100.0f);
  std::uniform_int_distribution<int> steps(-3, 3);
  std::vector<Vec2> v;
  for (int i = 0; i < n; ++i) {
    float x = t(rng);
    float y = x * 0.3f + 7.0f;
    int s = steps(rng);
    for (; s > 0; --s) y = std::nextafter(y, 1e30f);
    for (; s < 0; ++s) y = std::nextafter(y, -1e30f);
    v.push_back({x, y});
  }
  return v;
}

inline std::vector<Vec2> Reversed(std::vector<Vec2> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

// Repeats `count` random vertices, half right after themselves, half somewhere else in the outline.
inline void DuplicatePoints(std::vector<Vec2>& v, std::mt19937& rng, int count) {
  for (int i = 0; i < count && !v.empty(); ++i) {
    std::uniform_int_distribution<std::size_t> at(0, v.size() - 1);
    std::size_t from = at(rng);
    std::size_t where = (i % 2 == 0) ? from + 1 : at(rng);
    Vec2 p = v[from];
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(where), p);
  }
}

// Splits `count` random edges into 2..4 equal pieces, adding points on the edges.
inline void AddCollinearRuns(std::vector<Vec2>& v, std::mt19937& rng, int count) {
  for (int i = 0; i < count && v.size() >= 2; ++i) {
    std::uniform_int_distribution<std::size_t> at(0, v.size() - 1);
    std::uniform_int_distribution<int> parts(2, 4);
    std::size_t e = at(rng);
    Vec2 p = v[e], q = v[(e + 1) % v.size()];
    int k = parts(rng);
    std::vector<Vec2> mids;
    for (int j = 1; j < k; ++j) mids.push_back(Vec2::Lerp(p, q, static_cast<float>(j) / static_cast<float>(k)));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(e + 1), mids.begin(), mids.end());
  }
}

// Rounds every coordinate to a multiple of `step`, making exact hits on edges and corners common.
inline void Snap(std::vector<Vec2>& v, float step) {
  for (Vec2& p : v) p = {std::round(p.x / step) * step, std::round(p.y / step) * step};
}

}  // namespace db::polygen
