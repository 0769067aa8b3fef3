/*
 * Plays clips on SDL_mixer channels and gives callers voice numbers instead of channel numbers.
 * LoadClip decodes a clip's file into a chunk held in its backendData; Start plays that chunk and
 * records a fresh voice number in voices_ at the channel's index. The later calls find the channel
 * by searching for that number, so once a channel is reused the old number matches nothing and the
 * call has no effect. The device must be open before clips can load or start.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace db::sdl {

namespace {
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 128;

void FreeChunk(void* p) {
  if (p) Mix_FreeChunk(static_cast<Mix_Chunk*>(p));
}
// Points the standard error at /dev/null for its lifetime.
class StderrSilenced {
 public:
  StderrSilenced() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a saved descriptor the redirection could not be undone, so it is skipped.
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~StderrSilenced() {
    // Flushed before the restore, so text still buffered goes to /dev/null too.
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  StderrSilenced(const StderrSilenced&) = delete;
  StderrSilenced& operator=(const StderrSilenced&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace

bool SdlAudio::StartQuietly(bool& subsystemStarted, std::string& error) {
  StderrSilenced quiet;
  // Stays true when Open fails afterwards, so the caller still knows to quit the subsystem.
  subsystemStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!subsystemStarted) {
    error = SDL_GetError();
    return false;
  }
  return Open(error);
}

bool SdlAudio::Open(std::string& error) {
  if (open_) return true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    error = Mix_GetError();
    return false;
  }
  // One slot per channel actually allocated, all marked free.
  voices_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
  open_ = true;
  return true;
}

void SdlAudio::Close() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  voices_.clear();
  open_ = false;
}

bool SdlAudio::LoadClip(AudioClip& clip, std::string& error) {
  if (!open_) {
    error = "audio is not open";
    return false;
  }
  Mix_Chunk* chunk = Mix_LoadWAV(clip.path.c_str());
  if (!chunk) {
    error = Mix_GetError();
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
  float bytesPerSecond = static_cast<float>(freq) * static_cast<float>(channels) * static_cast<float>(bytesPerSample);
  // The chunk is already in the device's output format, so its byte count gives the time. At 44100
  // Hz, stereo, 16-bit, a second takes 176400 bytes, and 352800 bytes last 2 seconds.
  clip.length = bytesPerSecond > 0.0f ? static_cast<float>(chunk->alen) / bytesPerSecond : 0.0f;
  clip.backendData = std::shared_ptr<void>(chunk, FreeChunk);
  return true;
}

std::uint64_t SdlAudio::Start(const AudioClip& clip, bool loop, float gain) {
  if (!open_ || !clip.backendData) return 0;
  auto* chunk = static_cast<Mix_Chunk*>(clip.backendData.get());
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 && static_cast<int>(voices_.size()) < kMaxChannels) {
    // Every channel is busy: open more rather than drop the sound.
    int n = Mix_AllocateChannels(std::min(kMaxChannels, static_cast<int>(voices_.size()) + 16));
    voices_.resize(static_cast<std::size_t>(n), 0);
    ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (ch < 0) return 0;
  // A channel keeps the volume of its previous sound, so it is set on every start. A gain of 0.5
  // becomes 64 out of 128.
  Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  if (static_cast<std::size_t>(ch) >= voices_.size()) voices_.resize(static_cast<std::size_t>(ch) + 1, 0);
  std::uint64_t id = next_++;
  voices_[static_cast<std::size_t>(ch)] = id;
  return id;
}

int SdlAudio::Channel(std::uint64_t voice) const {
  // Free slots hold 0, so searching for voice 0 would wrongly match an idle channel.
  if (!voice) return -1;
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i] == voice) return static_cast<int>(i);
  return -1;
}

void SdlAudio::SetGain(std::uint64_t voice, float gain) {
  int ch = Channel(voice);
  if (ch >= 0) Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudio::Pause(std::uint64_t voice) {
  int ch = Channel(voice);
  if (ch >= 0) Mix_Pause(ch);
}

void SdlAudio::Resume(std::uint64_t voice) {
  int ch = Channel(voice);
  if (ch >= 0) Mix_Resume(ch);
}

void SdlAudio::Stop(std::uint64_t voice) {
  int ch = Channel(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  voices_[static_cast<std::size_t>(ch)] = 0;
}

// A sound that ends by itself leaves its number in voices_, so the mixer is asked as well. A
// paused voice still counts as active.
bool SdlAudio::IsActive(std::uint64_t voice) const {
  int ch = Channel(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

}  // namespace db::sdl
