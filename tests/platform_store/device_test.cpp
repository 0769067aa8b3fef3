/*
 * Checks the seeded random generator, the device id and other device facts, the listing of
 * resource folders, and date conversion and parsing. Much of this is static state shared by the
 * whole process, so the random tests seed before they draw, DeviceTest resets before and after
 * each test, and the clock test takes its fixed time away again. The device id passes through the
 * shared Prefs, which is either a store opened in a temporary directory or whatever
 * Prefs::Shared() supplies when none is set. Sequences and text forms are compared with literal
 * values, so a change of algorithm or format shows up here.
 */
#include "platform/core/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "platform/core/prefs.h"
#include "platform_store/temp_dir.h"

namespace db {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Seeding on every call makes the result independent of earlier draws. It also leaves the shared
// generator count draws further on, so a caller that wants the same sequence again must reseed.
std::vector<int> Draws(std::uint32_t seed, int count, int min, int max) {
  Random::Seed(seed);
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(Random::Range(min, max));
  return out;
}

TEST(Random, TheSameSeedGivesTheSameSequenceOnEveryPlatform) {
  // Pinned: the first outputs of the 32-bit Mersenne Twister seeded with 42 are 1608637542,
  // 3421126067, ... A change here changes every seeded run the game has recorded.
  EXPECT_EQ(Draws(42, 8, 0, 100), (std::vector<int>{42, 67, 76, 14, 26, 35, 20, 24}));
  Random::Seed(42);
  // Value divides by 2^32 - 1, not 2^32, so the largest draw gives exactly 1. The first output
  // becomes about 0.3745.
  EXPECT_FLOAT_EQ(Random::Value(), static_cast<float>(1608637542.0 / 4294967295.0));
  // One call takes one output, so this uses the second: about 0.7965 of the span of 80, less 30,
  // or roughly 33.72.
  EXPECT_FLOAT_EQ(Random::Range(-30.0f, 50.0f), static_cast<float>(-30.0 + 80.0 * 3421126067.0 / 4294967295.0));

  EXPECT_EQ(Draws(7, 50, -5, 1000), Draws(7, 50, -5, 1000));
  EXPECT_NE(Draws(7, 50, -5, 1000), Draws(8, 50, -5, 1000));
}

TEST(Random, IntegerRangeIncludesMinimumExcludesMaximum) {
  struct Case {
    int min, max;
  };
  // The cases cover a span of one, ranges across zero and both ends of int.
  const Case cases[] = {{0, 1}, {0, 3}, {-3, 2}, {10, 12}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}, {-1, 0}};
  Random::Seed(1);
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) {
      int v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      seen.insert(v);
    }
    // The widest span, INT_MAX - INT_MIN, is 4294967295 and would overflow an int, so the
    // subtraction is done in 64 bits.
    const long long span = static_cast<long long>(c.max) - c.min;
    // In a small span 3000 draws are bound to hit every value in practice; with five values the
    // chance of missing one is about 0.8^3000. The widest span has far more values than draws.
    if (span <= 10) {
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(span)) << c.min << ".." << c.max;
    }
  }
  // An empty or reversed range is not an error: it returns the minimum.
  for (const Case& c : {Case{5, 5}, Case{5, 4}, Case{0, INT_MIN}}) {
    EXPECT_EQ(Random::Range(c.min, c.max), c.min);
  }
}

TEST(Random, IntegerRangeIsUnbiasedForWideSpans) {
  // A span of 3 * 2^30: uniform draws put a third below INT_MIN + 2^30; reducing a 32-bit draw by a
  // plain modulo would put half of them there.
  Random::Seed(99);
  // Adding 2^30 three times keeps every partial sum within int, while 3 × 2^30 on its own would
  // overflow.
  const int max = INT_MIN + (1 << 30) + (1 << 30) + (1 << 30);  // 2^30
  const int n = 30000;
  int low = 0;
  for (int i = 0; i < n; ++i) {
    if (Random::Range(INT_MIN, max) < INT_MIN + (1 << 30)) ++low;
  }
  // For 30000 draws the standard deviation is about 0.003, so 0.02 leaves ample room for chance
  // and still rules out the one half of a plain modulo.
  EXPECT_NEAR(static_cast<double>(low) / n, 1.0 / 3.0, 0.02);
}

TEST(Random, FloatRangeIncludesBothEnds) {
  Random::Seed(3);
  // Both start beyond the opposite end of the range, so the first draw replaces them.
  float lowest = 1e9f;
  float highest = -1e9f;
  for (int i = 0; i < 20000; ++i) {
    float v = Random::Range(-30.0f, 50.0f);
    ASSERT_GE(v, -30.0f);
    ASSERT_LE(v, 50.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    float u = Random::Value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  // The last 0.1 of a span of 80 is one draw in 800, so about 25 of the 20000 should fall there at
  // either end.
  EXPECT_LT(lowest, -29.9f);
  EXPECT_GT(highest, 49.9f);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
  // Reversed float bounds must still give a value between the two, whereas the integer overload
  // returns its first argument.
  float swapped = Random::Range(1.0f, -1.0f);
  EXPECT_GE(swapped, -1.0f);
  EXPECT_LE(swapped, 1.0f);
}

// Device, Prefs, Log and ResourceFolders are reached through statics, so the fixture clears what a
// test may find or leave behind. Dropping the shared store matters most: an id kept in it would
// carry over to the next test.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device::Reset();
    Prefs::SetShared(nullptr);
    Log::Clear();
  }
  void TearDown() override {
    Device::Reset();
    Prefs::SetShared(nullptr);
    ResourceFolders::Clear();
  }
};

TEST_F(DeviceTest, UniqueIdIsMadeOnceKeptInTheStoreAndSurvivesARestart) {
  TempDir dir;
  std::string id;
  {
    std::shared_ptr<Prefs> store = Prefs::Open(dir / "prefs.sqlite3");
    Prefs::SetShared(store);
    id = Device::UniqueIdentifier();
    // The id is 32 lowercase hexadecimal digits, without dashes.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(Device::UniqueIdentifier(), id);
    EXPECT_EQ(store->GetString(Device::kUniqueIdKey), id);
    // The id has to be on disk before the same file is opened again below; that reopening stands
    // for a restart.
    ASSERT_TRUE(store->Save());
  }
  Prefs::SetShared(Prefs::Open(dir / "prefs.sqlite3"));
  EXPECT_EQ(Device::UniqueIdentifier(), id);

  // The id lives in the store and not in Device. Without the store a new one is made, even within
  // the same process.
  Prefs::SetShared(nullptr);
  EXPECT_NE(Device::UniqueIdentifier(), id) << "another install gets another id";
}

TEST_F(DeviceTest, UniqueIdDoesNotDisturbTheSeededRandomSequence) {
  const std::vector<int> plain = Draws(11, 5, 0, 1000);
  // Draws has moved the generator on by five, so it is seeded again to start from the same point.
  Random::Seed(11);
  std::vector<int> withId;
  for (int i = 0; i < 5; ++i) {
    Prefs::SetShared(nullptr);  // forces a new id each time
    // If making an id took even one number from Random, the draws after it would shift and differ
    // from the plain sequence.
    Device::UniqueIdentifier();
    withId.push_back(Random::Range(0, 1000));
  }
  EXPECT_EQ(withId, plain);
}

TEST_F(DeviceTest, AStoredIdIsUsedAndAnIdOfTheWrongTypeIsReplaced) {
  // A stored string is taken as it is; it need not look like a generated id.
  Prefs::Shared().SetString(Device::kUniqueIdKey, "preset-id");
  EXPECT_EQ(Device::UniqueIdentifier(), "preset-id");
  // An integer under the same key does not count as an id. A new one is made and written back as a
  // string.
  Prefs::Shared().SetInt(Device::kUniqueIdKey, 5);
  const std::string id = Device::UniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(Prefs::Shared().TypeOf(Device::kUniqueIdKey), Prefs::Type::String);
}

TEST_F(DeviceTest, OpenURLRecordsLogsAndCallsTheBackendHook) {
  Device::OpenURL("market://details?id=a");
  EXPECT_EQ(Device::LastOpenedURL(), "market://details?id=a");
  // This must stop the test on failure, because back() on an empty list is undefined.
  ASSERT_FALSE(Log::Lines().empty());
  EXPECT_EQ(Log::Lines().back(), "Open URL: market://details?id=a (no URL opener in this run; not opened)");

  std::vector<std::string> opened;
  // The hook refers to a local vector, so it must not be called once this test has ended.
  Device::SetOpenURLHook([&](const std::string& url) { opened.push_back(url); });
  Device::OpenURL(std::string("market://details?id=") + std::string(Device::AppIdentifier()));
  EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.doodlebloom.game"}));
  EXPECT_EQ(Log::Lines().back(), "Open URL: market://details?id=com.doodlebloom.game");
}

TEST_F(DeviceTest, SettableDeviceFactsStartAtTheirDefaults) {
  EXPECT_EQ(Device::GraphicsDeviceName(), "software");
  EXPECT_EQ(Device::Reachability(), NetworkReachability::ViaLocalAreaNetwork);
  Device::SetGraphicsDeviceName("gpu 9");
  Device::SetReachability(NetworkReachability::NotReachable);
  EXPECT_EQ(Device::GraphicsDeviceName(), "gpu 9");
  EXPECT_EQ(Device::Reachability(), NetworkReachability::NotReachable);
  EXPECT_FALSE(Device::AppVersion().empty());
}

TEST_F(DeviceTest, ResourceFolderListsItsFilesSortedByNameWithTheirAssetNames) {
  TempDir dir;
  // The files are created out of order and one ending is in capitals, so the listing has to sort
  // and to compare endings without regard to case.
  WriteFile(dir / "b_girl.svg", "<svg/>");
  WriteFile(dir / "a_boy.SVG", "<svg/>");
  WriteFile(dir / "c_cat.svg", "<svg/>");
  WriteFile(dir / "notes.txt", "x");
  WriteFile(dir / ".hidden.svg", "x");
  // A directory whose name ends in .svg must not be taken for a file.
  std::filesystem::create_directories(dir / "sub.svg");
  ResourceFolders::SetFolder("Avatar", dir.path());

  std::vector<std::string> names;
  for (const auto& f : ResourceFolders::List("Avatar", ".svg")) {
    names.push_back(f.name);
    EXPECT_EQ(f.path.parent_path(), dir.path());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a_boy", "b_girl", "c_cat"}));
  // With no ending given, notes.txt counts as well; the hidden file and the directory stay out.
  EXPECT_EQ(ResourceFolders::List("Avatar").size(), 4u);
  EXPECT_TRUE(ResourceFolders::List("Unknown").empty());
  // A folder that is registered but does not exist on disk gives an empty list, not an exception.
  ResourceFolders::SetFolder("Gone", dir / "missing");
  EXPECT_TRUE(ResourceFolders::List("Gone").empty());
}

TEST(DateTime, FixedNowOverridesTheSystemClock) {
  const DateTime real = DateTime::UtcNow();
  EXPECT_TRUE(real.IsValid());
  EXPECT_GE(real.year, 2024);
  DateTime fixed{2024, 2, 29, 23, 59, 59};
  DateTime::SetFixedUtcNow(fixed);
  EXPECT_EQ(DateTime::UtcNow(), fixed);
  // An empty value brings back the system clock. Otherwise the fixed time would stay in force for
  // later tests.
  DateTime::SetFixedUtcNow(std::nullopt);
  EXPECT_GE(DateTime::UtcNow(), real);
}

TEST(DateTime, UnixSecondsConvertBothWaysAcrossMonthYearAndLeapDays) {
  struct Case {
    std::int64_t seconds;
    DateTime t;
  };
  // -1 has to round down into the previous day. 2000 is a leap year because it divides by 400. The
  // two 2024 values are the seconds on either side of the end of February 29, and 4102444800 no
  // longer fits a signed 32-bit integer.
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {-1, {1969, 12, 31, 23, 59, 59}},
      {951782400, {2000, 2, 29, 0, 0, 0}},
      {1709251199, {2024, 2, 29, 23, 59, 59}},
      {1709251200, {2024, 3, 1, 0, 0, 0}},
      {4102444800, {2100, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTime::FromUnixSeconds(c.seconds), c.t) << c.seconds;
    EXPECT_EQ(c.t.ToUnixSeconds(), c.seconds);
  }
  EXPECT_EQ((DateTime{2023, 12, 31, 23, 0, 0}.AddSeconds(3600)), (DateTime{2024, 1, 1, 0, 0, 0}));
  // Month and day agree here, so the year must be compared too; the next line shows that the time
  // of day is ignored.
  EXPECT_FALSE((DateTime{2024, 1, 1, 0, 0, 0}.SameDate(DateTime{2023, 1, 1, 0, 0, 0})));
  EXPECT_TRUE((DateTime{2024, 1, 1, 0, 0, 0}.SameDate(DateTime{2024, 1, 1, 23, 0, 0})));
}

TEST(DateTime, InvariantTextRoundTripsAndRejectsWhatItCannotHaveWritten) {
  const DateTime t{2024, 2, 29, 13, 5, 9};
  EXPECT_EQ(t.ToInvariantString(), "02/29/2024 13:05:09");
  EXPECT_EQ(DateTime::ParseInvariant(t.ToInvariantString()), t);
  // Reading is more lenient than writing: spaces around the text and single digits for month, day
  // and hour are accepted.
  EXPECT_EQ(DateTime::ParseInvariant(" 2/9/2024 3:05:09 "), (DateTime{2024, 2, 9, 3, 5, 9}));
  // A date without a time means midnight.
  EXPECT_EQ(DateTime::ParseInvariant("12/31/1999"), (DateTime{1999, 12, 31, 0, 0, 0}));
  // Among the rejected forms are days that do not exist (February 29 in 2023), month 13, hour 24,
  // a year of two digits, a time without seconds and a month of three digits.
  for (const char* bad : {"", "garbage", "02/30/2023 00:00:00", "02/29/2023 00:00:00", "13/01/2024 00:00:00",
                          "01/01/2024 24:00:00", "01/01/24 00:00:00", "2024-01-01T00:00:00Z",
                          "01/01/2024 10:00", "01/01/2024 10:00:00 PM", "001/01/2024 00:00:00"}) {
    EXPECT_FALSE(DateTime::ParseInvariant(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace db
