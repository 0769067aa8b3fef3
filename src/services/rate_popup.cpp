/*
 * Show records the requested delay but does not wait for it.
 */
#include "services/rate_popup.h"

#include "platform/core/log.h"

namespace db {

void RatePopup::Show(float delayed) {
  ++showCount;
  lastDelay = delayed;
  Log::Info("Rate popup: shown");
}

}  // namespace db
