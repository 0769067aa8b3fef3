// The one entry point through which the game asks for advertisements: interstitials at natural breaks and
// rewarded videos the player chooses, each named by a placement text, with the follow-up work passed as
// optional actions. Every outcome is reported to analytics as an "ad_status" event.
//
// Stand-in: there is no ad network yet, so no ad is ever ready. An interstitial request reports its
// failure and runs its close action at once; a rewarded request runs its failure action and reports the
// failure, so a reward is never granted. Every request is kept for the state dump. The ad manager and
// the mediation client replace the "never ready" answer; the facade's signatures stay.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct AdRequest {
  std::string format;     // "interstitial" or "rewarded"
  std::string placement;
  std::string outcome;    // what the ad layer answered: "not_ready" ("rewarded" in tests that earn rewards)
};

class AdsUtility {
 public:
  using Action = std::function<void()>;

  static void SetBannerVisible(bool flag);
  static bool IsBannerVisible();
  static void ShowInterstitial(std::string_view position, Action closeAction = {});
  static void ShowRewarded(std::string_view position, Action succeedAction = {}, Action failAction = {});

  static const std::vector<AdRequest>& Requests();
  static void ResetForTests();
  // Tests of the follow-up work: rewarded requests are watched to the end and earn their reward
  // (reported as "rewarded"). Cleared by ResetForTests.
  static void SetRewardedEarnedForTests(bool earned);
};

}  // namespace db
