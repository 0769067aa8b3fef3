/*
 * Keeps a volume and a flag, and recomputes the mixer parameter from both whenever either is set.
 */
#include "profile/audio_volume.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/media/audio.h"

namespace db {

AudioVolume::AudioVolume(AudioMixer* mixer, std::string_view groupPath, std::string parameterName, float volume_,
                         bool enabled_)
    : name(std::move(parameterName)), volume(volume_), enabled(enabled_), audioMixer(mixer) {
  if (mixer) {
    std::vector<AudioMixerGroup*> groups = mixer->FindMatchingGroups(groupPath);
    // Without a match the group stays null, which AudioMaster::Initialize turns into an exception.
    if (!groups.empty()) audioMixerGroup = groups.front();
  }
}

// The value is stored unclamped: after 1.5, Volume() returns 1.5 while the mixer gets 0 dB.
void AudioVolume::SetVolume(float value) {
  volume = value;
  UpdateEffect();
}

void AudioVolume::SetEnabled(bool flag) {
  enabled = flag;
  UpdateEffect();
}

void AudioVolume::UpdateEffect() const {
  if (audioMixer) audioMixer->SetFloat(name, Decibels(volume, enabled));
}

// An enabled 0.25 gives 0.25 * 80 - 80 = -60 dB.
float AudioVolume::Decibels(float volume, bool enabled) {
  float v = enabled ? volume : 0.0f;
  if (v < 0.0f) return kSilentDecibels;
  return std::min(v, 1.0f) * 80.0f - 80.0f;
}

}  // namespace db
