// The frame every panel over the play screen is built in: a root that covers the canvas with its own
// canvas group (faded in and out), a dimmed backdrop that takes every touch so nothing beneath is
// reached, the panel itself at the centre with its title, and a round close button on its upper-right
// corner. The panel builders fill in the rest.
#pragma once

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "platform/render/render.h"

namespace db {

struct PopupShell {
  GameObject* root = nullptr;  // the panel's own object: shown and hidden
  CanvasGroup* group = nullptr;
  GameObject* panel = nullptr;  // slid in and out
  RectTransform* panelRect = nullptr;
  Button* close = nullptr;      // named "Panel/Close"; the builder binds it to the panel's Close

  // Keeps the panel centred above the bottom strip of `bottomReserve` canvas units (the banner's), scaled
  // down when the screen is too small for it.
  void KeepInView(float bottomReserve) const;
  // A masked, scrolling viewport ("List") over the panel, `inset` (left, bottom, right, top) inside its
  // edges, with the content the entries go into ("Content", pinned to its top) and the scroll.
  struct ScrollList {
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
  };
  ScrollList AddScrollList(Scene& scene, Vec4 inset) const;

  // Anchors the title and the close button to the panel's top edge, for a panel whose height the screen
  // decides (built `builtHeight` tall).
  void PinHeaderToTop(float builtHeight) const;

  // The shell under `canvasRoot`. `panelArt` is stretched to the panel (drawn at about its shape).
  static PopupShell Build(Scene& scene, GameObject* canvasRoot, const char* name, Vec2 panelSize, const char* title,
                          const SpritePtr& panelArt, const SpritePtr& closeArt);
};

}  // namespace db
