/*
 * Lays a JSON file over settings that already hold values, so a key the file omits keeps its
 * current one. Each key is checked by itself: a bad value adds a warning and leaves its field
 * alone, while good keys around it still apply. A missing file is silent; an unreadable or
 * malformed one warns and changes nothing.
 */
#include "app/service_settings.h"


#include <nlohmann/json.hpp>

#include "platform/core/text_file.h"

namespace db {

void ServiceSettings::ApplyFile(const std::filesystem::path& file, std::vector<std::string>& warnings) {
  std::string text, why;
  TextFile::Status status = TextFile::Read(file, 1u << 20, text, why);
  if (status == TextFile::Status::Missing) return;
  if (status != TextFile::Status::Ok) {
    warnings.push_back(file.string() + ": " + why + "; its settings are ignored");
    return;
  }
  // The false turns off parse exceptions; malformed text comes back as a discarded value, tested
  // next.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    warnings.push_back(file.string() + ": not a JSON object; its settings are ignored");
    return;
  }
  struct Text {
    const char* key;
    std::string* field;
  };
  // Pairs each key with this object's own field, so the loop below writes straight into the
  // settings.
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
    // Set even for a wrong type, so that key is not also reported as unknown.
    if (done) continue;
    if (key == "analyticsMaxBytes") {
      // The type test comes first and refuses negatives and fractions: 4096 is accepted, while
      // 4095, -1 and 4096.0 warn.
      if (value.is_number_unsigned() && value.get<std::uint64_t>() >= 4096) {
        analyticsMaxBytes = value.get<std::uint64_t>();
      } else {
        warnings.push_back(file.string() + ": analyticsMaxBytes must be a whole number of at least 4096");
      }
    } else if (key == "remoteConfigTimeoutSeconds") {
      // Zero is refused and 120 accepted; whole numbers and fractions both pass.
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
