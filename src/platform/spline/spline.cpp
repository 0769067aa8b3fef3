#include "platform/spline/spline.h"

#include <algorithm>
#include <cmath>

namespace db {

namespace {

struct D3 {
  double x = 0, y = 0, z = 0;
};

D3 ToD(Vec3 v) { return {v.x, v.y, v.z}; }
D3 Add(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 Sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(D3 a) { return std::sqrt(Dot(a, a)); }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The angle between two directions in radians from the distance x between their unit vectors:
// 2 asin(x / 2) = x + x^3 / 24 + ..., within 3 % up to a right angle. It only weighs how many samples a
// bend gets, so that is plenty, and it keeps trigonometry out of the sampler.
double Angle(D3 a, D3 b) {
  double la = Len(a), lb = Len(b);
  if (la < 1e-12 || lb < 1e-12) return 0.0;
  double x = Len(Sub({a.x / la, a.y / la, a.z / la}, {b.x / lb, b.y / lb, b.z / lb}));
  return x + x * x * x / 24.0;
}

// The four Bezier points of the segment from a to b.
struct Cubic {
  D3 p0, p1, p2, p3;

  Cubic(const SplinePoint& a, const SplinePoint& b)
      : p0(ToD(a.position)),
        p1(Add(ToD(a.position), ToD(a.tangentOut))),
        p2(Add(ToD(b.position), ToD(b.tangentIn))),
        p3(ToD(b.position)) {}

  D3 At(double t) const {
    double u = 1.0 - t;
    double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y,
            b0 * p0.z + b1 * p1.z + b2 * p2.z + b3 * p3.z};
  }

  // Both handles on the chord and within it: the segment is the chord itself, its ends suffice.
  bool IsStraight() const {
    constexpr double kTol = 1e-4;  // world units off the chord
    D3 d = Sub(p3, p0);
    double len = Len(d);
    D3 h1 = Sub(p1, p0), h2 = Sub(p2, p0);
    if (len < kTol) return Len(h1) < kTol && Len(Sub(p2, p3)) < kTol;
    for (D3 h : {h1, h2}) {
      if (Len(Cross(d, h)) / len > kTol) return false;
      double along = Dot(h, d) / (len * len);
      if (along < -kTol / len || along > 1.0 + kTol / len) return false;
    }
    return true;
  }

  double ControlPolygonLength() const { return Len(Sub(p1, p0)) + Len(Sub(p2, p1)) + Len(Sub(p3, p2)); }
  double ControlPolygonTurn() const {
    D3 a = Sub(p1, p0), b = Sub(p2, p1), c = Sub(p3, p2);
    return Angle(a, b) + Angle(b, c);
  }
};

// A bound on the samples of one segment, reached only by coordinates far beyond any picture.
constexpr int kMaxPiecesPerSegment = 1 << 16;

Vec3 ToF(D3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// Appends the interior samples of a curved segment. Samples are spread evenly over a measure that adds
// up length (in steps of maxStep) and turning (in steps of maxTurn), so no gap exceeds either limit and
// tight bends get more samples than gentle stretches.
void AppendCurvedInterior(const Cubic& c, const SplineSampling& s, std::vector<Vec3>& out) {
  const double maxStep = std::max(1e-3, static_cast<double>(s.maxStep));
  const double maxTurn = std::max(0.1, static_cast<double>(s.maxTurnDegrees)) * 3.14159265358979323846 / 180.0;
  // The measuring table: about one point per output gap, judged by the control polygon,
  // whose length and turning bound the curve's.
  // Clamped as a double: absurd coordinates must not overflow the count.
  const int k = static_cast<int>(
      std::clamp(std::ceil(c.ControlPolygonLength() / maxStep + c.ControlPolygonTurn() / maxTurn), 16.0, 8192.0));

  // One pass over the table: chord lengths and unit directions, the turn at each inner table point from
  // the gap between neighbouring directions (see Angle), shared half and half by the two chords that meet
  // there, so the first and last chords of the segment carry their share too. measure[i] accumulates
  // length in steps and turning in turn limits up to table point i.
  thread_local std::vector<double> measure, chordMeasure, turnAt;
  measure.assign(static_cast<std::size_t>(k) + 1, 0.0);
  chordMeasure.assign(static_cast<std::size_t>(k), 0.0);
  turnAt.assign(static_cast<std::size_t>(k) + 1, 0.0);
  D3 prev = c.p0, prevDir{};
  bool havePrevDir = false;
  for (int i = 1; i <= k; ++i) {
    const std::size_t u = static_cast<std::size_t>(i);
    D3 p = i == k ? c.p3 : c.At(static_cast<double>(i) / k);
    D3 chord = Sub(p, prev);
    double len = Len(chord);
    chordMeasure[u - 1] = len / maxStep;
    if (len > 1e-12) {
      D3 dir{chord.x / len, chord.y / len, chord.z / len};
      if (havePrevDir) {
        double x = Len(Sub(dir, prevDir));
        turnAt[u - 1] = (x + x * x * x / 24.0) / maxTurn;
      }
      prevDir = dir;
      havePrevDir = true;
    }
    prev = p;
  }
  turnAt[0] = turnAt[1];
  turnAt[static_cast<std::size_t>(k)] = turnAt[static_cast<std::size_t>(k) - 1];
  for (std::size_t u = 1; u <= static_cast<std::size_t>(k); ++u)
    measure[u] = measure[u - 1] + chordMeasure[u - 1] + 0.5 * (turnAt[u - 1] + turnAt[u]);

  const double total = measure.back();
  const int pieces = static_cast<int>(std::clamp(std::ceil(total - 1e-9), 1.0, static_cast<double>(kMaxPiecesPerSegment)));
  std::size_t at = 0;
  for (int j = 1; j < pieces; ++j) {
    double target = total * j / pieces;
    while (at + 1 < measure.size() && measure[at + 1] < target) ++at;
    double span = measure[at + 1] - measure[at];
    double frac = span > 0 ? (target - measure[at]) / span : 0.0;
    out.push_back(ToF(c.At((static_cast<double>(at) + frac) / k)));
  }
}

}  // namespace

Vec3 EvaluateSplineSegment(const SplinePoint& a, const SplinePoint& b, float t) {
  if (t <= 0.0f) return a.position;
  if (t >= 1.0f) return b.position;
  return ToF(Cubic(a, b).At(t));
}

SplinePoint MirrorSmoothTangents(SplinePoint p) {
  if (p.type == SplinePointType::Smooth) p.tangentIn = -p.tangentOut;
  return p;
}

std::vector<SplineSample> SampleSplinePoints(std::span<const SplinePoint> points, bool closed,
                                             const SplineSampling& sampling, std::vector<int>* controlPointSamples) {
  std::vector<Vec3> positions;
  if (controlPointSamples) controlPointSamples->clear();
  if (!points.empty()) {
    positions.push_back(points[0].position);
    if (controlPointSamples) controlPointSamples->push_back(0);
    const std::size_t segments = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const SplinePoint& a = points[i];
      const SplinePoint& b = points[(i + 1) % points.size()];
      Cubic c(a, b);
      if (!c.IsStraight()) AppendCurvedInterior(c, sampling, positions);
      // The end is copied, not evaluated, so that it equals the control point bit for bit.
      positions.push_back(b.position);
      if (controlPointSamples) controlPointSamples->push_back(static_cast<int>(positions.size()) - 1);
    }
  }

  std::vector<SplineSample> samples(positions.size());
  double distance = 0.0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) distance += Len(Sub(ToD(positions[i]), ToD(positions[i - 1])));
    samples[i].position = positions[i];
    samples[i].distance = static_cast<float>(distance);
  }
  return samples;
}

// ---- Spline ----

void Spline::SetClosed(bool closed) {
  closed_ = closed;
  RebuildImmediate();
}

void Spline::SetLocalPoints(std::vector<SplinePoint> points) { SetLocalPoints(std::move(points), closed_); }

void Spline::SetLocalPoints(std::vector<SplinePoint> points, bool closed) {
  for (SplinePoint& p : points) p = MirrorSmoothTangents(p);
  points_ = std::move(points);
  closed_ = closed;
  RebuildImmediate();
}

int Spline::controlPointCount() const {
  int n = static_cast<int>(points_.size());
  return (closed_ && n > 0) ? n + 1 : n;
}

namespace {

// The affine map of a transform as origin plus the images of the x and y axes; z passes through.
struct PlaneMap {
  Vec3 origin, ax, ay;
  Vec3 Linear(Vec3 v) const {
    return {ax.x * v.x + ay.x * v.y, ax.y * v.x + ay.y * v.y, ax.z * v.x + ay.z * v.y + v.z};
  }
  Vec3 Point(Vec3 v) const { return origin + Linear(v); }
};

PlaneMap ForwardMap(const Transform& tf) {
  Vec3 o = tf.TransformPoint({0.0f, 0.0f, 0.0f});
  return {o, tf.TransformPoint({1.0f, 0.0f, 0.0f}) - o, tf.TransformPoint({0.0f, 1.0f, 0.0f}) - o};
}

PlaneMap InverseMap(const Transform& tf) {
  Vec3 o = tf.InverseTransformPoint({0.0f, 0.0f, 0.0f});
  return {o, tf.InverseTransformPoint({1.0f, 0.0f, 0.0f}) - o, tf.InverseTransformPoint({0.0f, 1.0f, 0.0f}) - o};
}

Vec3 Rotate(Vec3 v, float degrees) {
  float r = degrees * 3.14159265358979323846f / 180.0f;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs * v.x - sn * v.y, sn * v.x + cs * v.y, v.z};
}

void MapPoints(std::vector<SplinePoint>& points, const PlaneMap& m, float rotateNormals) {
  for (SplinePoint& p : points) {
    p.position = m.Point(p.position);
    p.tangentIn = m.Linear(p.tangentIn);
    p.tangentOut = m.Linear(p.tangentOut);
    if (rotateNormals != 0.0f) p.normal = Rotate(p.normal, rotateNormals);
  }
}

}  // namespace

std::vector<SplinePoint> Spline::WorldPoints() const {
  std::vector<SplinePoint> out = points_;
  if (gameObject()) MapPoints(out, ForwardMap(transform()), transform().rotationZ());
  return out;
}

std::vector<SplinePoint> Spline::GetControlPoints() const {
  std::vector<SplinePoint> out = WorldPoints();
  if (closed_ && !out.empty()) out.push_back(out.front());
  return out;
}

void Spline::SetControlPoints(std::span<const SplinePoint> worldPoints) {
  std::size_t n = worldPoints.size();
  if (closed_ && n > 0) --n;  // the closing copy
  std::vector<SplinePoint> local(worldPoints.begin(), worldPoints.begin() + static_cast<std::ptrdiff_t>(n));
  if (gameObject()) MapPoints(local, InverseMap(transform()), -transform().rotationZ());
  SetLocalPoints(std::move(local));
}

void Spline::RebuildImmediate() {
  std::vector<SplinePoint> world = WorldPoints();
  samples_ = SampleSplinePoints(world, closed_, sampling, &controlPointSamples_);
}

}  // namespace db
