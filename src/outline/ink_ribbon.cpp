/*
 * Measures the distance along the polyline to each point, sets four vertices across the ribbon
 * there on the line that halves the corner, then joins neighbouring rows with three quads. The
 * distances give u, and a zero total ends the build with the mesh already cleared.
 */
#include "outline/ink_ribbon.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace db {

void InkRibbon::Build(Mesh& mesh, std::span<const Vec2> points, float width, float feather) {
  mesh.Clear();
  const std::size_t n = points.size();
  if (n < 2) return;
  std::vector<float> distance(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i) distance[i] = distance[i - 1] + Vec2::Distance(points[i - 1], points[i]);
  const float length = distance[n - 1];
  if (length <= 0.0f) return;

  // Across the ribbon, right side to left: clear, solid, solid, clear.
  const float half = width * 0.5f;
  // Width 4 and feather 1 give 2.5, 1.5, -1.5 and -2.5, so each fade is centred 2 from the middle.
  const float offsets[4] = {half + feather * 0.5f, half - feather * 0.5f, -(half - feather * 0.5f), -(half + feather * 0.5f)};
  const float alphas[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  std::vector<Vec3> vertices;
  std::vector<Vec2> uvs;
  std::vector<Rgba> colours;
  vertices.reserve(n * 4);
  uvs.reserve(n * 4);
  colours.reserve(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    // At either end a and b come from the same segment, which cuts the ribbon off square.
    const Vec2 a = UnitDirection(points[i > 0 ? i - 1 : 0], points[i > 0 ? i : 1]);
    const Vec2 b = UnitDirection(points[i + 1 < n ? i : n - 2], points[i + 1 < n ? i + 1 : n - 1]);
    Vec2 m = UnitDirection({0.0f, 0.0f}, a + b);
    if (m.x == 0.0f && m.y == 0.0f) m = b.x != 0.0f || b.y != 0.0f ? b : a;
    const float cosine = a.x * m.x + a.y * m.y;
    // The cosine is that of half the turn: a right angle gives 0.707 and a miter of 1.414, while
    // turns above 120° stay at kMiterLimit.
    const float miter = cosine > 1.0f / kMiterLimit ? 1.0f / cosine : kMiterLimit;
    const Vec2 normal{m.y, -m.x};
    const float u = distance[i] / length;
    for (int k = 0; k < 4; ++k) {
      vertices.emplace_back(points[i] + normal * (offsets[k] * miter), 0.0f);
      uvs.push_back({u, static_cast<float>(k) / 3.0f});
      colours.push_back({1.0f, 1.0f, 1.0f, alphas[k]});
    }
  }
  std::vector<std::uint32_t> triangles;
  triangles.reserve((n - 1) * 18);
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    for (std::uint32_t k = 0; k < 3; ++k) {
      const std::uint32_t p = i * 4 + k, q = p + 4;
      triangles.insert(triangles.end(), {p, p + 1, q, q, p + 1, q + 1});
    }
  }
  mesh.SetVertices(vertices);
  mesh.SetUVs(uvs);
  mesh.SetColors(colours);
  mesh.SetTriangles(triangles);
}

}  // namespace db
