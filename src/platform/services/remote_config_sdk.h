// The remote-configuration service as the game uses it: in-app defaults, a fetch of the server's values,
// activation of what was fetched, information on the last fetch, and values by key read as a 64-bit
// integer, a double or a text. A fetch completes on the main thread, in a later frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace db {

// One configuration value as the server (or the defaults) gave it: a number, a text or a flag.
class ConfigValue {
 public:
  using Raw = std::variant<std::monostate, std::int64_t, double, std::string, bool>;
  ConfigValue() = default;
  explicit ConfigValue(Raw raw) : raw_(std::move(raw)) {}

  // Numbers convert to each other (a double truncated towards zero, clamped to the 64-bit range); a text
  // is read as a decimal number (0 when it is not one); a flag is 1 or 0; no value is 0 or "".
  std::int64_t LongValue() const;
  double DoubleValue() const;
  std::string StringValue() const;
  bool HasValue() const { return !std::holds_alternative<std::monostate>(raw_); }
  const Raw& raw() const { return raw_; }

 private:
  Raw raw_;
};

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  std::chrono::system_clock::time_point throttledEndTime{};
  std::chrono::system_clock::time_point fetchTime{};  // of the last successful fetch
};

struct FetchTaskResult {
  bool canceled = false;
  bool faulted = false;
};

class RemoteConfigSdk {
 public:
  virtual ~RemoteConfigSdk() = default;
  virtual void SetDefaultsAsync(std::map<std::string, ConfigValue> defaults) = 0;
  // `cacheExpiry`: fetched values younger than this are used without asking the server.
  virtual void FetchAsync(std::chrono::seconds cacheExpiry, std::function<void(const FetchTaskResult&)> done) = 0;
  virtual void ActivateAsync() = 0;
  virtual ConfigInfo Info() const = 0;
  virtual ConfigValue GetValue(std::string_view key) const = 0;
};

// A time as UTC text, "2026-12-23 18:04:05" (the text the logs show).
std::string DateTimeText(std::chrono::system_clock::time_point t);

}  // namespace db
