// The one ad manager: initialises the ad network, keeps one interstitial and one rewarded ad loaded
// (retrying failed loads with a capped back-off), paces interstitials, runs the caller's follow-up
// actions when an ad ends, counts impressions in the player profile and reports ad revenue to analytics
// and to revenue attribution. Game code reaches it only through AdsUtility.
//
// The network is set in the scene (the house network or the scripted one); the SDK key and the three ad
// unit ids are settings (see ServiceSettings), set in the scene too. Interstitials and the banner are
// suppressed while the profile's adsData.removedAds is true; rewarded ads are not.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/services/ad_network.h"
#include "profile/singleton_component.h"

namespace db {

class AdManager : public SingletonComponent<AdManager>, public AdNetworkListener {
 public:
  using Action = std::function<void()>;

  // The real-time seconds after the scene starts during which no interstitial is shown.
  static constexpr float kStartDelaySeconds = 10.0f;
  static constexpr float kInterstitialFirstLoadDelay = 1.0f;
  static constexpr float kBannerDelay = 2.0f;
  static constexpr float kRewardDeliveryDelay = 0.25f;
  static constexpr std::int32_t kMaxReportedInterstitialImpressions = 10;
  static constexpr std::int32_t kMaxReportedRewardedImpressions = 5;

  // Set in the scene: the network component (it implements AdNetwork) and the settings.
  Ref<Component> network;
  std::string sdkKey;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  std::string bannerAdUnitId;

  bool doneAdsInterval = true;
  std::int32_t interstitialRetryAttempt = 0;
  std::int32_t rewardedRetryAttempt = 0;
  bool bannerVisible = false;
  std::array<std::string, 4> Network_Admob = {"Google AdMob", "Google AdMob Native", "AdMob Native", "AdMob"};

  // Only one interstitial and one rewarded request are pending at a time; a new show replaces them.
  static inline Action rewardedAdSucceededEvent;
  static inline Action interstitialAdClosedEvent;
  static inline Action interstitialAdSucceededEvent;
  static inline Action interstitialAdFailedEvent;

  // What a request came to at the moment it was made (for the facade's record of requests).
  enum class Answer { Removed, Gated, NotReady, Showing };

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  Answer ShowInterstitialAd(Action ClosedEvent, Action SucceededEvent, Action FailedEvent);
  Answer ShowRewardedAd(Action succeededEvent, Action failedEvent);
  void SetBannerVisibility(bool flag);

  void LoadInterstitial();
  void LoadRewardedAd();
  void ShowBanner();
  void HideBanner();
  void DelayInitBanner();
  // Closes the pacing gate and starts an interval wait (nothing in the game calls it).
  void SetAdsInterval();
  // The revenue report of one revenue-paid notification (`adInfo` may be absent).
  void ImpressionSuccessEvent(const AdInfo* adInfo, std::string_view format);

  bool sdkInitialized() const { return sdkInitialized_; }
  // The seconds the next retry of a failed load waits: 2^min(6, attempt).
  static float RetryDelay(std::int32_t attempt);

  // AdNetworkListener
  void OnSdkInitialized() override;
  void OnAdLoaded(AdFormat format, const AdInfo& info) override;
  void OnAdLoadFailed(AdFormat format, const std::string& adUnitId, const AdError& error) override;
  void OnAdDisplayFailed(AdFormat format, const AdInfo& info, const AdError& error) override;
  void OnAdDisplayed(AdFormat format, const AdInfo& info) override;
  void OnAdHidden(AdFormat format, const AdInfo& info) override;
  void OnAdRevenuePaid(AdFormat format, const AdInfo& info) override;
  void OnAdReceivedReward(AdFormat format, const AdInfo& info) override;

  // Forgets the pending callbacks as well as the instance (tests).
  static void ResetForTests();

 private:
  AdNetwork* Network() const;
  static bool AdsRemoved();
  // doneAdsInterval = false, and true again after `seconds` of real time.
  void CloseGateFor(float seconds);
  static void CallAndClear(Action& action);

  bool started_ = false;
  bool sdkInitialized_ = false;
  bool interstitialSubscribed_ = false;
  bool rewardedSubscribed_ = false;
  bool bannerSubscribed_ = false;
};

}  // namespace db
