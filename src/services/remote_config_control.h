// The tuning values for advertising and the rate prompt that the server may change: process-wide values
// with built-in defaults, a copy kept in the preferences store, and the parse of the rate levels.
//
// The values come from the process's remote-configuration client (Services::RemoteConfig(): an HTTP(S)
// or file: URL from --remote-config or the settings); the fetch completes on the main thread. Until a
// fetch succeeds the built-in defaults apply and `rateLevels` stays empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/remote_config_sdk.h"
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

  void Initialize();
  void FetchDataAsync();
  void FetchComplete(const FetchTaskResult& fetchTask);
  void RefrectProperties();
  static void ParseData();
  void SaveData();
  void LoadCachedData();

  // The built-in defaults again (tests).
  static void ResetStaticsForTests();
};

}  // namespace db
