// Small builders shared by the content tests: control points, spline objects and fixture paths.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/spline/spline.h"

namespace db::testing {

inline std::filesystem::path SourceDir() { return DB_SOURCE_DIR; }
inline std::filesystem::path Fixture(const std::string& name) { return SourceDir() / "tests/content/fixtures" / name; }

inline SplinePoint Corner(float x, float y) {
  SplinePoint p;
  p.type = SplinePointType::Broken;
  p.position = {x, y, 0.0f};
  return p;
}

inline SplinePoint SmoothAt(float x, float y, Vec2 tangentOut) {
  SplinePoint p;
  p.type = SplinePointType::Smooth;
  p.position = {x, y, 0.0f};
  p.tangentOut = {tangentOut.x, tangentOut.y, 0.0f};
  p.tangentIn = -p.tangentOut;
  return p;
}

// The four points of a circle, clockwise in y-up from the top.
inline std::vector<SplinePoint> CirclePoints(Vec2 c, float r) {
  const float k = 0.5522847f * r;
  return {SmoothAt(c.x, c.y + r, {k, 0}), SmoothAt(c.x + r, c.y, {0, -k}), SmoothAt(c.x, c.y - r, {-k, 0}),
          SmoothAt(c.x - r, c.y, {0, k})};
}

inline Spline* MakeSpline(Scene& scene, std::vector<SplinePoint> points, bool closed, GameObject* parent = nullptr,
                          const std::string& name = "spline") {
  GameObject* obj = scene.CreateObject(name, parent);
  Spline* s = obj->AddComponent<Spline>();
  s->SetLocalPoints(std::move(points), closed);
  return s;
}

}  // namespace db::testing
