/*
 * Shows the finished pictures as a scrolling grid of cards and, on request, one of them large.
 * Show makes the cards anew from the album, lays them out and then slides the panel in; the layout
 * comes after the rebuild because it places the cards that exist by then. Opening an entry fills
 * the one large view, and the open id decides what exporting and watching act on. Layout sets the
 * final sizes and places, and runs again when an entry opens or the screen size differs from the
 * one it last recorded.
 */
#include "screens/album_popup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "screens/gallery_layout.h"
#include "screens/popup_tweens.h"
#include "screens/ui_factory.h"

namespace db {

namespace {

constexpr Rgba kInk = Hex(0x4A2470);
constexpr Rgba kSoftInk = Hex(0x8A7BA8);
constexpr Rgba kCardFrame = Hex(0xFFD6E2);
const Vec2 kTopLeft{0.0f, 1.0f};

Image* Stretched(Image* image) {
  image->preserveAspect = false;
  return image;
}

// Taking a thousandth off before rounding up keeps float noise on a whole percentage from adding
// one: 0.5 becomes 49.999 and shows 50, while 0.501 becomes about 50.099 and shows 51.
std::string AccuracyText(float accuracy) {
  // As the win card shows it: the share in percent, rounded up.
  const int percent = static_cast<int>(std::ceil(std::clamp(accuracy, 0.0f, 1.0f) * 100.0f - 1e-3f));
  return std::to_string(percent) + " %";
}

}  // namespace

std::string AlbumPopup::Caption(const AlbumEntry& entry) {
  if (entry.kind == AlbumEntry::Kind::Gallery) return "GALLERY " + std::to_string(entry.index + 1);
  return "LEVEL " + std::to_string(entry.index) + "   " + AccuracyText(entry.accuracy);
}

std::string AlbumPopup::DateText(const DateTime& date) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1 to 12 would index outside the table, so 0 reads as Jan and 13 as Dec.
  const int month = std::clamp(date.month, 1, 12);
  return std::to_string(date.day) + " " + kMonths[month - 1] + " " + std::to_string(date.year);
}

SpritePtr AlbumPopup::ThumbnailSprite(const AlbumEntry& entry) {
  int w = 0, h = 0;
  if (!entry.ThumbnailSize(w, h)) return nullptr;
  const std::string name = "album-" + std::to_string(entry.id);
  auto texture = std::make_shared<Texture>(Texture::Kind::Image, name, w, h);
  // The sprite gets its own copy of the encoded bytes, so it does not depend on the entry, which
  // the next Rebuild replaces.
  texture->encoded = std::make_shared<const std::vector<std::uint8_t>>(entry.thumbnail);
  return Sprite::Create(name, texture, Vec4{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)});
}

// Sprites are cached by entry id and reused while their encoded byte count matches the entry's
// thumbnail. A null result is stored but not reused, so such an entry is tried again at the next
// call.
SpritePtr AlbumPopup::SpriteOf(const AlbumEntry& entry) {
  auto it = sprites_.find(entry.id);
  if (it != sprites_.end() && it->second &&
      it->second->texture->encoded && it->second->texture->encoded->size() == entry.thumbnail.size())
    return it->second;
  SpritePtr sprite = ThumbnailSprite(entry);
  sprites_[entry.id] = sprite;
  return sprite;
}

void AlbumPopup::Awake() { startAnchoredPosition_ = panel ? panel->anchoredPosition() : Vec2{}; }

void AlbumPopup::LateUpdate() {
  if (Screen::width() == width_ && Screen::height() == height_) return;
  Layout();
}

void AlbumPopup::Show() {
  gameObject()->SetActive(true);
  if (entryView) entryView->SetActive(false);
  openEntry = 0;
  Rebuild();
  Layout();
  if (scroll) scroll->SetOffset(0.0f);
  canClose = false;
  PopupTweens::Fade(*canvasGroup, 0.0f, 1.0f, kFadeSeconds);
  // Layout has just set the resting place for the present screen, so the slide must read it after
  // that call. Close ignores presses on the panel until the callback here sets canClose.
  PopupTweens::Slide(*panel, startAnchoredPosition_ + kHiddenOffset, startAnchoredPosition_, kSlideSeconds, 0.0f,
                     [this] { canClose = true; })
      .SetEase(Ease::OutQuad);
}

void AlbumPopup::Close() {
  if (isEntryShown()) {
    CloseEntry();
    return;
  }
  if (!canClose) return;
  // Cleared before the fade so that a second press during it starts nothing; the object is
  // switched off only once the fade has ended.
  canClose = false;
  GameObject* obj = gameObject();
  PopupTweens::Fade(*canvasGroup, 1.0f, 0.0f, kFadeSeconds, 0.0f, [obj] { obj->SetActive(false); });
}

void AlbumPopup::OpenEntry(std::int64_t id) {
  auto it = std::find_if(entries.begin(), entries.end(), [id](const AlbumEntry& e) { return e.id == id; });
  if (it == entries.end() || !entryView) return;
  openEntry = id;
  if (entryImage) entryImage->sprite = SpriteOf(*it);
  if (entryCaption) entryCaption->text = Caption(*it) + "   " + DateText(it->date);
  // Must be settled before the Layout call below, which places the export button by whether the
  // watch button is active.
  if (watchButton) watchButton->gameObject()->SetActive(it->hasRecording && OnWatch);
  entryView->SetActive(true);
  if (panelCloseButton) panelCloseButton->gameObject()->SetActive(false);
  Layout();
}

void AlbumPopup::CloseEntry() {
  openEntry = 0;
  if (entryView) entryView->SetActive(false);
  if (panelCloseButton) panelCloseButton->gameObject()->SetActive(true);
}

// Closing the large view resets openEntry but not the request, so an export asked for just before
// closing still stands.
void AlbumPopup::ExportEntry() {
  if (openEntry != 0) exportRequested = openEntry;
}

void AlbumPopup::WatchEntry() {
  if (openEntry == 0 || !OnWatch) return;
  watchError.clear();
  // CloseEntry sets openEntry to 0, so the id is kept for the call and for opening the entry again
  // if the replay cannot start.
  const std::int64_t id = openEntry;
  // Out of the way at once: the replay loads the scene again under it.
  CloseEntry();
  gameObject()->SetActive(false);
  if (!OnWatch(id, watchError)) {
    gameObject()->SetActive(true);
    OpenEntry(id);
  }
}

void AlbumPopup::Rebuild() {
  for (const Ref<Button>& card : cards)
    if (card) {
      card->gameObject()->SetActive(false);
      scene().Destroy(card->gameObject());
    }
  cards.clear();
  entries = Album::Shared().Entries();
  if (emptyText) emptyText->gameObject()->SetActive(entries.empty());
  if (!content) return;
  Scene& s = scene();
  for (const AlbumEntry& entry : entries) {
    const std::string name = "AlbumEntry" + std::to_string(entry.id);
    // The size is a placeholder that Layout replaces. With the pivot set to the top left corner
    // below, Layout can place a card by that corner, counting y downwards as negative.
    GameObject* card = Element(s, name.c_str(), content->gameObject(), kTopLeft, {0.0f, 0.0f}, {300.0f, 390.0f});
    card->GetComponent<RectTransform>()->pivot = {0.0f, 1.0f};
    // A photo: a coloured edge round white paper.
    Image* frame = Stretched(AddImage(card, cardArt, kCardFrame, true));
    Stretched(AddImage(Part(s, "Paper", card, {0.03f, 0.023f, 0.97f, 0.977f}), cardArt, {1, 1, 1, 1}));
    // Nearly square at the card's proportions: 252 by 253.5 units on a card of 300 by 390.
    AddImage(Part(s, "Picture", card, {0.08f, 0.27f, 0.92f, 0.92f}), SpriteOf(entry));
    AddText(Part(s, "Caption", card, {0.06f, 0.13f, 0.94f, 0.25f}), Caption(entry), 30.0f, true, kInk)->wrap = false;
    AddText(Part(s, "Date", card, {0.06f, 0.04f, 0.94f, 0.13f}), DateText(entry.date), 26.0f, false, kSoftInk)->wrap =
        false;
    // The tap captures the id rather than the entry, because the entries are replaced at the next
    // Rebuild.
    const std::int64_t id = entry.id;
    Ref<AlbumPopup> self = this;
    Button* button = AddButton(card, [self, id] {
      if (self) self->OpenEntry(id);
    });
    button->targetGraphic = frame;
    cards.emplace_back(button);
  }
}

void AlbumPopup::Layout() {
  width_ = Screen::width();
  height_ = Screen::height();
  const Vec2 canvas = GalleryLayout::CanvasSize();
  const Vec4 p = GalleryLayout::PanelFor(canvas, bottomReserve);
  if (RectTransform* r = panel.get()) {
    // Tested before the resting place is overwritten below. A shown panel away from that place is
    // in its slide, so its position is left to the tween.
    const bool resting = r->anchoredPosition() == startAnchoredPosition_;
    r->sizeDelta = {p.x, p.y};
    startAnchoredPosition_ = {p.z, p.w};
    if (resting || !isShown()) r->SetAnchoredPosition(startAnchoredPosition_);
  }
  const GalleryGrid grid = GalleryGrid::For(p.x - kListInset.x - kListInset.z);
  const float cardHeight = std::floor(grid.card * kCardAspect);
  // Rounds up to whole rows: 7 cards in 3 columns give (7 + 2) / 3 = 3, and no cards give 0, an
  // empty content height.
  const int rows = (static_cast<int>(cards.size()) + grid.columns - 1) / grid.columns;
  if (RectTransform* c = content.get()) c->sizeDelta = {0.0f, static_cast<float>(rows) * (cardHeight + grid.gap)};
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (!cards[i]) continue;
    auto* rt = cards[i]->GetComponent<RectTransform>();
    const int row = static_cast<int>(i) / grid.columns, column = static_cast<int>(i) % grid.columns;
    rt->sizeDelta = {grid.card, cardHeight};
    // Half a gap lies above the first row, which leaves the other half below the last one within
    // the content height set above. In 3 columns, card 4 lands in row 1, column 1.
    rt->SetAnchoredPosition({static_cast<float>(column) * (grid.card + grid.gap),
                             -(grid.gap * 0.5f + static_cast<float>(row) * (cardHeight + grid.gap))});
  }
  if (scroll) scroll->SetOffset(scroll->offset());  // within the new ends

  // The large view: the picture as large as the screen allows, clear of the banner, with its button
  // below it (beside it on a landscape screen, which is short). Wide enough for its caption.
  const float height = canvas.y - bottomReserve;
  const bool landscape = canvas.x > canvas.y * 1.2f;
  const float side = std::floor(landscape ? std::min(height - 320.0f, canvas.x * 0.5f)
                                          : std::min({canvas.x * 0.82f, height - 560.0f, 1100.0f}));
  // The minimums hold the card at 760 by 570 units or more, even when a short screen makes the
  // side very small.
  const Vec2 cardSize{std::max(side + 100.0f, 760.0f), std::max(side, 420.0f) + 150.0f};
  // The middle of the area above the banner: a reserve of 150 moves the centre up by 75.
  const float midY = bottomReserve * 0.5f;
  const Vec2 cardAt = landscape ? Vec2{-230.0f, midY} : Vec2{0.0f, midY + 90.0f};
  if (RectTransform* e = entryCard.get()) {
    e->sizeDelta = cardSize;
    e->SetAnchoredPosition(cardAt);
  }
  // Export alone, or watch beside it (under it on a landscape screen).
  const bool watch = watchButton && watchButton->gameObject()->activeSelf();
  const Vec2 buttons = landscape ? Vec2{cardAt.x + cardSize.x * 0.5f + 270.0f, midY}
                                 : Vec2{0.0f, cardAt.y - cardSize.y * 0.5f - 110.0f};
  // Without a watch button the export button takes the middle. Otherwise the two centres are 460
  // units apart side by side, or 180 one above the other, which leaves 40 between buttons of 420
  // by 140.
  const Vec2 apart = !watch ? Vec2{} : landscape ? Vec2{0.0f, 90.0f} : Vec2{-230.0f, 0.0f};
  if (exportButton)
    if (auto* rt = exportButton->GetComponent<RectTransform>()) rt->SetAnchoredPosition(buttons + apart);
  if (watch)
    if (auto* rt = watchButton->GetComponent<RectTransform>()) rt->SetAnchoredPosition(buttons - apart);
}

}  // namespace db
