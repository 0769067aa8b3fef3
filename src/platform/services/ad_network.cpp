/*
 * Gives each ad format its lower-case name; values without their own case read as "banner".
 */
#include "platform/services/ad_network.h"

namespace db {

std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    default: return "banner";
  }
}

}  // namespace db
