// Builds the gallery's two canvases on the 1080 × 1920 reference canvas: the gallery UI (the popup with
// its scrolling grid of entries, the close button and the already-done panel) and the gallery's in-play
// UI (a title and the back button to the list). The play-scene builder calls it and wires the parts to
// the HUD, the game controller and the thumbnails.
#pragma once

#include <vector>

#include "platform/core/scene.h"
#include "platform/media/ui.h"
#include "platform/render/render.h"
#include "screens/gallery_item.h"
#include "screens/gallery_layout.h"
#include "screens/gallery_popup.h"

namespace db {

// The art of the gallery. Missing sprites draw as plain rectangles, so tests can pass an empty set.
struct GalleryUiAssets {
  SpritePtr panel, card, pill, lock, check, close, back;

  // The sprites that Assets::LoadAll loaded.
  static GalleryUiAssets FromLoaded();
};

struct GalleryUI {
  GalleryPopup* popup = nullptr;
  std::vector<GalleryItem*> items;  // position = gallery picture index
  std::vector<Image*> lineArtImages;   // each entry's picture before completion
  std::vector<Image*> finishedImages;  // each entry's "complete_image"
  ScrollRect* list = nullptr;
  Button* closeButton = nullptr;
  Button* backButton = nullptr;
  Button* alreadyDoneButton = nullptr;
  GalleryLayout* layout = nullptr;
};

// Builds both canvases with `pictureCount` entries and binds their buttons to the popup. `mainUi` is the
// canvas group of the regular levels' UI, which the popup hides and shows.
GalleryUI BuildGalleryUI(Scene& scene, const GalleryUiAssets& assets, int pictureCount, CanvasGroup* mainUi);

}  // namespace db
