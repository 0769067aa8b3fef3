// Builds the play screen's widget trees on the 1080 × 1920 reference canvas — the top bar, the colour and
// done buttons, the photo card and the win panel — plus the praise pop-up over the picture and the
// backdrop behind the card. The play-scene builder calls these and keeps what they return.
#pragma once

#include <array>
#include <vector>

#include "platform/media/audio.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/media/ui.h"
#include "presentation/camera_motion.h"
#include "presentation/capture_image_ui_controller.h"
#include "presentation/cool_effect.h"
#include "presentation/photo_backdrop.h"
#include "screens/play_layout.h"
#include "screens/play_ui_controller.h"
#include "screens/tutorial_hint.h"

namespace db {

// The art the play screen is made of. Missing sprites draw as plain rectangles, so tests can pass an
// empty set.
struct UiAssets {
  SpritePtr topWave, badge, plate, scorePanel, photoFrame, tape, ribbon, barBack, barFill, notify;
  SpritePtr galleryButton, skinButton, settingsButton, albumButton;
  SpritePtr colorDisc, colorRing, doneButton, nextButton, replayButton, saveButton, star, sparkle, whiteSquare;
  // The colour-blind aid's shapes, one per colour button: {filled, outline}.
  std::array<std::array<SpritePtr, 2>, 3> colourSymbols;
  std::vector<SpritePtr> confetti;
  std::vector<SpritePtr> praiseWords;  // shown in turn by the praise pop-up
  AudioClipPtr levelComplete;

  // The sprites and sounds that Assets::LoadAll loaded.
  static UiAssets FromLoaded();
};

// What the play-scene builder wires to the game controller, the camera and the other panels.
struct PlayUI {
  GameObject* root = nullptr;  // under the canvas; carries the HUD controller
  PlayUIController* hud = nullptr;
  PlayLayout* layout = nullptr;  // on the root; places everything for the screen's shape
  CaptureImageUIController* card = nullptr;
  RectTransform* canvasRect = nullptr;
  RectTransform* p1 = nullptr;  // play area, lower-left
  RectTransform* p2 = nullptr;  // play area, upper-right
  RectTransform* p3 = nullptr;  // card picture window, lower-left
  RectTransform* p4 = nullptr;  // card picture window, upper-right
  Image* captureImage = nullptr;
  std::array<Button*, 3> colorButtons{};
  Button* doneButton = nullptr;
  Button* nextButton = nullptr;
  Button* replayButton = nullptr;
  Button* watchButton = nullptr;
  Button* galleryDoneButton = nullptr;
  Button* saveButton = nullptr;     // win panel: saves the card and the picture
  Button* galleryButton = nullptr;  // top bar: opens the gallery panel (bound by the scene builder)
  Button* skinButton = nullptr;     // top bar: opens the pencil skin panel (bound by the scene builder)
  Button* settingsButton = nullptr; // top bar: opens the settings panel (bound by the scene builder)
  Button* albumButton = nullptr;    // top bar: opens the album panel (bound by the scene builder)
};

// Builds the HUD and the photo card under `canvasRoot` (an object with a Canvas) for the current screen,
// binds the HUD's and the card's buttons to their handlers and returns the parts. The card draws the
// picture through `mainCamera`.
PlayUI BuildPlayUI(Scene& scene, GameObject* canvasRoot, const UiAssets& assets, Camera* mainCamera);

// The first level's hint over everything else of the play screen (hidden until the tutorial shows it).
TutorialHint* BuildTutorialHint(Scene& scene, const PlayUI& ui, const UiAssets& assets);

// Points the camera framing at the play area and the card window, with the limits the layout is made for.
void ConfigureCameraMotion(CameraMotion& motion, Camera& camera, const PlayUI& ui);

// The praise pop-up in the world, with its firework, trail and pop animation.
CoolEffect* BuildCoolEffect(Scene& scene, const UiAssets& assets, GameObject* parent = nullptr);

// The backdrop that repaints the view behind the picture while the card is up; a child of the camera.
PhotoBackdrop* BuildPhotoBackdrop(Scene& scene, Camera& camera, CameraMotion& motion, const UiAssets& assets);

}  // namespace db
