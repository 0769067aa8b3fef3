/*
 * Keeps the process's services in one holder, built with local defaults on first use, through
 * which every accessor, Install, FlushAll and Reset goes.
 */
#include "platform/services/services.h"

#include "platform/services/analytics_log.h"
#include "platform/services/attribution_log.h"
#include "platform/services/http_remote_config.h"

namespace db {

namespace {

struct Installed {
  std::shared_ptr<AnalyticsSdk> analytics = std::make_shared<AnalyticsLog>();
  std::shared_ptr<RemoteConfigSdk> remoteConfig = std::make_shared<HttpRemoteConfig>();
  std::shared_ptr<AttributionSdk> attribution = std::make_shared<AttributionLog>();
};

Installed& installed() {
  static Installed s;
  return s;
}

}  // namespace

// The reference is borrowed from the holder's shared pointer: once Install or Reset replaces the
// service it may dangle, so fetch it anew instead of keeping it.
AnalyticsSdk& Services::Analytics() { return *installed().analytics; }
RemoteConfigSdk& Services::RemoteConfig() { return *installed().remoteConfig; }
AttributionSdk& Services::Attribution() { return *installed().attribution; }

void Services::Install(std::shared_ptr<AnalyticsSdk> analytics, std::shared_ptr<RemoteConfigSdk> remoteConfig,
                       std::shared_ptr<AttributionSdk> attribution) {
  Installed& s = installed();
  if (analytics) s.analytics = std::move(analytics);
  if (remoteConfig) s.remoteConfig = std::move(remoteConfig);
  if (attribution) s.attribution = std::move(attribution);
}

void Services::FlushAll() {
  installed().analytics->Flush();
  installed().attribution->Flush();
}

// The fresh defaults are all constructed before the assignment releases the old services, and
// FlushAll is not called on the way.
void Services::Reset() { installed() = Installed{}; }

}  // namespace db
