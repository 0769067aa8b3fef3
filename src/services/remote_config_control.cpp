#include "services/remote_config_control.h"

#include <cstdlib>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace db {

namespace {

// Decimal int32 with blanks around it and an optional sign; nothing else.
bool ParseInt32(const std::string& piece, std::int32_t& out) {
  std::size_t b = 0, e = piece.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (b < e && blank(piece[b])) ++b;
  while (e > b && blank(piece[e - 1])) --e;
  if (b == e) return false;
  std::size_t i = b;
  bool negative = false;
  if (piece[i] == '+' || piece[i] == '-') {
    negative = piece[i] == '-';
    ++i;
  }
  if (i == e) return false;
  std::int64_t v = 0;
  for (; i < e; ++i) {
    if (piece[i] < '0' || piece[i] > '9') return false;
    v = v * 10 + (piece[i] - '0');
    if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

std::int64_t AsInt(const RemoteConfigControl::Value& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  return std::strtoll(std::get<std::string>(v).c_str(), nullptr, 10);
}

double AsDouble(const RemoteConfigControl::Value& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v)) return *d;
  return std::strtod(std::get<std::string>(v).c_str(), nullptr);
}

std::string AsString(const RemoteConfigControl::Value& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  return std::get<std::string>(v);
}

}  // namespace

void RemoteConfigControl::Initialize() {
  serviceValues.clear();
  serviceValues["interstitialAds_Interval"] = static_cast<std::int64_t>(interstitialAds_Interval);
  serviceValues["taichi_Threshold"] = static_cast<double>(taichi_Threshold);
  serviceValues["levelRateData"] = levelRateData;
  serviceValues["minLevelShowForceAds"] = static_cast<std::int64_t>(minLevelShowForceAds);
  serviceValues["levelShowAdsPlus"] = static_cast<std::int64_t>(levelShowAdsPlus);
  Log::Info("RemoteConfig configured and ready!");
  FetchDataAsync();
}

void RemoteConfigControl::FetchDataAsync() {
  Log::Info("Fetching data...");
  // No server to ask: the fetch ends at once, completed but without values to activate.
  Log::Info("Remote configuration service not available; built-in defaults in force.");
  if (OnFetchDone) OnFetchDone();
}

void RemoteConfigControl::FetchComplete(bool canceled, bool faulted, FetchStatus status) {
  if (canceled) {
    Log::Info("Fetch canceled.");
  } else if (faulted) {
    Log::Info("Fetch encountered an error.");
  } else {
    Log::Info("Fetch completed successfully!");
  }
  switch (status) {
    case FetchStatus::Pending:
      Log::Info("Latest Fetch call still pending.");
      break;
    case FetchStatus::Failure:
      Log::Info("Fetch failed for unknown reason");
      break;
    case FetchStatus::Success:
      Log::Info("Remote data loaded and ready.");
      RefrectProperties();
      break;
  }
  if (OnFetchDone) OnFetchDone();
}

void RemoteConfigControl::RefrectProperties() {
  auto get = [this](const char* key) -> const Value* {
    auto it = serviceValues.find(key);
    return it == serviceValues.end() ? nullptr : &it->second;
  };
  if (const Value* v = get("interstitialAds_Interval")) interstitialAds_Interval = static_cast<std::int32_t>(AsInt(*v));
  if (const Value* v = get("taichi_Threshold")) taichi_Threshold = static_cast<float>(AsDouble(*v));
  if (const Value* v = get("levelRateData")) levelRateData = AsString(*v);
  if (const Value* v = get("minLevelShowForceAds")) minLevelShowForceAds = static_cast<std::int32_t>(AsInt(*v));
  if (const Value* v = get("levelShowAdsPlus")) levelShowAdsPlus = static_cast<std::int32_t>(AsInt(*v));
  ParseData();
  SaveData();
  isDataFetched = true;
}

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
    if (bar == std::string::npos) return;
    start = bar + 1;
  }
}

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
  rateLevels.clear();
}

}  // namespace db
