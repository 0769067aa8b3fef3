/*
 * Records events and user properties in memory and, when there is a file, as JSON lines appended
 * to it. Each line carries the time and user id current when it is built, so SetUserId affects
 * only later lines. With an uploader, the batches the file writes are handed on to it through a
 * callback.
 */
#include "platform/services/analytics_log.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/core/main_thread.h"
#include "platform/services/event_uploader.h"

namespace db {

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    default: return "UnavailableOther";
  }
}

std::string UtcTimestamp() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // gmtime_r fills the local tm, where gmtime would share one static buffer between threads.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

AnalyticsLog::AnalyticsLog(JsonLinesFile file, std::shared_ptr<EventUploader> uploader)
    : file_(std::move(file)), uploader_(std::move(uploader)) {
  if (uploader_) {
    // The callback holds its own shared reference, not `this`, so the uploader lives as long as
    // the file can call it.
    std::shared_ptr<EventUploader> up = uploader_;
    file_->onWritten = [up](const std::string& batch) { up->Enqueue(batch); };
  }
}

AnalyticsLog::~AnalyticsLog() { Flush(); }

void AnalyticsLog::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // The log's one dependency is a writable file; a memory-only log has none.
  DependencyStatus status =
      !file_ || file_->CanWrite() ? DependencyStatus::Available : DependencyStatus::UnavailableMissing;
  // The status is taken now but delivered through the main thread's queue, so `done` does not run
  // inside this call. An empty `done` is accepted.
  MainThread::Post([done = std::move(done), status] {
    if (done) done(status);
  });
}

void AnalyticsLog::SetUserId(std::string_view id) { userId_ = std::string(id); }

void AnalyticsLog::Write(nlohmann::ordered_json line) {
  if (!file_) return;
  file_->Append(line);
}

void AnalyticsLog::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
  ++eventCount_;
  if (file_) {
    // Made an array explicitly, so an event without parameters writes [] and not null. Each push
    // adds a pair such as ["level", 3.0], which keeps the order and allows repeated names.
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const AnalyticsParameter& p : parameters) {
      if (const auto* s = std::get_if<std::string>(&p.value)) {
        params.push_back({p.name, *s});
      } else {
        params.push_back({p.name, std::get<double>(p.value)});
      }
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = UtcTimestamp();
    line["user"] = userId_;
    line["event"] = std::string(name);
    line["params"] = std::move(params);
    Write(std::move(line));
  }
  // Moves the parameters, so it has to come after the JSON line has been built from them.
  recent_.push_back({std::string(name), std::move(parameters)});
  while (recent_.size() > kRecentEvents) recent_.pop_front();
}

void AnalyticsLog::SetUserProperty(std::string_view name, std::string_view value) {
  // A linear search keeps the properties in the order first set; setting one again replaces its
  // value in place, while the file gets a new line each time.
  auto it = std::find_if(properties_.begin(), properties_.end(), [&](const auto& p) { return p.first == name; });
  if (it != properties_.end()) {
    it->second = std::string(value);
  } else {
    properties_.emplace_back(std::string(name), std::string(value));
  }
  if (file_) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = UtcTimestamp();
    line["user"] = userId_;
    line["property"] = std::string(name);
    line["value"] = std::string(value);
    Write(std::move(line));
  }
}

void AnalyticsLog::Flush() {
  if (file_) file_->Flush();
}

}  // namespace db
