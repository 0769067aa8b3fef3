// The analytics service of the game: every event and user property is appended as one JSON line to
// <data-dir>/analytics.jsonl (size-bounded, rotated; see JsonLinesFile), written on Flush and whenever
// the buffer fills. When a collector URL is set, each written batch is also queued for upload (see
// EventUploader). Memory holds only the latest kRecentEvents events and the user properties, for the
// state dump; without a file (tests) that is all there is.
//
// A line: {"time": "2026-12-23T18:04:05Z", "user": ID, "event": NAME, "params": [[KEY, VALUE], ...]}
// or {"time": ..., "user": ID, "property": NAME, "value": TEXT}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/analytics_sdk.h"
#include "platform/services/json_lines_file.h"

namespace db {

class EventUploader;

class AnalyticsLog : public AnalyticsSdk {
 public:
  static constexpr std::size_t kRecentEvents = 500;
  static constexpr std::uintmax_t kDefaultMaxBytes = 1024 * 1024;
  static constexpr int kDefaultKeepRotated = 3;

  AnalyticsLog() = default;  // memory only
  explicit AnalyticsLog(JsonLinesFile file, std::shared_ptr<EventUploader> uploader = nullptr);
  ~AnalyticsLog() override;

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  void SetUserId(std::string_view id) override;
  void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void Flush() override;

  const std::deque<AnalyticsEvent>& RecentEvents() const override { return recent_; }
  const std::vector<std::pair<std::string, std::string>>& UserProperties() const override { return properties_; }
  const std::string& UserId() const override { return userId_; }

  // Events sent in this run (the recent list keeps only the latest of them).
  std::uint64_t eventCount() const { return eventCount_; }
  const JsonLinesFile* file() const { return file_ ? &*file_ : nullptr; }

 private:
  void Write(nlohmann::ordered_json line);

  std::optional<JsonLinesFile> file_;
  std::shared_ptr<EventUploader> uploader_;
  std::deque<AnalyticsEvent> recent_;
  std::vector<std::pair<std::string, std::string>> properties_;
  std::string userId_;
  std::uint64_t eventCount_ = 0;
};

// The current UTC time as "2026-12-23T18:04:05Z".
std::string UtcTimestamp();

}  // namespace db
