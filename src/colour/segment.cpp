/*
 * Computes a segment's delta and squared length once, then measures point distances by projecting
 * onto it.
 */
#include "colour/segment.h"

namespace db {

Segment Segment::Between(Vec2 start, Vec2 end) {
  const Vec2 delta = end - start;
  return {start, end, delta, delta.SqrLength()};
}

float Segment::GetDistance(Vec2 p) const {
  const Vec2 fromStart = p - start;
  const float c = Vec2::Dot(fromStart, delta);
  // A zero-length segment gives c = 0 and returns here, before the division below.
  if (c <= 0.0f) return fromStart.Length();
  if (c > deltaMagnitudeSquare) return (p - end).Length();
  return (fromStart - delta * (c / deltaMagnitudeSquare)).Length();
}

}  // namespace db
