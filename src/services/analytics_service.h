// The analytics service as game code calls it: events with ordered string or number parameters, user
// properties and the user id, sent to the process's analytics client (Services::Analytics(): the event
// log in <data-dir>/analytics.jsonl in the game, a memory-only log in tests). Events and
// UserProperties read back what the client kept of this run, for the state dump and the tests.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/services/analytics_sdk.h"

namespace db {

class AnalyticsService {
 public:
  static void SetUserId(std::string_view id);
  static const std::string& UserId();
  static void LogEvent(std::string_view name);
  static void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters);
  // The latest value of each property wins; properties keep the order they were first set in.
  static void SetUserProperty(std::string_view name, std::string_view value);

  // The latest events of the run (bounded, see AnalyticsLog::kRecentEvents), oldest first.
  static const std::deque<AnalyticsEvent>& Events();
  static const std::vector<std::pair<std::string, std::string>>& UserProperties();
  // A fresh memory-only client in place of the current one (tests).
  static void Clear();
};

}  // namespace db
