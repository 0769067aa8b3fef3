// One piece of a scribble stroke in a colour area: a capsule-shaped mark that grows for about two thirds
// of a second in the live scribble mesh and is then baked into the area's paint texture.
#pragma once

#include <cstdint>

#include "platform/core/types.h"

namespace db {

struct DrawSegment {
  Vec2 p1;
  Vec2 p2;
  Vec2 direction;  // unit direction of the whole stroke, or (0, 0) for a stroke too short to have one
  Vec2 normal;     // direction turned a quarter counter-clockwise: (-direction.y, direction.x)
  float t = 0.0f;  // growth, 0 (just drawn) to 1 (full width)

  static constexpr int kVertexCount = 8;
  static constexpr int kIndexCount = 18;
  static constexpr float kBaseHalfWidth = 4.5f;
  static constexpr float kGrowthHalfWidth = 1.8f;

  // 4.5 new, 6.3 at full growth.
  float HalfWidth() const { return t * kGrowthHalfWidth + kBaseHalfWidth; }

  // Writes the strip of three quads that draws this segment: a cap behind p1, the body, a cap ahead of
  // p2, all 2·HalfWidth() wide. The caps take u 0..0.499 and 0.501..1 of the brush image, the body the
  // narrow band between, and v runs across from the −normal side (0) to the +normal side (1), so a round
  // brush makes a capsule. Eight positions and UVs go to the arrays given, eighteen indices (counted from
  // `firstVertex`) to `indices`.
  void WriteMesh(Vec3* positions, Vec2* uvs, std::uint32_t* indices, std::uint32_t firstVertex) const;
};

}  // namespace db
