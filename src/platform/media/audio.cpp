/*
 * Plays clips through a replaceable backend and works out how loud each should be. A source
 * combines its own volume with the gains of its mixer group and that group's parents, passes the
 * result to the backend, and keeps the voice id it gets back, where 0 means no voice. Changes to
 * volume, mute or mixer reach voices that are already playing at the source's next Update. When no
 * backend is installed, a built-in recorder stands in: it makes no sound, but keeps a list of
 * voices whose time moves only when it is advanced.
 */
#include "platform/media/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace db {

namespace {

// Returns a reference to the pointer, so the same function serves for reading and for installing.
AudioBackend*& InstalledBackend() {
  static AudioBackend* backend = nullptr;
  return backend;
}

RecordingAudioBackend& BuiltInRecorder() {
  static RecordingAudioBackend recorder;
  return recorder;
}

std::uint32_t ReadLE(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  // The lowest byte comes first in the file, so the loop runs from the last byte down: 44 AC 00 00
  // in hex becomes 0xAC44, or 44100.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The length in seconds of a PCM WAV file, from its header; false with a reason when it is not one.
bool WavLength(const std::string& path, float& seconds, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    error = path + " is not a WAV file";
    return false;
  }
  std::uint32_t byteRate = 0;
  // Walks the chunks, each an eight-byte header of id and size followed by its data, until the
  // sound data turns up or the file ends.
  while (true) {
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    std::uint32_t size = ReadLE(head + 4, 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) break;
      byteRate = ReadLE(fmt + 8, 4);
      // Skips what is left of the chunk plus the padding byte that follows an odd size: a size of
      // 18 skips 2 more bytes.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(head, "data", 4) == 0) {
      // The format chunk must come before the data; without its byte rate the length cannot be
      // worked out and the division would be by zero.
      if (byteRate == 0) break;
      // For example, 176400 bytes at 88200 bytes per second last 2 seconds.
      seconds = static_cast<float>(size) / static_cast<float>(byteRate);
      return true;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  error = path + " has no readable sound data";
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Mixer

AudioMixer& AudioMixer::Main() {
  // Built once on first use and never deleted, so its group pointers stay valid until the program
  // ends. The master comes first because the other groups need it as their parent.
  static AudioMixer* mixer = [] {
    auto* m = new AudioMixer();
    AudioMixerGroup* master = m->AddGroup("Master", nullptr, "MasterVolume");
    m->AddGroup("Music", master, "MusicVolume");
    m->AddGroup("Effect", master, "EffectVolume");
    return m;
  }();
  return *mixer;
}

AudioMixer::AudioMixer() = default;

AudioMixerGroup* AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent, std::string parameter) {
  auto g = std::make_unique<AudioMixerGroup>();
  g->name_ = name;
  g->path_ = parent ? parent->path_ + "/" + name : name;
  g->parameter_ = parameter;
  g->parent_ = parent;
  g->mixer_ = this;
  groups_.push_back(std::move(g));
  if (!parameter.empty()) {
    // Groups may share a parameter, which is then stored once. A new one starts at 0 dB, a gain of
    // 1.
    bool known = std::any_of(parameters_.begin(), parameters_.end(),
                             [&](const Parameter& p) { return p.name == parameter; });
    if (!known) parameters_.push_back({parameter, 0.0f});
  }
  return groups_.back().get();
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view path) const {
  std::vector<AudioMixerGroup*> out;
  for (const auto& g : groups_) {
    const std::string& p = g->path_;
    // Matches the full path or its trailing whole parts: "Music" finds "Master/Music", but the
    // slash check keeps it from matching "Master/OldMusic". An empty path matches every group.
    bool match = path.empty() || p == path ||
                 (p.size() > path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
                  p[p.size() - path.size() - 1] == '/');
    if (match) out.push_back(g.get());
  }
  return out;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view path) const {
  auto all = FindMatchingGroups(path);
  return all.empty() ? nullptr : all.front();
}

// An unknown name is refused rather than created, so the group that uses the parameter has to be
// added first.
bool AudioMixer::SetFloat(std::string_view name, float decibels) {
  for (Parameter& p : parameters_)
    if (p.name == name) {
      p.value = decibels;
      ++version_;
      return true;
    }
  return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) {
      decibels = p.value;
      return true;
    }
  return false;
}

float AudioMixer::DecibelsToGain(float decibels) {
  if (!(decibels > kSilentDb)) return 0.0f;  // also NaN
  // Every 20 dB is a factor of ten: 0 dB gives 1 and -20 dB gives 0.1. The cap at 24 dB limits the
  // gain to about 15.8.
  return std::pow(10.0f, std::min(decibels, 24.0f) / 20.0f);
}

float AudioMixer::GroupGain(const AudioMixerGroup* group) const {
  float gain = 1.0f;
  // Multiplying the gains up the parent chain adds their decibels: -20 dB under a master at -20 dB
  // gives 0.1 * 0.1 = 0.01. A silent parent silences everything below it, and a null group gives
  // 1.
  for (const AudioMixerGroup* g = group; g; g = g->parent()) {
    float db = 0.0f;
    if (!g->volumeParameter().empty()) g->mixer()->GetFloat(g->volumeParameter(), db);
    gain *= DecibelsToGain(db);
  }
  return gain;
}

// ---------------------------------------------------------------------------------------------------
// Backends

AudioBackend& AudioBackend::Current() {
  AudioBackend* b = InstalledBackend();
  return b ? *b : BuiltInRecorder();
}

// The backend is not owned, and nullptr brings the built-in recorder back. Voice ids belong to the
// backend that issued them, so swap while no source holds a voice.
void AudioBackend::SetCurrent(AudioBackend* backend) { InstalledBackend() = backend; }

bool RecordingAudioBackend::LoadClip(AudioClip& clip, std::string& error) {
  float seconds = 0.0f;
  if (!WavLength(clip.path, seconds, error)) return false;
  clip.length = seconds;
  return true;
}

std::uint64_t RecordingAudioBackend::Start(const AudioClip& clip, bool loop, float gain) {
  Voice v;
  v.id = next_++;
  v.clip = clip.name;
  v.loop = loop;
  v.gain = gain;
  v.length = clip.length;
  voices_.push_back(v);
  return v.id;
}

RecordingAudioBackend::Voice* RecordingAudioBackend::FindMutable(std::uint64_t voice) {
  for (Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::Find(std::uint64_t voice) const {
  for (const Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

void RecordingAudioBackend::SetGain(std::uint64_t voice, float gain) {
  if (Voice* v = FindMutable(voice)) v->gain = gain;
}
void RecordingAudioBackend::Pause(std::uint64_t voice) {
  if (Voice* v = FindMutable(voice)) v->paused = true;
}
void RecordingAudioBackend::Resume(std::uint64_t voice) {
  if (Voice* v = FindMutable(voice)) v->paused = false;
}
void RecordingAudioBackend::Stop(std::uint64_t voice) {
  // The voice is marked, not removed, so it can still be found afterwards.
  if (Voice* v = FindMutable(voice)) v->stopped = true;
}

bool RecordingAudioBackend::IsActive(std::uint64_t voice) const {
  const Voice* v = Find(voice);
  // A looping voice ends only by being stopped, and a paused one still counts as active. An
  // unknown id is inactive.
  return v && !v->stopped && (v->loop || v->elapsed < v->length);
}

void RecordingAudioBackend::Advance(float seconds) {
  for (Voice& v : voices_)
    if (!v.paused && !v.stopped) v.elapsed += seconds;
}

// ---------------------------------------------------------------------------------------------------
// AudioSource

float AudioSource::EffectiveGain() const {
  if (mute) return 0.0f;
  // Volume is limited before the mixer gain is applied, so a group set above 0 dB can still lift
  // the result over 1.
  float g = std::clamp(volume, 0.0f, 1.0f);
  if (outputAudioMixerGroup) g *= outputAudioMixerGroup->mixer()->GroupGain(outputAudioMixerGroup);
  return g;
}

void AudioSource::Play() {
  if (!isActiveAndEnabled() || !clip) return;
  AudioBackend& b = AudioBackend::Current();
  // The old voice is stopped first, so a source has one main voice at a time and playing again
  // restarts the clip.
  if (voice_) b.Stop(voice_);
  paused_ = false;
  appliedGain_ = EffectiveGain();
  voice_ = b.Start(*clip, loop, appliedGain_);
}

void AudioSource::Pause() {
  if (!voice_ || paused_) return;
  AudioBackend::Current().Pause(voice_);
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!voice_ || !paused_) return;
  AudioBackend::Current().Resume(voice_);
  paused_ = false;
}

void AudioSource::Stop() {
  if (voice_) AudioBackend::Current().Stop(voice_);
  voice_ = 0;
  paused_ = false;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!isActiveAndEnabled() || !oneShot) return;
  // The scale is kept with the voice so that later gain changes can apply it again.
  float scale = std::max(0.0f, volumeScale);
  // A gain of 0.5 with a scale of 3 would be 1.5 and is capped at 1.
  std::uint64_t v = AudioBackend::Current().Start(*oneShot, false, std::min(1.0f, EffectiveGain() * scale));
  if (v) oneShots_.push_back({v, scale});
}

bool AudioSource::isPlaying() const {
  // One-shots do not count here; only the main voice does.
  return voice_ && !paused_ && AudioBackend::Current().IsActive(voice_);
}

void AudioSource::RefreshGains() {
  float g = EffectiveGain();
  // Spares the backend any calls while nothing has changed.
  if (g == appliedGain_) return;
  appliedGain_ = g;
  AudioBackend& b = AudioBackend::Current();
  if (voice_) b.SetGain(voice_, g);
  for (const OneShot& o : oneShots_) b.SetGain(o.voice, std::min(1.0f, g * o.scale));
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::Update() {
  AudioBackend& b = AudioBackend::Current();
  // Finished one-shots are dropped first, so the refresh below reaches only voices still active.
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [&](const OneShot& o) { return !b.IsActive(o.voice); }),
                  oneShots_.end());
  RefreshGains();
}

// The voice ids are forgotten as well, so enabling the source again does not resume its sounds.
void AudioSource::OnDisable() {
  Stop();
  AudioBackend& b = AudioBackend::Current();
  for (const OneShot& o : oneShots_) b.Stop(o.voice);
  oneShots_.clear();
}

// Running this after an earlier disable does no harm, as no voices are left to stop.
void AudioSource::OnDestroy() { OnDisable(); }

}  // namespace db
