/*
 * Forwards each call to the client that Services::Analytics() gives at that moment and keeps
 * nothing here, so a client installed later receives the next call.
 */
#include "services/analytics_service.h"

#include <memory>

#include "platform/services/analytics_log.h"
#include "platform/services/services.h"

namespace db {

void AnalyticsService::SetUserId(std::string_view id) { Services::Analytics().SetUserId(id); }
const std::string& AnalyticsService::UserId() { return Services::Analytics().UserId(); }

void AnalyticsService::LogEvent(std::string_view name) { Services::Analytics().LogEvent(name, {}); }

void AnalyticsService::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
  Services::Analytics().LogEvent(name, std::move(parameters));
}

void AnalyticsService::SetUserProperty(std::string_view name, std::string_view value) {
  Services::Analytics().SetUserProperty(name, value);
}

const std::deque<AnalyticsEvent>& AnalyticsService::Events() { return Services::Analytics().RecentEvents(); }

const std::vector<std::pair<std::string, std::string>>& AnalyticsService::UserProperties() {
  return Services::Analytics().UserProperties();
}

// Puts another client in place, so references obtained earlier from Events, UserProperties or
// UserId should not be used past this call.
void AnalyticsService::Clear() { Services::Install(std::make_shared<AnalyticsLog>(), nullptr, nullptr); }

}  // namespace db
