// The Back key (Esc in the window; the back button on a phone) for panels, popups and screens. A panel
// adds a BackHandler to its root object and says what Back does there (close itself, or go back a
// screen); the game's key handling calls BackHandler::GoBack and the topmost open handler answers.
//
//   auto* back = panelObject->AddComponent<BackHandler>();
//   back->onBack = [this] { Close(); };
//   back->isOpen = [this] { return canClose; };   // optional: open = the object is active
//
// "Topmost": of the enabled handlers on active objects that are open, the one whose object the UI canvas
// draws last (a later sibling or a root canvas of higher sortingOrder is over an earlier one). Handlers on
// objects outside every canvas (a screen's own "go back") come below every canvas handler, the one made
// last first. Back goes to one handler only; with none open it does nothing.
#pragma once

#include <functional>

#include "platform/core/scene.h"

namespace db {

class BackHandler : public Component {
 public:
  // Whether the panel counts as open now; empty = open while the handler's object is active.
  std::function<bool()> isOpen;
  // What Back does here. A handler without one is never chosen.
  std::function<void()> onBack;

  // Whether this handler can take Back now.
  bool IsOpen() const;

  // The handler that Back goes to in `scene` now, or nullptr.
  static BackHandler* Topmost(const Scene& scene);
  // Sends Back to the topmost open handler; false when there is none.
  static bool GoBack(const Scene& scene);
};

}  // namespace db
