/*
 * Pins down which table entry a level number leads to. Numbers inside the table map straight to
 * their entry, counting from 1, and numbers below 1 find nothing. Past the end, regular levels are
 * drawn at random from between the first and the last, while the gallery finds nothing. Tests that
 * depend on the draw seed Random first, which makes their counts repeatable.
 */
#include "game/level_collection.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/device.h"

namespace db {
namespace {

LevelCollection Collection(int levels, int gallery) {
  LevelCollection c;
  for (int i = 0; i < levels; ++i) c.levelTemplates.push_back(Prefab{"level" + std::to_string(i), {}});
  for (int i = 0; i < gallery; ++i) c.levelGalleryTemplates.push_back(Prefab{"gallery" + std::to_string(i), {}});
  return c;
}

// Turns a missing template into readable text, so a failed comparison prints "(none)" instead of
// reading through a null pointer.
std::string NameOf(const Prefab* p) { return p ? p->name : "(none)"; }

TEST(LevelCollection, LevelsWithinTheTableAreTheirEntries) {
  LevelCollection c = Collection(5, 2);
  EXPECT_EQ(NameOf(c.GetLevelTemplate(1, false)), "level0");
  EXPECT_EQ(NameOf(c.GetLevelTemplate(5, false)), "level4");
  // Gallery picture k is asked for as level k + 1.
  EXPECT_EQ(NameOf(c.GetLevelTemplate(0 + 1, true)), "gallery0");
  EXPECT_EQ(NameOf(c.GetLevelTemplate(1 + 1, true)), "gallery1");
}

TEST(LevelCollection, LookupsWithoutAnEntryFindNoTemplate) {
  LevelCollection c = Collection(5, 2);
  EXPECT_EQ(c.GetLevelTemplate(0, false), nullptr);
  EXPECT_EQ(c.GetLevelTemplate(-3, false), nullptr);
  EXPECT_EQ(c.GetLevelTemplate(0, true), nullptr);
  EXPECT_EQ(c.GetLevelTemplate(3, true), nullptr);  // gallery index 2 of 2
  EXPECT_EQ(Collection(0, 0).GetLevelTemplate(4, false), nullptr);
}

TEST(LevelCollection, PastTheEndNeverTheFirstOrLastAndEveryMiddleOneComes) {
  Random::Seed(1234);
  LevelCollection c = Collection(6, 0);
  std::map<std::string, int> seen;
  // Asks for levels 7 to 56, all past the end of six entries. An even draw gives each of the four
  // middle levels about 500 of the 2000 calls, so the bound of 350 leaves ample room for chance.
  for (int i = 0; i < 2000; ++i) ++seen[NameOf(c.GetLevelTemplate(7 + i % 50, false))];
  EXPECT_EQ(seen.count("level0"), 0u);
  EXPECT_EQ(seen.count("level5"), 0u);
  for (const char* middle : {"level1", "level2", "level3", "level4"}) EXPECT_GT(seen[middle], 350) << middle;
}

TEST(LevelCollection, PastTheEndOfThreeIsAlwaysTheMiddle) {
  Random::Seed(99);
  LevelCollection c = Collection(3, 0);
  // Three entries leave level1 as the only candidate, whatever the seed or the number asked for.
  for (int level : {4, 5, 100, 1000000}) EXPECT_EQ(NameOf(c.GetLevelTemplate(level, false)), "level1");
}

TEST(LevelCollection, PastTheEndOfOneOrTwoReplaysTheLast) {
  // There is no level between the first and the last to draw from.
  EXPECT_EQ(NameOf(Collection(1, 0).GetLevelTemplate(2, false)), "level0");
  EXPECT_EQ(NameOf(Collection(2, 0).GetLevelTemplate(3, false)), "level1");
}

TEST(LevelCollection, TheDrawIsMadeAnewOnEveryCall) {
  Random::Seed(7);
  LevelCollection c = Collection(10, 0);
  std::map<std::string, int> seen;
  // The same number is asked for each time, so different names can only come from a new draw per
  // call.
  for (int i = 0; i < 50; ++i) ++seen[NameOf(c.GetLevelTemplate(11, false))];
  EXPECT_GT(seen.size(), 3u);
}

}  // namespace
}  // namespace db
