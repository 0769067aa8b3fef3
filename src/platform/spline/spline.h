// Splines of the pictures: outlines, area borders and decoration lines are authored as control points
// joined by cubic Bezier segments. The spline samples itself densely enough that a polyline through the
// samples looks smooth, and every control point is hit by a sample exactly, so that strokes can be cut at
// corner points by comparing positions.
#pragma once

#include <span>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

// How the two tangents of a control point relate. Only Broken allows a corner.
enum class SplinePointType {
  Smooth = 0,      // the incoming tangent mirrors the outgoing one
  Broken = 1,      // independent tangents: the curve may have a corner here
  SmoothFree = 2,  // smooth, both tangents kept as given
};

// One control point. The tangents are offsets from `position` to the Bezier handles: `tangentIn` shapes
// the segment arriving at the point, `tangentOut` the segment leaving it. Colour, normal and size mean
// nothing to the sampler; they travel with the point unchanged.
struct SplinePoint {
  SplinePointType type = SplinePointType::Smooth;
  Vec3 position;
  Vec3 tangentIn;
  Vec3 tangentOut;
  Rgba color;
  Vec3 normal{0.0f, 0.0f, -1.0f};
  float size = 1.0f;

  bool operator==(const SplinePoint&) const = default;
};

struct SplineSample {
  Vec3 position;
  float distance = 0.0f;  // length of the polyline from the first sample to this one
};

// Sample density. Along a curved segment no two neighbouring samples are further apart than `maxStep`
// or turn by more than `maxTurnDegrees`; samples gather where the curve bends. A straight segment gets
// its two ends only.
struct SplineSampling {
  float maxStep = 1.0f;
  float maxTurnDegrees = 5.0f;
};

// The point of one cubic Bezier segment from `a` to `b` at parameter t in 0..1.
Vec3 EvaluateSplineSegment(const SplinePoint& a, const SplinePoint& b, float t);

// Samples a control polygon given without a closing copy (a closed one gets its closing segment from the
// last point back to the first). The first sample is points[0].position, each further control point's
// position is one sample bit for bit, and a closed spline's last sample is points[0].position again.
// `controlPointSamples`, when given, receives the sample index of each control point (for a closed
// spline one more entry: the closing sample).
std::vector<SplineSample> SampleSplinePoints(std::span<const SplinePoint> points, bool closed,
                                             const SplineSampling& sampling = {},
                                             std::vector<int>* controlPointSamples = nullptr);

// A Smooth point's incoming tangent is the mirror of its outgoing one; this enforces it.
SplinePoint MirrorSmoothTangents(SplinePoint p);

// The spline component. Control points are kept in the object's local space, without a closing copy;
// the samples are cached in world space and are the spline's own array. The cache is rebuilt when the
// points or the closed flag change and by RebuildImmediate, which is needed after the object (or a
// parent) was moved, since transforms do not notify.
class Spline : public Component {
 public:
  SplineSampling sampling;

  bool closed() const { return closed_; }
  void SetClosed(bool closed);

  // Local-space points, one per distinct point.
  const std::vector<SplinePoint>& localPoints() const { return points_; }
  void SetLocalPoints(std::vector<SplinePoint> points);
  // Points and closed flag together, with one rebuild.
  void SetLocalPoints(std::vector<SplinePoint> points, bool closed);

  // Number of records GetControlPoints returns (a closed spline counts its closing copy).
  int controlPointCount() const;
  // A fresh world-space array of whole records; a closed spline's array ends with a copy of its first point.
  std::vector<SplinePoint> GetControlPoints() const;
  // Replaces every control point from world-space records. For a closed spline the last record is the
  // closing copy of the first and is not stored again.
  void SetControlPoints(std::span<const SplinePoint> worldPoints);

  // Recomputes the samples from the current points and transform, at once.
  void RebuildImmediate();
  const std::vector<SplineSample>& samples() const { return samples_; }
  // Sample index of control point i of GetControlPoints().
  int SampleIndexOfControlPoint(int i) const { return controlPointSamples_.at(static_cast<std::size_t>(i)); }
  // Length of the sampled polyline.
  float length() const { return samples_.empty() ? 0.0f : samples_.back().distance; }

 private:
  std::vector<SplinePoint> WorldPoints() const;

  std::vector<SplinePoint> points_;
  bool closed_ = false;
  std::vector<SplineSample> samples_;
  std::vector<int> controlPointSamples_;
};

}  // namespace db
