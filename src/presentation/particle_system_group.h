// Plays or stops a set of particle effects together, such as the confetti of the win panel.
#pragma once

#include <vector>

#include "platform/media/effects.h"
#include "platform/core/scene.h"

namespace db {

class ParticleSystemGroup : public Component {
 public:
  std::vector<Ref<ParticleSystem>> systems;

  // Starts every effect, in list order.
  void Play();
  // Stops every effect, in list order; particles already out finish their lives.
  void Stop();
};

}  // namespace db
