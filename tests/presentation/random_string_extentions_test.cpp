/*
 * Checks the encouragement phrases and the way one of them is picked at random. Expected copies of
 * the three lists are compared with the real ones first, and the draw tests then judge each phrase
 * against the copies. A draw takes a 32-bit seed from a replaceable source and turns it into a
 * list index. The WordDraws fixture installs a counting source to make draws repeatable, while the
 * last test goes back to the engine's random source. That source is shared by the whole process,
 * so whoever replaces it has to clear it again.
 */
#include "presentation/random_string_extentions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/device.h"

namespace db {
namespace {

// The lists as they must read, byte for byte; the typographic apostrophe is written out as its UTF-8 bytes.
const std::vector<std::string> kStart = {
    "Here we go!", "Let\xE2\x80\x99s do it!", "Come on!", "Give it a try!", "Let\xE2\x80\x99s get it!",
    "Just do it!", "Go for it!", "Why not?", "Keep up the good work!", "Keep it up!", "Hang in there!",
    "Go on!", "Let\xE2\x80\x99s go!",
};

// The repeat matters: WONDERFUL! stands twice, so the 71 entries hold 70 distinct phrases. The
// apostrophes here are all plain ASCII.
const std::vector<std::string> kPerfect = {
    "OUT OF SIGHT!", "EXCELLENT!", "UNBELIEVABLE WORK!", "TWO THUMBS UP!", "YOU'VE GOT IT!",
    "OUTSTANDING PERFORMANCE!", "YOUR HELP COUNTS!", "BRAVO!", "EXCEPTIONAL!", "WONDERFUL!", "YOU'RE SPECIAL!",
    "FANTASTIC WORK!", "YOU SHOULD BE PROUD!", "STUPENDOUS!", "SENSATIONAL!", "A+ WORK!",
    "WHAT AN IMAGINATION!", "AWESOME!", "IT COULDN'T BE BETTER!", "TAKE A BOW!", "SUPER JOB!", "WELL DONE!",
    "YOU'RE INSPIRING!", "HOW ARTISTIC!", "HIGH FIVE!", "EXTRA SPECIAL WORK!", "WOW!", "SPECTACULAR WORK!",
    "FAR OUT!", "HOW EXTRAORDINARY!", "THAT'S INCREDIBLE!", "5 STAR WORK!", "YOU'RE SUPER!",
    "YOU'RE THE GREATEST!", "SWEET!", "GREAT EFFORT!", "HOW ORIGINAL!", "WHAT A GENIUS!", "WAY TO GO!",
    "CONGRATULATIONS!", "MAGNIFICENT!", "OUTSTANDING EFFORT!", "NEAT WORK!", "I LOVE IT!", "BEAUTIFUL!",
    "CLEVER!", "BRILLIANT!", "THAT'S PERFECT!", "RIGHT ON!", "YOUR BEST WORK!", "EXPRESSIVE!", "WICKED!",
    "INCOMPARABLE!", "INCREDIBLE!", "GREAT JOB!", "STUNNING!", "YOU ROCK!", "THAT'S THE WAY!",
    "A JOB WELL DONE!", "RADICAL!", "WONDERFUL!", "SUPER DUPER!", "GREAT DEDICATION!", "TOP NOTCH!",
    "SPECTACULAR!", "GOOD TRY!", "VERY COURAGEOUS!", "GREAT ENTHUSIASM!", "LOVELY!", "VERY RESOURCEFUL!",
    "IT'S A MASTERPIECE!",
};

// Both apostrophes occur here: the three-byte one in the REALLY REMARKABLE entry, the plain one in
// the contractions after it. A hex escape swallows any hex digits that follow it, so \x99 may
// stand before S but not directly before a letter such as E.
const std::vector<std::string> kOther = {
    "WAY TO GO!", "NOW YOU HAVE GOT IT!", "YOU FIGURED IT OUT!", "NICE TRY!", "NICE WORK!", "OK!",
    "YOU ARE ON TARGET!", "YOU CAN DO BETTER!", "GOOD JOB!", "WELL DONE!",
    "THAT\xE2\x80\x99S REALLY REMARKABLE.", "ALRIGHT!", "KEEP ON TRYING!", "REMARKABLE!", "RIGHT ON!", "COOL!",
    "NICE GOING!", "YOU CAN DO IT!", "YOU'VE MADE PROGRESS!", "YOU'VE IMPROVED!", "KEEP IT UP!", "NICE ONE!",
    "YOU'RE GETTING BETTER!", "GOOD!", "KEEP UP THE GOOD WORK!", "AMAZING EFFORT!", "YOU TRIED HARD!",
};

// Turns the pointers into strings so that EXPECT_EQ compares the text and not the addresses.
std::vector<std::string> AsStrings(std::span<const char* const> list) { return {list.begin(), list.end()}; }

TEST(RandomStringExtentions, ListsReadExactlyInOrder) {
  EXPECT_EQ(AsStrings(RandomStringExtentions::StartWords()), kStart);
  EXPECT_EQ(AsStrings(RandomStringExtentions::PerfectPraiseWords()), kPerfect);
  EXPECT_EQ(AsStrings(RandomStringExtentions::OtherPraiseWords()), kOther);
  // The counts are pinned separately because a phrase dropped from both the class and the copy
  // above would still compare equal.
  EXPECT_EQ(kStart.size(), 13u);
  EXPECT_EQ(kPerfect.size(), 71u);
  EXPECT_EQ(kOther.size(), 27u);
}

// Scans the expected copies, which the test above ties to the real lists. Matches are collected in
// list order, start, perfect, other, so the expected vectors must keep that order too.
TEST(RandomStringExtentions, TypographicApostropheAndFullStopOnlyWhereWritten) {
  std::vector<std::string> curly, fullStop;
  for (const auto* list : {&kStart, &kPerfect, &kOther})
    for (const std::string& s : *list) {
      if (s.find("\xE2\x80\x99") != std::string::npos) curly.push_back(s);
      if (s.back() == '.') fullStop.push_back(s);
    }
  EXPECT_EQ(curly, (std::vector<std::string>{"Let\xE2\x80\x99s do it!", "Let\xE2\x80\x99s get it!",
                                             "Let\xE2\x80\x99s go!", "THAT\xE2\x80\x99S REALLY REMARKABLE."}));
  EXPECT_EQ(fullStop, (std::vector<std::string>{"THAT\xE2\x80\x99S REALLY REMARKABLE."}));
}

class WordDraws : public ::testing::Test {
 protected:
  void SetUp() override {
    std::uint32_t next = 1;
    // The lambda owns its counter, so it stays valid after SetUp returns, and each test starts
    // again from 1. The product wraps modulo 2^32: the first seeds are 2654435761 and 1013904226.
    // As the multiplier is odd, no seed repeats before the counter itself wraps.
    RandomStringExtentions::SetSeedSource([next]() mutable { return next++ * 2654435761u; });
  }
  // An empty source brings back the engine's random numbers; otherwise the counter would leak into
  // tests that run later.
  void TearDown() override { RandomStringExtentions::SetSeedSource({}); }

  template <class Draw>
  std::map<std::string, int> Count(int n, Draw draw) {
    std::map<std::string, int> counts;
    for (int i = 0; i < n; ++i) ++counts[draw()];
    return counts;
  }
};

TEST_F(WordDraws, EachDrawComesFromTheRightList) {
  struct Case {
    const char* name;
    const std::vector<std::string>* list;
    std::string (*draw)();
  };
  const Case cases[] = {
      {"start", &kStart, [] { return RandomStringExtentions::GetRandomStartWords(); }},
      {"perfect", &kPerfect, [] { return RandomStringExtentions::GetRandomPraiseWords(true); }},
      {"other", &kOther, [] { return RandomStringExtentions::GetRandomPraiseWords(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With 71 entries, 4000 draws give each about 56 hits, so a reachable phrase is practically
    // certain to show up.
    auto counts = Count(4000, c.draw);
    for (const auto& [word, n] : counts)
      EXPECT_NE(std::find(c.list->begin(), c.list->end(), word), c.list->end()) << word;
    // Every distinct entry of the list comes up.
    std::vector<std::string> distinct = *c.list;
    // std::unique drops only neighbouring equals, hence the sort. For the perfect list 71 entries
    // shrink to 70, the number of keys the map must have.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(counts.size(), distinct.size());
  }
  // An entry found only in the perfect list never praises an imperfect result.
  auto other = Count(4000, [] { return RandomStringExtentions::GetRandomPraiseWords(false); });
  EXPECT_EQ(other.count("BRAVO!"), 0u);
  EXPECT_EQ(other.count("IT'S A MASTERPIECE!"), 0u);
}

TEST_F(WordDraws, SharesFollowTheListsWithRepeatsWeighingDouble) {
  // A thousand draws per entry: about 1000 for BRAVO! and 2000 for WONDERFUL!. The accepted
  // shares, roughly 0.010 to 0.018 and 0.022 to 0.034, do not overlap, so a list without its
  // repeat would fail.
  const int n = 71000;
  auto perfect = Count(n, [] { return RandomStringExtentions::GetRandomPraiseWords(true); });
  EXPECT_NEAR(perfect["WONDERFUL!"] / static_cast<double>(n), 2.0 / 71.0, 0.006);
  EXPECT_NEAR(perfect["BRAVO!"] / static_cast<double>(n), 1.0 / 71.0, 0.004);
  auto start = Count(13000, [] { return RandomStringExtentions::GetRandomStartWords(); });
  for (const std::string& w : kStart) EXPECT_NEAR(start[w] / 13000.0, 1.0 / 13.0, 0.02) << w;
}

TEST(RandomStringExtentions, PickIndexIsUniformAndInRange) {
  std::vector<int> hits(7, 0);
  for (std::uint32_t seed = 0; seed < 70000; ++seed) {
    std::size_t i = RandomStringExtentions::PickIndex(seed, 7);
    // Has to be an ASSERT: the index is used to write into hits on the next line.
    ASSERT_LT(i, 7u);
    ++hits[i];
  }
  for (int h : hits) EXPECT_NEAR(h, 10000, 400);
  // One entry leaves no choice, and a count of zero also yields 0, so a caller with an empty list
  // must not use the result as an index.
  EXPECT_EQ(RandomStringExtentions::PickIndex(123, 1), 0u);
  EXPECT_EQ(RandomStringExtentions::PickIndex(123, 0), 0u);
}

TEST(RandomStringExtentions, SeedsComeFromTheEngineRandomSourceByDefault) {
  RandomStringExtentions::SetSeedSource({});
  Random::Seed(2024);
  std::vector<std::string> first;
  for (int i = 0; i < 20; ++i) first.push_back(RandomStringExtentions::GetRandomPraiseWords(true));
  Random::Seed(2024);
  std::vector<std::string> again;
  for (int i = 0; i < 20; ++i) again.push_back(RandomStringExtentions::GetRandomPraiseWords(true));
  // Compared before the sort below, because the order of the 20 picks has to match as well.
  EXPECT_EQ(first, again);
  // Each call seeds a generator of its own, so consecutive picks differ in general.
  std::sort(first.begin(), first.end());
  EXPECT_GT(std::unique(first.begin(), first.end()) - first.begin(), 5);
}

}  // namespace
}  // namespace db
