// The Back key: it goes to the topmost open panel only, by the canvas's drawing order, and falls back to
// a screen's own handler outside the canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/media/back_handler.h"
#include "platform/media/ui.h"

namespace db {
namespace {

struct BackStage {
  Scene scene;
  GameObject* canvas = nullptr;
  std::vector<std::string> calls;

  BackStage() {
    canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
  }

  // A panel under `parent` (the canvas by default) whose Back records its name.
  BackHandler* Panel(const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = CreateUIObject(scene, name, parent ? parent : canvas);
    auto* h = o->AddComponent<BackHandler>();
    h->onBack = [this, name] { calls.push_back(name); };
    return h;
  }

  std::string Back() {
    calls.clear();
    BackHandler::GoBack(scene);
    return calls.empty() ? "" : calls.front();
  }
};

TEST(BackHandler, TheLastDrawnOpenPanelTakesBackAlone) {
  BackStage s;
  BackHandler* gallery = s.Panel("gallery");
  BackHandler* settings = s.Panel("settings");
  s.Panel("rate", settings->gameObject());  // a child is drawn over its parent

  EXPECT_EQ(s.Back(), "rate");
  EXPECT_EQ(s.calls.size(), 1u) << "Back goes to one handler only";

  BackHandler::Topmost(s.scene)->gameObject()->SetActive(false);
  EXPECT_EQ(s.Back(), "settings");

  // Bringing the gallery to the front makes it the topmost.
  gallery->gameObject()->transform().SetAsLastSibling();
  EXPECT_EQ(s.Back(), "gallery");

  gallery->gameObject()->SetActive(false);
  settings->gameObject()->SetActive(false);
  EXPECT_EQ(s.Back(), "");
  EXPECT_FALSE(BackHandler::GoBack(s.scene));
}

TEST(BackHandler, IsOpenDisabledAndEmptyHandlersAreSkipped) {
  BackStage s;
  s.Panel("under");
  BackHandler* fading = s.Panel("fading");
  fading->isOpen = [] { return false; };  // still active while it fades out
  EXPECT_EQ(s.Back(), "under");

  fading->isOpen = nullptr;
  fading->SetEnabled(false);
  EXPECT_EQ(s.Back(), "under");

  fading->SetEnabled(true);
  fading->onBack = nullptr;
  EXPECT_EQ(s.Back(), "under");
}

TEST(BackHandler, RootCanvasesStackBySortingOrder) {
  BackStage s;
  GameObject* popups = s.scene.CreateObject("Popups");
  popups->AddComponent<Canvas>()->sortingOrder = 10;
  s.Panel("popup", popups);
  s.Panel("hud");  // on the first canvas, made later but drawn below
  EXPECT_EQ(s.Back(), "popup");
}

TEST(BackHandler, AScreensOwnHandlerOutsideTheCanvasComesLast) {
  BackStage s;
  GameObject* game = s.scene.CreateObject("Game");
  auto* screen = game->AddComponent<BackHandler>();
  screen->onBack = [&s] { s.calls.push_back("screen"); };
  BackHandler* panel = s.Panel("panel");
  EXPECT_EQ(s.Back(), "panel");
  panel->gameObject()->SetActive(false);
  EXPECT_EQ(s.Back(), "screen");
}

TEST(BackHandler, AHandlerMayDestroyItsPanel) {
  BackStage s;
  BackHandler* h = s.Panel("once");
  GameObject* o = h->gameObject();
  h->onBack = [o] { o->scene().DestroyImmediate(o); };
  EXPECT_TRUE(BackHandler::GoBack(s.scene));
  EXPECT_FALSE(BackHandler::GoBack(s.scene));
}

}  // namespace
}  // namespace db
