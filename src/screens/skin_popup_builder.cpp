/*
 * Lays out one card per pencil body in a centred grid, inside a panel whose height follows the
 * number of rows. BuildEntry creates a card with its locks and marks and stores them in the
 * PencilSkin component, which later switches them by the state the popup passes in. A card's index
 * ties everything together: it selects the body sprite, sets the level on the lock and is the
 * entry's position in the popup's list, so cards must be added in skin order.
 */
#include "screens/skin_popup_builder.h"

#include <algorithm>
#include <string>

#include "platform/media/assets.h"
#include "screens/house_ad_network.h"
#include "screens/popup_shell.h"
#include "screens/ui_factory.h"

namespace db {

namespace {

constexpr Rgba kInk = Hex(0x4A2470);
const Vec2 kCentre{0.5f, 0.5f};
constexpr int kColumns = 4;
// The pitch exceeds the card by 20 units both ways, which is the gap between cards. Four columns
// take 3 · 220 + 200 = 860 of the list's 960 units.
constexpr float kCellWidth = 200.0f, kCellHeight = 290.0f, kPitchX = 220.0f, kPitchY = 310.0f;

// The cards' and the panel's art is drawn at their shapes, so it is stretched to the rectangle as is.
Image* Stretched(GameObject* obj, const SpritePtr& sprite, Rgba colour = {1, 1, 1, 1}, bool hit = false) {
  Image* img = AddImage(obj, sprite, colour, hit);
  img->preserveAspect = false;
  return img;
}

PencilSkin* BuildEntry(Scene& scene, GameObject* list, int index, Vec2 at, const SkinPopupAssets& a) {
  const std::string name = "Skin" + std::to_string(index);
  GameObject* cell = Element(scene, name.c_str(), list, kCentre, at, {kCellWidth, kCellHeight});
  auto* entry = cell->AddComponent<PencilSkin>();

  // 24 units larger than the cell, so a rim of 12 shows on each side of the card.
  GameObject* frame = Element(scene, "Selected", cell, kCentre, {0.0f, 0.0f}, {kCellWidth + 24.0f, kCellHeight + 24.0f});
  Stretched(frame, a.cardSelected);
  entry->selectedImage = frame;

  GameObject* card = Filler(scene, "Card", cell);
  // The card takes the touches. The veils over it are built with hit off, so they do not keep a
  // tap from it.
  Stretched(card, a.card, {1, 1, 1, 1}, true);
  entry->button = AddButton(card, [entry] { entry->OnClickButton(); });
  GameObject* pencil = Element(scene, "Pencil", card, kCentre, {0.0f, 0.0f}, {160.0f, 200.0f});
  AddImage(pencil, a.pencilBodies[static_cast<std::size_t>(index)]);
  // Fills the same rectangle as the body, so both sprites line up.
  AddImage(Filler(scene, "Tip", pencil), a.pencilTip);

  GameObject* byLevel = Filler(scene, "UnlockLevel", card);
  Stretched(byLevel, a.cardVeil);
  AddImage(Element(scene, "Lock", byLevel, kCentre, {0.0f, 30.0f}, {110.0f, 110.0f}), a.lock);
  // Uses the popup's own constant, so the label agrees with the test in InitSkinPopup: skin 3
  // reads "LEVEL 30".
  AddText(Element(scene, "Level", byLevel, kCentre, {0.0f, -80.0f}, {190.0f, 60.0f}),
          "LEVEL " + std::to_string(index * SkinPopup::kLevelsPerSkin), 34.0f, true, kInk);
  entry->unlockLevel = byLevel;

  GameObject* byAd = Filler(scene, "UnlockAds", card);
  Stretched(byAd, a.cardVeil);
  AddImage(Element(scene, "Lock", byAd, kCentre, {0.0f, 40.0f}, {100.0f, 100.0f}), a.lock);
  GameObject* adIcon = Element(scene, "AdIcon", byAd, kCentre, {0.0f, -70.0f}, {120.0f, 90.0f});
  AddImage(adIcon, a.adIcon);
  // Kept apart from the veil, because several skins may wait for an advertisement while just the
  // first is told to show the icon.
  entry->adsImange = adIcon;
  byAd->SetActive(false);
  entry->unlockAds = byAd;

  // Reaches 20 units beyond the cell's top and right edges.
  GameObject* check = Element(scene, "SelectedIcon", cell, kCentre, {80.0f, 125.0f}, {80.0f, 80.0f});
  AddImage(check, a.check);
  check->SetActive(false);
  entry->selectedIcon = check;
  frame->SetActive(false);
  return entry;
}

}  // namespace

SkinPopupAssets SkinPopupAssets::FromLoaded(const std::vector<std::string>& skinNames) {
  SkinPopupAssets a;
  a.panel = Assets::GetSprite("panel_popup");
  a.card = Assets::GetSprite("skin_card");
  a.cardSelected = Assets::GetSprite("skin_card_selected");
  a.cardVeil = Assets::GetSprite("skin_card_veil");
  a.close = Assets::GetSprite("button_close");
  a.lock = Assets::GetSprite("lock");
  a.adIcon = Assets::GetSprite("ad_video");
  a.check = Assets::GetSprite("check_mark");
  a.pencilTip = Assets::GetSprite("pencil_tip");
  // The order of the names becomes the skin index. The profile's currentPencil and unlockSkinIndex
  // are compared with that index, so reordering the names changes which skins they mean.
  for (const std::string& n : skinNames) a.pencilBodies.push_back(Assets::GetSprite("pencil_skin_" + n));
  return a;
}

SkinPopup* BuildSkinPopup(Scene& scene, GameObject* canvasRoot, const SkinPopupAssets& a) {
  Scene::BuildScope scope(scene);
  const int count = static_cast<int>(a.pencilBodies.size());
  // Rounds up: 8 skins give 2 rows, 9 give 3, and none gives 0.
  const int rows = (count + kColumns - 1) / kColumns;
  const float listHeight = static_cast<float>(rows) * kPitchY;
  PopupShell shell =
      PopupShell::Build(scene, canvasRoot, "SkinPopup", {960.0f, listHeight + 220.0f}, "PENCILS", a.panel, a.close);
  shell.KeepInView(HouseAdNetwork::kBannerHeight);
  GameObject* root = shell.root;
  auto* popup = root->AddComponent<SkinPopup>();
  popup->canvasGroup = shell.group;
  popup->rectTransform = shell.panelRect;
  GameObject* panel = shell.panel;

  // The panel is 220 units taller than the list; moving the list down by 50 leaves 160 above it
  // for the title and 60 below.
  GameObject* list = Element(scene, "Skins", panel, kCentre, {0.0f, -50.0f}, {960.0f, listHeight});
  // A group of its own lets Show fade the cards in later than the panel.
  popup->penSetCanvasGroup = list->AddComponent<CanvasGroup>();
  for (int i = 0; i < count; ++i) {
    const int row = i / kColumns, column = i % kColumns;
    // A short last row is centred by its own count. With 6 skins the second row holds 2, at x -110
    // and 110, while the full row runs from -330 to 330; the rows lie at y 155 and -155.
    const int inRow = std::min(kColumns, count - row * kColumns);
    const Vec2 at{(static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f) * kPitchX,
                  (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * kPitchY};
    PencilSkin* entry = BuildEntry(scene, list, i, at, a);
    popup->pencils.push_back(entry);
  }

  shell.close->onClick.AddListener([popup] { popup->Close(); });

  root->SetActive(false);
  return popup;
}

}  // namespace db
