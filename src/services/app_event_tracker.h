// The game's analytics events: the records it sends (ad outcomes, level start and finish, user
// properties) and the named events built on the analytics layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/tracker.h"

namespace db {

// TrackerController::LogEvent takes its event name from the first property that has usable text,
// so the event name has to come first in Properties(). It skips properties whose text is absent or
// exactly "NONE", the spelling shared by the unset enumerators below.
struct Feature_AD_STATUS : EventRecord {
  enum class EVENT_NAME { ad_status = 0 };
  enum class ACTION_NAME { NONE = 0, _ads_reward = 1, _force_ads = 2, _ = 3 };
  enum class STATUS_RESULT { NONE = 0, _fail = 1, _succeed = 2 };
  enum class STATUS_INTERNET { NONE = 0, _yes = 1, _no = 2 };

  // Set by default, so a freshly built record already says which event it is.
  EVENT_NAME eventName = EVENT_NAME::ad_status;
  ACTION_NAME action_name = ACTION_NAME::NONE;
  std::optional<std::string> status_Ad_position;
  STATUS_RESULT status_result = STATUS_RESULT::NONE;
  STATUS_INTERNET status_internet = STATUS_INTERNET::NONE;

  std::vector<EventProperty> Properties() const override;
};

// Level and duration are held as text because an EventProperty carries nothing but text; numbers
// have to be formatted before they are stored here.
struct Feature_LEVEL_STATUS : EventRecord {
  enum class EVENT_NAME { level_status = 0 };
  enum class ACTION_NAME { NONE = 0, _start = 1, _finish = 2 };
  enum class USE_HELP { NONE = 0, _yes = 1, _no = 2 };

  EVENT_NAME eventName = EVENT_NAME::level_status;
  ACTION_NAME action_name = ACTION_NAME::NONE;
  std::optional<std::string> level;
  std::optional<std::string> duration;

  std::vector<EventProperty> Properties() const override;
};

// Meant for SetUserProperties rather than LogEvent: that path reads just the first two properties,
// the name and then the value, and sends nothing if either has no text. It does not filter out
// "NONE".
struct USER_PROPERTIES : EventRecord {
  enum class USER_PROPERTIES_TYPE { unlock_level = 0, time_play = 1, status_remove_ads = 2, last_force_ads = 3 };

  USER_PROPERTIES_TYPE user_properties = USER_PROPERTIES_TYPE::unlock_level;
  std::optional<std::string> value;

  std::vector<EventProperty> Properties() const override;
};

class AppEventTracker {
 public:
  static void PushEvent_Force_Ads(std::string_view position, bool succeeded);
  static void PushEvent_Rewarded_Ads(std::string_view position, bool succeeded);
  static void PushEvent_LevelStatus(int level, bool start, float duration);
  static void PushEvent_LevelGalleryStatus(int level, bool start, float duration);
  static void PushEvent_Feature_ForceAds(int impressionCount);
  static void PushEvent_Feature_RewardedAds(int impressionCount);
  static void PushEventProperty_Level(int value);
  static void PushEventProperty_RemoveAds(bool value);
  static void PushEventML(std::string_view name);
  // TrackerController::LogEventAdsRevenue takes a double. Widening a float keeps its rounding, so
  // 0.01f becomes roughly 0.0099999998.
  static void LogEventAdsRevenue(std::string_view name, float currentRev);

  // A float as the shortest text that reads back as the same float ("0", "12.5", "3.3333333").
  static std::string FloatText(float value);
};

}  // namespace db
