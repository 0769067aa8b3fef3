// Builds the pencil skin panel over the play screen: a dimmed backdrop, the panel with one card per skin
// (its pencil, the level lock, the advertisement lock with its icon, the selection frame and mark) and
// a close button. The panel starts hidden.
#pragma once

#include <vector>

#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "screens/skin_popup.h"

namespace db {

struct SkinPopupAssets {
  SpritePtr panel, card, cardSelected, cardVeil, close, lock, adIcon, check;
  SpritePtr pencilTip;                 // drawn over every skin's body
  std::vector<SpritePtr> pencilBodies; // one per skin, in skin order

  // The sprites that Assets::LoadAll loaded, with the bodies "pencil_skin_<name>" of `skinNames`.
  static SkinPopupAssets FromLoaded(const std::vector<std::string>& skinNames);
};

// The panel under `canvasRoot` (an object with a Canvas), one entry per body in `assets`.
SkinPopup* BuildSkinPopup(Scene& scene, GameObject* canvasRoot, const SkinPopupAssets& assets);

}  // namespace db
