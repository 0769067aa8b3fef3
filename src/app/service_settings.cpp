#include "app/service_settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace db {

void ServiceSettings::ApplyFile(const std::filesystem::path& file, std::vector<std::string>& warnings) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    warnings.push_back(file.string() + ": not a JSON object; its settings are ignored");
    return;
  }
  struct Text {
    const char* key;
    std::string* field;
  };
  const Text texts[] = {{"adSdkKey", &adSdkKey},
                        {"interstitialAdUnitId", &interstitialAdUnitId},
                        {"rewardedAdUnitId", &rewardedAdUnitId},
                        {"bannerAdUnitId", &bannerAdUnitId},
                        {"remoteConfigUrl", &remoteConfigUrl},
                        {"analyticsCollectorUrl", &analyticsCollectorUrl}};
  for (const auto& [key, value] : doc.items()) {
    bool done = false;
    for (const Text& t : texts) {
      if (key != t.key) continue;
      done = true;
      if (value.is_string()) {
        *t.field = value.get<std::string>();
      } else {
        warnings.push_back(file.string() + ": " + key + " must be a string");
      }
    }
    if (done) continue;
    if (key == "analyticsMaxBytes") {
      if (value.is_number_unsigned() && value.get<std::uint64_t>() >= 4096) {
        analyticsMaxBytes = value.get<std::uint64_t>();
      } else {
        warnings.push_back(file.string() + ": analyticsMaxBytes must be a whole number of at least 4096");
      }
    } else if (key == "remoteConfigTimeoutSeconds") {
      if (value.is_number() && value.get<double>() > 0.0 && value.get<double>() <= 120.0) {
        remoteConfigTimeoutSeconds = value.get<double>();
      } else {
        warnings.push_back(file.string() + ": remoteConfigTimeoutSeconds must be a number from 0 to 120");
      }
    } else if (key.rfind("_", 0) != 0) {  // keys starting with "_" are comments
      warnings.push_back(file.string() + ": unknown setting \"" + key + "\"");
    }
  }
}

}  // namespace db
