// Turns the splines of a picture into plain polylines: a copy of the samples for area polygons and the
// loading-screen stroke, and the split of an outline into strokes at its corner points, each stroke drawn
// on its own. Also a few one-step helpers for scene objects.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/core/scene.h"
#include "platform/spline/spline.h"
#include "platform/core/types.h"

namespace db {

// The axis-aligned box of a polyline. An empty one gives centre (0, 0) and a size of minus infinity,
// because the running box starts from the largest finite float in both directions.
void GetCenterSize(const SplineCurve& curve, Vec2& center, Vec2& size);

class GameUtility {
 public:
  GameUtility() = delete;

  // ---- curves ----
  // The pointer forms throw std::invalid_argument for a missing spline.

  // Full 3-D sample positions, in sample order.
  static std::vector<Vec3> GetSampleVector3Positions(const Spline& spline);
  static std::vector<Vec3> GetSampleVector3Positions(const Spline* spline);
  // x, y of the samples; without the last one when includeLast is false (a closed spline's last sample
  // repeats its first). A spline without samples gives an empty array either way.
  static std::vector<Vec2> GetSampleVector2Positions(const Spline& spline, bool includeLast);
  static std::vector<Vec2> GetSampleVector2Positions(const Spline* spline, bool includeLast);

  // As a polygon (closed true): a closed spline loses its repeated closing sample, an open one keeps its
  // end. Otherwise (closed false): every sample but the last.
  static SplineCurve ToCurve(const Spline& spline, bool useAsPolygon);
  static SplineCurve ToCurve(const Spline* spline, bool useAsPolygon);

  // The strokes of an outline: the samples cut at every Broken control point after the first, so that
  // consecutive strokes share their joint point. With `inverse` the walk runs from the spline's end to
  // its start (strokes in the opposite order, each reversed). The spline's sample cache is left as it is.
  // Throws std::out_of_range for fewer than two control points or no samples.
  static std::vector<SplineCurve> ToMultiCurves(const Spline& spline, bool inverse);
  static std::vector<SplineCurve> ToMultiCurves(const Spline* spline, bool inverse);
  // The same walk over given control points (world space, a closed spline's ending with the copy of
  // its first) and sample positions.
  static std::vector<SplineCurve> ToMultiCurves(std::span<const SplinePoint> controlPoints,
                                                std::span<const SplineSample> samples, bool inverse);

  // ---- scene objects ----

  // length = |v| (3-D); then v is scaled by 1 / length. Callers pass non-zero vectors.
  static void NormalizeWithLength(Vec3& v, float& length);

  static void SetLocalPositionX(Transform& tf, float px);
  static void SetLocalPositionY(Transform& tf, float py);
  static void SetLocalPositionZ(Transform& tf, float pz);
  static void SetPositionX(Transform& tf, float px);
  static void SetPositionY(Transform& tf, float py);
  static void SetPositionZ(Transform& tf, float pz);
  // Local position first, then local rotation (Euler degrees).
  static void SetLocalPositionAndRotation(Transform& tf, Vec3 position, Vec3 eulerDegrees);
  static void SwapPosition(Transform& t1, Transform& t2);
  // Exchanges the world z-rotations (the picture plane's turn) and the x, y Euler angles as given.
  static void SwapRotation(Transform& t1, Transform& t2);

  // Appends the children whose name equals `name` (or, with `contain`, contains it), depth first with a
  // parent before its descendants; descends only when `recursive`.
  static void Find(const Transform& tf, std::vector<Transform*>& result, std::string_view name, bool contain,
                   bool recursive);
  static std::vector<Transform*> Find(const Transform& tf, std::string_view name, bool contain, bool recursive);
  // The first descendant named exactly `name`, or nullptr.
  static Transform* FindRecursive(const Transform& tf, std::string_view name);
};

}  // namespace db
