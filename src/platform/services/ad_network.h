// The ad network as the ad manager uses it: an SDK key and an initialisation with its notification;
// per format (interstitial, rewarded) load, readiness and show by ad unit id; a banner that is created at
// a screen position, moved, shown and hidden; and the per-format notifications of what happened to an
// ad. A network delivers every notification on the main thread, never from inside the call that caused
// it (at the earliest in the next frame), so a handler may call the network again.
//
// Two networks implement it: the house network (the game's own cards) and the scripted network (fills,
// failures, delays and revenue read from a script, for tests and automation).
#pragma once

#include <string>
#include <string_view>

namespace db {

enum class AdFormat { Interstitial, Rewarded, Banner };

// "interstitial", "rewarded", "banner".
std::string_view AdFormatName(AdFormat format);

// What the network tells about one ad: the unit it was loaded for, the network that filled it, the
// placement it was shown at and the revenue it paid, in US dollars.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string networkName;
  std::string placement;
  double revenue = 0.0;
};

struct AdError {
  int code = 0;
  std::string message;
};

enum class BannerPosition { BottomCenter };

// The notifications. Every one has an empty default, so a listener takes only what it needs.
class AdNetworkListener {
 public:
  virtual ~AdNetworkListener() = default;
  virtual void OnSdkInitialized() {}
  virtual void OnAdLoaded(AdFormat, const AdInfo&) {}
  virtual void OnAdLoadFailed(AdFormat, const std::string& /*adUnitId*/, const AdError&) {}
  virtual void OnAdDisplayFailed(AdFormat, const AdInfo&, const AdError&) {}
  virtual void OnAdDisplayed(AdFormat, const AdInfo&) {}
  virtual void OnAdHidden(AdFormat, const AdInfo&) {}
  virtual void OnAdClicked(AdFormat, const AdInfo&) {}
  virtual void OnAdRevenuePaid(AdFormat, const AdInfo&) {}
  virtual void OnAdReceivedReward(AdFormat, const AdInfo&) {}
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  // The one listener that receives the notifications (nullptr: none).
  virtual void SetListener(AdNetworkListener* listener) = 0;
  virtual void SetSdkKey(std::string_view key) = 0;
  // Reports OnSdkInitialized once it is ready.
  virtual void InitializeSdk() = 0;

  // Interstitial and rewarded ads.
  virtual void LoadAd(AdFormat format, std::string_view adUnitId) = 0;
  virtual bool IsAdReady(AdFormat format, std::string_view adUnitId) const = 0;
  virtual void ShowAd(AdFormat format, std::string_view adUnitId) = 0;

  // The banner.
  virtual void CreateBanner(std::string_view adUnitId, BannerPosition position) = 0;
  virtual void UpdateBannerPosition(std::string_view adUnitId, BannerPosition position) = 0;
  virtual void ShowBanner(std::string_view adUnitId) = 0;
  virtual void HideBanner(std::string_view adUnitId) = 0;

  // The network's name in the logs and the state dump ("house", "scripted").
  virtual std::string_view Name() const = 0;
};

}  // namespace db
