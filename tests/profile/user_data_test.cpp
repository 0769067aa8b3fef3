/*
 * Follows the player's profile through its cycle: read from one JSON text in the shared store,
 * brought into range, counted for day and session, changed in memory and saved again. Load puts
 * the record in a process-wide pointer and, unless forced, does nothing when one is loaded; Save
 * works after a load, stamps the current UTC time and flushes. The tests therefore set the stored
 * text before Load, and fix the clock before whichever of the two steps should see it. Text that
 * cannot be fully read is copied to a backup key during the load, before a save can replace it.
 * The last tests cover the rewarded ad counters by themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "profile/ads_data.h"
#include "profile/user_data.h"
#include "profile_fixture.h"

namespace db {
namespace {

using testing::ProfileTest;

class UserDataTest : public ProfileTest {};

TEST_F(UserDataTest, StoredTextIsCompactWithEveryKeyInTableOrder) {
  ASSERT_TRUE(UserData::Load(false));
  // Set after the load, so this time shows up through the stamp made by Save and has no part in
  // the day count.
  DateTime::SetFixedUtcNow(At(2024, 2, 29, 13, 5, 9));
  UserData& u = *UserData::current;
  u.level = 12;
  u.rated = true;
  u.unlockGalleryList = {0, 3};
  u.stepBeginGallery = {0, 0, 4};
  u.adsData.AddRewardedAdsCount("skip", 2);
  u.isDifferentDayFromLastSession = true;  // never stored
  UserData::Save();

  // Compared as literal text, so key order and spacing matter as well as values. Fields left at
  // their defaults are written too, and tempData appears as an empty object.
  EXPECT_EQ(Prefs::Shared().GetString("user_data"),
            R"({"name":"Me","level":12,"dayActive":1,"session":1,"rated":true,)"
            R"("lastActiveTime":"02/29/2024 13:05:09","currentPencil":0,"unlockSkinIndex":0,)"
            R"("isNotifySkin":false,"unlockGalleryList":[0,3],"completedGalleryList":[],)"
            R"("stepBeginGallery":[0,0,4],"isGalleryMode":false,"currentLevelGallery":0,)"
            R"("currentStepGallery":0,"adsData":{"removedAds":false,"interstitialImpression":0,)"
            R"("rewardedImpression":0,"rewardedAdCounters":[{"id":"skip","count":2}]},"tempData":{}})");
}

// One load of a stored profile on a given UTC "now": what the day and session step makes of it.
struct LoadCase {
  // Also the suffix of the generated test name, so it may hold just letters, digits and
  // underscores.
  const char* what;
  std::optional<std::string> stored;  // nullopt: no key at all
  DateTime now;
  int dayActive;
  int session;
  // True when the stored UTC date differs from today's in either direction, and false when there
  // is no readable date to compare.
  bool newDay;
};
// Gives gtest a readable name for a failing case instead of a dump of the struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class LoadCountsDaysAndSessions : public ProfileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCountsDaysAndSessions, Case) {
  const LoadCase& c = GetParam();
  // The text and the clock must both be in place before Load, which does the counting in the same
  // call.
  if (c.stored) Prefs::Shared().SetString("user_data", *c.stored);
  DateTime::SetFixedUtcNow(c.now);

  ASSERT_TRUE(UserData::Load(false));
  ASSERT_TRUE(UserData::current);
  EXPECT_TRUE(UserData::IsLoaded());
  EXPECT_EQ(UserData::current->dayActive, c.dayActive);
  EXPECT_EQ(UserData::current->session, c.session);
  EXPECT_EQ(UserData::current->isDifferentDayFromLastSession, c.newDay);
}

const DateTime kMarch10Noon{2024, 3, 10, 12, 0, 0};

// Calendar dates in UTC are compared, not elapsed time: 23:59:59 to 00:00:00 adds a day after one
// second, while 00:00:00 to 23:59:59 adds none. A different date adds exactly one, however long
// the gap: 31 January to 10 March takes dayActive from 4 to 5. With no readable time the count
// stays, except that 0 becomes 1; with a readable time on the same day 0 stays 0. The session
// rises by one in each case until it reaches INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    UserData, LoadCountsDaysAndSessions,
    ::testing::Values(
        LoadCase{"FirstStartEver", std::nullopt, kMarch10Noon, 1, 1, false},
        LoadCase{"EmptyTextIsNoProfile", "", kMarch10Noon, 1, 1, false},
        LoadCase{"SameUtcDay", R"({"dayActive":1,"session":1,"lastActiveTime":"03/10/2024 00:00:00"})",
                 DateTime{2024, 3, 10, 23, 59, 59}, 1, 2, false},
        LoadCase{"NextUtcDayOneSecondLater",
                 R"({"dayActive":1,"session":1,"lastActiveTime":"03/09/2024 23:59:59"})",
                 DateTime{2024, 3, 10, 0, 0, 0}, 2, 2, true},
        LoadCase{"LaterDay", R"({"dayActive":4,"session":9,"lastActiveTime":"01/31/2024 08:00:00"})",
                 kMarch10Noon, 5, 10, true},
        LoadCase{"EarlierDayAfterClockMovedBack",
                 R"({"dayActive":4,"session":9,"lastActiveTime":"03/11/2024 08:00:00"})", kMarch10Noon, 5, 10,
                 true},
        LoadCase{"SameMonthAndDayOfAnotherYear",
                 R"({"dayActive":2,"session":2,"lastActiveTime":"03/10/2023 12:00:00"})", kMarch10Noon, 3, 3, true},
        LoadCase{"UnparsableTimeKeepsDays", R"({"dayActive":3,"session":7,"lastActiveTime":"yesterday"})",
                 kMarch10Noon, 3, 8, false},
        LoadCase{"ImpossibleDateIsUnparsable",
                 R"({"dayActive":3,"session":7,"lastActiveTime":"02/30/2024 10:00:00"})", kMarch10Noon, 3, 8,
                 false},
        LoadCase{"UnparsableTimeWithNoDaysCountsTheFirst", R"({"session":7,"lastActiveTime":""})", kMarch10Noon,
                 1, 8, false},
        LoadCase{"ReadableTimeOnTheSameDayLeavesZeroDays",
                 R"({"dayActive":0,"session":1,"lastActiveTime":"03/10/2024 09:00:00"})", kMarch10Noon, 0, 2,
                 false},
        LoadCase{"CountersStopAtTheirLimit",
                 R"({"dayActive":2147483647,"session":2147483647,"lastActiveTime":"03/09/2024 09:00:00"})",
                 kMarch10Noon, INT_MAX, INT_MAX, true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.what); });

TEST_F(UserDataTest, FirstStartGivesTheDefaultProfile) {
  ASSERT_TRUE(UserData::Load(false));
  const UserData& u = *UserData::current;
  EXPECT_EQ(u.name, "Me");
  EXPECT_EQ(u.level, 1);
  EXPECT_FALSE(u.rated);
  // Loading does not stamp the time; the field stays empty until the first save.
  EXPECT_TRUE(u.lastActiveTime.empty());
  EXPECT_TRUE(u.unlockGalleryList.empty());
  EXPECT_FALSE(u.adsData.removedAds);
  EXPECT_FALSE(Prefs::Shared().HasKey("user_data"));  // loading writes nothing
}

TEST_F(UserDataTest, SecondLoadWithoutForceCountsNothingAndKeepsTheRecord) {
  ASSERT_TRUE(UserData::Load(false));
  std::shared_ptr<UserData> first = UserData::current;
  first->level = 6;

  // False means that nothing was read: the record in memory stays, with its unsaved level 6.
  EXPECT_FALSE(UserData::Load(false));
  EXPECT_EQ(UserData::current, first);
  EXPECT_EQ(first->session, 1);
  EXPECT_EQ(first->level, 6);
}

TEST_F(UserDataTest, ForcedReloadDiscardsUnsavedChangesAndCountsAnotherSession) {
  ASSERT_TRUE(UserData::Load(false));
  UserData::current->level = 3;
  UserData::Save();
  UserData::current->level = 4;  // not saved

  // The saved text holds level 3 and session 1. The forced load goes back to that text, so level 4
  // is lost and the session becomes 2.
  ASSERT_TRUE(UserData::Load(true));
  EXPECT_EQ(UserData::current->level, 3);
  EXPECT_EQ(UserData::current->session, 2);
}

TEST_F(UserDataTest, StoredTextMissingNewerKeysKeepsTheirConstructionValues) {
  // A key the profile does not know is ignored, and it does not stop the others from being read.
  Prefs::Shared().SetString("user_data", R"({"name":"Ann","level":7,"rated":true,"unknownOldKey":5})");
  ASSERT_TRUE(UserData::Load(false));
  const UserData& u = *UserData::current;
  EXPECT_EQ(u.name, "Ann");
  EXPECT_EQ(u.level, 7);
  EXPECT_TRUE(u.rated);
  EXPECT_EQ(u.currentPencil, 0);
  EXPECT_TRUE(u.completedGalleryList.empty());
  EXPECT_TRUE(u.stepBeginGallery.empty());
  EXPECT_EQ(u.adsData.interstitialImpression, 0);
  EXPECT_TRUE(u.adsData.rewardedAdCounters.empty());
}

TEST_F(UserDataTest, StoredProfileReadsBackFieldForField) {
  // A fixed clock keeps the save and the reload on one date, so dayActive cannot change between
  // them, even near midnight.
  DateTime::SetFixedUtcNow(At(2024, 7, 1));
  ASSERT_TRUE(UserData::Load(false));
  UserData& u = *UserData::current;
  // Quotes and a non-ASCII letter have to survive the escaping in both directions.
  u.name = "Zoë \"Z\"";
  u.level = 41;
  u.currentPencil = 2;
  u.unlockSkinIndex = 3;
  u.isNotifySkin = true;
  u.completedGalleryList = {1, 5};
  u.isGalleryMode = true;
  u.currentLevelGallery = 5;
  u.currentStepGallery = 2;
  u.adsData.removedAds = true;
  u.adsData.interstitialImpression = 17;
  u.adsData.rewardedImpression = 4;
  u.adsData.AddRewardedAdsCount("a", 1);
  UserData::Save();
  // Copied after Save, so that it includes the time stamp Save has just put into the record.
  UserData expected = u;
  ++expected.session;  // the only field a same-day load changes

  ASSERT_TRUE(UserData::Load(true));
  // Comparing the JSON of both records covers the stored fields in one check and leaves out those
  // that are never stored.
  EXPECT_EQ(ToJson(*UserData::current), ToJson(expected));
}

TEST_F(UserDataTest, SaveBeforeAnyLoadWritesNothing) {
  UserData::Save();
  EXPECT_FALSE(Prefs::Shared().HasKey("user_data"));

  // Setting the pointer does not count as loading. Save asks whether a load took place, so a
  // default record cannot replace a stored profile that was not read yet.
  UserData::current = std::make_shared<UserData>();  // present but never loaded
  UserData::Save();
  EXPECT_FALSE(Prefs::Shared().HasKey("user_data"));
}

TEST_F(UserDataTest, SaveStampsTheInvariantUtcTimeAndFlushesToDisk) {
  // Opened before the load, so that the load and the save both work on the file.
  std::shared_ptr<Prefs> store = OpenSharedStore();
  ASSERT_TRUE(UserData::Load(false));
  DateTime::SetFixedUtcNow(At(2025, 1, 2, 3, 4, 5));
  UserData::current->level = 9;
  UserData::Save();
  // Month before day: this is 2 January, whatever the locale of the machine.
  EXPECT_EQ(UserData::current->lastActiveTime, "01/02/2025 03:04:05");
  EXPECT_FALSE(store->HasUnsavedChanges());

  // A separate store over the same file sees what reached the disk and not what the first one
  // holds in memory.
  std::unique_ptr<Prefs> reader = Prefs::Open(StoreFile());
  std::optional<UserData> onDisk = FromJson<UserData>(reader->GetString("user_data"));
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->level, 9);
  EXPECT_EQ(onDisk->lastActiveTime, "01/02/2025 03:04:05");
}

// Two runs of the game over one store file: the second run sees the first one's progress and counts its
// own session.
TEST_F(UserDataTest, SecondRunOverTheSameFileCountsSessionTwoAndKeepsProgress) {
  DateTime::SetFixedUtcNow(At(2024, 5, 1, 9));
  {
    OpenSharedStore();
    ASSERT_TRUE(UserData::Load(false));
    UserData::current->level = 5;
    UserData::current->completedGalleryList = {2};
    UserData::Save();
  }
  // Without this reset the second run would find a loaded profile, and its unforced Load would do
  // nothing.
  UserData::ResetForTests();
  Prefs::SetShared(nullptr);  // the first run's store is gone

  // Nine hours later on the same date: the session goes from 1 to 2 while dayActive stays at 1.
  DateTime::SetFixedUtcNow(At(2024, 5, 1, 18));
  OpenSharedStore();
  ASSERT_TRUE(UserData::Load(false));
  EXPECT_EQ(UserData::current->session, 2);
  EXPECT_EQ(UserData::current->dayActive, 1);
  EXPECT_EQ(UserData::current->level, 5);
  EXPECT_EQ(UserData::current->completedGalleryList, std::vector<int>{2});
}

// What is under "user_data" when it cannot be read as a profile.
struct DamagedCase {
  const char* what;
  // A value as the store holds it, int, float or string, because a number under the key is damage
  // just as bad text is.
  Prefs::Value stored;
};
// Lets gtest name the case in a failure message.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.what; }

class DamagedStoredProfile : public ProfileTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedStoredProfile, IsKeptAsideLoggedOnceAndNeverWrittenOver) {
  const Prefs::Value& damaged = GetParam().stored;
  // Writes the value with the setter for its own type, so that an integer lands in the store as an
  // integer and not as text.
  std::visit([](const auto& v) {
    using V = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<V, int>) Prefs::Shared().SetInt("user_data", v);
    else if constexpr (std::is_same_v<V, float>) Prefs::Shared().SetFloat("user_data", v);
    else Prefs::Shared().SetString("user_data", v);
  }, damaged);

  ASSERT_TRUE(UserData::Load(false));
  EXPECT_EQ(UserData::current->level, 1);
  EXPECT_EQ(UserData::current->session, 1);
  EXPECT_EQ(UserData::current->dayActive, 1);
  // The backup equals the original in type as well as content: the integer 42 is kept as an
  // integer.
  EXPECT_EQ(Prefs::Shared().Get("user_data_corrupt"), damaged);
  ASSERT_EQ(Log::Lines().size(), 1u);
  EXPECT_EQ(Log::Lines()[0],
            "Stored profile \"user_data\" cannot be read; kept it under \"user_data_corrupt\"; started from a "
            "new profile");

  // Two saves, because the second must not touch the backup either. By then the main key holds a
  // readable profile, even where it held a number before.
  UserData::current->level = 2;
  UserData::Save();
  UserData::Save();
  EXPECT_EQ(Prefs::Shared().Get("user_data_corrupt"), damaged);
  ASSERT_TRUE(FromJson<UserData>(Prefs::Shared().GetString("user_data")));
}

// Text cut off midway, valid JSON that is not an object, a JSON null, text that is not JSON at
// all, and a value that is not a string.
INSTANTIATE_TEST_SUITE_P(
    UserData, DamagedStoredProfile,
    ::testing::Values(DamagedCase{"CutOffText", Prefs::Value(std::string(R"({"name":"Me","level":3)"))},
                      DamagedCase{"NotAnObject", Prefs::Value(std::string("[1,2,3]"))},
                      DamagedCase{"JsonNull", Prefs::Value(std::string("null"))},
                      DamagedCase{"Garbage", Prefs::Value(std::string("\x01\x02 level=3"))},
                      DamagedCase{"IntegerUnderTheKey", Prefs::Value(42)}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.what); });

TEST_F(UserDataTest, LaterDamageGoesUnderANewBackupKeyAndTheSameDamageIsKeptOnce) {
  Prefs& store = Prefs::Shared();
  store.SetString("user_data", "{broken one");
  ASSERT_TRUE(UserData::Load(false));

  // Killed before any save: the same damaged text is still there at the next start.
  UserData::ResetForTests();
  // The text equals what the first backup already holds, so no second key is made. Without that
  // comparison each start before a save would add another copy.
  ASSERT_TRUE(UserData::Load(false));
  EXPECT_FALSE(store.HasKey("user_data_corrupt_2"));

  // Different damage must not replace the older backup, so it goes under the next free name, which
  // ends in _2.
  store.SetString("user_data", "{broken two");
  UserData::ResetForTests();
  ASSERT_TRUE(UserData::Load(false));
  EXPECT_EQ(store.GetString("user_data_corrupt"), "{broken one");
  EXPECT_EQ(store.GetString("user_data_corrupt_2"), "{broken two");
  // One line for each of the three loads, including the one that needed no new backup.
  EXPECT_EQ(Log::Lines().size(), 3u);
}

TEST_F(UserDataTest, AFieldOfTheWrongTypeKeepsTheWholeTextAsideAndNamesTheField) {
  // Two fields have the wrong type: level is a string, and removedAds inside adsData is a number
  // where a bool belongs. The other fields are readable.
  const std::string text =
      R"({"name":"Ann","level":"7","session":4,"currentPencil":2,"adsData":{"removedAds":1,"rewardedImpression":3}})";
  Prefs& store = Prefs::Shared();
  store.SetString("user_data", text);
  ASSERT_TRUE(UserData::Load(false));
  const UserData& p = *UserData::current;
  EXPECT_EQ(p.level, 1) << "the unreadable field takes its default";
  EXPECT_EQ(p.name, "Ann") << "the readable fields are read";
  // The stored 4 was read, and this load added one.
  EXPECT_EQ(p.session, 5);
  EXPECT_EQ(p.currentPencil, 2);
  EXPECT_EQ(p.adsData.rewardedImpression, 3);
  // The original text is kept whole, although most of it could be used, because the next save will
  // write defaults over the two unread values.
  EXPECT_EQ(store.GetString("user_data_corrupt"), text);
  ASSERT_EQ(Log::Lines().size(), 1u);
  EXPECT_EQ(Log::Lines()[0],
            "Stored profile \"user_data\" has fields of the wrong type: \"level\", \"adsData.removedAds\"; kept it "
            "under \"user_data_corrupt\"; those fields start from their defaults");

  // The next save writes a readable profile and leaves the kept text alone.
  UserData::Save();
  EXPECT_EQ(store.GetString("user_data_corrupt"), text);
  // Collects the names of fields whose type did not fit; an empty list shows that the saved text
  // reads back completely.
  std::vector<std::string> unread;
  ASSERT_TRUE(FromJson<UserData>(store.GetString("user_data"), &unread));
  EXPECT_TRUE(unread.empty());
}

TEST_F(UserDataTest, StoredValuesOutsideTheirRangeAreClampedOnLoadAndCountersStopAtTheTop) {
  // Seven fields lie below their lower limit, which is 1 for level and 0 for the others. The
  // session is at the top of the int range instead.
  Prefs::Shared().SetString(
      "user_data",
      R"({"level":-5,"session":2147483647,"dayActive":-2,"currentPencil":-1,"unlockSkinIndex":-9,)"
      R"("currentLevelGallery":-3,"currentStepGallery":-4,"adsData":{"interstitialImpression":-7}})");
  ASSERT_TRUE(UserData::Load(false));
  const UserData& p = *UserData::current;
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.session, INT_MAX) << "a session count at the top stays there";
  // Without a stored time the first-day rule applies: -2 is raised to 0, and 0 then becomes 1. The
  // order matters, because that rule looks for a count of 0.
  EXPECT_EQ(p.dayActive, 1) << "raised to 0, then the first day counts";
  EXPECT_EQ(p.currentPencil, 0);
  EXPECT_EQ(p.unlockSkinIndex, 0);
  EXPECT_EQ(p.currentLevelGallery, 0);
  EXPECT_EQ(p.currentStepGallery, 0);
  EXPECT_EQ(p.adsData.interstitialImpression, 0);
  std::size_t clamped = 0;
  // Each match adds one, so this counts the log lines that report a raised value.
  for (const std::string& line : Log::Lines()) clamped += line.find("below") != std::string::npos;
  // One line for each of the seven negative values; the session was not below its limit and adds
  // none.
  EXPECT_EQ(clamped, 7u);
  EXPECT_NE(Log::Lines()[0].find("\"level\" was -5, below 1; using 1"), std::string::npos) << Log::Lines()[0];
  EXPECT_FALSE(Prefs::Shared().HasKey("user_data_corrupt")) << "values of the right type are not damage";
}

// These tests need no fixture, since they work on a local record and leave the store and the
// shared profile alone.
TEST(AdsData, RewardedCountersAddReadAndRemoveById) {
  AdsData ads;
  // An id without a counter reads as 0, and reading it does not create an entry.
  EXPECT_EQ(ads.GetRewardedAdsCount("never"), 0);
  ads.AddRewardedAdsCount("skip", 2);
  ads.AddRewardedAdsCount("skip", 2);
  ads.AddRewardedAdsCount("Skip", 1);  // ids compare exactly
  // The second add went into the existing entry, 2 + 2, and did not append another one with the
  // same id.
  EXPECT_EQ(ads.GetRewardedAdsCount("skip"), 4);
  EXPECT_EQ(ads.GetRewardedAdsCount("Skip"), 1);
  ads.RemoveRewardedAdsCount("skip");
  EXPECT_EQ(ads.GetRewardedAdsCount("skip"), 0);
  EXPECT_EQ(ads.GetRewardedAdsCount("Skip"), 1);
  ads.RemoveRewardedAdsCount("never");  // nothing to remove
  // Just the entry for "Skip" is left: asking for an unknown id or removing one changed nothing.
  EXPECT_EQ(ads.rewardedAdCounters.size(), 1u);
}

TEST(AdsData, StoredDuplicateIdsAreHandledFirstMatchFirst) {
  AdsData ads;
  // Adding by id does not produce such a list, but stored text can hold one.
  ads.rewardedAdCounters = {{"x", 1}, {"x", 10}};
  ads.AddRewardedAdsCount("x", 5);
  // The first match takes the 5, so 1 becomes 6 and the later entry stays at 10.
  EXPECT_EQ(ads.rewardedAdCounters[0].count, 6);
  EXPECT_EQ(ads.rewardedAdCounters[1].count, 10);
  ads.RemoveRewardedAdsCount("x");
  // Removal drops the first match alone, so the second entry comes to light and its 10 is what a
  // read now returns.
  EXPECT_EQ(ads.GetRewardedAdsCount("x"), 10);
}

TEST(AdsData, AddingPastTheInt32RangeStopsAtTheLimit) {
  AdsData ads;
  // One below the limit, so adding 5 would overflow a signed int, which is undefined in C++. The
  // limit has to be applied without forming that sum as an int.
  ads.rewardedAdCounters = {{"x", INT_MAX - 1}};
  ads.AddRewardedAdsCount("x", 5);
  EXPECT_EQ(ads.GetRewardedAdsCount("x"), INT_MAX);
}

}  // namespace
}  // namespace db
