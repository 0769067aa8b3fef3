/*
 * Plays the part of an ad network from a JSON script, so that loads, failures, rewards and revenue
 * happen on a fixed plan. AdScript::Parse checks the document and expands it into lists of ads;
 * LoadAd takes the next ad into the slot of its format, and ShowAd uses that slot up. Outcomes
 * reach the listener through callbacks scheduled with Later, and Record logs calls and events in
 * order. A slot moves from loading to ready to showing and back to empty, and LoadAd starts only
 * from empty.
 */
#include "platform/services/scripted_ad_network.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/core/routines.h"

namespace db {

namespace {

using json = nlohmann::json;

// Absent keys leave the defaults of the ad untouched. The three lambdas return false only for a
// value of the wrong kind or range, and build the error from where, as in "rewarded[2].fill must
// be true or false".
bool ReadAd(const json& j, const std::string& where, ScriptedAd& ad, int& times, std::string& error) {
  if (!j.is_object()) {
    error = where + " must be an object";
    return false;
  }
  auto boolean = [&](const char* key, bool& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) {
      error = where + "." + key + " must be true or false";
      return false;
    }
    out = j[key].get<bool>();
    return true;
  };
  auto seconds = [&](const char* key, float& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number() || j[key].get<double>() < 0.0 || j[key].get<double>() > 86400.0) {
      error = where + "." + key + " must be a number of seconds from 0 to 86400";
      return false;
    }
    out = j[key].get<float>();
    return true;
  };
  auto text = [&](const char* key, std::string& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
      error = where + "." + key + " must be a string";
      return false;
    }
    out = j[key].get<std::string>();
    return true;
  };
  static const char* const kKeys[] = {"fill",   "load_seconds", "display", "watch_seconds", "reward",
                                      "click",  "revenue",      "network", "placement",     "times"};
  // Unknown keys are refused, so a misspelt one is reported instead of silently leaving a default
  // in force.
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : kKeys) known = known || key == k;
    if (!known) {
      error = where + ": unknown key \"" + key + "\"";
      return false;
    }
  }
  if (!boolean("fill", ad.fill) || !seconds("load_seconds", ad.loadSeconds) || !boolean("display", ad.display) ||
      !seconds("watch_seconds", ad.watchSeconds) || !boolean("reward", ad.reward) || !boolean("click", ad.click) ||
      !text("network", ad.network) || !text("placement", ad.placement))
    return false;
  if (j.contains("revenue")) {
    if (!j["revenue"].is_number() || j["revenue"].get<double>() < 0.0) {
      error = where + ".revenue must be a number of US dollars, 0 or more";
      return false;
    }
    ad.revenue = j["revenue"].get<double>();
  }
  times = 1;
  if (j.contains("times")) {
    if (!j["times"].is_number_integer() || j["times"].get<int>() < 1 || j["times"].get<int>() > 10000) {
      error = where + ".times must be a whole number from 1 to 10000";
      return false;
    }
    times = j["times"].get<int>();
  }
  return true;
}

bool ReadList(const json& doc, const char* key, std::vector<ScriptedAd>& out, std::string& error) {
  if (!doc.contains(key)) return true;
  const json& list = doc[key];
  if (!list.is_array()) {
    error = std::string(key) + " must be a list of ads";
    return false;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    ScriptedAd ad;
    int times = 1;
    if (!ReadAd(list[i], std::string(key) + "[" + std::to_string(i) + "]", ad, times, error)) return false;
    // An entry with times 3 becomes three equal ads in a row, so LoadAd can step through the list
    // by index alone.
    out.insert(out.end(), static_cast<std::size_t>(times), ad);
  }
  return true;
}

}  // namespace

// The output is reset first and filled step by step, so after a false return it may hold part of
// the script.
bool AdScript::Parse(const json& doc, AdScript& out, std::string& error) {
  out = AdScript{};
  if (!doc.is_object()) {
    error = "an ad script must be a JSON object";
    return false;
  }
  for (const auto& [key, value] : doc.items()) {
    if (key != "init_seconds" && key != "interstitial" && key != "rewarded" && key != "banner") {
      error = "unknown key \"" + key + "\" (expected init_seconds, interstitial, rewarded, banner)";
      return false;
    }
  }
  if (doc.contains("init_seconds")) {
    const json& s = doc["init_seconds"];
    if (!s.is_number() || s.get<double>() < 0.0 || s.get<double>() > 86400.0) {
      error = "init_seconds must be a number of seconds from 0 to 86400";
      return false;
    }
    out.initSeconds = s.get<float>();
  }
  if (!ReadList(doc, "interstitial", out.interstitial, error) || !ReadList(doc, "rewarded", out.rewarded, error))
    return false;
  if (doc.contains("banner")) {
    ScriptedAd ad;
    int times = 1;
    if (!ReadAd(doc["banner"], "banner", ad, times, error)) return false;
    out.banner = ad;
  }
  return true;
}

// Entries carry unscaled time, and the oldest are discarded once there are more than kMaxCalls.
void ScriptedAdNetwork::Record(const char* what, AdFormat format) {
  calls_.push_back({scene().time().unscaledTime, what, format});
  while (calls_.size() > kMaxCalls) calls_.pop_front();
}

// Delays are requested in real time, not in scaled game time.
void ScriptedAdNetwork::Later(float seconds, std::function<void()> fn) {
  scene().routines().Invoke(this, std::move(fn), seconds, /*realtime=*/true);
}

AdInfo ScriptedAdNetwork::InfoOf(const ScriptedAd& ad, const std::string& unit) const {
  return {unit, ad.network, ad.placement, ad.revenue.value_or(0.0)};
}

void ScriptedAdNetwork::SetSdkKey(std::string_view key) { sdkKey_ = std::string(key); }

// Record needs a format, so both SDK-level entries pass Banner. initialized_ turns true only after
// initSeconds, just before the listener is told.
void ScriptedAdNetwork::InitializeSdk() {
  Record("initialize", AdFormat::Banner);
  Later(script.initSeconds, [this] {
    initialized_ = true;
    Record("initialized", AdFormat::Banner);
    if (listener_) listener_->OnSdkInitialized();
  });
}

void ScriptedAdNetwork::LoadAd(AdFormat format, std::string_view adUnitId) {
  Record("load", format);
  Slot& slot = SlotOf(format);
  // The call has already been recorded, but it is otherwise ignored: no listener callback follows
  // and the script does not advance.
  if (slot.loading || slot.ready || slot.showing) return;  // one ad of a format at a time
  const std::vector<ScriptedAd>& list = format == AdFormat::Rewarded ? script.rewarded : script.interstitial;
  ScriptedAd ad;
  if (list.empty()) {
    // With no scripted ads, the load ends as "no fill".
    ad.fill = false;
  } else {
    // The index stops at the last entry, which then repeats: with two ads, successive loads use 0,
    // 1, 1, 1.
    ad = list[std::min(slot.next, list.size() - 1)];
    ++slot.next;
  }
  slot.loading = true;
  slot.ad = ad;
  slot.unit = std::string(adUnitId);
  Later(ad.loadSeconds, [this, format] {
    Slot& s = SlotOf(format);
    // Cleared before the listener runs, so a LoadAd made from inside OnAdLoadFailed is accepted.
    s.loading = false;
    if (s.ad.fill) {
      s.ready = true;
      Record("loaded", format);
      if (listener_) listener_->OnAdLoaded(format, InfoOf(s.ad, s.unit));
    } else {
      Record("load_failed", format);
      if (listener_) listener_->OnAdLoadFailed(format, s.unit, {204, "no fill"});
    }
  });
}

bool ScriptedAdNetwork::IsAdReady(AdFormat format, std::string_view adUnitId) const {
  const Slot& slot = SlotOf(format);
  return slot.ready && slot.unit == adUnitId;
}

void ScriptedAdNetwork::ShowAd(AdFormat format, std::string_view adUnitId) {
  Record("show", format);
  Slot& slot = SlotOf(format);
  if (!slot.ready || slot.unit != adUnitId) {
    // The unit is copied into a string because the caller's view may no longer be valid when the
    // callback runs. An ad loaded for another unit stays ready.
    Later(0.0f, [this, format, unit = std::string(adUnitId)] {
      Record("display_failed", format);
      if (listener_) listener_->OnAdDisplayFailed(format, {unit, "", "", 0.0}, {-1, "no ad loaded for this unit"});
    });
    return;
  }
  // The ad is used up here even when its display then fails, so another show needs a new LoadAd.
  slot.ready = false;
  if (!slot.ad.display) {
    Later(0.0f, [this, format] {
      Slot& s = SlotOf(format);
      Record("display_failed", format);
      if (listener_) listener_->OnAdDisplayFailed(format, InfoOf(s.ad, s.unit), {-23, "scripted display failure"});
    });
    return;
  }
  slot.showing = true;
  Later(0.0f, [this, format] {
    Slot& s = SlotOf(format);
    Record("displayed", format);
    if (listener_) listener_->OnAdDisplayed(format, InfoOf(s.ad, s.unit));
    // Revenue is reported only when the script sets it, right after the display; a scripted 0
    // still counts as set.
    if (s.ad.revenue) {
      Record("revenue_paid", format);
      if (listener_) listener_->OnAdRevenuePaid(format, InfoOf(s.ad, s.unit));
    }
  });
  Later(slot.ad.watchSeconds, [this, format] {
    Slot& s = SlotOf(format);
    // Taken once, before the listener runs, so click, reward and hidden all report the same ad.
    const AdInfo info = InfoOf(s.ad, s.unit);
    if (s.ad.click) {
      Record("clicked", format);
      if (listener_) listener_->OnAdClicked(format, info);
    }
    if (format == AdFormat::Rewarded && s.ad.reward) {
      Record("reward", format);
      if (listener_) listener_->OnAdReceivedReward(format, info);
    }
    // Must come before OnAdHidden so that a listener can load the next ad from there; a LoadAd
    // made from the click or reward callback is still ignored, because the slot counts as showing.
    s.showing = false;
    Record("hidden", format);
    if (listener_) listener_->OnAdHidden(format, info);
  });
}

void ScriptedAdNetwork::CreateBanner(std::string_view adUnitId, BannerPosition) {
  Record("banner_create", AdFormat::Banner);
  bannerCreated_ = true;
  bannerUnit_ = std::string(adUnitId);
}

void ScriptedAdNetwork::UpdateBannerPosition(std::string_view, BannerPosition) {
  Record("banner_position", AdFormat::Banner);
}

void ScriptedAdNetwork::ShowBanner(std::string_view) {
  Record("banner_show", AdFormat::Banner);
  if (!bannerCreated_) return;  // a banner that was never created has nothing to show
  bannerShown_ = true;
  // Each ShowBanner call on a created banner reports the scripted revenue again, even if the
  // banner is already shown.
  if (script.banner && script.banner->revenue) {
    Later(0.0f, [this] {
      Record("revenue_paid", AdFormat::Banner);
      if (listener_) listener_->OnAdRevenuePaid(AdFormat::Banner, InfoOf(*script.banner, bannerUnit_));
    });
  }
}

// The banner stays created, so ShowBanner works again without another CreateBanner.
void ScriptedAdNetwork::HideBanner(std::string_view) {
  Record("banner_hide", AdFormat::Banner);
  bannerShown_ = false;
}

}  // namespace db
