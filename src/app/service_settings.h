// The settings of the client services: the ad network's SDK key and ad unit ids, the remote
// configuration URL, the analytics collector URL and the size of the analytics log. The shipped values
// are in <content>/services.json; a services.json in the data folder overrides any of its keys (for a
// developer or a tester pointing the game elsewhere). Unknown keys and wrong types are reported, and the
// value before them stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace db {

struct ServiceSettings {
  std::string adSdkKey;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  std::string bannerAdUnitId;
  std::string remoteConfigUrl;          // empty: no remote configuration, the built-in values apply
  std::string analyticsCollectorUrl;    // empty: analytics stay on this machine
  std::uint64_t analyticsMaxBytes = 1024 * 1024;  // per file; three rotated files are kept besides
  double remoteConfigTimeoutSeconds = 10.0;

  // Applies the keys of the JSON file over the current values. A missing file changes nothing; problems
  // are appended to `warnings` (one line each, naming the file and key).
  void ApplyFile(const std::filesystem::path& file, std::vector<std::string>& warnings);
};

}  // namespace db
