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
  // Written one by one: staging them in a local array first costs a store-forwarding stall per copy.
  static constexpr std::uint8_t kStrip[kIndexCount] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
  for (int i = 0; i < kIndexCount; ++i) indices[i] = firstVertex + kStrip[i];
}

}  // namespace db
