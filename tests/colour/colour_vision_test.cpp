#include "colour/colour_vision.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "colour/colour_names.h"

namespace db {
namespace {

constexpr Rgba Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1.0f};
}

// The primaries through the full-severity matrices, worked out by hand from the published coefficients:
// red seen with protanopia is a dark olive, green with deuteranopia a yellow, blue with tritanopia a teal.
TEST(ColourVision, SimulatedPrimariesMatchTheModel) {
  struct Case {
    Rgba in;
    Vision vision;
    int r, g, b;
  };
  const Case cases[] = {
      {{1, 0, 0, 1}, Vision::Protanopia, 109, 95, 0},
      {{0, 1, 0, 1}, Vision::Deuteranopia, 239, 214, 58},
      {{0, 0, 1, 1}, Vision::Tritanopia, 0, 107, 150},
      {{0.2f, 0.6f, 0.3f, 1}, Vision::Normal, 51, 153, 77},
  };
  for (const Case& c : cases) {
    Rgba out = ColourVision::Simulate(c.in, c.vision);
    SCOPED_TRACE(std::string(ColourVision::Name(c.vision)) + " of " + ColourVision::HexText(c.in));
    EXPECT_NEAR(out.r * 255.0f, c.r, 0.6f);
    EXPECT_NEAR(out.g * 255.0f, c.g, 0.6f);
    EXPECT_NEAR(out.b * 255.0f, c.b, 0.6f);
  }
  // Greys (white and black included) look the same to everyone.
  for (float v : {0.0f, 0.35f, 0.7f, 1.0f})
    for (Vision vision : ColourVision::kVisions) {
      Rgba out = ColourVision::Simulate({v, v, v, 1}, vision);
      EXPECT_NEAR(out.r, v, 1e-4f);
      EXPECT_NEAR(out.g, v, 1e-4f);
      EXPECT_NEAR(out.b, v, 1e-4f);
    }
  EXPECT_NEAR(ColourVision::DeltaE({1, 1, 1, 1}, {0, 0, 0, 1}), 100.0, 0.01);
}

// Offers of three colours as the content check sees them: each kind of colour blindness has its own
// confusions, and two colours with one name on the buttons are a confusion whatever their distance.
TEST(ColourVision, FindsThePairAPlayerCannotTellApart) {
  struct Case {
    const char* why;
    std::array<Rgba, 3> colours;
    std::optional<Vision> vision;  // nothing: all three pass
    int first, second;
    const char* shared;
  };
  const Case cases[] = {
      {"red, yellow and blue", {Hex(0xe63946), Hex(0xffd23f), Hex(0x1982c4)}, std::nullopt, 0, 0, ""},
      {"orange and green merge with deuteranopia", {Hex(0x21619d), Hex(0xff8c42), Hex(0x8ac926)},
       Vision::Deuteranopia, 1, 2, ""},
      {"amber and green merge with protanopia", {Hex(0xffbf00), Hex(0x8ac926), Hex(0x4361ee)}, Vision::Protanopia,
       0, 1, ""},
      {"green and teal merge with tritanopia", {Hex(0xff70a6), Hex(0x009500), Hex(0x2a9d8f)}, Vision::Tritanopia, 1,
       2, ""},
      {"two reds share a name", {Hex(0x1982c4), Hex(0xff0000), Hex(0xd02020)}, Vision::Normal, 1, 2, "Red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto found = ColourVision::FindConfusion(c.colours);
    ASSERT_EQ(found.has_value(), c.vision.has_value()) << (found ? ColourVision::Describe(c.colours, *found) : "");
    if (!found) continue;
    EXPECT_EQ(found->vision, *c.vision);
    EXPECT_EQ(found->first, c.first);
    EXPECT_EQ(found->second, c.second);
    EXPECT_EQ(found->sharedName, c.shared);
    if (found->sharedName.empty()) {
      EXPECT_LT(found->distance, ColourVision::kMinDistance);
    }
  }
  const std::array<Rgba, 3> teapot = {Hex(0x21619d), Hex(0xff8c42), Hex(0x8ac926)};
  EXPECT_EQ(ColourVision::Describe(teapot, *ColourVision::FindConfusion(teapot)),
            "#ff8c42 and #8ac926 look alike with deuteranopia (ΔE 3.5, below 10)");
}

TEST(ColourNames, NamesAColourByItsNearestEntry) {
  struct Case {
    unsigned rgb;
    const char* name;
  };
  const Case cases[] = {{0xffffff, "White"},   {0x000000, "Black"},      {0xff0000, "Red"},    {0xffff00, "Yellow"},
                        {0x00a000, "Green"},   {0xff8000, "Orange"},     {0x87ceeb, "Sky Blue"}, {0x808080, "Grey"},
                        {0xff69b4, "Pink"},    {0x8b4513, "Brown"},      {0x7030a0, "Purple"}, {0x1e2a68, "Navy"}};
  for (const Case& c : cases) EXPECT_EQ(ColourNames::NameOf(Hex(c.rgb)), c.name) << std::hex << c.rgb;
  // The buttons have room for two lines of up to ten letters.
  for (std::string_view n : ColourNames::All()) {
    EXPECT_LE(n.size(), 11u) << n;
    EXPECT_LE(std::min(n.size(), n.find(' ')), 10u) << n;
  }
}

}  // namespace
}  // namespace db
