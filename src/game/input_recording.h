// What a level needs to be played again exactly: the picture it was (template, content fingerprint,
// avatar, pencil skin), the seed the random source was given as its play began, the screen size the
// touches were in, the length of every frame and every pointer event with the frame it was applied in.
// The engine is deterministic given these, so a time-lapse costs a few bytes per touch.
//
// Stored as a small binary record (little-endian, varints, a checksum at the end). Decode takes bytes
// from the store or a file and refuses anything it cannot vouch for with a named fault: another kind of
// data, a newer format, a cut or damaged record, counts or values out of bounds. Its sizes are bounded
// before anything is allocated, so hostile bytes cost at most the bounds below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/input.h"

namespace db {

struct RecordedEvent {
  std::uint32_t frame = 0;  // frames since the play began (1 = the first frame after it)
  PointerEvent::Type type = PointerEvent::Type::Down;
  std::uint8_t fingerId = 0;
  Vec2 position;  // screen pixels, y up, as the input queue holds them

  bool operator==(const RecordedEvent&) const = default;
};

// A run of frames of one length (the fixed step of headless runs is one run; a window has many).
struct FrameRun {
  std::uint32_t count = 0;
  float seconds = 0.0f;

  bool operator==(const FrameRun&) const = default;
};

class InputRecording {
 public:
  static constexpr std::uint8_t kVersion = 2;  // 2 added `gallery`; 1 is read as a level
  // Bounds of a record: an hour of play at 60 frames a second, a touch event every few frames of it,
  // short names, screens up to 16384 px, fingers 0..31.
  static constexpr std::uint32_t kMaxFrames = 60u * 60u * 60u;
  static constexpr std::uint32_t kMaxEvents = 400'000u;
  static constexpr std::size_t kMaxNameBytes = 256;
  static constexpr std::uint32_t kMaxScreenSide = 16384;
  static constexpr std::uint8_t kMaxFingerId = 31;
  static constexpr float kMaxFrameSeconds = 1.0f / 3.0f;

  enum class Fault { None, NotARecording, NewerVersion, Truncated, Damaged, OutOfBounds, TrailingBytes };
  // "not a recording", "made by a newer version", ... (for messages and the dump).
  static std::string_view FaultName(Fault fault);

  std::int32_t level = 0;   // the level number, or the gallery picture's index from 0
  bool gallery = false;     // a gallery picture, not a regular level
  std::string picture;      // the level template's name
  std::string fingerprint;  // the built level's content fingerprint (see LevelResume::Fingerprint)
  std::string avatar;       // the avatar shown on the card
  std::int32_t skin = 0;    // the pencil skin
  std::uint32_t seed = 0;   // given to the random source as the play began
  std::uint32_t screenWidth = 0;
  std::uint32_t screenHeight = 0;
  std::vector<FrameRun> frames;
  std::vector<RecordedEvent> events;

  bool operator==(const InputRecording&) const = default;

  std::uint32_t FrameCount() const;
  // The length of frame `frame` (1-based as events count them); the last run's for frames past the end.
  float FrameSeconds(std::uint32_t frame) const;
  // Seconds of play the recording covers.
  double DurationSeconds() const;

  std::vector<std::uint8_t> Encode() const;
  // The recording in `bytes`, or nothing with `fault` set and `why` saying what was wrong in a few words.
  static std::optional<InputRecording> Decode(std::string_view bytes, Fault& fault, std::string& why);
};

}  // namespace db
