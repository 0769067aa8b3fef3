/*
 * Drives an ad network from start-up to revenue report. Start registers this object as the
 * network's listener and starts the SDK; OnSdkInitialized then raises the subscribed flags,
 * without which the other ad callbacks ignore their format, and sets off the first loads and the
 * banner. A failed load, a failed display or a hidden ad leads to the next load, so the cycle
 * keeps itself going. Interstitials pass the doneAdsInterval gate, which a timer reopens. The
 * follow-up actions wait in static members between the show call and the network's callback.
 */
#include "services/ad_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/routines.h"
#include "platform/core/prefs.h"
#include "platform/services/services.h"
#include "profile/user_data.h"
#include "services/analytics_service.h"
#include "services/app_event_tracker.h"
#include "services/remote_config_control.h"
#include "services/tracker.h"

namespace db {

namespace {

constexpr std::string_view kTroasCacheKey = "TaichiTroasCache";
constexpr std::string_view kTotalRevenueKey = "Total_Revenue";

std::vector<AnalyticsParameter> RevenueParameters(const AdInfo& info, std::string_view format) {
  return {{"ad_unit", info.adUnitIdentifier},
          {"ad_format", std::string(format)},
          {"ad_network", info.networkName},
          {"currency", std::string("usd")},
          {"value", info.revenue}};
}

}  // namespace

// The first failure passes 1 and waits 2 s, the third waits 8 s, and from the sixth on the wait
// stays at 64 s.
float AdManager::RetryDelay(std::int32_t attempt) {
  return std::pow(2.0f, static_cast<float>(std::min<std::int32_t>(6, attempt)));
}

void AdManager::Awake() {
  SingletonComponent::Awake();
  if (!IsRegisteredInstance()) return;
  UserData::Load(false);
}

void AdManager::Start() {
  if (!IsRegisteredInstance() || started_) return;
  started_ = true;
  AdNetwork* net = Network();
  if (!net) {
    Log::Error("AdManager: no ad network is set in the scene; no ad can be shown");
  } else {
    // The listener goes in before the SDK starts, so the initialisation callback cannot arrive
    // with nobody listening.
    net->SetListener(this);
    net->SetSdkKey(sdkKey);
    net->InitializeSdk();
  }
  CloseGateFor(kStartDelaySeconds);
}

void AdManager::OnDestroy() {
  if (AdNetwork* net = Network()) net->SetListener(nullptr);
}

// The scene holds a plain Component, so the cast yields null when nothing is set or the component
// is no AdNetwork; callers check for that.
AdNetwork* AdManager::Network() const { return network ? dynamic_cast<AdNetwork*>(network.get()) : nullptr; }

bool AdManager::AdsRemoved() { return UserData::current && UserData::current->adsData.removedAds; }

void AdManager::CloseGateFor(float seconds) {
  doneAdsInterval = false;
  // Real time, so a paused or slowed game clock does not stretch the wait.
  scene().routines().Invoke(this, [this] { doneAdsInterval = true; }, seconds, /*realtime=*/true);
}

void AdManager::CallAndClear(Action& action) {
  // Emptied before the call: an action that requests another ad stores a new one in the same slot,
  // and clearing afterwards would wipe it. A moved-from std::function has no defined content,
  // hence the explicit null.
  Action a = std::move(action);
  action = nullptr;
  if (a) a();
}

void AdManager::SetAdsInterval() { CloseGateFor(static_cast<float>(RemoteConfigControl::interstitialAds_Interval)); }

void AdManager::OnSdkInitialized() {
  sdkInitialized_ = true;
  Log::Info("AdManager: the ad network is initialised (" + std::string(Network() ? Network()->Name() : "none") + ")");
  // Interstitials: the handlers are in place from here on, the first load follows after a second.
  interstitialSubscribed_ = true;
  Invoke([this] { LoadInterstitial(); }, kInterstitialFirstLoadDelay);
  // Rewarded ads: loaded at once.
  rewardedSubscribed_ = true;
  LoadRewardedAd();
  // The banner: its revenue is reported; it is made after two seconds.
  bannerSubscribed_ = true;
  Invoke([this] { DelayInitBanner(); }, kBannerDelay);
}

void AdManager::LoadInterstitial() {
  if (AdNetwork* net = Network()) net->LoadAd(AdFormat::Interstitial, interstitialAdUnitId);
}

void AdManager::LoadRewardedAd() {
  if (AdNetwork* net = Network()) net->LoadAd(AdFormat::Rewarded, rewardedAdUnitId);
}

void AdManager::OnAdLoaded(AdFormat format, const AdInfo&) {
  // A success ends the run of failures, so the next failure waits 2 s again.
  if (format == AdFormat::Interstitial && interstitialSubscribed_) interstitialRetryAttempt = 0;
  if (format == AdFormat::Rewarded && rewardedSubscribed_) rewardedRetryAttempt = 0;
}

void AdManager::OnAdLoadFailed(AdFormat format, const std::string&, const AdError&) {
  if (format == AdFormat::Interstitial && interstitialSubscribed_) {
    interstitialRetryAttempt += 1;
    Invoke([this] { LoadInterstitial(); }, RetryDelay(interstitialRetryAttempt));
  } else if (format == AdFormat::Rewarded && rewardedSubscribed_) {
    rewardedRetryAttempt += 1;
    Invoke([this] { LoadRewardedAd(); }, RetryDelay(rewardedRetryAttempt));
  }
}

void AdManager::OnAdDisplayFailed(AdFormat format, const AdInfo&, const AdError&) {
  if (format == AdFormat::Interstitial && interstitialSubscribed_) {
    // The failure action runs before the close action, as in ShowInterstitialAd when no ad is
    // ready. The close action runs too, so a caller waiting for it goes on.
    CallAndClear(interstitialAdFailedEvent);
    CallAndClear(interstitialAdClosedEvent);
    SetAdsInterval();
    LoadInterstitial();
  } else if (format == AdFormat::Rewarded && rewardedSubscribed_) {
    LoadRewardedAd();
  }
}

void AdManager::OnAdDisplayed(AdFormat format, const AdInfo&) {
  if (!UserData::current) UserData::Load(false);
  AdsData& ads = UserData::current->adsData;
  if (format == AdFormat::Interstitial && interstitialSubscribed_) {
    CallAndClear(interstitialAdSucceededEvent);
    ads.interstitialImpression += 1;
    // The count goes on rising past the limit: the eleventh interstitial is counted but not
    // reported.
    if (ads.interstitialImpression <= kMaxReportedInterstitialImpressions)
      AppEventTracker::PushEvent_Feature_ForceAds(ads.interstitialImpression);
  } else if (format == AdFormat::Rewarded && rewardedSubscribed_) {
    ads.rewardedImpression += 1;
    if (ads.rewardedImpression <= kMaxReportedRewardedImpressions)
      AppEventTracker::PushEvent_Feature_RewardedAds(ads.rewardedImpression);
  }
}

void AdManager::OnAdHidden(AdFormat format, const AdInfo&) {
  if (format == AdFormat::Interstitial && interstitialSubscribed_) {
    // The gate has been shut since the show; this starts the timer that opens it, so the interval
    // runs from the ad's closing.
    SetAdsInterval();
    LoadInterstitial();
    CallAndClear(interstitialAdClosedEvent);
  } else if (format == AdFormat::Rewarded && rewardedSubscribed_) {
    LoadRewardedAd();
  }
}

void AdManager::OnAdReceivedReward(AdFormat format, const AdInfo&) {
  if (format != AdFormat::Rewarded || !rewardedSubscribed_) return;
  scene().routines().Invoke(
      this,
      [] {
        // Not cleared: the stored action is replaced by the next rewarded request.
        if (rewardedAdSucceededEvent) {
          // Called through a copy, because the action may itself request a rewarded ad and so
          // overwrite the stored function while it runs.
          Action a = rewardedAdSucceededEvent;
          a();
        }
      },
      kRewardDeliveryDelay, /*realtime=*/true);
  // A rewarded ad also closes the gate for interstitials.
  SetAdsInterval();
}

void AdManager::OnAdRevenuePaid(AdFormat format, const AdInfo& info) {
  if (format == AdFormat::Interstitial && interstitialSubscribed_) ImpressionSuccessEvent(&info, "Interstitial");
  if (format == AdFormat::Rewarded && rewardedSubscribed_) ImpressionSuccessEvent(&info, "Rewarded_Video");
  if (format == AdFormat::Banner && bannerSubscribed_) ImpressionSuccessEvent(&info, "Banner");
}

// With ads removed or the gate closed only ClosedEvent runs; with no ad ready FailedEvent runs,
// then ClosedEvent, and the gate stays open for the next try. Those calls happen before this
// returns. Only a shown ad stores the actions for the network's callbacks.
AdManager::Answer AdManager::ShowInterstitialAd(Action ClosedEvent, Action SucceededEvent, Action FailedEvent) {
  Answer answer = AdsRemoved() ? Answer::Removed : Answer::Gated;
  if (!AdsRemoved() && doneAdsInterval) {
    AdNetwork* net = Network();
    if (net && net->IsAdReady(AdFormat::Interstitial, interstitialAdUnitId)) {
      // Gate and actions are set before ShowAd, since the network may call back from inside it.
      // The closed gate also turns away a second request, which would replace the actions of the
      // ad on screen.
      doneAdsInterval = false;
      interstitialAdClosedEvent = std::move(ClosedEvent);
      interstitialAdSucceededEvent = std::move(SucceededEvent);
      interstitialAdFailedEvent = std::move(FailedEvent);
      net->ShowAd(AdFormat::Interstitial, interstitialAdUnitId);
      return Answer::Showing;
    }
    answer = Answer::NotReady;
    if (FailedEvent) FailedEvent();
  }
  if (ClosedEvent) ClosedEvent();
  return answer;
}

// Neither the removed-ads setting nor the gate is consulted. failedEvent runs only here, when
// nothing is ready; a later display failure does not reach it.
AdManager::Answer AdManager::ShowRewardedAd(Action succeededEvent, Action failedEvent) {
  AdNetwork* net = Network();
  if (net && net->IsAdReady(AdFormat::Rewarded, rewardedAdUnitId)) {
    rewardedAdSucceededEvent = std::move(succeededEvent);
    net->ShowAd(AdFormat::Rewarded, rewardedAdUnitId);
    return Answer::Showing;
  }
  if (failedEvent) failedEvent();
  return Answer::NotReady;
}

void AdManager::DelayInitBanner() {
  if (AdsRemoved()) return;
  AdNetwork* net = Network();
  if (!net) return;
  net->CreateBanner(bannerAdUnitId, BannerPosition::BottomCenter);
  net->UpdateBannerPosition(bannerAdUnitId, BannerPosition::BottomCenter);
  // Applies the wish recorded by a SetBannerVisibility call made before the banner existed.
  SetBannerVisibility(bannerVisible);
}

void AdManager::SetBannerVisibility(bool flag) {
  bannerVisible = flag;
  if (flag) {
    ShowBanner();
  } else {
    HideBanner();
  }
}

void AdManager::ShowBanner() {
  if (AdsRemoved()) return;
  if (AdNetwork* net = Network()) net->ShowBanner(bannerAdUnitId);
}

void AdManager::HideBanner() {
  // No removed-ads check as in ShowBanner, so a banner already up can still be taken down after
  // ads are removed.
  if (AdNetwork* net = Network()) net->HideBanner(bannerAdUnitId);
}

void AdManager::ImpressionSuccessEvent(const AdInfo* adInfo, std::string_view format) {
  if (!adInfo || !Tracker::IsReady()) return;
  Prefs& prefs = Prefs::Shared();
  const float revenue = static_cast<float>(adInfo->revenue);
  // Small revenues add up across impressions until the sum reaches the threshold; then the whole
  // sum is sent and counting restarts at zero. With a threshold of 0.01, 0.006 followed by 0.005
  // sends 0.011.
  float cache = prefs.GetFloat(kTroasCacheKey, 0.0f) + revenue;
  if (cache >= RemoteConfigControl::taichi_Threshold) {
    AnalyticsService::LogEvent("ad_revenue_with_threshold",
                               {{"currency", std::string("usd")}, {"value", static_cast<double>(cache)}});
    cache = 0.0f;
  }
  prefs.SetFloat(kTroasCacheKey, cache);
  prefs.SetFloat(kTotalRevenueKey, prefs.GetFloat(kTotalRevenueKey, 0.0f) + revenue);
  AnalyticsService::LogEvent("paid_ad_impression", RevenueParameters(*adInfo, format));
  bool admob = false;
  // Revenue from a network named in the list, matched exactly, sends no ad_impression event;
  // paid_ad_impression above goes out for both kinds.
  for (const std::string& name : Network_Admob) {
    if (adInfo->networkName == name) {
      admob = true;
      Log::Info("ad_impression : admob");
    }
  }
  if (!admob) {
    AnalyticsService::LogEvent("ad_impression", RevenueParameters(*adInfo, format));
    Log::Info("ad_impression : non admob");
  }
  AdRevenueRecord record;
  record.source = "ironsource_sdk";
  record.revenue = adInfo->revenue;
  record.currency = "USD";
  record.network = adInfo->networkName;
  record.adUnit = adInfo->adUnitIdentifier;
  record.placement = adInfo->placement;
  Services::Attribution().TrackAdRevenue(record);
}

void AdManager::ResetForTests() {
  SingletonComponent::ResetForTests();
  // The actions are static and outlive the instance, so one left by a test could run in the next.
  rewardedAdSucceededEvent = nullptr;
  interstitialAdClosedEvent = nullptr;
  interstitialAdSucceededEvent = nullptr;
  interstitialAdFailedEvent = nullptr;
}

}  // namespace db
