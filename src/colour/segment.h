// A whole scribble stroke as a line segment, for the coverage test of a colour area: how far a coverage
// point lies from the stroke.
#pragma once

#include "platform/core/types.h"

namespace db {

struct Segment {
  Vec2 start;
  Vec2 end;
  Vec2 delta;                         // end - start
  float deltaMagnitudeSquare = 0.0f;  // |delta|²

  static Segment Between(Vec2 start, Vec2 end);

  // Distance from `p` to the nearest point of the segment: to `start` for a point before it (and for a
  // segment of no length), to `end` for one beyond it, otherwise to its foot on the segment.
  float GetDistance(Vec2 p) const;
};

}  // namespace db
