// Builds the rate prompt over the play screen: a dimmed backdrop, the panel with its question, five star
// buttons (an empty and a filled star each), the submit button and a close button. The prompt starts
// hidden.
#pragma once

#include <string>

#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "screens/rate_popup.h"

namespace db {

struct RatePopupAssets {
  SpritePtr panel, close, starGray, starGold, button;

  // The sprites that Assets::LoadAll loaded.
  static RatePopupAssets FromLoaded();
};

// The prompt under `canvasRoot` (an object with a Canvas); a good rating opens `storeUrl`.
RatePopup* BuildRatePopup(Scene& scene, GameObject* canvasRoot, const RatePopupAssets& assets, std::string storeUrl);

}  // namespace db
