/*
 * Keeps a position as a segment plus the length walked and the length left on it. SetAsStartPoint
 * must run before the first step and again after the points change, because the last index and
 * first segment are cached there.
 */
#include "outline/move_along_path.h"

namespace db {

void MoveAlongPath::SetAsStartPoint() {
  isCompleted = false;
  currentIndex = 0;
  nextIndex = 1;
  currentLength = 0.0f;
  const std::size_t n = points ? points->size() : 0;
  lastIndex = static_cast<std::int32_t>(n) - 1;
  if (n < 2) {
    // Nothing to walk: the walk is over where it starts.
    currentPosition = startPoint = endPoint = n == 1 ? (*points)[0] : Vec2{};
    currentDirection = {};
    remainingLength = 0.0f;
    isCompleted = true;
    lastIndex = 0;
    return;
  }
  const std::vector<Vec2>& p = *points;
  currentPosition = startPoint = p[0];
  endPoint = p[1];
  remainingLength = Vec2::Distance(p[0], p[1]);
  // A segment too short to divide by gets a zero direction, which holds the position at its start.
  currentDirection = remainingLength > kDirectionEpsilon ? (p[1] - p[0]) / remainingLength : Vec2{};
}

void MoveAlongPath::Step(float distance) {
  if (isCompleted) return;
  if (!(distance >= 0.0f)) return;
  // A step ending exactly on a vertex stays on this segment with nothing remaining; the next
  // longer step crosses over.
  if (distance <= remainingLength) {
    currentLength += distance;
    remainingLength -= distance;
    currentPosition = startPoint + currentDirection * currentLength;
    return;
  }
  const std::vector<Vec2>& p = *points;
  float d = distance;
  float r = remainingLength;
  // With segments of 3 and 4 and 2 left on the first, a step of 5 enters the second with d = 3,
  // leaving 1.
  do {
    currentIndex = nextIndex;
    nextIndex = nextIndex + 1;
    if (currentIndex >= lastIndex) {
      isCompleted = true;
      currentPosition = p[static_cast<std::size_t>(lastIndex)];
      return;
    }
    startPoint = p[static_cast<std::size_t>(currentIndex)];
    endPoint = p[static_cast<std::size_t>(currentIndex) + 1];
    d -= r;
    r = Vec2::Distance(startPoint, endPoint);
    remainingLength = r;
  } while (d > r);
  currentDirection = r > kDirectionEpsilon ? (endPoint - startPoint) / r : Vec2{};
  currentLength = d;
  remainingLength = r - d;
  currentPosition = startPoint + currentDirection * d;
}

}  // namespace db
