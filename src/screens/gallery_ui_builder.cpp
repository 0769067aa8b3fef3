#include "screens/gallery_ui_builder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/media/assets.h"
#include "screens/ui_factory.h"

namespace db {

namespace {

const Vec2 kTop{0.5f, 1.0f}, kTopLeft{0.0f, 1.0f}, kTopRight{1.0f, 1.0f}, kBottom{0.5f, 0.0f}, kCentre{0.5f, 0.5f};
constexpr Rgba kInk = Hex(0x4A2470);
constexpr Rgba kCardFrame = Hex(0xE6DDFF);
constexpr Rgba kDim = {0.12f, 0.08f, 0.2f, 0.55f};
constexpr int kGallerySortingOrder = 20;
constexpr int kInPlaySortingOrder = 10;
// The already-done card is built at its final size over this factor: it zooms from 1 to it.
constexpr float kDoneZoom = 1.3f;

// An element covering its parent but for a margin on each side (left, bottom, right, top).
GameObject* Inset(Scene& scene, const char* name, GameObject* parent, Vec4 margin) {
  GameObject* obj = Filler(scene, name, parent);
  auto* rt = obj->GetComponent<RectTransform>();
  rt->sizeDelta = {-(margin.x + margin.z), -(margin.y + margin.w)};
  rt->SetAnchoredPosition({(margin.x - margin.z) * 0.5f, (margin.y - margin.w) * 0.5f});
  return obj;
}

SpritePtr Loaded(const char* name) { return Assets::HasSprite(name) ? Assets::GetSprite(name) : nullptr; }

// A rounded panel; `corner` is the corners' radius in canvas units.
Image* Panel(GameObject* obj, const SpritePtr& sprite, Rgba colour, bool hit = false, float corner = 36.0f) {
  Image* img = AddImage(obj, sprite, colour, hit);
  img->preserveAspect = false;
  if (sprite) {
    img->type = Image::Type::Sliced;
    img->sliceBorder = {40.0f, 40.0f, 40.0f, 40.0f};
    img->sliceScale = corner / 40.0f;
  }
  return img;
}

// A root canvas with a group, for one of the canvases that take turns.
CanvasGroup* RootCanvas(Scene& scene, const char* name, int sortingOrder) {
  GameObject* root = CreateUIObject(scene, name);
  root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  return root->AddComponent<CanvasGroup>();
}

Vec2 CanvasSize() {
  const float scale = Canvas::ScaleFactorFor({1080.0f, 1920.0f}, 0.5f, Screen::width(), Screen::height());
  return {static_cast<float>(Screen::width()) / scale, static_cast<float>(Screen::height()) / scale};
}

GalleryItem* BuildItem(Scene& scene, GameObject* list, const GalleryUiAssets& a, const GalleryGrid& grid, int index,
                       GalleryUI& ui) {
  const std::string name = "GalleryItem" + std::to_string(index);
  const float side = grid.card;
  GameObject* card = Element(scene, name.c_str(), list, kTopLeft, grid.CardAt(index), {side, side});
  card->GetComponent<RectTransform>()->pivot = {0.0f, 1.0f};
  auto* item = card->AddComponent<GalleryItem>();
  Image* frame = Panel(card, a.panel, kCardFrame, true);

  const float inset = std::round(side * 0.05f);
  GameObject* paper = Inset(scene, "Paper", card, {inset, inset, inset, inset});
  Panel(paper, a.panel, {1, 1, 1, 1});
  const float pictureInset = inset + std::round(side * 0.03f);
  GameObject* main = Inset(scene, "MainPicture", card, {pictureInset, pictureInset, pictureInset, pictureInset});
  Image* lineArt = AddImage(main, nullptr, {1, 1, 1, 1});
  GameObject* done = Inset(scene, GalleryItem::kCompleteImageName, card,
                               {pictureInset, pictureInset, pictureInset, pictureInset});
  Image* finished = AddImage(done, nullptr, {1, 1, 1, 1});

  GameObject* lock = Inset(scene, "Lock", card, {inset, inset, inset, inset});
  Panel(lock, a.panel, Hex(0xF4EFFF, 0.72f));
  AddImage(Element(scene, "LockIcon", lock, kCentre, {0.0f, side * 0.06f}, {side * 0.36f, side * 0.36f}), a.lock);
  GameObject* pill = Element(scene, "Unlock", lock, kBottom, {0.0f, side * 0.14f}, {side * 0.62f, side * 0.17f});
  Panel(pill, a.panel, Hex(0x9A6BFF), false, side * 0.085f);
  AddText(Filler(scene, "Label", pill), "UNLOCK", side * 0.09f, true, Hex(0xFFFFFF));

  GameObject* check = Element(scene, "Check", card, kTopRight, {-side * 0.02f, -side * 0.02f},
                                 {side * 0.26f, side * 0.26f});
  check->GetComponent<RectTransform>()->pivot = {1.0f, 1.0f};
  AddImage(check, a.check);

  item->lockImange = lock;
  item->mainPicture = main;
  item->completedPicture = done;
  item->checkDoneImage = check;
  Ref<GalleryItem> self = item;
  item->button = AddButton(card, [self] {
    if (self) self->OnClickButton();
  });
  item->button->targetGraphic = frame;
  item->indexGallery = index;
  item->InitGalleryItem(index != 0, false, index);

  ui.lineArtImages.push_back(lineArt);
  ui.finishedImages.push_back(finished);
  return item;
}

void BuildAlreadyDone(Scene& scene, GameObject* popupObj, const GalleryUiAssets& a, Vec2 canvas, GalleryPopup& popup,
                      GalleryUI& ui) {
  GameObject* panelObj = Filler(scene, "PanelAlreadyDone", popupObj);
  popup.panelAlreadyDone = panelObj->AddComponent<CanvasGroup>();
  AddImage(Filler(scene, "Dim", panelObj), nullptr, kDim, true);

  // The zoomed card stays clear of the screen's edges and of the button under it.
  const float finalSide = std::min(canvas.x * 0.8f, canvas.y * 0.62f - 200.0f);
  const float side = std::round(finalSide / kDoneZoom);
  GameObject* card = Element(scene, "AlreadyDoneCard", panelObj, kCentre, {0.0f, 90.0f}, {side, side * 1.12f});
  popup.alreadyDoneObj = card;
  Panel(card, a.panel, {1, 1, 1, 1});
  AddText(Element(scene, "Title", card, kTop, {0.0f, -side * 0.08f}, {side, side * 0.1f}), "ALREADY DONE!",
             side * 0.075f, true, kInk);
  GameObject* picture = Element(scene, "Picture", card, kBottom, {0.0f, side * 0.47f}, {side * 0.84f, side * 0.84f});
  popup.imageAlreadyDone = AddImage(picture, nullptr, {1, 1, 1, 1});

  const float buttonY = 90.0f - finalSide * 0.56f - 120.0f;
  GameObject* button = Element(scene, "ButtonDoneGallery", panelObj, kCentre, {0.0f, buttonY}, {380.0f, 150.0f});
  Panel(button, a.panel, Hex(0x4CD07D), true);
  AddText(Filler(scene, "Label", button), "OK", 66.0f, true, Hex(0xFFFFFF));
  Ref<GalleryPopup> p = &popup;
  ui.alreadyDoneButton = AddButton(button, [p] {
    if (p) p->CloseDone();
  });
  popup.buttonDone = ui.alreadyDoneButton;
  panelObj->SetActive(false);
}

}  // namespace

GalleryUiAssets GalleryUiAssets::FromLoaded() {
  GalleryUiAssets a;
  a.panel = Loaded("panel_rounded");
  a.lock = Loaded("lock");
  a.check = Loaded("check_mark");
  a.close = Loaded("button_close");
  a.back = Loaded("button_back");
  return a;
}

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

GalleryUI BuildGalleryUI(Scene& scene, const GalleryUiAssets& a, int pictureCount, CanvasGroup* mainUi) {
  Scene::BuildScope scope(scene);
  GalleryUI ui;
  const Vec2 canvas = CanvasSize();

  // ---- the gallery UI: the popup ----
  CanvasGroup* galleryCanvas = RootCanvas(scene, "CanvasUIGallery", kGallerySortingOrder);
  GameObject* popupObj = Filler(scene, "GalleryPopup", galleryCanvas->gameObject());
  auto* popup = popupObj->AddComponent<GalleryPopup>();
  ui.popup = popup;
  popup->canvasGroup = popupObj->AddComponent<CanvasGroup>();
  popup->canvasUIMain = mainUi;
  popup->canvasUIGallery = galleryCanvas;
  AddImage(Filler(scene, "Dim", popupObj), nullptr, kDim, true);

  const float width = std::min(canvas.x - 60.0f, 1180.0f);
  const float top = canvas.y > canvas.x ? 150.0f : 60.0f;
  const float height = canvas.y - top - (canvas.y > canvas.x ? 110.0f : 50.0f);
  GameObject* panel = Element(scene, "Panel", popupObj, kCentre, {0.0f, (110.0f - top) * 0.5f}, {width, height});
  if (canvas.y <= canvas.x) panel->GetComponent<RectTransform>()->SetAnchoredPosition({0.0f, (50.0f - top) * 0.5f});
  popup->rectTransform = panel->GetComponent<RectTransform>();
  Panel(panel, a.panel, Hex(0xFBF8FF), true);
  AddText(Element(scene, "Title", panel, kTop, {0.0f, -80.0f}, {width - 300.0f, 100.0f}), "GALLERY", 76.0f,
             true, kInk);
  GameObject* close = Element(scene, "ButtonCloseGallery", panel, kTopRight, {-84.0f, -80.0f}, {132.0f, 132.0f});
  AddImage(close, a.close, Hex(0xFF5C8A), true);
  Ref<GalleryPopup> p = popup;
  ui.closeButton = AddButton(close, [p] {
    if (p) p->Close();
  });

  // The list: a masked, scrolling viewport over the grid of entries.
  const float side = 40.0f;
  GameObject* view = Inset(scene, "List", panel, {side, side, side, 160.0f});
  view->AddComponent<RectMask2D>();
  AddImage(view, nullptr, {1, 1, 1, 0}, true);  // catches drags that start between the cards
  popup->penSetCanvasGroup = view->AddComponent<CanvasGroup>();
  GameObject* content = CreateUIObject(scene, "Content", view);
  auto* contentRect = content->GetComponent<RectTransform>();
  contentRect->SetAnchors(kTopLeft, kTopRight);
  contentRect->pivot = {0.5f, 1.0f};
  const GalleryGrid grid = GalleryGrid::For(width - 2.0f * side);
  contentRect->sizeDelta = {0.0f, grid.Height(pictureCount)};
  contentRect->SetAnchoredPosition({0.0f, 0.0f});
  ui.list = view->AddComponent<ScrollRect>();
  ui.list->content = contentRect;
  for (int i = 0; i < pictureCount; ++i) {
    GalleryItem* item = BuildItem(scene, content, a, grid, i, ui);
    ui.items.push_back(item);
    popup->galleryItems.push_back(item);
  }
  BuildAlreadyDone(scene, popupObj, a, canvas, *popup, ui);
  popupObj->SetActive(false);

  // ---- the gallery's in-play UI ----
  CanvasGroup* inPlay = RootCanvas(scene, "CanvasGameplayGallery", kInPlaySortingOrder);
  popup->canvasGameplayGallery = inPlay;
  GameObject* back = Element(scene, "ButtonBackGallery", inPlay->gameObject(), kTopLeft, {110.0f, -120.0f},
                                {136.0f, 136.0f});
  AddImage(back, a.back, Hex(0x9A6BFF), true);
  ui.backButton = AddButton(back, [p] {
    if (p) p->BackToMain();
  });
  GameObject* plate = Element(scene, "GalleryPlate", inPlay->gameObject(), kTop, {0.0f, -120.0f}, {440.0f, 120.0f});
  Panel(plate, a.panel, Hex(0xFFFFFF, 0.96f));
  AddText(Filler(scene, "Title", plate), "GALLERY", 60.0f, true, kInk);
  inPlay->gameObject()->SetActive(false);
  return ui;
}

}  // namespace db
