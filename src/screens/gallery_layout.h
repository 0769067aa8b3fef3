// Places the gallery for the screen it is on: the panel's size and place, the grid of entries in its
// list (columns, card size, the list's height), and the already-done card with its button; and does it
// again in the frame the screen changes size. The builder makes the widgets; this decides where they go.
#pragma once

#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "screens/gallery_popup.h"

namespace db {

// The grid the entries are laid out in for a list `width` canvas units wide: columns, card side, gap.
struct GalleryGrid {
  int columns = 2;
  float card = 0.0f;
  float gap = 0.0f;
  // The top-left corner of entry `index` in the list (y down from the top, as a negative offset).
  Vec2 CardAt(int index) const;
  float Height(int count) const;
  static GalleryGrid For(float width);
};

class GalleryLayout : public Component {
 public:
  // The list's inset in the panel (left, bottom, right, top), below the title and the close button.
  static constexpr Vec4 kListInset{40.0f, 40.0f, 40.0f, 180.0f};
  // The already-done card zooms from 1 to this; it is laid out at its final size over it.
  static constexpr float kDoneZoom = 1.3f;

  Ref<GalleryPopup> popup;
  Ref<RectTransform> panel, list, content;
  std::vector<Ref<RectTransform>> cards;
  Ref<RectTransform> doneCard, doneButton;
  // Canvas units along the bottom edge kept free (the ad banner's strip): the panel ends above them.
  float bottomReserve = 0.0f;

  // The canvas's size in canvas units for the current screen.
  static Vec2 CanvasSize();
  // The panel's size and its centre's offset from the canvas's centre, with `reserve` units kept free
  // along the bottom edge.
  static Vec4 PanelFor(Vec2 canvas, float reserve = 0.0f);

  GalleryGrid grid() const { return grid_; }

  void Apply();
  void LateUpdate() override;

 private:
  GalleryGrid grid_;
  int width_ = 0, height_ = 0;
};

}  // namespace db
