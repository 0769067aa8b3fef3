#include "screens/gallery_popup.h"

#include "platform/core/tween.h"

namespace db {

void GalleryPopup::Show() {
  gameObject()->SetActive(true);
  CanvasGroup* group = canvasGroup.get();
  if (!group) return;
  scene().tweens().KillAll(group);
  group->alpha = 0.0f;
  scene().tweens().To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, 0.3f)
      .SetTarget(group)
      .SetGuard(group->Guard());
}

}  // namespace db
