// The client services of the process: analytics, remote configuration and revenue attribution, one of
// each, as a client SDK is one per app. The app installs the real ones at start-up (files in the data
// folder, the configured URLs); until then, and in tests that install nothing, each is a quiet local one
// (memory-only analytics and attribution, remote configuration without a URL).
//
// The ad network is not here: it draws in the scene, so the scene builder makes it and hands it to the
// ad manager.
#pragma once

#include <memory>

#include "platform/services/analytics_sdk.h"
#include "platform/services/attribution_sdk.h"
#include "platform/services/remote_config_sdk.h"

namespace db {

class Services {
 public:
  static AnalyticsSdk& Analytics();
  static RemoteConfigSdk& RemoteConfig();
  static AttributionSdk& Attribution();

  // Replaces the given services (an empty pointer keeps the current one).
  static void Install(std::shared_ptr<AnalyticsSdk> analytics, std::shared_ptr<RemoteConfigSdk> remoteConfig,
                      std::shared_ptr<AttributionSdk> attribution);
  // Writes what the analytics and attribution logs buffer (pause and quit).
  static void FlushAll();
  // Back to the quiet local services (tests, and the app's shutdown).
  static void Reset();
};

}  // namespace db
