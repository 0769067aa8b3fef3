// The time-lapse record: what is written reads back the same, and bytes that are not a whole record of
// ours are refused with the fault that names what is wrong, never read past their end.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "game/input_recording.h"

namespace db::testing {
namespace {

InputRecording Sample() {
  InputRecording r;
  r.level = 12;
  r.picture = "sun";
  r.fingerprint = "d9401246238ba273";
  r.avatar = "Luna";
  r.skin = 3;
  r.seed = 0xDEADBEEF;
  r.screenWidth = 1080;
  r.screenHeight = 1920;
  r.frames = {{600, 1.0f / 60.0f}, {1, 0.031f}, {40, 1.0f / 60.0f}};
  r.events = {
      {1, PointerEvent::Type::Down, 0, {540.0f, 960.0f}},       // whole pixels (the mouse)
      {1, PointerEvent::Type::Move, 0, {541.25f, -3.5f}},       // fractions (a touch screen, a script)
      {300, PointerEvent::Type::Up, 0, {-20.0f, 4000.0f}},
      {301, PointerEvent::Type::Down, 31, {65535.0f, 0.0f}},  // the largest finger, far off the screen
      {641, PointerEvent::Type::Cancel, 31, {}},
  };
  return r;
}

std::string Bytes(const InputRecording& r) {
  std::vector<std::uint8_t> b = r.Encode();
  return std::string(b.begin(), b.end());
}

// The checksum over everything before it, as the writer puts it: a changed byte with its checksum made
// good again reaches the structural checks.
std::string Resealed(std::string body) {
  std::uint32_t h = 2166136261u;
  for (char c : body.substr(0, body.size() - 4)) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  for (int i = 0; i < 4; ++i) body[body.size() - 4 + i] = static_cast<char>(h >> (8 * i));
  return body;
}

TEST(InputRecording, WhatIsWrittenReadsBackTheSameAndStaysSmall) {
  const InputRecording r = Sample();
  const std::string bytes = Bytes(r);
  InputRecording::Fault fault;
  std::string why;
  auto back = InputRecording::Decode(bytes, fault, why);
  ASSERT_TRUE(back) << InputRecording::FaultName(fault) << ": " << why;
  EXPECT_EQ(*back, r);
  EXPECT_EQ(back->FrameCount(), 641u);
  EXPECT_FLOAT_EQ(back->FrameSeconds(601), 0.031f);
  EXPECT_FLOAT_EQ(back->FrameSeconds(641), 1.0f / 60.0f);
  EXPECT_NEAR(back->DurationSeconds(), 640.0 / 60.0 + 0.031, 1e-4);
  // A header, three runs and five events: whole pixels take a byte or two, fractions four each.
  EXPECT_LT(bytes.size(), 110u);

  InputRecording picture = Sample();
  picture.gallery = true;
  picture.level = 0;
  auto gallery = InputRecording::Decode(Bytes(picture), fault, why);
  ASSERT_TRUE(gallery) << why;
  EXPECT_EQ(*gallery, picture);
}

// Version 1 had no kind byte after the level: its records are levels.
TEST(InputRecording, AVersionOneRecordReadsAsALevel) {
  InputRecording picture = Sample();
  picture.gallery = true;
  const std::string v2 = Bytes(picture);
  std::string v1 = v2.substr(0, 4) + '\x01' + v2.substr(5, 1) + v2.substr(7);
  InputRecording::Fault fault;
  std::string why;
  auto back = InputRecording::Decode(Resealed(v1), fault, why);
  ASSERT_TRUE(back) << InputRecording::FaultName(fault) << ": " << why;
  EXPECT_FALSE(back->gallery);
  EXPECT_EQ(back->level, 12);
  EXPECT_EQ(back->events, picture.events);
}

TEST(InputRecording, RefusesWhatIsNotAWholeRecordWithANamedFault) {
  using Fault = InputRecording::Fault;
  const std::string good = Bytes(Sample());
  std::string newer = good;
  newer[4] = InputRecording::kVersion + 1;
  std::string flipped = good;
  flipped[20] = static_cast<char>(flipped[20] ^ 0x40);
  // Offsets of the header's fields in Sample(): magic 4, version 1, level 1, kind 1, "sun" 4,
  // fingerprint 17, "Luna" 5, skin 1, seed 4, width 2, height 2 = the frame-run count at 42.
  const std::size_t runsAt = 42;
  std::string unknownKind = good;
  unknownKind[6] = 2;
  ASSERT_EQ(static_cast<std::uint8_t>(good[runsAt]), 3u);
  std::string manyRuns = good;
  manyRuns[runsAt] = 0x7F;
  std::string zeroWidth = good;
  zeroWidth[38] = 0;  // width 1080 is 0xB8 0x08: a zero there ends it early, so everything after shifts
  std::string longFrame = good;
  const auto third = std::bit_cast<std::uint32_t>(0.5f);
  std::memcpy(&longFrame[runsAt + 1 + 2], &third, 4);  // the first run's length (its count 600 takes two bytes)
  std::string trailing = good.substr(0, good.size() - 4) + "x" + good.substr(good.size() - 4);

  struct Case {
    const char* what;
    std::string bytes;
    Fault fault;
  };
  const Case cases[] = {
      {"empty", "", Fault::NotARecording},
      {"another file", "\x89PNG\r\n\x1a\n0000", Fault::NotARecording},
      {"a newer format", newer, Fault::NewerVersion},
      {"version 0", Resealed(std::string(good.substr(0, 4)) + '\0' + good.substr(5)), Fault::Damaged},
      {"magic and version only", good.substr(0, 5), Fault::Truncated},
      {"a flipped bit", flipped, Fault::Damaged},
      {"cut before its checksum", good.substr(0, good.size() - 1), Fault::Damaged},
      {"cut inside the events, resealed", Resealed(good.substr(0, good.size() - 9) + "0000"), Fault::Truncated},
      {"more runs than bytes", Resealed(manyRuns), Fault::OutOfBounds},
      {"a zero-width screen", Resealed(zeroWidth), Fault::OutOfBounds},
      {"a kind of picture it does not know", Resealed(unknownKind), Fault::Damaged},
      {"a frame of half a second", Resealed(longFrame), Fault::OutOfBounds},
      {"bytes after the events", Resealed(trailing), Fault::TrailingBytes},
  };
  for (const Case& c : cases) {
    Fault fault = Fault::None;
    std::string why;
    EXPECT_FALSE(InputRecording::Decode(c.bytes, fault, why)) << c.what;
    EXPECT_EQ(fault, c.fault) << c.what << ": got " << InputRecording::FaultName(fault) << " (" << why << ")";
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(InputRecording, BoundsHoldBeforeAnythingIsAllocated) {
  // A valid record whose counts lie: an event count far past the bytes that follow, and an event after
  // the last recorded frame.
  InputRecording r = Sample();
  std::string bytes = Bytes(r);
  InputRecording::Fault fault;
  std::string why;

  InputRecording late = r;
  late.events.back().frame = 642;
  EXPECT_FALSE(InputRecording::Decode(Bytes(late), fault, why));
  EXPECT_EQ(fault, InputRecording::Fault::OutOfBounds) << why;

  InputRecording noFrames = r;
  noFrames.frames.clear();
  EXPECT_FALSE(InputRecording::Decode(Bytes(noFrames), fault, why));
  EXPECT_EQ(fault, InputRecording::Fault::OutOfBounds) << why;

  // The event count is the varint right after the runs: 42 + 1 + (2 + 4) + (1 + 4) + (1 + 4) = 59.
  std::string lying = bytes;
  ASSERT_EQ(static_cast<std::uint8_t>(lying[59]), 5u);
  lying[59] = 0x7F;
  EXPECT_FALSE(InputRecording::Decode(Resealed(lying), fault, why));
  EXPECT_EQ(fault, InputRecording::Fault::OutOfBounds) << why;
}

}  // namespace
}  // namespace db::testing
