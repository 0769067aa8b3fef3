/*
 * Assembles the gallery's widgets in code and hands the same objects to three holders:
 * GalleryPopup for behaviour, GalleryLayout for placement, and the returned GalleryUI for the
 * caller. The popup's canvas comes first, then its list, its entries and the already-done panel;
 * only then can GalleryLayout::Apply size them all. The popup root is switched off and warmed up,
 * and the in-play canvas is added last, also off. Sizes given to the entries and the already-done
 * card are starting values that Apply replaces, while their inner parts are set in fractions and
 * follow.
 */
#include "screens/gallery_ui_builder.h"

#include <string>

#include "platform/media/assets.h"
#include "screens/popup_shell.h"
#include "screens/ui_factory.h"

namespace db {

namespace {

// Anchor points as fractions of the parent, with y counted upwards: (0, 1) is its top-left corner.
const Vec2 kTop{0.5f, 1.0f}, kTopLeft{0.0f, 1.0f}, kCentre{0.5f, 0.5f};
constexpr Rgba kInk = Hex(0x4A2470);
constexpr Rgba kCardFrame = Hex(0xE6DDFF);
constexpr Rgba kLilac = Hex(0x9A6BFF);
constexpr Rgba kDim = Hex(0x1E1230, 0.55f);
// Higher than the in-play canvas, so the gallery UI is drawn over it while ChooseGallery's fade
// hands over from one to the other.
constexpr int kGallerySortingOrder = 20;
constexpr int kInPlaySortingOrder = 10;

// A sprite that was not loaded becomes null, which draws as a plain rectangle.
SpritePtr Loaded(const char* name) { return Assets::HasSprite(name) ? Assets::GetSprite(name) : nullptr; }

// An element covering the middle of its parent: `margin` of the parent's size on every side, so that it
// keeps its proportions when the parent is laid out again.
GameObject* Middle(Scene& scene, const char* name, GameObject* parent, float margin) {
  GameObject* obj = CreateUIObject(scene, name, parent);
  auto* rt = obj->GetComponent<RectTransform>();
  // With sizeDelta at zero the anchors alone set the size. A margin of 0.08 leaves 0.84 of the
  // parent, or 252 units inside a 300-unit card.
  rt->SetAnchors({margin, margin}, {1.0f - margin, 1.0f - margin});
  rt->sizeDelta = {0.0f, 0.0f};
  return obj;
}

Image* Stretched(GameObject* obj, const SpritePtr& sprite, Rgba colour, bool hit = false) {
  Image* img = AddImage(obj, sprite, colour, hit);
  // Frames, pills and veils have to fill their rectangles even when these are not shaped like the
  // sprite.
  img->preserveAspect = false;
  return img;
}

// A root canvas with a group, for one of the canvases that take turns.
CanvasGroup* RootCanvas(Scene& scene, const char* name, int sortingOrder) {
  GameObject* root = CreateUIObject(scene, name);
  root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  return root->AddComponent<CanvasGroup>();
}

// One entry; its parts are laid out in fractions of the card, which the layout sizes.
GalleryItem* BuildItem(Scene& scene, GameObject* list, const GalleryUiAssets& a, int index, GalleryUI& ui) {
  const std::string name = "GalleryItem" + std::to_string(index);
  GameObject* card = Element(scene, name.c_str(), list, kTopLeft, {0.0f, 0.0f}, {300.0f, 300.0f});
  // GalleryGrid::CardAt gives the card's top-left corner measured from the list's, so the pivot
  // and the anchor must both be top-left.
  card->GetComponent<RectTransform>()->pivot = {0.0f, 1.0f};
  auto* item = card->AddComponent<GalleryItem>();
  // The frame is the entry's touch surface and also the button's target graphic. The paper above
  // it leaves 5% showing on every side, 15 units on a 300-unit card.
  Image* frame = Stretched(card, a.card, kCardFrame, true);
  Stretched(Middle(scene, "Paper", card, 0.05f), a.card, {1, 1, 1, 1});
  Image* lineArt = AddImage(Middle(scene, "MainPicture", card, 0.08f), nullptr, {1, 1, 1, 1});
  // GalleryPopup::ShowAlreadyDone finds this child by name to copy its sprite, so the name must
  // stay the shared constant.
  GameObject* done = Middle(scene, GalleryItem::kCompleteImageName, card, 0.08f);
  Image* finished = AddImage(done, nullptr, {1, 1, 1, 1});

  GameObject* lock = Middle(scene, "Lock", card, 0.05f);
  Stretched(lock, a.card, Hex(0xF4EFFF, 0.72f));
  // These fractions are of the lock veil, which is itself inset in the card, not of the card.
  AddImage(Part(scene, "LockIcon", lock, {0.3f, 0.4f, 0.7f, 0.8f}), a.lock);
  GameObject* pill = Part(scene, "Unlock", lock, {0.17f, 0.1f, 0.83f, 0.29f});
  Stretched(pill, a.pill, kLilac);
  AddText(Filler(scene, "Label", pill), "UNLOCK", 30.0f, true, Hex(0xFFFFFF));

  GameObject* check = Part(scene, "Check", card, {0.72f, 0.72f, 0.98f, 0.98f});
  AddImage(check, a.check);

  item->lockImange = lock;
  item->mainPicture = lineArt->gameObject();
  item->completedPicture = done;
  item->checkDoneImage = check;
  Ref<GalleryItem> self = item;
  item->button = AddButton(card, [self] {
    if (self) self->OnClickButton();
  });
  item->button->targetGraphic = frame;
  // A starting state with the first entry open, the others locked and none completed;
  // GalleryPopup::InitGalleryPopup replaces it from the profile on each Show.
  item->InitGalleryItem(index != 0, false, index);

  // Appended in index order, which keeps both image lists parallel to the items.
  ui.lineArtImages.push_back(lineArt);
  ui.finishedImages.push_back(finished);
  return item;
}

// The panel is a child of the popup's root, so it goes away with the popup, yet it has its own
// group and can fade by itself.
void BuildAlreadyDone(Scene& scene, GameObject* popupObj, const GalleryUiAssets& a, GalleryPopup& popup,
                      GalleryLayout& layout, GalleryUI& ui) {
  GameObject* panelObj = Filler(scene, "PanelAlreadyDone", popupObj);
  popup.panelAlreadyDone = panelObj->AddComponent<CanvasGroup>();
  // The dimmer accepts touches, which keeps them from the list underneath while the panel is up.
  AddImage(Filler(scene, "Dim", panelObj), nullptr, kDim, true);

  GameObject* card = Element(scene, "AlreadyDoneCard", panelObj, kCentre, {0.0f, 0.0f}, {500.0f, 560.0f});
  popup.alreadyDoneObj = card;
  layout.doneCard = card->GetComponent<RectTransform>();
  Stretched(card, a.card, {1, 1, 1, 1});
  // The title must stay on one line; GalleryLayout::Apply keeps the card at least 430 units wide
  // for it.
  AddText(Part(scene, "Title", card, {0.0f, 0.84f, 1.0f, 0.98f}), "ALREADY DONE!", 34.0f, true, kInk)->wrap = false;
  popup.imageAlreadyDone = AddImage(Part(scene, "Picture", card, {0.08f, 0.04f, 0.92f, 0.84f}), nullptr, {1, 1, 1, 1});

  GameObject* button = Element(scene, "ButtonDoneGallery", panelObj, kCentre, {0.0f, 0.0f}, {380.0f, 140.0f});
  layout.doneButton = button->GetComponent<RectTransform>();
  Stretched(button, a.pill, Hex(0x4CD07D), true);
  AddText(Filler(scene, "Label", button), "OK", 66.0f, true, Hex(0xFFFFFF));
  Ref<GalleryPopup> p = &popup;
  ui.alreadyDoneButton = AddButton(button, [p] {
    if (p) p->CloseDone();
  });
  popup.buttonDone = ui.alreadyDoneButton;
  // Off until ShowAlreadyDone, apart from the warm-up, which switches it on and off again.
  panelObj->SetActive(false);
}

}  // namespace

GalleryUiAssets GalleryUiAssets::FromLoaded() {
  GalleryUiAssets a;
  a.panel = Loaded("panel_popup");
  a.card = Loaded("panel_rounded");
  a.pill = Loaded("pill");
  a.lock = Loaded("lock");
  a.check = Loaded("check_mark");
  a.close = Loaded("button_close");
  a.back = Loaded("button_back");
  return a;
}

GalleryUI BuildGalleryUI(Scene& scene, const GalleryUiAssets& a, int pictureCount, CanvasGroup* mainUi) {
  Scene::BuildScope scope(scene);
  GalleryUI ui;

  // ---- the gallery UI: the popup ----
  CanvasGroup* galleryCanvas = RootCanvas(scene, "CanvasUIGallery", kGallerySortingOrder);
  auto* layout = galleryCanvas->gameObject()->AddComponent<GalleryLayout>();
  ui.layout = layout;
  // No strip is reserved yet. A 1080 by 1920 canvas gives a panel 1020 wide and 1920 - 150 - 110 =
  // 1660 tall, its centre 20 units below the canvas's.
  const Vec4 panelSize = GalleryLayout::PanelFor(GalleryLayout::CanvasSize());
  PopupShell shell = PopupShell::Build(scene, galleryCanvas->gameObject(), "GalleryPopup", {panelSize.x, panelSize.y},
                                       "GALLERY", a.panel, a.close);
  // The title and the close button keep to the panel's top whatever its height.
  shell.PinHeaderToTop(panelSize.y);
  auto* popup = shell.root->AddComponent<GalleryPopup>();
  ui.popup = popup;
  popup->canvasGroup = shell.group;
  popup->rectTransform = shell.panelRect;
  popup->canvasUIMain = mainUi;
  popup->canvasUIGallery = galleryCanvas;
  layout->popup = popup;
  layout->panel = shell.panelRect;
  Ref<GalleryPopup> p = popup;
  ui.closeButton = shell.close;
  ui.closeButton->onClick.AddListener([p] {
    if (p) p->Close();
  });

  // The list: a masked, scrolling viewport over the grid of entries.
  const PopupShell::ScrollList list = shell.AddScrollList(scene, GalleryLayout::kListInset);
  GameObject* content = list.content->gameObject();
  // The list has a group of its own because Show fades it in later than the panel around it.
  popup->penSetCanvasGroup = list.view->gameObject()->AddComponent<CanvasGroup>();
  ui.list = list.scroll;
  layout->list = list.view;
  layout->content = list.content;
  for (int i = 0; i < pictureCount; ++i) {
    GalleryItem* item = BuildItem(scene, content, a, i, ui);
    ui.items.push_back(item);
    popup->galleryItems.push_back(item);
    // Apply places cards by their position in this vector, so they must be added in picture order.
    layout->cards.emplace_back(item->GetComponent<RectTransform>());
  }
  BuildAlreadyDone(scene, shell.root, a, *popup, *layout, ui);
  // Needs the panel, the content, the cards and the already-done widgets registered first, since
  // it skips refs that are not set. On the 1020-unit panel the list is 940 wide, which gives three
  // columns of 294-unit cards.
  layout->Apply();
  // WarmUp switches the root on again at a tiny alpha, and the end of the warm-up leaves it off,
  // as set here.
  shell.root->SetActive(false);
  popup->WarmUp(2);  // drawn once, unseen, while the game starts

  // ---- the gallery's in-play UI ----
  CanvasGroup* inPlay = RootCanvas(scene, "CanvasGameplayGallery", kInPlaySortingOrder);
  popup->canvasGameplayGallery = inPlay;
  GameObject* back = Element(scene, "ButtonBackGallery", inPlay->gameObject(), kTopLeft, {110.0f, -120.0f},
                             {136.0f, 136.0f});
  AddImage(back, a.back, {1, 1, 1, 1}, true);
  ui.backButton = AddButton(back, [p] {
    if (p) p->BackToMain();
  });
  GameObject* plate = Element(scene, "GalleryPlate", inPlay->gameObject(), kTop, {0.0f, -120.0f}, {440.0f, 124.0f});
  Stretched(plate, a.pill, Hex(0xFFFFFF, 0.96f));
  AddText(Filler(scene, "Title", plate), "GALLERY", 60.0f, true, kInk);
  popup->galleryPlate = plate;
  // Stays off until a picture is chosen or ShowPlaying is called.
  inPlay->gameObject()->SetActive(false);
  return ui;
}

}  // namespace db
