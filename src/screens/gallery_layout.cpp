#include "screens/gallery_layout.h"

#include <algorithm>
#include <cmath>

namespace db {

GalleryGrid GalleryGrid::For(float width) {
  GalleryGrid g;
  g.gap = 28.0f;
  constexpr float kMinCard = 280.0f;
  g.columns = std::clamp(static_cast<int>(std::floor((width + g.gap) / (kMinCard + g.gap))), 2, 5);
  g.card = std::floor((width - g.gap * static_cast<float>(g.columns - 1)) / static_cast<float>(g.columns));
  return g;
}

Vec2 GalleryGrid::CardAt(int index) const {
  const int row = index / columns, column = index % columns;
  return {static_cast<float>(column) * (card + gap), -(gap * 0.5f + static_cast<float>(row) * (card + gap))};
}

float GalleryGrid::Height(int count) const {
  const int rows = (count + columns - 1) / columns;
  return rows <= 0 ? 0.0f : static_cast<float>(rows) * (card + gap);
}

Vec2 GalleryLayout::CanvasSize() {
  const float scale = Canvas::ScaleFactorFor({1080.0f, 1920.0f}, 0.5f, Screen::width(), Screen::height());
  return {static_cast<float>(Screen::width()) / scale, static_cast<float>(Screen::height()) / scale};
}

Vec4 GalleryLayout::PanelFor(Vec2 canvas, float reserve) {
  // Portrait screens keep the top bar's badges and a strip at the bottom in sight; landscape windows,
  // short as they are, give the panel nearly all their height. Wide screens do not stretch it past a
  // comfortable reading width.
  const bool portrait = canvas.y > canvas.x;
  const float top = portrait ? 150.0f : 60.0f, bottom = (portrait ? 110.0f : 50.0f) + reserve;
  const float width = std::min(canvas.x - 60.0f, 1180.0f);
  return {width, canvas.y - top - bottom, 0.0f, (bottom - top) * 0.5f};
}

void GalleryLayout::Apply() {
  width_ = Screen::width();
  height_ = Screen::height();
  const Vec2 canvas = CanvasSize();
  const Vec4 p = PanelFor(canvas, bottomReserve);
  if (RectTransform* r = panel.get()) {
    r->sizeDelta = {p.x, p.y};
    if (GalleryPopup* g = popup.get()) {
      const bool resting = r->anchoredPosition() == g->startAnchoredPosition;
      g->startAnchoredPosition = {p.z, p.w};
      g->hiddenAnchoredPosition = g->startAnchoredPosition + GalleryPopup::kHiddenOffset;
      if (resting || !g->isShown()) r->SetAnchoredPosition(g->startAnchoredPosition);
    }
  }
  grid_ = GalleryGrid::For(p.x - kListInset.x - kListInset.z);
  if (RectTransform* c = content.get()) c->sizeDelta = {0.0f, grid_.Height(static_cast<int>(cards.size()))};
  for (std::size_t i = 0; i < cards.size(); ++i) {
    RectTransform* card = cards[i].get();
    if (!card) continue;
    card->sizeDelta = {grid_.card, grid_.card};
    card->SetAnchoredPosition(grid_.CardAt(static_cast<int>(i)));
  }
  if (RectTransform* l = list.get())
    if (auto* scroll = l->GetComponent<ScrollRect>()) scroll->SetOffset(scroll->offset());  // within the new ends

  // The zoomed card stays clear of the screen's edges and of the button under it.
  // The card is 1.12 sides tall; below it the button, around both some air.
  const float height = canvas.y - bottomReserve;
  const float finalSide = std::min({canvas.x * 0.8f, (height - 400.0f) / 1.12f, height * 0.52f});
  const float doneY = 90.0f + bottomReserve * 0.5f;
  const float side = std::round(finalSide / kDoneZoom);
  if (RectTransform* d = doneCard.get()) {
    d->sizeDelta = {std::max(side, 430.0f), side * 1.12f};  // wide enough for its title on short screens
    d->SetAnchoredPosition({0.0f, doneY});
  }
  if (RectTransform* b = doneButton.get()) b->SetAnchoredPosition({0.0f, doneY - finalSide * 0.56f - 120.0f});
}

void GalleryLayout::LateUpdate() {
  if (Screen::width() == width_ && Screen::height() == height_) return;
  Apply();
}

}  // namespace db
