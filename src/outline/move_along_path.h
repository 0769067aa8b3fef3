// The cursor that runs along one stroke while the player traces it: the stroke hands it the distance
// the pencil advanced each frame and reads back where the ink ends and whether the stroke is finished.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/types.h"

namespace db {

class MoveAlongPath {
 public:
  // The polyline, owned by the stroke and shared (not copied); it must outlive the walker's use.
  const std::vector<Vec2>* points = nullptr;
  Vec2 currentPosition;
  Vec2 startPoint;
  Vec2 endPoint;
  Vec2 currentDirection;
  float remainingLength = 0.0f;
  float currentLength = 0.0f;
  bool isCompleted = false;
  std::int32_t lastIndex = 0;
  std::int32_t currentIndex = 0;
  std::int32_t nextIndex = 0;

  // Puts the walker on the first vertex of the polyline. A polyline of one vertex is walked at once
  // (completed on that vertex); without points the walker is completed at the origin.
  void SetAsStartPoint();
  // Advances by arc length. Negative or NaN distances change nothing. A step that runs past the last
  // vertex completes the walk there and drops what is left of the distance.
  void Step(float distance);
};

}  // namespace db
