#include "services/analytics_service.h"

#include <algorithm>

namespace db {

namespace {

struct Store {
  std::string userId;
  std::vector<AnalyticsEvent> events;
  std::vector<std::pair<std::string, std::string>> properties;
};

Store& store() {
  static Store s;
  return s;
}

}  // namespace

void AnalyticsService::SetUserId(std::string_view id) { store().userId = std::string(id); }
const std::string& AnalyticsService::UserId() { return store().userId; }

void AnalyticsService::LogEvent(std::string_view name) { store().events.push_back({std::string(name), {}}); }

void AnalyticsService::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
  store().events.push_back({std::string(name), std::move(parameters)});
}

void AnalyticsService::SetUserProperty(std::string_view name, std::string_view value) {
  auto& props = store().properties;
  auto it = std::find_if(props.begin(), props.end(), [&](const auto& p) { return p.first == name; });
  if (it != props.end()) {
    it->second = std::string(value);
  } else {
    props.emplace_back(std::string(name), std::string(value));
  }
}

const std::vector<AnalyticsEvent>& AnalyticsService::Events() { return store().events; }
const std::vector<std::pair<std::string, std::string>>& AnalyticsService::UserProperties() {
  return store().properties;
}

void AnalyticsService::Clear() { store() = Store{}; }

}  // namespace db
