// The analytics service as the game reaches it: events with ordered string or number parameters, user
// properties and the user id.
//
// Stand-in: there is no analytics client yet, so everything sent is kept in memory (in order) for the
// state dump and the tests, and nothing leaves the process. The analytics client behind the platform
// layer replaces the storage; the call sites stay the same.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace db {

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, double> value;
};

struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
};

class AnalyticsService {
 public:
  static void SetUserId(std::string_view id);
  static const std::string& UserId();
  static void LogEvent(std::string_view name);
  static void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters);
  // The latest value of each property wins; properties keep the order they were first set in.
  static void SetUserProperty(std::string_view name, std::string_view value);

  static const std::vector<AnalyticsEvent>& Events();
  static const std::vector<std::pair<std::string, std::string>>& UserProperties();
  // Forgets everything sent (tests).
  static void Clear();
};

}  // namespace db
