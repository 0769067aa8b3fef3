// The analytics service as the game reaches it: a dependency check that says whether the service can be
// used, the user id, events with ordered string or number parameters, and user properties. Flush writes
// what is buffered (the game calls it on pause and quit).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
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

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };

std::string_view DependencyStatusName(DependencyStatus status);

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  // `done` runs on the main thread, in a later frame.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  virtual void SetUserId(std::string_view id) = 0;
  virtual void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  virtual void Flush() = 0;

  // What was sent in this run, for the state dump and the tests: the latest events (bounded) in order,
  // and each user property's latest value in the order first set.
  virtual const std::deque<AnalyticsEvent>& RecentEvents() const = 0;
  virtual const std::vector<std::pair<std::string, std::string>>& UserProperties() const = 0;
  virtual const std::string& UserId() const = 0;
};

}  // namespace db
