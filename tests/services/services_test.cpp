/*
 * Makes ad and analytics calls inside a scene stepped frame by frame, then checks the events, ad
 * requests and user properties they leave behind. That state is static, so the fixture resets it
 * before each test and gives the singletons the test's own scene to look in. Events are recorded
 * only once the tracker controller has started and its check has answered, which is why
 * StartTracker precedes the calls whose events are compared; one test steps those frames by hand
 * to see early events dropped. The last test needs no scene and parses rate level lists directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/device.h"
#include "platform/core/frame_loop.h"
#include "platform/core/main_thread.h"
#include "platform/core/prefs.h"
#include "platform/services/scripted_ad_network.h"
#include "platform/services/services.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"
#include "services/ad_manager.h"
#include "services/ads_utility.h"
#include "services/analytics_service.h"
#include "services/app_event_tracker.h"
#include "services/remote_config_control.h"
#include "services/tracker.h"

namespace db {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Keeps the parameters in the order they were logged, so comparing the result checks order as well
// as content. A parameter that holds something other than text makes std::get throw, which fails
// the test.
Params TextParams(const AnalyticsEvent& e) {
  Params out;
  for (const auto& p : e.parameters) out.emplace_back(p.name, std::get<std::string>(p.value));
  return out;
}

// A scene with a started analytics controller and an ad manager over a scripted network whose loads
// all fail, as the play scene has them.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tracker::ResetForTests();
    Services::Reset();
    MainThread::Clear();
    AdsUtility::ResetForTests();
    AdManager::ResetForTests();
    Device::Reset();
    Prefs::SetShared(std::make_shared<Prefs>());
    UserData::ResetForTests();
    SingletonComponentBase::SetLoadedScene(&loop.scene());
    auto* net = loop.scene().CreateObject("AdNetwork")->AddComponent<ScriptedAdNetwork>();
    loop.scene().CreateObject("AdManager")->AddComponent<AdManager>()->network = net;
  }
  void TearDown() override {
    // The loop, and the scene in it, is destroyed with the fixture right after this, so a pointer
    // left here would dangle into the next test.
    SingletonComponentBase::SetLoadedScene(nullptr);
    Tracker::ResetForTests();
    AdManager::ResetForTests();
    UserData::ResetForTests();
    MainThread::Clear();
  }
  // The tracker's dependency check answers in the frame after its scene starts.
  TrackerController* StartTracker() {
    auto* c = loop.scene().CreateObject("TrackerController")->AddComponent<TrackerController>();
    loop.RunFrames(2);
    // The condition never holds, so this simply runs frames for the whole time given. The extra
    // 0.1 seconds puts the clock clearly beyond the ad manager's start delay instead of right on
    // it.
    loop.RunUntil([] { return false; }, AdManager::kStartDelaySeconds + 0.1f);  // past the start gate
    return c;
  }
  FrameLoop loop;
};

// No frame is stepped after the call, so the checks also show that the close action runs before
// ShowInterstitial returns. A missing ad must not block the player: the action still runs, exactly
// once.
TEST_F(ServicesTest, InterstitialWithoutAdReportsFailureThenRunsTheCloseActionOnce) {
  StartTracker();
  Device::SetReachability(NetworkReachability::NotReachable);
  int closed = 0;
  std::size_t eventsAtClose = 0;
  AdsUtility::ShowInterstitial("next_level", [&] {
    ++closed;
    // Taken inside the action, because the count after the call could not tell which of the two
    // came first.
    eventsAtClose = AnalyticsService::Events().size();
  });
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(AnalyticsService::Events().size(), 1u);
  EXPECT_EQ(eventsAtClose, 1u) << "the failure is reported before the close action runs";
  const AnalyticsEvent& e = AnalyticsService::Events()[0];
  EXPECT_EQ(e.name, "ad_status");
  EXPECT_EQ(TextParams(e), (Params{{"action_name", "_force_ads"},
                                   {"status_Ad_position", "next_level"},
                                   {"status_result", "_fail"},
                                   {"status_internet", "_no"}}));
  // The request is recorded apart from the analytics event, with its own outcome text.
  ASSERT_EQ(AdsUtility::Requests().size(), 1u);
  EXPECT_EQ(AdsUtility::Requests()[0].format, "interstitial");
  EXPECT_EQ(AdsUtility::Requests()[0].placement, "next_level");
  EXPECT_EQ(AdsUtility::Requests()[0].outcome, "not_ready");
}

TEST_F(ServicesTest, RewardedWithoutAdRunsOnlyTheFailureActionBeforeItsReport) {
  StartTracker();
  bool rewarded = false;
  // A start value the test can never reach: had it been 0, a failure action that never ran would
  // pass the check for 0 events below.
  std::size_t eventsAtFail = 99;
  AdsUtility::ShowRewarded("rewarded_skip_level", [&] { rewarded = true; },
                           [&] { eventsAtFail = AnalyticsService::Events().size(); });
  EXPECT_FALSE(rewarded);
  // The reverse of the interstitial, where the report is already out when the action runs.
  EXPECT_EQ(eventsAtFail, 0u);
  ASSERT_EQ(AnalyticsService::Events().size(), 1u);
  EXPECT_EQ(TextParams(AnalyticsService::Events()[0])[0].second, "_ads_reward");
  // Without a failure action only the report goes out.
  AdsUtility::ShowRewarded("rewarded_skip_level");
  EXPECT_EQ(AnalyticsService::Events().size(), 2u);
}

// Walks through the start one frame at a time: the first step starts the scene, the second brings
// the answer that makes the tracker ready. Calls are made before each step to cover both waiting
// stages.
TEST_F(ServicesTest, EventsBeforeTheLayerIsReadyAreDropped) {
  auto* c = loop.scene().CreateObject("TrackerController")->AddComponent<TrackerController>();
  EXPECT_FALSE(Tracker::IsReady()) << "not ready before its scene starts";
  AppEventTracker::PushEvent_LevelStatus(3, true, 0.0f);
  AppEventTracker::PushEventProperty_Level(1);
  loop.Step();
  EXPECT_FALSE(Tracker::IsReady()) << "the dependency check answers in a later frame";
  AppEventTracker::PushEvent_LevelStatus(3, true, 0.0f);
  EXPECT_TRUE(AnalyticsService::Events().empty());
  EXPECT_TRUE(AnalyticsService::UserProperties().empty());
  loop.Step();
  EXPECT_TRUE(c->trackerIsReady);
  // The flag false gives the action "_finish", and the number and the duration arrive as text, "3"
  // and "12.5".
  AppEventTracker::PushEvent_LevelStatus(3, false, 12.5f);
  // One event and not three: the two level events pushed earlier were dropped, not held back until
  // the tracker was ready.
  ASSERT_EQ(AnalyticsService::Events().size(), 1u);
  EXPECT_EQ(AnalyticsService::Events()[0].name, "level_status");
  EXPECT_EQ(TextParams(AnalyticsService::Events()[0]),
            (Params{{"action_name", "_finish"}, {"level", "3"}, {"duration", "12.5"}}));
}

TEST_F(ServicesTest, ValuesReadingNoneAndAbsentValuesAreLeftOut) {
  StartTracker();
  Feature_AD_STATUS r;
  r.action_name = Feature_AD_STATUS::ACTION_NAME::_ads_reward;
  // Two ways of having no value: an optional that is unset, and below it an enum set to NONE. Both
  // parameters must vanish entirely, with the remaining two keeping their order.
  r.status_Ad_position.reset();
  r.status_result = Feature_AD_STATUS::STATUS_RESULT::NONE;
  r.status_internet = Feature_AD_STATUS::STATUS_INTERNET::_yes;
  Tracker::LogEvent(r);
  ASSERT_EQ(AnalyticsService::Events().size(), 1u);
  EXPECT_EQ(TextParams(AnalyticsService::Events()[0]),
            (Params{{"action_name", "_ads_reward"}, {"status_internet", "_yes"}}));
}

TEST_F(ServicesTest, ReadyNotificationIsOneShot) {
  int early = 0, late = 0;
  Tracker::SubscribeTrackerReady([&] { ++early; });
  // Shares its counter with the first subscriber, so if unsubscribing had no effect, early would
  // reach 2 when the tracker starts.
  Tracker::Subscription dropped = Tracker::SubscribeTrackerReady([&] { ++early; });
  Tracker::UnsubscribeTrackerReady(dropped);
  StartTracker();
  EXPECT_EQ(early, 1);
  Tracker::SubscribeTrackerReady([&] { ++late; });
  // The first of these calls uses up the new subscription and the second finds nobody left. That
  // early stays at 1 shows the subscriber served during the start was removed too.
  Tracker::NotifyTrackerReadyEvent();
  Tracker::NotifyTrackerReadyEvent();
  EXPECT_EQ(late, 1) << "a later notification reaches a later subscriber once";
  EXPECT_EQ(early, 1);
}

// Three pushes leave two entries: the second level replaces "1" by "4" in place, so unlock_level
// still comes before status_remove_ads.
TEST_F(ServicesTest, UserPropertiesKeepTheirLatestValue) {
  StartTracker();
  AppEventTracker::PushEventProperty_Level(1);
  AppEventTracker::PushEventProperty_RemoveAds(false);
  AppEventTracker::PushEventProperty_Level(4);
  using Props = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(AnalyticsService::UserProperties(), (Props{{"unlock_level", "4"}, {"status_remove_ads", "false"}}));
}

struct RateCase {
  const char* text;
  std::vector<std::int32_t> levels;
};

// One bad piece rejects the whole list: "2||5" gives the defaults 3, 8, 15 and not 2 and 5. Blanks
// around a number, a plus sign and negative numbers are accepted. An empty piece, a letter, a
// fraction or a number beyond 32 bits, such as 99999999999, is not.
TEST(RemoteConfigControl, RateLevelsParseOrFallBackToTheDefaults) {
  const RateCase cases[] = {
      {"2|5|9", {2, 5, 9}},       {" 2 | +5 |9 ", {2, 5, 9}}, {"-1|0", {-1, 0}},
      {"2||5", {3, 8, 15}},       {"2|5|", {3, 8, 15}},       {"", {3, 8, 15}},
      {"2|x", {3, 8, 15}},        {"4.5", {3, 8, 15}},        {"99999999999", {3, 8, 15}},
      {"7", {7}},
  };
  for (const RateCase& c : cases) {
    RemoteConfigControl::levelRateData = c.text;
    // Nothing is reset between rows, so parsing must replace the earlier list and not add to it:
    // "7" gives just 7 after a row that left three defaults.
    RemoteConfigControl::ParseData();
    EXPECT_EQ(RemoteConfigControl::rateLevels, c.levels) << '"' << c.text << '"';
  }
  RemoteConfigControl::ResetStaticsForTests();
}

}  // namespace
}  // namespace db
