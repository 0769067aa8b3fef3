/*
 * Fetches a JSON document on a worker thread and serves its entries as typed values. A value
 * passes through two steps: FetchAsync parses the document into fetched_, and ActivateAsync copies
 * it into active_, where GetValue looks before it falls back to defaults_. The maps and info_ are
 * shared between threads under mutex_, while worker_ is managed by the calling side, which joins
 * one worker before it starts the next.
 */
#include "platform/services/http_remote_config.h"

#include <cmath>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/services/http_client.h"

namespace db {

std::int64_t ConfigValue::LongValue() const {
  if (const auto* i = std::get_if<std::int64_t>(&raw_)) return *i;
  if (const auto* d = std::get_if<double>(&raw_)) {
    if (!std::isfinite(*d)) return 0;
    // The bounds sit just inside the 64-bit limits (about 9.22e18) because casting a double
    // outside the range is undefined behaviour; 9.21e18 therefore already gives the maximum.
    if (*d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (*d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*d);
  }
  if (const auto* b = std::get_if<bool>(&raw_)) return *b ? 1 : 0;
  if (const auto* s = std::get_if<std::string>(&raw_)) {
    try {
      std::size_t used = 0;
      long long v = std::stoll(*s, &used, 10);
      // stoll stops at the first character it cannot use, so the whole text must be consumed:
      // "12abc" gives used = 2 of 5 and thus 0. An empty or out-of-range text throws and also
      // gives 0.
      return used == s->size() ? v : 0;
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

double ConfigValue::DoubleValue() const {
  if (const auto* i = std::get_if<std::int64_t>(&raw_)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&raw_)) return *d;
  if (const auto* b = std::get_if<bool>(&raw_)) return *b ? 1.0 : 0.0;
  if (const auto* s = std::get_if<std::string>(&raw_)) {
    try {
      std::size_t used = 0;
      double v = std::stod(*s, &used);
      return used == s->size() ? v : 0.0;
    } catch (const std::exception&) {
      return 0.0;
    }
  }
  return 0.0;
}

std::string ConfigValue::StringValue() const {
  if (const auto* i = std::get_if<std::int64_t>(&raw_)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&raw_)) return nlohmann::json(*d).dump();
  if (const auto* b = std::get_if<bool>(&raw_)) return *b ? "true" : "false";
  if (const auto* s = std::get_if<std::string>(&raw_)) return *s;
  return "";
}

std::string DateTimeText(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

HttpRemoteConfig::HttpRemoteConfig(std::string url, double timeoutSeconds)
    : url_(std::move(url)), timeoutSeconds_(timeoutSeconds) {}

// The worker captures this, so it must end before the members go; destruction may block until a
// running request finishes or times out.
HttpRemoteConfig::~HttpRemoteConfig() { WaitForFetch(); }

void HttpRemoteConfig::WaitForFetch() {
  if (worker_.joinable()) worker_.join();
}

bool HttpRemoteConfig::ParseDocument(const std::string& text, std::map<std::string, ConfigValue>& out,
                                     std::string& error) {
  // With exceptions turned off, a syntax error comes back as a discarded value. The output map is
  // cleared only after this check, so a bad document leaves it as it was.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "the answer is not a JSON object of key -> value";
    return false;
  }
  out.clear();
  for (const auto& [key, value] : doc.items()) {
    // Integers must be tested first, since is_number() is also true for them and would store 5 as
    // a double.
    if (value.is_number_integer()) {
      out[key] = ConfigValue(value.get<std::int64_t>());
    } else if (value.is_number()) {
      out[key] = ConfigValue(value.get<double>());
    } else if (value.is_string()) {
      out[key] = ConfigValue(value.get<std::string>());
    } else if (value.is_boolean()) {
      out[key] = ConfigValue(value.get<bool>());
    } else {
      out[key] = ConfigValue(value.dump());  // a list or object reaches the game as its JSON text
    }
  }
  return true;
}

// Replaces the whole earlier set of defaults before returning; it does not merge.
void HttpRemoteConfig::SetDefaultsAsync(std::map<std::string, ConfigValue> defaults) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaults_ = std::move(defaults);
}

// Tries to settle the request without the network, testing in order for a missing URL, a running
// throttle, fresh values and a fetch in progress; otherwise it starts a worker. Each path posts
// one FetchTaskResult.
void HttpRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiry,
                                  std::function<void(const FetchTaskResult&)> done) {
  auto finish = [done](FetchTaskResult r) {
    MainThread::Post([done, r] {
      if (done) done(r);
    });
  };
  const auto now = std::chrono::system_clock::now();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (url_.empty()) {
      Log::Info("Remote configuration: no URL is set (--remote-config or remoteConfigUrl in services.json); "
                "the built-in defaults apply");
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Invalid;
      finish({false, true});
      return;
    }
    if (info_.lastFetchStatus == LastFetchStatus::Failure &&
        info_.lastFetchFailureReason == FetchFailureReason::Throttled && now < info_.throttledEndTime) {
      finish({false, true});
      return;
    }
    // With a cacheExpiry of 3600, values fetched 600 seconds ago are kept; 0 skips this test.
    if (info_.lastFetchStatus == LastFetchStatus::Success && cacheExpiry.count() > 0 &&
        now - info_.fetchTime < cacheExpiry) {
      finish({false, false});
      return;
    }
    // Pending is also the initial status, so joinable() is what shows that a fetch was really
    // started.
    if (info_.lastFetchStatus == LastFetchStatus::Pending && worker_.joinable()) {
      finish({true, false});  // one fetch at a time: a second request while one runs is cancelled
      return;
    }
    info_.lastFetchStatus = LastFetchStatus::Pending;
  }
  // A finished worker is still joinable, and assigning over a joinable std::thread terminates the
  // program. The join stays outside the lock because the worker needs mutex_ to store its result.
  WaitForFetch();
  MainThread::BeginAwaited();
  worker_ = std::thread([this, finish] {
    HttpResponse response = HttpClient::Get(url_, timeoutSeconds_);
    std::map<std::string, ConfigValue> values;
    std::string error;
    bool ok = response.Ok() && ParseDocument(response.body, values, error);
    const auto end = std::chrono::system_clock::now();
    std::string line;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ok) {
        fetched_ = std::move(values);
        info_.lastFetchStatus = LastFetchStatus::Success;
        info_.fetchTime = end;
      } else {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        // A Retry-After of 120 blocks fetches until 120 seconds after end; a 429 or 503 without
        // the header is a plain error, and the next fetch may go out at once.
        if (response.transportOk && (response.status == 429 || response.status == 503) &&
            response.retryAfterSeconds) {
          info_.lastFetchFailureReason = FetchFailureReason::Throttled;
          info_.throttledEndTime = end + std::chrono::seconds(*response.retryAfterSeconds);
        } else {
          info_.lastFetchFailureReason = FetchFailureReason::Error;
        }
        if (!response.transportOk) {
          line = "Remote configuration: GET " + url_ + " failed: " + response.error;
        } else if (!response.Ok()) {
          line = "Remote configuration: GET " + url_ + " answered HTTP " + std::to_string(response.status);
        } else {
          line = "Remote configuration: " + url_ + ": " + error;
        }
      }
    }
    // The log belongs to the main thread: the line travels with the completion.
    MainThread::Post([line] {
      if (!line.empty()) Log::Warning(line);
    });
    finish({false, !ok});
    MainThread::EndAwaited();
  });
}

// Merges by key: with a=1, b=2 active and a=3 fetched, the result is a=3, b=2, so a key absent
// from the new document keeps its earlier value.
void HttpRemoteConfig::ActivateAsync() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [key, value] : fetched_) active_[key] = value;
}

ConfigInfo HttpRemoteConfig::Info() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return info_;
}

ConfigValue HttpRemoteConfig::GetValue(std::string_view key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string k(key);
  if (auto it = active_.find(k); it != active_.end()) return it->second;
  if (auto it = defaults_.find(k); it != defaults_.end()) return it->second;
  return {};
}

}  // namespace db
