// Builds the settings panel over the play screen: a dimmed backdrop, the panel with its four switch
// rows (music, sound, vibration, colour aid; each an on and an off button), the build information line and a close
// button, all wired to the panel's operations. The panel starts hidden.
#pragma once

#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "screens/settings_ui_controller.h"

namespace db {

struct SettingsPopupAssets {
  SpritePtr panel, close, toggleOn, toggleOff, music, sound, vibration, colourAid;

  // The sprites that Assets::LoadAll loaded.
  static SettingsPopupAssets FromLoaded();
};

// The panel under `canvasRoot` (an object with a Canvas).
SettingsUIController* BuildSettingsPopup(Scene& scene, GameObject* canvasRoot, const SettingsPopupAssets& assets);

}  // namespace db
