// One outline of the picture, traced in one go but made of strokes: takes the distance the pencil
// advanced, inks the current stroke, moves on when it is finished, and answers where the ink ends.
#pragma once

#include <span>
#include <vector>

#include "outline/sub_outline.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class MasterOutline : public Component {
 public:
  Prefab subOutlineTemplate;  // the stroke template (with its guide child)
  std::vector<SubOutline*> subOutlines;
  int currentSubOutlineIndex = 0;
  float totalLength = 0.0f;
  Vec2 startPosition;
  Vec2 startDirection;
  Vec2 endPosition;
  Vec2 endDirection;
  Vec2 center;
  Vec2 size;

  // One stroke per curve, in order, as children of this object. Strokes of an earlier call are destroyed.
  void Initialize(std::span<const SplineCurve> curves);
  // Inks the current stroke; distance left past a stroke's end is dropped, the next frame continues
  // from the next stroke's first point.
  void Draw(float distance);
  // True when the last stroke is completed (and for an outline without strokes).
  bool IsCompleted() const;
  float GetDrawLength() const;
  Vec2 GetCurrentPosition() const;
  Vec2 GetStartPosition() const { return startPosition; }
  Vec2 GetEndPosition() const { return endPosition; }
  Vec2 GetStartDirection() const { return startDirection; }
  Vec2 GetEndDirection() const { return endDirection; }

  void ResetState();
  void ForceCompleted();
  // Inks a fresh outline from its start to `length` along it, as if traced that far in one go: the
  // strokes before that point completed, the one it falls in inked up to it. A length of the whole
  // outline or more completes it.
  void InkTo(float length);
  void SetDotsVisible(bool flag);
  void SetLineMaterial(const MaterialPtr& m);
};

}  // namespace db
