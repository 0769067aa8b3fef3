/*
 * Supplies the ad and rating settings from three sources: built-in statics, values cached in the
 * preferences, and a server fetch. Initialize registers the current statics as the client's
 * defaults and starts the fetch. When that reports success, FetchComplete activates the data,
 * copies it into the statics, parses the rate levels and saves the result for a later
 * LoadCachedData. The settings are shared by the whole process, while isDataFetched and
 * OnFetchDone belong to the component.
 */
#include "services/remote_config_control.h"

#include <cstdlib>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/services/services.h"

namespace db {

namespace {

// Decimal int32 with blanks around it and an optional sign; nothing else.
bool ParseInt32(const std::string& piece, std::int32_t& out) {
  // The range [b, e) shrinks from both ends, so " 8 " parses as 8 while a blank between digits
  // still fails.
  std::size_t b = 0, e = piece.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (b < e && blank(piece[b])) ++b;
  while (e > b && blank(piece[e - 1])) --e;
  // An empty or all-blank piece is an error, so a list with a trailing bar such as "3|8|" does not
  // parse.
  if (b == e) return false;
  std::size_t i = b;
  bool negative = false;
  if (piece[i] == '+' || piece[i] == '-') {
    negative = piece[i] == '-';
    ++i;
  }
  // A sign with no digits after it is rejected.
  if (i == e) return false;
  std::int64_t v = 0;
  for (; i < e; ++i) {
    if (piece[i] < '0' || piece[i] > '9') return false;
    v = v * 10 + (piece[i] - '0');
    // The bound is one above the int32 maximum because the sign is applied later: "-2147483648"
    // has to get through with v at 2147483648. Stopping here also keeps a long run of digits from
    // overflowing the 64-bit v.
    if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
  }
  if (negative) v = -v;
  // Catches the one value the loop lets through too generously: "2147483648" without a minus sign.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

void RemoteConfigControl::Initialize() {
  // The defaults are read from the statics as they are now, so calling LoadCachedData beforehand
  // makes the cached values the defaults.
  std::map<std::string, ConfigValue> defaults;
  defaults["interstitialAds_Interval"] = ConfigValue(static_cast<std::int64_t>(interstitialAds_Interval));
  defaults["taichi_Threshold"] = ConfigValue(static_cast<double>(taichi_Threshold));
  defaults["levelRateData"] = ConfigValue(levelRateData);
  defaults["minLevelShowForceAds"] = ConfigValue(static_cast<std::int64_t>(minLevelShowForceAds));
  defaults["levelShowAdsPlus"] = ConfigValue(static_cast<std::int64_t>(levelShowAdsPlus));
  Services::RemoteConfig().SetDefaultsAsync(std::move(defaults));
  Log::Info("RemoteConfig configured and ready!");
  FetchDataAsync();
}

void RemoteConfigControl::FetchDataAsync() {
  Log::Info("Fetching data...");
  // The fetch finishes later, when the component may already be gone; the callback checks this
  // reference before using it.
  Ref<RemoteConfigControl> self = this;
  // A cache expiry of zero: always ask the server.
  Services::RemoteConfig().FetchAsync(std::chrono::seconds(0), [self](const FetchTaskResult& task) {
    if (self) self->FetchComplete(task);
  });
}

void RemoteConfigControl::FetchComplete(const FetchTaskResult& fetchTask) {
  // The task's flags affect the log alone. What happens to the settings is decided by the client's
  // own fetch status below.
  if (fetchTask.canceled) {
    Log::Info("Fetch canceled.");
  } else if (fetchTask.faulted) {
    Log::Info("Fetch encountered an error.");
  } else {
    Log::Info("Fetch completed successfully!");
  }
  RemoteConfigSdk& service = Services::RemoteConfig();
  const ConfigInfo info = service.Info();
  switch (info.lastFetchStatus) {
    case LastFetchStatus::Pending:
      Log::Info("Latest Fetch call still pending.");
      break;
    case LastFetchStatus::Failure:
      if (info.lastFetchFailureReason == FetchFailureReason::Throttled) {
        Log::Info("Fetch throttled until " + DateTimeText(info.throttledEndTime));
      } else if (info.lastFetchFailureReason == FetchFailureReason::Error) {
        Log::Info("Fetch failed for unknown reason");
      }
      break;
    case LastFetchStatus::Success:
      service.ActivateAsync();
      Log::Info("Remote data loaded and ready (last fetch time " + DateTimeText(info.fetchTime) + ").");
      RefrectProperties();
      break;
  }
  // Runs after every outcome, failures included, so a listener that needs server values should
  // look at isDataFetched. That flag is not lowered when a later fetch fails.
  if (OnFetchDone) OnFetchDone();
}

void RemoteConfigControl::RefrectProperties() {
  RemoteConfigSdk& service = Services::RemoteConfig();
  interstitialAds_Interval = static_cast<std::int32_t>(service.GetValue("interstitialAds_Interval").LongValue());
  taichi_Threshold = static_cast<float>(service.GetValue("taichi_Threshold").DoubleValue());
  levelRateData = service.GetValue("levelRateData").StringValue();
  minLevelShowForceAds = static_cast<std::int32_t>(service.GetValue("minLevelShowForceAds").LongValue());
  levelShowAdsPlus = static_cast<std::int32_t>(service.GetValue("levelShowAdsPlus").LongValue());
  ParseData();
  SaveData();
  isDataFetched = true;
}

// Splits levelRateData at the bars: "3|8|15" gives 3, 8 and 15. The result is all or nothing, so
// "5|x|9" yields the fallback 3, 8, 15 and not 5 and 9. Empty text counts as one empty piece and
// also takes the fallback.
void RemoteConfigControl::ParseData() {
  rateLevels.clear();
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = levelRateData.find('|', start);
    std::string piece = levelRateData.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    std::int32_t v = 0;
    if (!ParseInt32(piece, v)) {
      rateLevels = {3, 8, 15};
      return;
    }
    rateLevels.push_back(v);
    // No further bar means this was the last piece.
    if (bar == std::string::npos) return;
    start = bar + 1;
  }
}

// Stores the raw level text and not the parsed list, which is why LoadCachedData has to parse
// again.
void RemoteConfigControl::SaveData() {
  Prefs& p = Prefs::Shared();
  p.SetInt("interstitialAds_Interval", interstitialAds_Interval);
  p.SetFloat("taichi_Threshold", taichi_Threshold);
  p.SetString("levelRateData", levelRateData);
  p.SetInt("minLevelShowForceAds", minLevelShowForceAds);
  p.SetInt("levelShowAdsPlus", levelShowAdsPlus);
}

void RemoteConfigControl::LoadCachedData() {
  Prefs& p = Prefs::Shared();
  // Each current value is passed along as the fallback for its own key. isDataFetched stays as it
  // was, since cached values are not a fetch.
  interstitialAds_Interval = p.GetInt("interstitialAds_Interval", interstitialAds_Interval);
  minLevelShowForceAds = p.GetInt("minLevelShowForceAds", minLevelShowForceAds);
  levelShowAdsPlus = p.GetInt("levelShowAdsPlus", levelShowAdsPlus);
  taichi_Threshold = p.GetFloat("taichi_Threshold", taichi_Threshold);
  levelRateData = p.GetString("levelRateData", levelRateData);
  ParseData();
}

void RemoteConfigControl::ResetStaticsForTests() {
  interstitialAds_Interval = 30;
  minLevelShowForceAds = 2;
  levelShowAdsPlus = 3;
  taichi_Threshold = 0.01f;
  levelRateData = "3|8|15";
  // Left empty rather than refilled, matching the state at program start before ParseData has run.
  rateLevels.clear();
}

}  // namespace db
