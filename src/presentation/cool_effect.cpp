/*
 * Poses the word object, starts its effects and steps through the sprite list.
 */
#include "presentation/cool_effect.h"

#include "platform/core/device.h"

namespace db {

void CoolEffect::Play(Vec3 position, bool useForLine) {
  Transform& t = transform();
  t.localPosition = position;
  t.localEulerAngles = {0.0f, 0.0f, Random::Range(kMinTiltDegrees, kMaxTiltDegrees)};
  if (useForLine) {
    pfxFirework->Play();
    pfxWordTail->Play();
  }
  animation->Play();
  wordRenderer->sprite = coolWorldSprites[static_cast<std::size_t>(currentWordIndex)];
  // Wraps by the list's size, which therefore must not be zero: three sprites give 0, 1, 2, 0.
  currentWordIndex = (currentWordIndex + 1) % static_cast<int>(coolWorldSprites.size());
}

}  // namespace db
