/*
 * Play shows the object, hides the banner and schedules one callback that undoes both; IsPlaying
 * reads the object's active flag.
 */
#include "services/loading_controller.h"

#include "services/ads_utility.h"

namespace db {

void LoadingController::Play() {
  gameObject()->SetActive(true);
  AdsUtility::SetBannerVisible(false);
  // Without this, an earlier timer would end the restarted cover too soon.
  if (timer_) CancelInvoke(timer_);
  Ref<GameObject> self = gameObject();
  timer_ = Invoke(
      [self] {
        if (self) self->SetActive(false);
        AdsUtility::SetBannerVisible(true);
      },
      duration);
}

bool LoadingController::IsPlaying() const { return gameObject()->activeSelf(); }

}  // namespace db
