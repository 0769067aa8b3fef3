#include "services/ads_utility.h"

#include "platform/core/log.h"
#include "services/app_event_tracker.h"

namespace db {

namespace {

struct State {
  bool bannerVisible = false;
  bool rewardedEarned = false;
  std::vector<AdRequest> requests;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void AdsUtility::SetBannerVisible(bool flag) { state().bannerVisible = flag; }
bool AdsUtility::IsBannerVisible() { return state().bannerVisible; }

void AdsUtility::ShowInterstitial(std::string_view position, Action closeAction) {
  state().requests.push_back({"interstitial", std::string(position), "not_ready"});
  Log::Info("Ads: interstitial \"" + std::string(position) + "\" not ready");
  AppEventTracker::PushEvent_Force_Ads(position, false);
  if (closeAction) closeAction();
}

void AdsUtility::ShowRewarded(std::string_view position, Action succeedAction, Action failAction) {
  if (state().rewardedEarned) {
    state().requests.push_back({"rewarded", std::string(position), "rewarded"});
    if (succeedAction) succeedAction();
    AppEventTracker::PushEvent_Rewarded_Ads(position, true);
    return;
  }
  // Never earned otherwise: no rewarded ad is ever ready.
  state().requests.push_back({"rewarded", std::string(position), "not_ready"});
  Log::Info("Ads: rewarded \"" + std::string(position) + "\" not ready");
  if (failAction) failAction();
  AppEventTracker::PushEvent_Rewarded_Ads(position, false);
}

const std::vector<AdRequest>& AdsUtility::Requests() { return state().requests; }

void AdsUtility::ResetForTests() { state() = State{}; }

void AdsUtility::SetRewardedEarnedForTests(bool earned) { state().rewardedEarned = earned; }

}  // namespace db
