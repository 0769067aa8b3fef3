// The remote-configuration client: the server's values are one JSON object of key -> value (numbers,
// texts, true/false) fetched with an HTTP(S) GET from a URL (file: URLs work too). The fetch runs on a
// worker thread; its completion is posted to the main thread. HTTP 429 or 503 with a Retry-After header
// is "throttled until" that time, and fetches before then fail at once as throttled; any other failure
// (no connection, timeout, another status, a document that is not a JSON object) is an error. Without a
// URL nothing is fetched and the in-app defaults stay in force (the log says so).
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services/remote_config_sdk.h"

namespace db {

class HttpRemoteConfig : public RemoteConfigSdk {
 public:
  static constexpr double kDefaultTimeoutSeconds = 10.0;

  explicit HttpRemoteConfig(std::string url = "", double timeoutSeconds = kDefaultTimeoutSeconds);
  ~HttpRemoteConfig() override;
  HttpRemoteConfig(const HttpRemoteConfig&) = delete;
  HttpRemoteConfig& operator=(const HttpRemoteConfig&) = delete;

  void SetDefaultsAsync(std::map<std::string, ConfigValue> defaults) override;
  void FetchAsync(std::chrono::seconds cacheExpiry, std::function<void(const FetchTaskResult&)> done) override;
  void ActivateAsync() override;
  ConfigInfo Info() const override;
  ConfigValue GetValue(std::string_view key) const override;

  const std::string& url() const { return url_; }
  // Waits for a fetch in progress (tests).
  void WaitForFetch();

  // Reads a configuration document; false with the reason when it is not a JSON object.
  static bool ParseDocument(const std::string& text, std::map<std::string, ConfigValue>& out, std::string& error);

 private:
  std::string url_;
  double timeoutSeconds_;
  mutable std::mutex mutex_;
  std::map<std::string, ConfigValue> defaults_;
  std::map<std::string, ConfigValue> fetched_;
  std::map<std::string, ConfigValue> active_;
  ConfigInfo info_;
  std::thread worker_;
};

}  // namespace db
