/*
 * Walks a polyline by arc length and lays a square of two triangles at each step. Generate handles
 * the scene side, finding or adding the mesh filter and giving it a fresh mesh, while the static
 * BuildDots computes the geometry and can also fill a mesh the caller holds.
 */
#include "outline/dot_line_generator.h"

#include <cmath>

namespace db {

MeshPtr DotLineGenerator::Generate(const std::vector<Vec2>& points, int count, float step) {
  auto mesh = std::make_shared<Mesh>("DotLine");
  MeshFilter* slot = GetComponent<MeshFilter>();
  if (!slot) slot = gameObject()->AddComponent<MeshFilter>();
  slot->mesh = mesh;
  BuildDots(*mesh, points, count, step, radius);
  return mesh;
}

void DotLineGenerator::BuildDots(Mesh& mesh, const std::vector<Vec2>& points, int count, float step,
                                 float radius) {
  mesh.Clear();
  const std::size_t n = points.size();
  // The negated comparison also turns away a NaN step.
  if (n < 2 || count < 1 || !(step > 0.0f) || !std::isfinite(step)) return;

  const auto quads = static_cast<std::size_t>(count);
  std::vector<Vec3> verts(4 * quads);
  std::vector<Vec2> uvs(4 * quads);
  std::vector<std::uint32_t> tris(6 * quads, 0u);

  std::size_t seg = 0;  // index of the current segment's first point
  // f is how far into segment `seg` the last dot lies, r what remains of the segment beyond it.
  float f = 0.0f;
  float r = Vec2::Distance(points[0], points[1]);
  Vec2 dir = UnitDirection(points[0], points[1]);
  std::size_t emitted = 0;
  const float rho = radius;

  // Once `count` dots are out, later steps could emit nothing more, so the walk stops there.
  while (emitted < quads) {
    Vec2 pos;
    bool finished = false;
    if (r >= step) {
      f += step;
      r -= step;
      pos = points[seg] + dir * f;
    } else {
      // The part of the step this segment cannot cover carries over. With segments of 3 and 4 and
      // step 2, the first dot leaves r = 1, so l = 1 and the second dot lands 1 into the next
      // segment.
      float l = step - r;
      ++seg;
      for (;;) {
        if (seg + 1 >= n) {
          pos = points[n - 1];
          finished = true;
          break;
        }
        float len = Vec2::Distance(points[seg], points[seg + 1]);
        // l is above zero here, so a zero-length segment is skipped and never asked for a
        // direction.
        if (l > len) {
          l -= len;
          ++seg;
          continue;
        }
        dir = UnitDirection(points[seg], points[seg + 1]);
        f = l;
        r = len - l;
        pos = points[seg] + dir * f;
        break;
      }
    }
    const std::size_t k = emitted;
    const auto v = static_cast<std::uint32_t>(4 * k);
    verts[4 * k + 0] = {pos.x - rho, pos.y - rho, 0.0f};
    verts[4 * k + 1] = {pos.x - rho, pos.y + rho, 0.0f};
    verts[4 * k + 2] = {pos.x + rho, pos.y - rho, 0.0f};
    verts[4 * k + 3] = {pos.x + rho, pos.y + rho, 0.0f};
    uvs[4 * k + 0] = {0.0f, 0.0f};
    uvs[4 * k + 1] = {0.0f, 1.0f};
    uvs[4 * k + 2] = {1.0f, 0.0f};
    uvs[4 * k + 3] = {1.0f, 1.0f};
    tris[6 * k + 0] = v;
    tris[6 * k + 1] = v + 1;
    tris[6 * k + 2] = v + 2;
    tris[6 * k + 3] = v + 2;
    tris[6 * k + 4] = v + 1;
    tris[6 * k + 5] = v + 3;
    ++emitted;
    if (finished) break;
  }

  mesh.SetVertices(verts);
  mesh.SetUVs(uvs);
  mesh.SetTriangles(tris);
}

}  // namespace db
