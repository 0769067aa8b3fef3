/*
 * Packs a recorded play into bytes, unpacks it again and works out its frame timing. Encode writes
 * the header fields, the frame runs and the events through Writer, then a checksum over all of
 * that. Decode tests the opening bytes, the version and the checksum before it reads the body
 * through Reader in the same field order, so a change to one needs the matching change to the
 * other. Events are checked against the total length of the runs, which must therefore come first.
 */
#include "game/input_recording.h"

#include <bit>
#include <cmath>

namespace db {

namespace {

constexpr char kMagic[4] = {'D', 'B', 'I', 'R'};
// A coordinate stored as a whole number when it is one and this small (mouse and most touch input).
constexpr float kWholeLimit = 1 << 24;

// An event's head byte: bits 0-1 hold the type, bit 2 says the position is in whole-number form,
// bits 3-7 hold the finger. Type 1 in whole form with finger 2 is 1 | 4 | 16 = 21.
enum HeadBits : std::uint8_t { kTypeMask = 0x03, kWhole = 0x04, kFingerShift = 3 };

std::uint32_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint32_t h = 2166136261u;  // 32-bit FNV-1a
  for (std::size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

// Small numbers of either sign become small unsigned ones, which keeps their varints short: 0, -1,
// 1, -2 become 0, 1, 2, 3. A plain cast would make -1 take five bytes.
std::uint32_t ZigZag(std::int32_t v) {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
// The low bit is the sign: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
std::int32_t UnZigZag(std::uint32_t v) {
  return static_cast<std::int32_t>(v >> 1) ^ -static_cast<std::int32_t>(v & 1u);
}

// Below the limit a whole float survives the trip through a 32-bit integer exactly. NaN and
// infinity fail the comparison with the limit and so are written as raw bits.
bool IsWhole(float v) { return std::abs(v) < kWholeLimit && v == std::floor(v); }

class Writer {
 public:
  std::vector<std::uint8_t> bytes;

  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 is written as
  // 0xAC 0x02.
  void Var(std::uint32_t v) {
    while (v >= 0x80) {
      bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  void Str(const std::string& s) {
    const std::size_t n = std::min(s.size(), InputRecording::kMaxNameBytes);
    Var(static_cast<std::uint32_t>(n));
    bytes.insert(bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
};

// Running out of bytes is remembered, and number reads after it return zero without moving on, so
// a caller can read several fields and test ok() once.
class Reader {
 public:
  explicit Reader(std::string_view b) : p_(reinterpret_cast<const std::uint8_t*>(b.data())), end_(p_ + b.size()) {}

  bool ok() const { return ok_; }
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return *p_++;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(*p_++) << (8 * i);
    return v;
  }
  // At most five bytes; a longer one is out of bounds, not a reason to read on.
  std::uint32_t Var() {
    std::uint32_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (!Need(1)) return 0;
      const std::uint8_t b = *p_++;
      if (shift == 28 && (b & 0xF0) != 0) {
        overflow_ = true;
        return 0;
      }
      v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    overflow_ = true;
    return 0;
  }
  bool Str(std::string& out) {
    const std::uint32_t n = Var();
    if (!ok_) return false;
    // ok() stays true here, which is how Decode tells a name over the limit from a record that
    // ends too early.
    if (n > InputRecording::kMaxNameBytes) return false;
    if (!Need(n)) return false;
    out.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }
  bool overflowed() const { return overflow_; }

 private:
  bool Need(std::size_t n) {
    if (!ok_ || left() < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool ok_ = true;
  bool overflow_ = false;
};

}  // namespace

std::string_view InputRecording::FaultName(Fault fault) {
  switch (fault) {
    case Fault::None: return "none";
    case Fault::NotARecording: return "not a recording";
    case Fault::NewerVersion: return "made by a newer version";
    case Fault::Truncated: return "cut short";
    case Fault::Damaged: return "damaged";
    case Fault::OutOfBounds: return "out of bounds";
    case Fault::TrailingBytes: return "has bytes after its end";
  }
  return "unknown";
}

std::uint32_t InputRecording::FrameCount() const {
  std::uint64_t n = 0;
  for (const FrameRun& r : frames) n += r.count;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
}

// `end` is the number of the last frame in the runs so far: with runs of 3 and 2 frames, frame 3
// takes the first length and frame 4 the second. Frame 0 gets the first run's length, and a
// recording without frames gives 0.
float InputRecording::FrameSeconds(std::uint32_t frame) const {
  if (frames.empty()) return 0.0f;
  std::uint64_t end = 0;
  for (const FrameRun& r : frames) {
    end += r.count;
    if (frame <= end) return r.seconds;
  }
  return frames.back().seconds;
}

double InputRecording::DurationSeconds() const {
  double s = 0.0;
  for (const FrameRun& r : frames) s += static_cast<double>(r.count) * static_cast<double>(r.seconds);
  return s;
}

// Writes the newest layout whatever the recording was read from, and checks no bounds: a screen
// width of zero is written here and refused by Decode.
std::vector<std::uint8_t> InputRecording::Encode() const {
  Writer w;
  w.bytes.reserve(64 + events.size() * 4 + frames.size() * 5);
  for (char c : kMagic) w.U8(static_cast<std::uint8_t>(c));
  w.U8(kVersion);
  w.Var(ZigZag(level));
  w.U8(gallery ? 1 : 0);
  w.Str(picture);
  w.Str(fingerprint);
  w.Str(avatar);
  w.Var(ZigZag(skin));
  w.U32(seed);
  w.Var(screenWidth);
  w.Var(screenHeight);
  w.Var(static_cast<std::uint32_t>(frames.size()));
  for (const FrameRun& r : frames) {
    w.Var(r.count);
    w.U32(std::bit_cast<std::uint32_t>(r.seconds));
  }
  w.Var(static_cast<std::uint32_t>(events.size()));
  // Frames 5, 5, 9 are stored as 5, 0, 4, so events must be sorted by frame. One out of order
  // would wrap to a huge difference, and Decode would refuse it as outside the frames.
  std::uint32_t previous = 0;
  for (const RecordedEvent& e : events) {
    w.Var(e.frame - previous);
    previous = e.frame;
    const bool cancel = e.type == PointerEvent::Type::Cancel;
    // Both coordinates share one form, so a fraction in either sends both as floats. Cancel has no
    // position and keeps the bit clear, as Decode demands.
    const bool whole = !cancel && IsWhole(e.position.x) && IsWhole(e.position.y);
    w.U8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(e.type) | (whole ? kWhole : 0) |
                                   (std::min(e.fingerId, kMaxFingerId) << kFingerShift)));
    if (cancel) continue;
    if (whole) {
      w.Var(ZigZag(static_cast<std::int32_t>(e.position.x)));
      w.Var(ZigZag(static_cast<std::int32_t>(e.position.y)));
    } else {
      w.U32(std::bit_cast<std::uint32_t>(e.position.x));
      w.U32(std::bit_cast<std::uint32_t>(e.position.y));
    }
  }
  w.U32(Checksum(w.bytes.data(), w.bytes.size()));
  // The vector is a member of w, so without the move it would be copied.
  return std::move(w.bytes);
}

std::optional<InputRecording> InputRecording::Decode(std::string_view bytes, Fault& fault, std::string& why) {
  auto fail = [&](Fault f, std::string text) {
    fault = f;
    why = std::move(text);
    return std::nullopt;
  };
  fault = Fault::None;
  why.clear();
  if (bytes.size() < 5 || bytes.substr(0, 4) != std::string_view(kMagic, 4))
    return fail(Fault::NotARecording, "it does not start as a recording does");
  const auto version = static_cast<std::uint8_t>(bytes[4]);
  // Tested before the checksum, so that a newer format is named as such even if the rest of it is
  // laid out differently.
  if (version > kVersion)
    return fail(Fault::NewerVersion, "format version " + std::to_string(version) + ", this game reads up to " +
                                         std::to_string(kVersion));
  if (version == 0) return fail(Fault::Damaged, "format version 0");
  if (bytes.size() < 9) return fail(Fault::Truncated, "no room for its checksum");
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  {
    Reader tail(bytes.substr(bytes.size() - 4));
    if (tail.U32() != Checksum(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()))
      return fail(Fault::Damaged, "its checksum does not match");
  }

  InputRecording r;
  Reader in(body.substr(5));
  auto cut = [&] { return fail(in.overflowed() ? Fault::OutOfBounds : Fault::Truncated, "it ends inside its data"); };
  r.level = UnZigZag(in.Var());
  if (version >= 2) {
    const std::uint8_t kind = in.U8();
    if (!in.ok()) return cut();
    if (kind > 1) return fail(Fault::Damaged, "a picture of kind " + std::to_string(kind));
    r.gallery = kind == 1;
  }
  if (!in.Str(r.picture) || !in.Str(r.fingerprint) || !in.Str(r.avatar)) {
    if (!in.ok()) return cut();
    return fail(Fault::OutOfBounds, "a name longer than " + std::to_string(kMaxNameBytes) + " bytes");
  }
  r.skin = UnZigZag(in.Var());
  r.seed = in.U32();
  r.screenWidth = in.Var();
  r.screenHeight = in.Var();
  if (!in.ok()) return cut();
  if (r.screenWidth == 0 || r.screenHeight == 0 || r.screenWidth > kMaxScreenSide || r.screenHeight > kMaxScreenSide)
    return fail(Fault::OutOfBounds, "a screen of " + std::to_string(r.screenWidth) + "x" +
                                        std::to_string(r.screenHeight));

  const std::uint32_t runs = in.Var();
  if (!in.ok()) return cut();
  // Every run takes at least five bytes: more runs than that are a lie, whatever the bound says.
  if (runs > kMaxFrames || runs > in.left() / 5) return fail(Fault::OutOfBounds, std::to_string(runs) + " frame runs");
  r.frames.reserve(runs);
  std::uint64_t frameCount = 0;
  for (std::uint32_t i = 0; i < runs; ++i) {
    FrameRun run;
    run.count = in.Var();
    run.seconds = std::bit_cast<float>(in.U32());
    if (!in.ok()) return cut();
    frameCount += run.count;
    if (run.count == 0 || frameCount > kMaxFrames)
      return fail(Fault::OutOfBounds, "more than " + std::to_string(kMaxFrames) + " frames, or an empty run");
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(run.seconds > 0.0f && run.seconds <= kMaxFrameSeconds))
      return fail(Fault::OutOfBounds, "a frame of " + std::to_string(run.seconds) + " s");
    r.frames.push_back(run);
  }

  const std::uint32_t count = in.Var();
  if (!in.ok()) return cut();
  // The smallest event is a Cancel: one byte of frame difference and one head byte.
  if (count > kMaxEvents || count > in.left() / 2) return fail(Fault::OutOfBounds, std::to_string(count) + " events");
  r.events.reserve(count);
  std::uint64_t frame = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    RecordedEvent e;
    frame += in.Var();
    const std::uint8_t head = in.U8();
    if (!in.ok()) return cut();
    e.type = static_cast<PointerEvent::Type>(head & kTypeMask);
    e.fingerId = static_cast<std::uint8_t>(head >> kFingerShift);
    if (e.type != PointerEvent::Type::Cancel) {
      if (head & kWhole) {
        // Braces fix the order of evaluation, so x is read before y.
        e.position = {static_cast<float>(UnZigZag(in.Var())), static_cast<float>(UnZigZag(in.Var()))};
      } else {
        e.position = {std::bit_cast<float>(in.U32()), std::bit_cast<float>(in.U32())};
      }
      if (!in.ok()) return cut();
      if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) || std::abs(e.position.x) > 1e6f ||
          std::abs(e.position.y) > 1e6f)
        return fail(Fault::OutOfBounds, "event " + std::to_string(i + 1) + " is off any screen");
    } else if (head & kWhole) {
      return fail(Fault::Damaged, "event " + std::to_string(i + 1) + " has an unknown form");
    }
    // Tested while still 64 bits wide, so the narrowing below cannot lose anything.
    if (frame == 0 || frame > frameCount)
      return fail(Fault::OutOfBounds, "event " + std::to_string(i + 1) + " falls outside the recorded frames");
    e.frame = static_cast<std::uint32_t>(frame);
    r.events.push_back(e);
  }
  if (in.left() != 0) return fail(Fault::TrailingBytes, std::to_string(in.left()) + " bytes after the events");
  return r;
}

}  // namespace db
