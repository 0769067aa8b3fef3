// An ad network whose answers come from a script: which loads fill and which fail, how long loading and
// watching take, which shows fail, whether a rewarded ad rewards, what revenue each ad pays and from
// which network. Tests and automation run the real ad manager over it (`--ads scripted:FILE`), so its
// pacing, retries, counters and revenue report are exercised as a player would meet them.
//
// A script is a JSON object (every key optional):
//   {"init_seconds": 0,
//    "interstitial": [AD, ...], "rewarded": [AD, ...], "banner": AD}
// Each load of a format takes the next AD of its list; the last one repeats (an empty or absent list
// means every load fails). An AD is
//   {"fill": true, "load_seconds": 0.1, "display": true, "watch_seconds": 1, "reward": true,
//    "click": false, "revenue": 0.004, "network": "Scripted", "placement": "", "times": 1}
// "times" uses the entry for that many loads before moving on. "revenue" absent: no revenue paid. For
// the banner only "revenue", "network" and "placement" count: revenue is paid each time it is shown.
// Every call the manager makes is recorded with its real-time stamp, for the state dump.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"
#include "platform/services/ad_network.h"

namespace db {

struct ScriptedAd {
  bool fill = true;
  float loadSeconds = 0.1f;
  bool display = true;
  float watchSeconds = 1.0f;
  bool reward = true;
  bool click = false;
  std::optional<double> revenue;
  std::string network = "Scripted";
  std::string placement;
};

struct AdScript {
  float initSeconds = 0.0f;
  std::vector<ScriptedAd> interstitial;  // "times" already expanded
  std::vector<ScriptedAd> rewarded;
  std::optional<ScriptedAd> banner;

  // Reads a script; false with a message naming the faulty key on bad input.
  static bool Parse(const nlohmann::json& doc, AdScript& out, std::string& error);
};

// One call the manager made, or one notification the network sent.
struct AdNetworkCall {
  double time = 0.0;  // unscaled seconds since the scene's clock started
  std::string what;   // "load", "show", "ready?", "loaded", "load_failed", "displayed", ...
  AdFormat format = AdFormat::Interstitial;
};

class ScriptedAdNetwork : public Component, public AdNetwork {
 public:
  static constexpr std::size_t kMaxCalls = 2000;  // the record keeps the latest ones

  AdScript script;

  void SetListener(AdNetworkListener* listener) override { listener_ = listener; }
  void SetSdkKey(std::string_view key) override;
  void InitializeSdk() override;
  void LoadAd(AdFormat format, std::string_view adUnitId) override;
  bool IsAdReady(AdFormat format, std::string_view adUnitId) const override;
  void ShowAd(AdFormat format, std::string_view adUnitId) override;
  void CreateBanner(std::string_view adUnitId, BannerPosition position) override;
  void UpdateBannerPosition(std::string_view adUnitId, BannerPosition position) override;
  void ShowBanner(std::string_view adUnitId) override;
  void HideBanner(std::string_view adUnitId) override;
  std::string_view Name() const override { return "scripted"; }

  const std::deque<AdNetworkCall>& calls() const { return calls_; }
  bool bannerCreated() const { return bannerCreated_; }
  bool bannerShown() const { return bannerShown_; }
  const std::string& sdkKey() const { return sdkKey_; }

 private:
  struct Slot {
    std::size_t next = 0;  // the script entry the next load takes
    bool loading = false;
    bool ready = false;
    bool showing = false;
    ScriptedAd ad;
    std::string unit;
  };
  Slot& SlotOf(AdFormat format) { return format == AdFormat::Rewarded ? rewarded_ : interstitial_; }
  const Slot& SlotOf(AdFormat format) const { return format == AdFormat::Rewarded ? rewarded_ : interstitial_; }
  AdInfo InfoOf(const ScriptedAd& ad, const std::string& unit) const;
  void Record(const char* what, AdFormat format);
  // Runs `fn` after `seconds` of real time, never in the current frame.
  void Later(float seconds, std::function<void()> fn);

  AdNetworkListener* listener_ = nullptr;
  std::string sdkKey_;
  bool initialized_ = false;
  Slot interstitial_;
  Slot rewarded_;
  bool bannerCreated_ = false;
  bool bannerShown_ = false;
  std::string bannerUnit_;
  std::deque<AdNetworkCall> calls_;
};

}  // namespace db
