// The tuning values for advertising and the rate prompt that the server may change: process-wide values
// with built-in defaults, a copy kept in the preferences store, and the parse of the rate levels.
//
// Stand-in: there is no remote-configuration client yet. Initialize registers the defaults and asks
// for a fetch, which ends at once without server values, so the built-in defaults stay in force (and
// `rateLevels` stays empty). The remote-configuration client's fetch replaces FetchDataAsync's answer;
// RefrectProperties, the parse and the cache are the real thing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "profile/singleton_component.h"

namespace db {

class RemoteConfigControl : public SingletonComponent<RemoteConfigControl> {
 public:
  static inline std::int32_t interstitialAds_Interval = 30;
  static inline std::int32_t minLevelShowForceAds = 2;
  static inline std::int32_t levelShowAdsPlus = 3;
  static inline float taichi_Threshold = 0.01f;
  static inline std::string levelRateData = "3|8|15";
  static inline std::vector<std::int32_t> rateLevels;

  std::function<void()> OnFetchDone;
  bool isDataFetched = false;

  using Value = std::variant<std::int64_t, double, std::string>;
  // The values the service answers with: the in-app defaults until a fetch brings server values.
  std::map<std::string, Value> serviceValues;

  void Initialize();
  void FetchDataAsync();
  enum class FetchStatus { Success, Failure, Pending };
  void FetchComplete(bool canceled, bool faulted, FetchStatus status);
  void RefrectProperties();
  static void ParseData();
  void SaveData();
  void LoadCachedData();

  // The built-in defaults again (tests).
  static void ResetStaticsForTests();
};

}  // namespace db
