// Mesh storage and the line renderer's ribbon.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/render/render.h"

namespace db {

void Mesh::Clear() {
  vertices_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  bounds_ = {0.0f, 0.0f, 0.0f, 0.0f};
  version_ = NextRenderVersion();
}

// Replaces the positions alone. The bounds and triangles keep their old values until SetTriangles
// or RecalculateBounds runs, so a shorter vertex list can leave indices past its end, which
// IndicesInRange reports.
void Mesh::SetVertices(std::span<const Vec3> vertices) {
  vertices_.assign(vertices.begin(), vertices.end());
  version_ = NextRenderVersion();
}

void Mesh::SetUVs(std::span<const Vec2> uvs) {
  uv_.assign(uvs.begin(), uvs.end());
  version_ = NextRenderVersion();
}

void Mesh::SetColors(std::span<const Rgba> colours) {
  colors_.assign(colours.begin(), colours.end());
  version_ = NextRenderVersion();
}

// Vertices must be set first, since each index is checked against them. The checks come before the
// assignment, so a throw leaves the old triangles, bounds and version in place. An empty list
// passes.
void Mesh::SetTriangles(std::span<const std::uint32_t> indices) {
  if (indices.size() % 3 != 0)
    throw std::invalid_argument("Mesh::SetTriangles: index count " + std::to_string(indices.size()) +
                                " is not a multiple of 3");
  const auto n = static_cast<std::uint32_t>(vertices_.size());
  for (std::uint32_t i : indices) {
    if (i >= n)
      throw std::invalid_argument("Mesh::SetTriangles: index " + std::to_string(i) + " out of range for " +
                                  std::to_string(n) + " vertices");
  }
  triangles_.assign(indices.begin(), indices.end());
  RecalculateBounds();
  version_ = NextRenderVersion();
}

// Covers x and y of every stored vertex, whether or not a triangle uses it. It leaves version_
// alone; a caller that needs a new version has to set it.
void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  Vec4 b = EmptyBounds();
  for (const Vec3& v : vertices_) GrowBounds(b, v.xy());
  bounds_ = b;
}

bool Mesh::IndicesInRange() const {
  const auto n = static_cast<std::uint32_t>(vertices_.size());
  return std::all_of(triangles_.begin(), triangles_.end(), [n](std::uint32_t i) { return i < n; });
}

void LineRenderer::SetPositionCount(int n) {
  positions_.resize(static_cast<std::size_t>(std::max(0, n)));
  version_ = NextRenderVersion();
}

void LineRenderer::SetPositions(std::span<const Vec3> points) {
  positions_.assign(points.begin(), points.end());
  version_ = NextRenderVersion();
}

// A negative index becomes a huge size_t, so at() throws std::out_of_range for it just as for one
// past the end.
void LineRenderer::SetPosition(int index, Vec3 p) {
  positions_.at(static_cast<std::size_t>(index)) = p;
  version_ = NextRenderVersion();
}

// Puts two vertices at each point, one on either side of the line, and joins neighbouring pairs
// with quads. With fewer than two points the mesh stays cleared.
void LineRenderer::BakeMesh(Mesh& mesh) const {
  mesh.Clear();
  const std::size_t n = positions_.size();
  if (n < 2) return;

  // Cumulative length along the line, with the closing segment when looping.
  std::vector<float> dist(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i) dist[i] = dist[i - 1] + Vec2::Distance(positions_[i - 1].xy(), positions_[i].xy());
  float total = dist[n - 1];
  if (loop) total += Vec2::Distance(positions_[n - 1].xy(), positions_[0].xy());

  // A loop repeats its first pair at the end so that t can reach 1 there instead of running back
  // to 0. Four looped points give 5 pairs, 10 vertices and 4 quads.
  const std::size_t pairs = loop ? n + 1 : n;
  std::vector<Vec3> verts(pairs * 2);
  std::vector<Vec2> uvs(pairs * 2);
  std::vector<Rgba> cols(pairs * 2);
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 p = positions_[i].xy();
    bool hasPrev = i > 0 || loop;
    bool hasNext = i + 1 < n || loop;
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i = 0.
    Vec2 a = hasPrev ? UnitDirection(positions_[(i + n - 1) % n].xy(), p) : Vec2{};
    Vec2 b = hasNext ? UnitDirection(p, positions_[(i + 1) % n].xy()) : Vec2{};
    if (!hasPrev) a = b;
    if (!hasNext) b = a;
    Vec2 m = UnitDirection({0.0f, 0.0f}, a + b);
    if (m == Vec2{}) m = a;  // the line doubles back: square off with the incoming direction
    float t = total > 0.0f ? dist[i] / total : 0.0f;
    float half = 0.5f * (startWidth + (endWidth - startWidth) * t);
    float cosHalf = Vec2::Dot(a, m);
    float limit = half * std::max(1.0f, miterLimit);
    // Dividing by the cosine keeps the ribbon's width constant through a corner. For a right-angle
    // turn with half = 0.5 the cosine is about 0.707 and d about 0.707, unless the limit is lower.
    // A cosine near zero takes the limit, which avoids a huge spike.
    float d = cosHalf > 1e-5f ? std::min(half / cosHalf, limit) : limit;
    Vec2 right{m.y, -m.x};
    float z = positions_[i].z;
    verts[2 * i] = Vec3(p + right * d, z);
    verts[2 * i + 1] = Vec3(p - right * d, z);
    uvs[2 * i] = {t, 0.0f};
    uvs[2 * i + 1] = {t, 1.0f};
    Rgba c = Rgba::Lerp(startColor, endColor, t);
    cols[2 * i] = c;
    cols[2 * i + 1] = c;
  }
  if (loop) {
    verts[2 * n] = verts[0];
    verts[2 * n + 1] = verts[1];
    uvs[2 * n] = {1.0f, 0.0f};
    uvs[2 * n + 1] = {1.0f, 1.0f};
    cols[2 * n] = endColor;
    cols[2 * n + 1] = endColor;
  }
  std::vector<std::uint32_t> tris;
  tris.reserve((pairs - 1) * 6);
  for (std::uint32_t i = 0; i + 1 < pairs; ++i) {
    std::uint32_t v = 2 * i;
    tris.insert(tris.end(), {v, v + 1, v + 2, v + 2, v + 1, v + 3});
  }
  // SetVertices has to precede SetTriangles, which checks the indices against the vertices and
  // computes the bounds from them.
  mesh.SetVertices(verts);
  mesh.SetUVs(uvs);
  mesh.SetColors(cols);
  mesh.SetTriangles(tris);
}

}  // namespace db
