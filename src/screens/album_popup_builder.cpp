/*
 * Puts together the album panel's object tree once and hands its parts to the AlbumPopup
 * component, which fills and moves them later. The shared popup shell supplies the backdrop, title
 * and close button; the list, the empty text and the large view are added to it. No cards are made
 * here, since the component makes them whenever it is shown. Button callbacks hold a Ref to the
 * component and check it before calling.
 */
#include "screens/album_popup_builder.h"

#include "platform/media/assets.h"
#include "screens/gallery_layout.h"
#include "screens/popup_shell.h"
#include "screens/ui_factory.h"

namespace db {

namespace {

constexpr Rgba kInk = Hex(0x4A2470);
constexpr Rgba kSoftInk = Hex(0x8A7BA8);
constexpr Rgba kDim = Hex(0x1E1230, 0.62f);
const Vec2 kCentre{0.5f, 0.5f};

// A sprite that is not loaded gives null here, so GetSprite is asked only for names that exist.
SpritePtr Loaded(const char* name) { return Assets::HasSprite(name) ? Assets::GetSprite(name) : nullptr; }

Image* Stretched(GameObject* obj, const SpritePtr& sprite, Rgba colour, bool hit = false) {
  Image* img = AddImage(obj, sprite, colour, hit);
  img->preserveAspect = false;
  return img;
}

void BuildEntryView(Scene& scene, GameObject* root, const AlbumPopupAssets& a, AlbumPopup& popup) {
  GameObject* view = Filler(scene, "AlbumEntryView", root);
  popup.entryView = view;
  Ref<AlbumPopup> p = &popup;
  // A tap beside the picture closes it, as the close button does.
  GameObject* dim = Filler(scene, "Dim", view);
  // Made before the card and the buttons so that it lies behind them.
  AddImage(dim, nullptr, kDim, true);
  AddButton(dim, [p] {
    if (p) p->CloseEntry();
  });

  GameObject* card = Element(scene, "AlbumEntryCard", view, kCentre, {0.0f, 0.0f}, {700.0f, 850.0f});
  popup.entryCard = card->GetComponent<RectTransform>();
  // The card takes hits itself, so a tap on the picture does not reach the dim layer behind it and
  // close the view.
  Stretched(card, a.plain, Hex(0xFFD6E2), true);
  Stretched(Part(scene, "Paper", card, {0.02f, 0.015f, 0.98f, 0.985f}), a.plain, {1, 1, 1, 1});
  // The picture has no sprite and the caption no text until OpenEntry fills both for the chosen
  // entry.
  popup.entryImage = AddImage(Part(scene, "Picture", card, {0.06f, 0.16f, 0.94f, 0.96f}), nullptr);
  popup.entryCaption = AddText(Part(scene, "Caption", card, {0.04f, 0.03f, 0.96f, 0.14f}), "", 36.0f, true, kInk);
  popup.entryCaption->wrap = false;

  // Tied to the card's top right corner, so it follows when Layout resizes the card.
  GameObject* close = Element(scene, "Close", card, {1.0f, 1.0f}, {0.0f, 0.0f}, {120.0f, 120.0f});
  AddImage(close, a.close, {1, 1, 1, 1}, true);
  popup.entryCloseButton = AddButton(close, [p] {
    if (p) p->CloseEntry();
  });

  GameObject* button = Element(scene, "ButtonExport", view, kCentre, {0.0f, -500.0f}, {420.0f, 140.0f});
  Stretched(button, a.pill, Hex(0x4C8DFF), true);
  AddText(Filler(scene, "Label", button), "EXPORT", 62.0f, true, Hex(0xFFFFFF));
  popup.exportButton = AddButton(button, [p] {
    if (p) p->ExportEntry();
  });
  // Starts on the same spot as the export button; Layout moves the two apart when this one is
  // active.
  GameObject* watch = Element(scene, "ButtonWatch", view, kCentre, {0.0f, -500.0f}, {420.0f, 140.0f});
  Stretched(watch, a.pill, Hex(0x4CD07D), true);
  AddText(Filler(scene, "Label", watch), "WATCH", 62.0f, true, Hex(0xFFFFFF));
  popup.watchButton = AddButton(watch, [p] {
    if (p) p->WatchEntry();
  });
  watch->SetActive(false);
  view->SetActive(false);
}

}  // namespace

AlbumPopupAssets AlbumPopupAssets::FromLoaded() {
  AlbumPopupAssets a;
  a.panel = Loaded("panel_popup");
  a.plain = Loaded("white_square");
  a.pill = Loaded("pill");
  a.close = Loaded("button_close");
  return a;
}

AlbumPopup* BuildAlbumPopup(Scene& scene, GameObject* canvasRoot, const AlbumPopupAssets& a, float bottomReserve) {
  Scene::BuildScope scope(scene);
  // Layout uses the same calculation, so the panel is built at the size it will be given when
  // shown. Only the width and height are needed here; Layout applies the position.
  const Vec4 size = GalleryLayout::PanelFor(GalleryLayout::CanvasSize(), bottomReserve);
  PopupShell shell = PopupShell::Build(scene, canvasRoot, "AlbumPopup", {size.x, size.y}, "ALBUM", a.panel, a.close);
  shell.PinHeaderToTop(size.y);
  auto* popup = shell.root->AddComponent<AlbumPopup>();
  popup->canvasGroup = shell.group;
  // Awake reads the resting place from this panel and falls back to zero without it.
  popup->panel = shell.panelRect;
  // Kept on the component because Layout needs it again whenever the screen changes size.
  popup->bottomReserve = bottomReserve;
  popup->cardArt = a.plain;
  popup->panelCloseButton = shell.close;
  Ref<AlbumPopup> p = popup;
  shell.close->onClick.AddListener([p] {
    if (p) p->Close();
  });

  // The list: a masked, scrolling viewport over the grid of cards.
  const PopupShell::ScrollList list = shell.AddScrollList(scene, AlbumPopup::kListInset);
  // The inset passed above is also what Layout takes off the panel's width to size the grid, so
  // the cards fit the viewport.
  popup->scroll = list.scroll;
  popup->content = list.content;

  popup->emptyText = AddText(Part(scene, "EmptyText", shell.panel, {0.1f, 0.3f, 0.9f, 0.7f}), AlbumPopup::kEmptyText,
                             48.0f, false, kSoftInk);

  // Placed under the root rather than the panel, so it covers the panel and takes no part in its
  // slide.
  BuildEntryView(scene, shell.root, a, *popup);
  shell.root->SetActive(false);
  return popup;
}

}  // namespace db
