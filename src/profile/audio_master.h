// The game's audio settings: maps the master, music and effect groups to their mixer groups and exposed
// parameters, and sets their loudness from a 0..1 volume and an on/off flag. One shared instance, loaded
// from the named asset "AudioMasterInstance" on first use and kept for the whole process.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "profile/audio_group.h"
#include "profile/audio_volume.h"

namespace db {

class AudioMixer;
class AudioMixerGroup;

class AudioMaster {
 public:
  using AudioVolume = db::AudioVolume;
  static constexpr std::string_view kAssetPath = "AudioMasterInstance";

  // Set in the asset: the mixer whose groups and parameters the table drives.
  AudioMixer* audioMixer = nullptr;
  // Indexed by AudioGroup; built by Initialize.
  std::vector<AudioVolume> audioGroupVolumes;

  // The shared instance, loaded and initialised on the first call. Throws std::runtime_error when the
  // asset cannot be loaded or its mixer lacks one of the three groups: the game cannot start without them.
  static AudioMaster& GetInstance();
  static bool IsInstanceReady() { return instance_ != nullptr; }

  // Builds the table: every group at volume 1, enabled. Does not touch the mixer.
  void Initialize();

  AudioMixerGroup* GetAudioMixerGroup(AudioGroup group) const;
  void SetVolume(AudioGroup group, float value);
  void SetEnabled(AudioGroup group, bool flag);
  float GetVolume(AudioGroup group) const;
  bool IsEnabled(AudioGroup group) const;

  // How the asset is loaded. The built-in loader knows "AudioMasterInstance": settings over the game's
  // mixer (AudioMixer::Main()). A loader returns nullptr for a path it does not know. nullptr restores the
  // built-in loader.
  using AssetLoader = std::function<std::unique_ptr<AudioMaster>(std::string_view path)>;
  static void SetAssetLoader(AssetLoader loader);
  static std::unique_ptr<AudioMaster> LoadBuiltInAsset(std::string_view path);

  // Drops the shared instance and restores the built-in loader (tests only).
  static void ResetForTests();

 private:
  const AudioVolume* Entry(AudioGroup group) const;
  AudioVolume* Entry(AudioGroup group);
  static inline std::unique_ptr<AudioMaster> instance_;
};

}  // namespace db
