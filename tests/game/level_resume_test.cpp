// The resume point's fit rules: a point is applied only to the level, content and counts it was taken in.
#include <gtest/gtest.h>

#include "game/level_resume.h"

namespace db::testing {
namespace {

LevelResume Point(const char* stage, int outlines, std::vector<std::int32_t> areas, int current) {
  LevelResume p;
  p.level = 2;
  p.fingerprint = "abc";
  p.stage = stage;
  p.outlinesDone = outlines;
  p.areaChoices = std::move(areas);
  p.currentChoice = current;
  return p;
}

TEST(LevelResume, FitsOnlyTheLevelContentAndCountsItWasTakenIn) {
  struct Case {
    LevelResume point;
    int level;
    const char* print;
    bool fits;
    const char* why;
  };
  // The built level: 3 outlines, 4 areas.
  const Case cases[] = {
      {Point("line", 0, {}, -1), 2, "abc", true, ""},
      {Point("line", 3, {}, -1), 2, "abc", true, ""},
      {Point("colour", 3, {0, 2, 1}, 1), 2, "abc", true, ""},
      {Point("colour", 3, {}, -1), 2, "abc", true, ""},
      {Point("line", 1, {}, -1), 3, "abc", false, "not level 3"},
      {Point("line", 1, {}, -1), 2, "abd", false, "content has changed"},
      {Point("paint", 1, {}, -1), 2, "abc", false, "stage"},
      {Point("line", 4, {}, -1), 2, "abc", false, "outlines done of 3"},
      {Point("line", -1, {}, -1), 2, "abc", false, "outlines done of 3"},
      {Point("line", 2, {0}, -1), 2, "abc", false, "colours in the line stage"},
      {Point("colour", 2, {0}, -1), 2, "abc", false, "before every outline"},
      {Point("colour", 3, {0, 0, 0, 0}, -1), 2, "abc", false, "areas done of 4"},
      {Point("colour", 3, {0}, 3), 2, "abc", false, "current colour 3"},
      {Point("colour", 3, {0, 7}, -1), 2, "abc", false, "colour 7 is not a button"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(c.point.Fits(c.level, c.print, 3, 4, why), c.fits) << ToJson(c.point);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(LevelResume, FingerprintIsStableAndTellsContentsApart) {
  EXPECT_EQ(LevelResume::Fingerprint("house|5|"), LevelResume::Fingerprint("house|5|"));
  EXPECT_NE(LevelResume::Fingerprint("house|5|"), LevelResume::Fingerprint("house|6|"));
  EXPECT_EQ(LevelResume::Fingerprint("").size(), 16u);
}

}  // namespace
}  // namespace db::testing
