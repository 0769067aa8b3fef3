#include "colour/draw_segment.h"

namespace db {

void DrawSegment::WriteMesh(Vec3* positions, Vec2* uvs, std::uint32_t* indices, std::uint32_t firstVertex) const {
  const float w = HalfWidth();
  const Vec2 d = direction * w;
  const Vec2 n = normal * w;
  positions[0] = Vec3(p1 - d - n);
  positions[1] = Vec3(p1 - d + n);
  positions[2] = Vec3(p1 - n);
  positions[3] = Vec3(p1 + n);
  positions[4] = Vec3(p2 - n);
  positions[5] = Vec3(p2 + n);
  positions[6] = Vec3(p2 + d - n);
  positions[7] = Vec3(p2 + d + n);
  uvs[0] = {0.0f, 0.0f};
  uvs[1] = {0.0f, 1.0f};
  uvs[2] = {0.499f, 0.0f};
  uvs[3] = {0.499f, 1.0f};
  uvs[4] = {0.501f, 0.0f};
  uvs[5] = {0.501f, 1.0f};
  uvs[6] = {1.0f, 0.0f};
  uvs[7] = {1.0f, 1.0f};
  const std::uint32_t v = firstVertex;
  const std::uint32_t strip[kIndexCount] = {v,     v + 1, v + 2, v + 2, v + 1, v + 3, v + 2, v + 3, v + 4,
                                            v + 4, v + 3, v + 5, v + 4, v + 5, v + 6, v + 6, v + 5, v + 7};
  for (int i = 0; i < kIndexCount; ++i) indices[i] = strip[i];
}

}  // namespace db
