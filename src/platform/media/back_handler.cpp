#include "platform/media/back_handler.h"

#include <algorithm>

#include "platform/media/ui.h"

namespace db {

bool BackHandler::IsOpen() const {
  if (!enabled() || !onBack || !gameObject()->activeInHierarchy() || gameObject()->IsDestroying()) return false;
  return !isOpen || isOpen();
}

BackHandler* BackHandler::Topmost(const Scene& scene) {
  std::vector<BackHandler*> handlers = scene.FindAll<BackHandler>();
  // The canvas's drawing order first: the last drawn open handler is on top.
  std::vector<const GameObject*> drawn = UiObjectsInDrawOrder(scene);
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    for (BackHandler* h : handlers)
      if (h->gameObject() == *it && h->IsOpen()) return h;
  }
  // Then the handlers outside any canvas, the most recently made first.
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    BackHandler* h = *it;
    if (!IsUnderCanvas(*h->gameObject()) && h->IsOpen()) return h;
  }
  return nullptr;
}

bool BackHandler::GoBack(const Scene& scene) {
  BackHandler* h = Topmost(scene);
  if (!h) return false;
  auto action = h->onBack;  // the handler may destroy itself
  action();
  return true;
}

}  // namespace db
