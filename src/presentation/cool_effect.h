// The word of praise that pops up over the picture each time an outline is traced or an area is
// coloured: the words are shown in turn, tilted at random; a traced outline adds a firework and a trail.
#pragma once

#include <vector>

#include "platform/media/effects.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class CoolEffect : public Component {
 public:
  static constexpr float kMinTiltDegrees = -30.0f;
  static constexpr float kMaxTiltDegrees = 50.0f;

  Ref<Animation> animation;  // its default clip animates the word's appearance
  Ref<ParticleSystem> pfxFirework;
  Ref<ParticleSystem> pfxWordTail;
  Ref<SpriteRenderer> wordRenderer;
  std::vector<SpritePtr> coolWorldSprites;  // at least one
  int currentWordIndex = 0;

  // Pops the next word at `position` (local); particles only when `useForLine`.
  void Play(Vec3 position, bool useForLine);
};

}  // namespace db
