/*
 * Builds the closed ribbon in one pass over the points, placing a mitred pair of vertices at each
 * and linking it to the next pair. Neighbours are taken modulo the point count, so the first and
 * last points are joined like the others. The loop's length, closing segment included, is measured
 * beforehand because its rounded value sets the scale of u.
 */
#include "outline/line_generator.h"

#include <cmath>

namespace db {

// The slot shares the mesh that is filled afterwards, and a missing MeshFilter is added first.
MeshPtr LineGenerator::Generate() {
  auto mesh = std::make_shared<Mesh>("Line");
  MeshFilter* slot = GetComponent<MeshFilter>();
  if (!slot) slot = gameObject()->AddComponent<MeshFilter>();
  slot->mesh = mesh;
  float length = 0.0f;
  CreateLineMeshFromPoints(*mesh, points, 2.0f, length);
  return mesh;
}

int LineGenerator::RoundHalfToEven(float value) {
  double x = static_cast<double>(value);
  double lower = std::floor(x);
  double frac = x - lower;
  double r = lower;
  if (frac > 0.5) {
    r = lower + 1.0;
  } else if (frac == 0.5) {
    // 2.5 gives 2 and 3.5 gives 4; for -2.5 the floor is -3, which is odd, so the result is -2.
    r = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
  }
  return static_cast<int>(r);
}

namespace {
Vec2 Unit(Vec2 v) { return UnitDirection({0.0f, 0.0f}, v); }
}  // namespace

Mesh& LineGenerator::CreateLineMeshFromPoints(Mesh& mesh, const std::vector<Vec2>& points, float width,
                                              float& totalLength) {
  mesh.Clear();
  totalLength = 0.0f;
  const std::size_t n = points.size();
  if (n < 2) return mesh;

  std::vector<float> dist(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i) dist[i] = dist[i - 1] + Vec2::Distance(points[i], points[i - 1]);
  const float loopLength = dist[n - 1] + Vec2::Distance(points[n - 1], points[0]);
  if (!(loopLength > 0.0f)) return mesh;

  const int whole = RoundHalfToEven(loopLength);
  // A loop of length 10.4 is rounded to 10, and u is shrunk by 10 / 10.4 so that it reaches
  // exactly 10 at the seam.
  const float scale = static_cast<float>(whole) / loopLength;

  // The extra pair repeats the first positions with u at the full length; sharing the first pair
  // would make the closing quad run back to u 0.
  std::vector<Vec3> verts(2 * n + 2);
  std::vector<Vec2> uvs(2 * n + 2);
  std::vector<std::uint32_t> tris(6 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = points[i];
    const Vec2 prev = points[(i + n - 1) % n];
    const Vec2 next = points[(i + 1) % n];
    Vec2 a = UnitDirection(prev, p);
    Vec2 b = UnitDirection(p, next);
    // A repeated point has no direction of its own: the join takes the other side's, so the miter
    // below never divides by zero.
    if (a == Vec2{}) a = b;
    // If both neighbours coincide with the point, a, b and m stay zero and both vertices land on
    // the point itself.
    if (b == Vec2{}) b = a;
    Vec2 m = Unit(a + b);
    float d = width;
    if (m == Vec2{}) {
      m = a;  // the path turns straight back: square the join off across the incoming direction
    } else {
      // At a right angle the dot product is 0.707, so a width of 2 reaches 2.83 along the miter
      // and the straight sides keep their distance of 2.
      d = width / Vec2::Dot(a, m);
    }
    const Vec2 side{m.y, -m.x};
    verts[2 * i] = Vec3(p + side * d, 0.0f);
    verts[2 * i + 1] = Vec3(p - side * d, 0.0f);
    const float u = scale * dist[i];
    uvs[2 * i] = {u, 0.0f};
    uvs[2 * i + 1] = {u, 1.0f};
    const auto v = static_cast<std::uint32_t>(2 * i);
    tris[6 * i + 0] = v;
    tris[6 * i + 1] = v + 1;
    tris[6 * i + 2] = v + 2;
    tris[6 * i + 3] = v + 2;
    tris[6 * i + 4] = v + 1;
    tris[6 * i + 5] = v + 3;
  }
  totalLength = loopLength * scale;
  verts[2 * n] = verts[0];
  verts[2 * n + 1] = verts[1];
  uvs[2 * n] = {totalLength, 0.0f};
  uvs[2 * n + 1] = {totalLength, 1.0f};

  mesh.SetVertices(verts);
  mesh.SetUVs(uvs);
  mesh.SetTriangles(tris);
  return mesh;
}

}  // namespace db
