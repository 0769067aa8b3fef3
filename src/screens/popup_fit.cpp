/*
 * Fits a panel with one uniform scale and one anchor height, leaving it untouched while a size is
 * zero or less.
 */
#include "screens/popup_fit.h"

#include <algorithm>

#include "platform/media/ui.h"

namespace db {

void PopupFit::Fit() {
  auto* rect = GetComponent<RectTransform>();
  const Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (!canvas || panelSize.x <= 0.0f || panelSize.y <= 0.0f) return;
  const Vec2 size = canvas->size();
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const float room = size.y - bottomReserve - 2.0f * kMargin;
  const float scale = std::clamp(std::min(room / panelSize.y, (size.x - 2.0f * kMargin) / panelSize.x), 0.1f, 1.0f);
  // At a height of 2000 with a reserve of 200 this gives 0.55, halfway between 200 and 2000.
  const float centreY = 0.5f + 0.5f * bottomReserve / size.y;
  rect->SetAnchors({0.5f, centreY}, {0.5f, centreY});
  transform().localScale = {scale, scale, 1.0f};
}

}  // namespace db
