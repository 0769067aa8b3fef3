// Builds the loading screen: its own camera over an empty stretch of the world where the decorative line
// is drawn (far from the pictures), the line's spline and stroke, and a canvas over everything with the
// two growing decorations, the logo and the pen. The screen starts hidden; the game controller plays it
// when the scene starts.
#pragma once

#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "presentation/loading_controller.h"

namespace db {

struct LoadingScreenAssets {
  SpritePtr decor1, decor2, logo, penBody, penTip;

  // The sprites that Assets::LoadAll loaded.
  static LoadingScreenAssets FromLoaded();
};

// Where the line lies in the world: far above any picture, so the loading camera sees nothing else.
inline constexpr Vec2 kLoadingLineCentre{0.0f, 10000.0f};

// The screen, drawn through its own camera while `uiCamera` (the game's camera, which also renders the
// game's UI) is off. The stroke is made from the registered stroke template.
LoadingController* BuildLoadingScreen(Scene& scene, Camera* uiCamera, const LoadingScreenAssets& assets);

}  // namespace db
