/*
 * Passes Play and Stop on to the listed effects, skipping empty references.
 */
#include "presentation/particle_system_group.h"

namespace db {

void ParticleSystemGroup::Play() {
  for (const auto& system : systems)
    if (system) system->Play();
}

void ParticleSystemGroup::Stop() {
  for (const auto& system : systems)
    if (system) system->Stop();
}

}  // namespace db
