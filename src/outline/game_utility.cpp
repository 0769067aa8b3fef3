/*
 * Turns a spline's cached samples into plain point lists and curves, and offers small helpers for
 * moving, swapping and finding transforms. The curve functions read the samples as they stand and
 * never rebuild them, so the spline must be up to date before the call. Their pointer overloads
 * reject null by throwing, then forward to the reference versions. ToMultiCurves goes further and
 * cuts the samples into separate strokes at Broken control points.
 */
#include "outline/game_utility.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace db {

namespace {

// Squared 1e-5: two positions closer than this are the same point.
constexpr float kSamePointSqr = 9.99999944e-11f;

// `what` names the calling function, so the exception tells which entry point received the null.
const Spline& Require(const Spline* spline, const char* what) {
  if (!spline) throw std::invalid_argument(std::string(what) + ": no spline");
  return *spline;
}

}  // namespace

void GetCenterSize(const SplineCurve& curve, Vec2& center, Vec2& size) {
  Vec4 box = EmptyBounds();
  for (Vec2 p : curve.points) GrowBounds(box, p);
  center = {(box.x + box.z) / 2.0f, (box.y + box.w) / 2.0f};
  size = {box.z - box.x, box.w - box.y};
}

// ---- curves ----

std::vector<Vec3> GameUtility::GetSampleVector3Positions(const Spline& spline) {
  const auto& samples = spline.samples();
  std::vector<Vec3> out(samples.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = samples[i].position;
  return out;
}

std::vector<Vec3> GameUtility::GetSampleVector3Positions(const Spline* spline) {
  return GetSampleVector3Positions(Require(spline, "GetSampleVector3Positions"));
}

std::vector<Vec2> GameUtility::GetSampleVector2Positions(const Spline& spline, bool includeLast) {
  const auto& samples = spline.samples();
  std::size_t n = samples.size();
  if (!includeLast && n > 0) --n;
  std::vector<Vec2> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = samples[i].position.xy();
  return out;
}

std::vector<Vec2> GameUtility::GetSampleVector2Positions(const Spline* spline, bool includeLast) {
  return GetSampleVector2Positions(Require(spline, "GetSampleVector2Positions"), includeLast);
}

SplineCurve GameUtility::ToCurve(const Spline& spline, bool useAsPolygon) {
  SplineCurve curve;
  if (useAsPolygon) {
    // A closed spline leaves out its last sample and an open one keeps it: 5 samples give 4 points
    // or 5. Either way the curve is marked closed.
    curve.points = GetSampleVector2Positions(spline, !spline.closed());
    curve.closed = true;
  } else {
    curve.points = GetSampleVector2Positions(spline, false);
    curve.closed = false;
  }
  return curve;
}

SplineCurve GameUtility::ToCurve(const Spline* spline, bool useAsPolygon) {
  return ToCurve(Require(spline, "ToCurve"), useAsPolygon);
}

std::vector<SplineCurve> GameUtility::ToMultiCurves(const Spline& spline, bool inverse) {
  std::vector<SplinePoint> controlPoints = spline.GetControlPoints();
  return ToMultiCurves(controlPoints, spline.samples(), inverse);
}

std::vector<SplineCurve> GameUtility::ToMultiCurves(const Spline* spline, bool inverse) {
  return ToMultiCurves(Require(spline, "ToMultiCurves"), inverse);
}

std::vector<SplineCurve> GameUtility::ToMultiCurves(std::span<const SplinePoint> controlPoints,
                                                    std::span<const SplineSample> samples, bool inverse) {
  // Both checks guard the unconditional reads of points[1] and walk[0] below.
  if (controlPoints.size() < 2) throw std::out_of_range("ToMultiCurves: fewer than two control points");
  if (samples.empty()) throw std::out_of_range("ToMultiCurves: no samples");

  // Inverse walks reversed copies; the spline's own cache keeps its order, so extracting twice without a
  // rebuild gives the same strokes.
  std::vector<SplinePoint> points(controlPoints.begin(), controlPoints.end());
  std::vector<Vec2> walk(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) walk[i] = samples[i].position.xy();
  // Both lists must flip together, because control points are matched in order along the walk.
  if (inverse) {
    std::reverse(points.begin(), points.end());
    std::reverse(walk.begin(), walk.end());
  }

  std::vector<SplineCurve> result;
  std::vector<Vec2> stroke;
  auto emit = [&] { result.push_back(SplineCurve{stroke, false}); };

  // Matching starts at the second control point, as the walk begins at the first. With control
  // points A, B (Broken), C (not Broken) and samples A, m, B, n, C, the strokes are A m B and B n
  // C. Targets are met strictly in order, so a sample lying on a later control point counts for
  // nothing until the earlier ones are matched.
  std::size_t targetIndex = 1;
  SplinePointType targetType = points[1].type;
  Vec2 target = points[1].position.xy();
  stroke.push_back(walk[0]);
  bool matching = true;

  for (std::size_t j = 1; j < walk.size(); ++j) {
    Vec2 p = walk[j];
    stroke.push_back(p);
    // After a last control point that is not Broken has been met, further samples change nothing
    // in the result.
    if (!matching) continue;
    float dx = p.x - target.x, dy = p.y - target.y;
    if (dx * dx + dy * dy >= kSamePointSqr) continue;

    bool broken = targetType == SplinePointType::Broken;
    if (broken) emit();
    ++targetIndex;
    if (targetIndex < points.size()) {
      // The new stroke starts on the break point itself, so neighbouring strokes share it and
      // leave no gap.
      if (broken) stroke.assign(1, p);
      targetType = points[targetIndex].type;
      target = points[targetIndex].position.xy();
    } else if (!broken) {
      emit();
      matching = false;
    }
    // A Broken last point was emitted already; matching goes on against it and the stroke runs on.
  }

  // With no stroke emitted, the whole walk becomes a single one; a lone sample gives a stroke of
  // one point.
  if (result.empty()) emit();
  return result;
}

// ---- scene objects ----

void GameUtility::NormalizeWithLength(Vec3& v, float& length) {
  // v must not be the zero vector, since its length is divided by. (3, 4, 0) gives length 5 and
  // (0.6, 0.8, 0).
  length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  float inv = 1.0f / length;
  v = {v.x * inv, v.y * inv, v.z * inv};
}

void GameUtility::SetLocalPositionX(Transform& tf, float px) { tf.localPosition.x = px; }
void GameUtility::SetLocalPositionY(Transform& tf, float py) { tf.localPosition.y = py; }
void GameUtility::SetLocalPositionZ(Transform& tf, float pz) { tf.localPosition.z = pz; }

void GameUtility::SetPositionX(Transform& tf, float px) {
  Vec3 p = tf.position();
  p.x = px;
  tf.SetPosition(p);
}

void GameUtility::SetPositionY(Transform& tf, float py) {
  Vec3 p = tf.position();
  p.y = py;
  tf.SetPosition(p);
}

void GameUtility::SetPositionZ(Transform& tf, float pz) {
  Vec3 p = tf.position();
  p.z = pz;
  tf.SetPosition(p);
}

void GameUtility::SetLocalPositionAndRotation(Transform& tf, Vec3 position, Vec3 eulerDegrees) {
  tf.localPosition = position;
  tf.localEulerAngles = eulerDegrees;
}

void GameUtility::SwapPosition(Transform& t1, Transform& t2) {
  // Both positions are read before either is written, as the first write overwrites a value the
  // second needs.
  Vec3 p1 = t1.position();
  Vec3 p2 = t2.position();
  t1.SetPosition(p2);
  t2.SetPosition(p1);
}

void GameUtility::SwapRotation(Transform& t1, Transform& t2) {
  // Both z angles are taken before any angle changes. x and y trade places as local angles, while
  // z goes through SetRotationZ, last.
  float z1 = t1.rotationZ();
  float z2 = t2.rotationZ();
  Vec3 e1 = t1.localEulerAngles;
  Vec3 e2 = t2.localEulerAngles;
  t1.localEulerAngles.x = e2.x;
  t1.localEulerAngles.y = e2.y;
  t2.localEulerAngles.x = e1.x;
  t2.localEulerAngles.y = e1.y;
  t1.SetRotationZ(z2);
  t2.SetRotationZ(z1);
}

// Appends to `result` without clearing it, and never tests `tf` itself. A match is added before
// its own children are searched, so the order is depth first, parents ahead of descendants. With
// `contain`, an empty name matches every child.
void GameUtility::Find(const Transform& tf, std::vector<Transform*>& result, std::string_view name, bool contain,
                       bool recursive) {
  for (GameObject* child : tf.children()) {
    const std::string& childName = child->name();
    bool match = (contain && childName.find(name) != std::string::npos) || childName == name;
    if (match) result.push_back(&child->transform());
    if (recursive) Find(child->transform(), result, name, contain, recursive);
  }
}

std::vector<Transform*> GameUtility::Find(const Transform& tf, std::string_view name, bool contain, bool recursive) {
  std::vector<Transform*> result;
  Find(tf, result, name, contain, recursive);
  return result;
}

Transform* GameUtility::FindRecursive(const Transform& tf, std::string_view name) {
  // The name must match exactly. Depth-first order decides between duplicates: a match deep under
  // the first child wins over the second child itself.
  std::vector<Transform*> found = Find(tf, name, false, true);
  return found.empty() ? nullptr : found.front();
}

}  // namespace db
