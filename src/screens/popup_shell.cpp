/*
 * Builds the common frame of a popup and hands it back as plain pointers. Build comes first, since
 * the other methods work on the panel it made. AddScrollList puts a clipped list into that panel,
 * PinHeaderToTop finds the title and close button again by name, and KeepInView attaches the
 * component that refits the panel to the canvas.
 */
#include "screens/popup_shell.h"

#include "screens/popup_fit.h"
#include "screens/ui_factory.h"

namespace db {

namespace {
constexpr Rgba kTitle = Hex(0x4A2470);
constexpr Rgba kDim = Hex(0x1E1230, 0.55f);
const Vec2 kCentre{0.5f, 0.5f};
}  // namespace

PopupShell PopupShell::Build(Scene& scene, GameObject* canvasRoot, const char* name, Vec2 panelSize,
                             const char* title, const SpritePtr& panelArt, const SpritePtr& closeArt) {
  PopupShell s;
  s.root = Filler(scene, name, canvasRoot);
  s.group = s.root->AddComponent<CanvasGroup>();
  AddImage(Filler(scene, "Backdrop", s.root), nullptr, kDim, true);

  s.panel = Element(scene, "Panel", s.root, kCentre, {0.0f, 0.0f}, panelSize);
  AddImage(s.panel, panelArt, {1, 1, 1, 1}, true)->preserveAspect = false;
  s.panelRect = s.panel->GetComponent<RectTransform>();
  const float top = panelSize.y * 0.5f;
  // Offsets count from the panel's centre: a panel 720 tall has its top at 360 and its title at
  // 260.
  AddText(Element(scene, "Title", s.panel, kCentre, {0.0f, top - 100.0f}, {600.0f, 100.0f}), title, 70.0f, true,
          kTitle);

  GameObject* close = Element(scene, "Close", s.panel, kCentre, {panelSize.x * 0.5f - 50.0f, top - 40.0f},
                              {130.0f, 130.0f});
  AddImage(close, closeArt, {1, 1, 1, 1}, true);
  s.close = close->AddComponent<Button>();
  return s;
}

PopupShell::ScrollList PopupShell::AddScrollList(Scene& scene, Vec4 in) const {
  ScrollList list;
  GameObject* view = Filler(scene, "List", panel);
  list.view = view->GetComponent<RectTransform>();
  // The insets shrink the filled rectangle and shift it by half their difference: (40, 200, 60,
  // 150) gives a size change of (-100, -350) and a position of (-10, 25).
  list.view->sizeDelta = {-(in.x + in.z), -(in.y + in.w)};
  list.view->SetAnchoredPosition({(in.x - in.z) * 0.5f, (in.y - in.w) * 0.5f});
  view->AddComponent<RectMask2D>();
  AddImage(view, nullptr, {1, 1, 1, 0}, true);  // catches drags that start between the entries
  GameObject* content = CreateUIObject(scene, "Content", view);
  list.content = content->GetComponent<RectTransform>();
  list.content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  // With the pivot at the top, taller content grows downwards.
  list.content->pivot = {0.5f, 1.0f};
  list.content->SetAnchoredPosition({0.0f, 0.0f});
  list.scroll = view->AddComponent<ScrollRect>();
  list.scroll->content = list.content;
  return list;
}

void PopupShell::PinHeaderToTop(float builtHeight) const {
  const Vec2 top{0.5f, 1.0f};
  for (const char* part : {"Title", "Close"}) {
    if (GameObject* o = panel->transform().Find(part)) {
      auto* rt = o->GetComponent<RectTransform>();
      const Vec2 at = rt->anchoredPosition();
      rt->SetAnchors(top, top);
      // The offset was measured from the centre, so half the height comes off: 260 in a panel 720
      // tall becomes -100 from the top.
      rt->SetAnchoredPosition({at.x, at.y - builtHeight * 0.5f});
    }
  }
}

void PopupShell::KeepInView(float bottomReserve) const {
  auto* fit = panel->AddComponent<PopupFit>();
  // sizeDelta is the full size here because Build anchors the panel to one point.
  fit->panelSize = panelRect->sizeDelta;
  fit->bottomReserve = bottomReserve;
}

}  // namespace db
