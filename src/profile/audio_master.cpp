/*
 * Looks up the AudioVolume of a group in a table indexed by the enum value and passes each volume,
 * flag or mixer group request to it. The shared instance comes from a replaceable loader, and
 * Initialize must have filled the table before a request has any effect. A loader set after the
 * instance exists is not used until that instance is dropped.
 */
#include "profile/audio_master.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/media/audio.h"

namespace db {

namespace {

struct GroupEntry {
  AudioGroup group;
  const char* path;
  const char* parameter;
};

// In the order the table is filled.
constexpr GroupEntry kGroups[] = {
    {AudioGroup::Master, "Master", "MasterVolume"},
    {AudioGroup::Effect, "Master/Effect", "EffectVolume"},
    {AudioGroup::Music, "Master/Music", "MusicVolume"},
};

// Being a function-local static, the loader is ready even if another unit calls during static
// initialisation.
AudioMaster::AssetLoader& Loader() {
  static AudioMaster::AssetLoader loader = &AudioMaster::LoadBuiltInAsset;
  return loader;
}

}  // namespace

// The instance is stored only after Initialize succeeds, so a throw leaves it empty and the next
// call loads again.
AudioMaster& AudioMaster::GetInstance() {
  if (!instance_) {
    std::unique_ptr<AudioMaster> loaded = Loader()(kAssetPath);
    if (!loaded) throw std::runtime_error("audio settings \"" + std::string(kAssetPath) + "\" cannot be loaded");
    loaded->Initialize();
    instance_ = std::move(loaded);
  }
  return *instance_;
}

void AudioMaster::Initialize() {
  // Sizing the table first lets the entries arrive in any order: Effect (2) is filled before Music
  // (1).
  audioGroupVolumes.assign(kAudioGroupCount, AudioVolume{});
  for (const GroupEntry& g : kGroups) {
    AudioVolume entry(audioMixer, g.path, g.parameter, 1.0f, true);
    if (!entry.audioMixerGroup) {
      throw std::runtime_error("audio settings \"" + std::string(kAssetPath) + "\": the mixer has no group \"" +
                               g.path + "\"");
    }
    audioGroupVolumes[static_cast<std::size_t>(g.group)] = std::move(entry);
  }
}

// A negative group becomes a huge index and fails the same range check as one that is too large.
// Before Initialize the table is empty, so every group gives nullptr; setters then do nothing and
// getters return 0 or false.
const AudioVolume* AudioMaster::Entry(AudioGroup group) const {
  auto index = static_cast<std::size_t>(group);
  return index < audioGroupVolumes.size() ? &audioGroupVolumes[index] : nullptr;
}

AudioVolume* AudioMaster::Entry(AudioGroup group) {
  return const_cast<AudioVolume*>(static_cast<const AudioMaster*>(this)->Entry(group));
}

AudioMixerGroup* AudioMaster::GetAudioMixerGroup(AudioGroup group) const {
  const AudioVolume* e = Entry(group);
  return e ? e->audioMixerGroup : nullptr;
}

void AudioMaster::SetVolume(AudioGroup group, float value) {
  if (AudioVolume* e = Entry(group)) e->SetVolume(value);
}

void AudioMaster::SetEnabled(AudioGroup group, bool flag) {
  if (AudioVolume* e = Entry(group)) e->SetEnabled(flag);
}

float AudioMaster::GetVolume(AudioGroup group) const {
  const AudioVolume* e = Entry(group);
  return e ? e->Volume() : 0.0f;
}

bool AudioMaster::IsEnabled(AudioGroup group) const {
  const AudioVolume* e = Entry(group);
  return e && e->Enabled();
}

void AudioMaster::SetAssetLoader(AssetLoader loader) {
  // An empty function is swapped for the built-in loader, so GetInstance always has something to
  // call.
  Loader() = loader ? std::move(loader) : AssetLoader(&AudioMaster::LoadBuiltInAsset);
}

std::unique_ptr<AudioMaster> AudioMaster::LoadBuiltInAsset(std::string_view path) {
  if (path != kAssetPath) return nullptr;
  auto asset = std::make_unique<AudioMaster>();
  asset->audioMixer = &AudioMixer::Main();
  return asset;
}

void AudioMaster::ResetForTests() {
  instance_.reset();
  SetAssetLoader(nullptr);
}

}  // namespace db
