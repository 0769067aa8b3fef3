// One mixer group's loudness as the game sees it: a 0..1 volume and an on/off flag, turned into the
// decibels of the group's exposed mixer parameter (linear in decibels: 1 = 0 dB, 0.5 = -40 dB, 0 = -80 dB).
#pragma once

#include <string>
#include <string_view>

namespace db {

class AudioMixer;
class AudioMixerGroup;

class AudioVolume {
 public:
  static constexpr float kSilentDecibels = -80.0f;

  std::string name;  // the exposed parameter this entry drives
  float volume = 1.0f;
  bool enabled = true;
  AudioMixerGroup* audioMixerGroup = nullptr;
  AudioMixer* audioMixer = nullptr;

  AudioVolume() = default;
  // Takes the first group of `mixer` whose path matches `groupPath`; does not touch the mixer.
  AudioVolume(AudioMixer* mixer, std::string_view groupPath, std::string parameterName, float volume,
              bool enabled);

  float Volume() const { return volume; }
  void SetVolume(float value);
  bool Enabled() const { return enabled; }
  void SetEnabled(bool flag);

  // Writes the decibel value to the exposed parameter.
  void UpdateEffect() const;
  // The decibels for a volume and flag: off or below 0 is silence, above 1 is full.
  static float Decibels(float volume, bool enabled);
};

}  // namespace db
