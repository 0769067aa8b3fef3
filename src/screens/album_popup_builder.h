// Builds the album panel over the play screen: a dimmed backdrop, the panel with its title, close button,
// the scrolling list the cards go into and the text shown while it is empty, and the large view of one
// entry (the picture, its caption, an export button, a close button). The panel starts hidden.
#pragma once

#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "screens/album_popup.h"

namespace db {

struct AlbumPopupAssets {
  SpritePtr panel, plain, pill, close;  // plain: a white square, tinted and stretched for the cards

  // The sprites that Assets::LoadAll loaded.
  static AlbumPopupAssets FromLoaded();
};

// The panel under `canvasRoot` (an object with a Canvas), laid out clear of `bottomReserve` canvas units
// along the bottom edge.
AlbumPopup* BuildAlbumPopup(Scene& scene, GameObject* canvasRoot, const AlbumPopupAssets& assets, float bottomReserve);

}  // namespace db
