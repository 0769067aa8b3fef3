// The resume point's fit rules: a point is applied only to the level, content and counts it was taken in.
#include <gtest/gtest.h>

#include "game/level_resume.h"

namespace db::testing {
namespace {

// Level and fingerprint are fixed at 2 and "abc", so a case makes them mismatch through the
// arguments given to Fits, not through the point. The remaining fields keep their defaults, so no
// progress inside an outline or area is involved.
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
    // Only a fragment of the reason is stored, so the wording around it may change freely.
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
    // A new string for each case, so a reason left by an earlier case cannot satisfy a later one.
    std::string why;
    EXPECT_EQ(c.point.Fits(c.level, c.print, 3, 4, why), c.fits) << ToJson(c.point);
    // Searching for "" succeeds in any string, so the fitting cases check the verdict and say
    // nothing about the reason text.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// The progress inside the outline or area being played is checked against it part by part: what does
// not fit is dropped alone (with its reason), the rest is kept as stored.
TEST(LevelResume, ProgressThatDoesNotFitItsOutlineOrAreaIsDroppedPartByPart) {
  // A stroke is a flat list of x, y pairs: this one runs (1,1), (5,5), (9,2). The reached entries
  // are indices into the area's 4 coverage points, so 0 and 3 are the lowest and highest that fit.
  const std::string fine = R"("areaStrokes":[[1,1,5,5,9,2]],"areaReached":[0,3])";
  // The object is left open on purpose: each case appends its own fields and the closing brace.
  const std::string colour = R"({"stage":"colour","outlinesDone":3,"currentChoice":1,)";
  struct Case {
    std::string text;
    bool keepsInk, keepsStrokes, keepsReached;
    const char* why;  // in the one line dropped, or "" for none
  };
  // Strokes and reached points depend on each other one way. When the strokes are dropped the
  // reached points go too, even a valid [0], because points without strokes do not fit. A bad
  // reached list, such as index 4 of 4 points or 2 given twice, goes alone and the strokes stay.
  // 5e39 is a valid JSON number but beyond the range of a float, so it counts as unreadable.
  const Case cases[] = {
      {R"({"stage":"line","outlinesDone":1,"outlineInked":12.5})", true, false, false, ""},
      {R"({"stage":"line","outlinesDone":1,"outlineInked":40})", false, false, false, "inked along an outline of 40"},
      {R"({"stage":"line","outlinesDone":1,"outlineInked":-1})", false, false, false, "outline's progress"},
      {R"({"stage":"line","outlinesDone":1,"outlineInked":"far"})", false, false, false, "cannot be read"},
      {colour + R"("outlineInked":3})", false, false, false, "colour stage"},
      {colour + fine + "}", false, true, true, ""},
      {R"({"stage":"colour","outlinesDone":3,"currentChoice":-1,)" + fine + "}", false, false, false, "no colour"},
      {colour + R"("areaStrokes":[[1,1,5]],"areaReached":[0]})", false, false, false, "3 coordinates"},
      {colour + R"("areaStrokes":[[1,1]],"areaReached":[0]})", false, false, false, "2 coordinates"},
      {colour + R"("areaStrokes":[[1,1,5,"x"]],"areaReached":[0]})", false, false, false, "cannot be read"},
      {colour + R"("areaStrokes":"1,1,5,5","areaReached":[0]})", false, false, false, "cannot be read"},
      {colour + R"("areaStrokes":[[1,1,5,5e39]],"areaReached":[0]})", false, false, false, "cannot be read"},
      {colour + R"("areaStrokes":[[1,1,500,5]],"areaReached":[0]})", false, false, false, "leaves the area"},
      {colour + R"("areaStrokes":[[1,1,5,5]],"areaReached":[0,4]})", false, true, false, "outside the area's 4"},
      {colour + R"("areaStrokes":[[1,1,5,5]],"areaReached":[2,2]})", false, true, false, "reached twice"},
      {colour + R"("areaStrokes":[[1,1,5,5]],"areaReached":[-1]})", false, true, false, "outside"},
      {colour + R"("areaReached":[1]})", false, false, false, "without strokes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> unread;
    // A field of the wrong type does not fail the whole parse: it is named in unread and the point
    // still comes back, hence the assertion holds for the malformed cases as well.
    std::optional<LevelResume> p = FromJson<LevelResume>(c.text, &unread);
    ASSERT_TRUE(p) << c.text;
    // Handed over so that TrimProgress can report an unreadable field. By then the field itself
    // looks just like one that was not stored.
    p->unread = unread;
    // Copied before trimming, as TrimProgress changes the point in place.
    const LevelResume before = *p;
    std::vector<std::string> dropped;
    // The outline being traced is 40 units long; the area has 4 coverage points in (0, 0)-(20, 20).
    p->TrimProgress(40.0f, 4, {0, 0, 20, 20}, dropped);
    EXPECT_EQ(p->outlineInked != 0.0f, c.keepsInk) << c.text;
    EXPECT_EQ(!p->areaStrokes.empty(), c.keepsStrokes) << c.text;
    EXPECT_EQ(!p->areaReached.empty(), c.keepsReached) << c.text;
    if (c.keepsStrokes) {
      // The whole value is compared, so a trim that removed a single stroke or coordinate would
      // fail here although the list is not empty.
      EXPECT_EQ(p->areaStrokes, before.areaStrokes) << c.text;
    }
    if (c.keepsReached) {
      EXPECT_EQ(p->areaReached, before.areaReached) << c.text;
    }
    if (*c.why == '\0') {
      // The streamed text is evaluated only when the check fails, which means dropped has an
      // entry, so front() is not reached on an empty vector.
      EXPECT_TRUE(dropped.empty()) << c.text << ": " << dropped.front();
    } else {
      // One line even where strokes and reached points both go: the second loss follows from the
      // first and is not reported separately.
      ASSERT_EQ(dropped.size(), 1u) << c.text;
      EXPECT_NE(dropped[0].find(c.why), std::string::npos) << c.text << ": " << dropped[0];
    }
  }
}

TEST(LevelResume, StrokesAreKeptToAHundredthAndReadBackAsPolylines) {
  LevelResume p;
  // The values cover rounding in each direction: 1.234 goes down to 1.23, -2.006 away from zero to
  // -2.01, and 9.999 carries over to 10.0.
  p.SetStrokes({{{1.234f, 5.0f}, {7.0f, -2.006f}, {9.999f, 0.0f}}, {{3, 3}, {4, 4}}});
  EXPECT_NE(ToJson(p).find(R"("areaStrokes":[[1.23,5.0,7.0,-2.01,10.0,0.0],[3.0,3.0,4.0,4.0]])"), std::string::npos) << ToJson(p);
  const auto back = FromJson<LevelResume>(ToJson(p))->Strokes();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].size(), 3u);
  // The loss is permanent: reading back gives the stored -2.01, not the -2.006 that was set.
  EXPECT_NEAR(back[0][1].y, -2.01f, 1e-6f);
  EXPECT_EQ(back[1][1], Vec2(4, 4));
}

TEST(LevelResume, FingerprintIsStableAndTellsContentsApart) {
  EXPECT_EQ(LevelResume::Fingerprint("house|5|"), LevelResume::Fingerprint("house|5|"));
  EXPECT_NE(LevelResume::Fingerprint("house|5|"), LevelResume::Fingerprint("house|6|"));
  // The length does not depend on the content; even an empty description gives 16 characters.
  EXPECT_EQ(LevelResume::Fingerprint("").size(), 16u);
}

}  // namespace
}  // namespace db::testing
