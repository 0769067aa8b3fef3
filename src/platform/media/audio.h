// Sound: clips, audio sources on scene objects and the mixer they play through. The mixer has the groups
// "Master", "Master/Music" and "Master/Effect"; each group's loudness is an exposed parameter in decibels
// ("MasterVolume", "MusicVolume", "EffectVolume", −80 = silent … 0 = full), and a source's loudness is
// its own volume times the gains of its group and every group above it. Playback itself is done by an
// AudioBackend (SDL2_mixer in the game); without one a recorder stands in, so logic tests run silently.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene.h"

namespace db {

// Decoded sound data. The backend keeps its samples in `backendData`.
class AudioClip {
 public:
  std::string name;
  std::string path;
  float length = 0.0f;  // seconds
  std::shared_ptr<void> backendData;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioMixer;

class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }  // "Master/Music"
  AudioMixerGroup* parent() const { return parent_; }
  AudioMixer* mixer() const { return mixer_; }
  // The exposed parameter that sets this group's loudness.
  const std::string& volumeParameter() const { return parameter_; }

 private:
  friend class AudioMixer;
  std::string name_;
  std::string path_;
  std::string parameter_;
  AudioMixerGroup* parent_ = nullptr;
  AudioMixer* mixer_ = nullptr;
};

class AudioMixer {
 public:
  static constexpr float kSilentDb = -80.0f;

  // The game's mixer, with the three groups and their parameters at 0 dB.
  static AudioMixer& Main();

  AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Adds a group under `parent` (nullptr = a root) driven by the exposed parameter `parameter`.
  AudioMixerGroup* AddGroup(std::string name, AudioMixerGroup* parent, std::string parameter);

  // Groups whose path is `path` or ends in "/" + `path`, in the order they were added; "" gives all.
  std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view path) const;
  AudioMixerGroup* FindGroup(std::string_view path) const;

  // Exposed parameters in decibels. Returns false for an unknown name (nothing changes).
  bool SetFloat(std::string_view name, float decibels);
  bool GetFloat(std::string_view name, float& decibels) const;

  // The linear gain a source in `group` gets from the mixer: the product of the group's and its
  // ancestors' gains (nullptr = no group = 1).
  float GroupGain(const AudioMixerGroup* group) const;
  // 10^(dB / 20), and exactly 0 at −80 dB and below.
  static float DecibelsToGain(float decibels);

  // Bumped by every parameter change, so playing sources can refresh their gains.
  std::uint64_t version() const { return version_; }

 private:
  struct Parameter {
    std::string name;
    float value = 0.0f;
  };
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::vector<Parameter> parameters_;
  std::uint64_t version_ = 0;
};

// Plays sounds. Voices are the backend's playing instances; 0 is never a voice.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Decodes `clip.path` into the clip (backendData, length). False with `error` set when it cannot.
  virtual bool LoadClip(AudioClip& clip, std::string& error) = 0;
  // Starts `clip` at linear gain 0..1; returns 0 when nothing could be started.
  virtual std::uint64_t Start(const AudioClip& clip, bool loop, float gain) = 0;
  virtual void SetGain(std::uint64_t voice, float gain) = 0;
  virtual void Pause(std::uint64_t voice) = 0;
  virtual void Resume(std::uint64_t voice) = 0;
  virtual void Stop(std::uint64_t voice) = 0;
  // Still sounding (or paused); false once stopped or a one-shot ran out.
  virtual bool IsActive(std::uint64_t voice) const = 0;

  static AudioBackend& Current();
  // nullptr restores the built-in recorder.
  static void SetCurrent(AudioBackend* backend);
};

// Remembers what would have been played. A one-shot counts as active until Advance has run past the
// clip's length; loops until stopped.
class RecordingAudioBackend : public AudioBackend {
 public:
  struct Voice {
    std::uint64_t id = 0;
    std::string clip;
    bool loop = false;
    float gain = 0.0f;
    float length = 0.0f;
    float elapsed = 0.0f;
    bool paused = false;
    bool stopped = false;
  };

  bool LoadClip(AudioClip& clip, std::string& error) override;
  std::uint64_t Start(const AudioClip& clip, bool loop, float gain) override;
  void SetGain(std::uint64_t voice, float gain) override;
  void Pause(std::uint64_t voice) override;
  void Resume(std::uint64_t voice) override;
  void Stop(std::uint64_t voice) override;
  bool IsActive(std::uint64_t voice) const override;

  void Advance(float seconds);
  const std::vector<Voice>& voices() const { return voices_; }
  const Voice* Find(std::uint64_t voice) const;
  void Reset() { voices_.clear(); }

 private:
  Voice* FindMutable(std::uint64_t voice);
  std::vector<Voice> voices_;
  std::uint64_t next_ = 1;
};

// A sound player on a scene object. Play restarts the clip on the source's own voice; PlayOneShot adds
// an overlapping voice that plays the clip once. Disabling or destroying the source stops all of it.
class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  AudioMixerGroup* outputAudioMixerGroup = nullptr;  // nullptr = straight out, no group
  float volume = 1.0f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
  // The main voice is sounding (not paused, not finished).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Gain that the source's voices get now: volume × mute × the mixer's group gain.
  float EffectiveGain() const;

  void Awake() override;
  void Update() override;  // follows mixer and volume changes, forgets finished one-shots
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void RefreshGains();
  std::uint64_t voice_ = 0;
  bool paused_ = false;
  struct OneShot {
    std::uint64_t voice = 0;
    float scale = 1.0f;
  };
  std::vector<OneShot> oneShots_;
  float appliedGain_ = -1.0f;
};

}  // namespace db
