// The game's audio through SDL2_mixer: clips are decoded into chunks, every voice is a mixer channel
// whose volume is the source's gain (mixer groups already folded in by the AudioSource).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/audio.h"

namespace db::sdl {

class SdlAudio final : public AudioBackend {
 public:
  // Opens the audio device (SDL's audio must be initialised). False with a reason when it cannot.
  bool Open(std::string& error);
  // Starts SDL's audio and opens the device, with the process's standard error silenced meanwhile: on a
  // machine without a sound device the sound libraries print their own complaints there, and the caller
  // reports the one reason returned instead. `subsystemStarted` tells whether SDL's audio must be quit.
  bool StartQuietly(bool& subsystemStarted, std::string& error);
  void Close();
  ~SdlAudio() override { Close(); }

  bool LoadClip(AudioClip& clip, std::string& error) override;
  std::uint64_t Start(const AudioClip& clip, bool loop, float gain) override;
  void SetGain(std::uint64_t voice, float gain) override;
  void Pause(std::uint64_t voice) override;
  void Resume(std::uint64_t voice) override;
  void Stop(std::uint64_t voice) override;
  bool IsActive(std::uint64_t voice) const override;

  int channelCount() const { return static_cast<int>(voices_.size()); }

 private:
  int Channel(std::uint64_t voice) const;
  bool open_ = false;
  std::vector<std::uint64_t> voices_;  // the voice each channel plays (0 = none)
  std::uint64_t next_ = 1;
};

}  // namespace db::sdl
