/*
 * Builds a small UI with two canvases, makes one change to it, and checks that a UiDrawList kept
 * across the change gives the same items as CollectUiDrawList does for the changed scene. Every
 * change runs on its own Ui, so changes do not add up. The kept list collects once before the
 * change, so that it holds something that can go stale, and again afterwards. The Same overloads
 * compare the results exactly and in draw order. The screen size is global: the Ui constructor
 * sets it and the destructor puts it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/effects.h"
#include "platform/media/ui.h"

namespace db {
namespace {

// Comparing bytes asks for identical results, not close ones: even 0.0 and -0.0 differ. It suits
// only types without padding, whose bytes would be undefined.
bool Same(const Matrix2D& a, const Matrix2D& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const Vec4& a, const Vec4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const Rgba& a, const Rgba& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The clip rectangle counts only when the items are clipped; for unclipped items its content is
// ignored. A new field that affects drawing has to be added here, or the test will not notice a
// difference in it.
bool Same(const UiDrawItem& a, const UiDrawItem& b) {
  return a.kind == b.kind && a.image == b.image && a.text == b.text && a.particles == b.particles &&
         Same(a.toScreen, b.toScreen) && Same(a.rect, b.rect) && Same(a.color, b.color) &&
         a.groupAlpha == b.groupAlpha && a.clipped == b.clipped && (!a.clipped || Same(a.clip, b.clip));
}

// Position matters: the same items in another order are a different picture, which is how the
// reordering cases are seen.
bool Same(const std::vector<UiDrawItem>& a, const std::vector<UiDrawItem>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}

// Two root canvases: the HUD (half faded by a group above it; a masked panel whose group ignores that,
// with a button image and a label; a hidden badge; sparks) and a popup canvas drawn over it.
struct Ui {
  Scene scene;
  // These are plain pointers to things the scene holds. After a case destroys one of them, its
  // pointer must not be used again.
  GameObject *holder, *hud, *panel, *icon, *label, *badge, *sparks, *popup, *sheet;
  CanvasGroup *above, *panelGroup;
  Canvas *hudCanvas, *popupCanvas;
  Image *iconImage, *badgeImage, *sheetImage;
  Button* button;
  RectMask2D* mask;
  Camera* camera;

  Ui() {
    Screen::SetResolution(540, 960);
    holder = scene.CreateObject("holder");
    above = holder->AddComponent<CanvasGroup>();
    // This reaches the HUD from above its canvas. It fades the sparks, while the panel's contents
    // are kept out of it by ignoreParentGroups.
    above->alpha = 0.5f;
    camera = scene.CreateObject("camera")->AddComponent<Camera>();
    hud = scene.CreateObject("hud", holder);
    hudCanvas = hud->AddComponent<Canvas>();
    panel = CreateUIObject(scene, "panel", hud);
    panel->GetComponent<RectTransform>()->sizeDelta = {600.0f, 400.0f};
    panelGroup = panel->AddComponent<CanvasGroup>();
    panelGroup->ignoreParentGroups = true;
    mask = panel->AddComponent<RectMask2D>();
    icon = CreateUIObject(scene, "icon", panel);
    icon->GetComponent<RectTransform>()->sizeDelta = {300.0f, 300.0f};
    // The panel reaches 300 units to the right of its centre; the icon covers 100 to 400, so its
    // last 100 units are cut off.
    icon->GetComponent<RectTransform>()->SetAnchoredPosition({250.0f, 0.0f});  // partly outside the mask
    iconImage = icon->AddComponent<Image>();
    iconImage->sprite = std::make_shared<Sprite>();
    // The sprite is 2:1 in a square 300 × 300 rectangle, so "aspect kept" has a visible effect.
    // With a square sprite it would change nothing.
    iconImage->sprite->rect = {0.0f, 0.0f, 200.0f, 100.0f};
    button = icon->AddComponent<Button>();
    // The colour is not white, so that losing the tint shows when the button is disabled.
    button->normalColor = {0.9f, 0.9f, 0.9f, 1.0f};
    label = CreateUIObject(scene, "label", panel);
    label->AddComponent<Text>()->text = "Play";
    badge = CreateUIObject(scene, "badge", hud);
    badgeImage = badge->AddComponent<Image>();
    // The hidden badge is left out of the first list and gives "object switched on" something to
    // bring in.
    badge->SetActive(false);
    sparks = CreateUIObject(scene, "sparks", hud);
    sparks->AddComponent<ParticleSystem>();
    popup = scene.CreateObject("popup");
    popupCanvas = popup->AddComponent<Canvas>();
    // The higher order draws the popup last; "canvases reordered" turns this round with -1.
    popupCanvas->sortingOrder = 5;
    sheet = CreateUIObject(scene, "sheet", popup);
    sheetImage = sheet->AddComponent<Image>();
    sheetImage->color = {0.2f, 0.4f, 0.6f, 0.8f};
  }
  ~Ui() { Screen::SetResolution(1080, 1920); }
};

// A list kept from frame to frame must draw what a list made afresh draws, after any change: those
// that change the structure (it walks again) and those it reads every frame alike.
TEST(UiDrawList, AfterEveryKindOfChangeItDrawsWhatAFreshWalkDraws) {
  // Each entry pairs a name for the failure message with a change to apply. An entry must alter
  // the picture, because the loop below also checks that it does.
  const std::vector<std::pair<const char*, std::function<void(Ui&)>>> changes = {
      {"colour set", [](Ui& u) { u.iconImage->color = {1.0f, 0.0f, 0.0f, 1.0f}; }},
      {"moved", [](Ui& u) { u.panel->GetComponent<RectTransform>()->SetAnchoredPosition({10.0f, -40.0f}); }},
      {"resized", [](Ui& u) { u.panel->GetComponent<RectTransform>()->sizeDelta = {200.0f, 100.0f}; }},
      {"scaled", [](Ui& u) { u.icon->transform().localScale = {0.8f, 0.8f, 1.0f}; }},
      {"turned", [](Ui& u) { u.panel->transform().localEulerAngles.z = 10.0f; }},
      {"image disabled", [](Ui& u) { u.iconImage->SetEnabled(false); }},
      {"image enabled", [](Ui& u) {
         // Off and on again leaves the icon as it was. Switching off the sheet as well supplies
         // the visible difference the loop asks for.
         u.iconImage->SetEnabled(false);
         u.iconImage->SetEnabled(true);
         u.sheetImage->SetEnabled(false);
       }},
      {"object switched off", [](Ui& u) { u.panel->SetActive(false); }},
      {"object switched on", [](Ui& u) { u.badge->SetActive(true); }},
      {"parent changed", [](Ui& u) { u.icon->transform().SetParent(u.sheet, false); }},
      {"a canvas put under another", [](Ui& u) { u.popup->transform().SetParent(u.panel, false); }},
      {"component added", [](Ui& u) { u.sheet->AddComponent<Text>()->text = "Over"; }},
      {"object added", [](Ui& u) { CreateUIObject(u.scene, "new", u.panel)->AddComponent<Image>(); }},
      {"component destroyed", [](Ui& u) { u.scene.DestroyImmediate(u.iconImage); }},
      {"object destroyed", [](Ui& u) { u.scene.Destroy(u.panel); }},
      {"children reordered", [](Ui& u) { u.sparks->transform().SetSiblingIndex(0); }},
      {"group alpha", [](Ui& u) { u.panelGroup->alpha = 0.5f; }},
      {"group above the canvas", [](Ui& u) { u.above->alpha = 0.25f; }},
      {"group disabled", [](Ui& u) { u.panelGroup->SetEnabled(false); }},
      {"group added", [](Ui& u) { u.sheet->AddComponent<CanvasGroup>()->alpha = 0.3f; }},
      {"mask disabled", [](Ui& u) { u.mask->SetEnabled(false); }},
      {"button pressed", [](Ui& u) { u.button->OnPointerDown({}); }},
      {"button off", [](Ui& u) { u.button->interactable = false; }},
      {"a group stops clicks", [](Ui& u) { u.panelGroup->interactable = false; }},
      {"a group above the canvas stops clicks", [](Ui& u) {
         // While the panel ignores parent groups, the one above cannot reach the button. Clearing
         // the flag lets in both its alpha and its interactable setting.
         u.panelGroup->ignoreParentGroups = false;
         u.above->interactable = false;
       }},
      {"button disabled", [](Ui& u) { u.button->SetEnabled(false); }},
      {"canvases reordered", [](Ui& u) { u.popupCanvas->sortingOrder = -1; }},
      {"canvas camera off", [](Ui& u) {
         // The canvas has to use the camera first; otherwise switching the camera off would not
         // concern it.
         u.hudCanvas->worldCamera = u.camera;
         u.camera->SetEnabled(false);
       }},
      {"screen resized", [](Ui&) { Screen::SetResolution(1080, 1080); }},
      {"aspect kept", [](Ui& u) { u.iconImage->preserveAspect = true; }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    Ui u;
    UiDrawList kept;
    // This first Collect fills the kept list before the change. The result is held in a vector of
    // its own, so the second Collect cannot alter it.
    const std::vector<UiDrawItem> before = kept.Collect(u.scene);
    ASSERT_TRUE(Same(before, CollectUiDrawList(u.scene)));
    ASSERT_EQ(before.size(), 4u);  // icon, label, sparks, then the popup's sheet
    change(u);
    const std::vector<UiDrawItem> fresh = CollectUiDrawList(u.scene);
    // Without this check, a case that changes nothing visible would pass even if the kept list
    // ignored the change altogether.
    EXPECT_FALSE(Same(before, fresh)) << "the change shows in what is drawn";
    // The kept list was filled from the old state, so it matches only if it noticed what changed.
    EXPECT_TRUE(Same(kept.Collect(u.scene), fresh));
  }
}

}  // namespace
}  // namespace db
