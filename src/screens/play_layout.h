// Places the play screen for the shape of the screen it is on: a phone (portrait, taller than 16:10), a
// tablet (portrait up to 16:10, and near-square windows) or a landscape window. The builder makes the
// widgets; this component decides where they go, and does it again in the frame the screen changes size
// (a resized window, a fullscreen toggle), refitting the camera in the same frame.
#pragma once

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "presentation/camera_motion.h"
#include "presentation/capture_image_ui_controller.h"
#include "screens/play_ui_controller.h"

namespace db {

enum class ScreenShape { Phone, Tablet, Landscape };

class PlayLayout : public Component {
 public:
  // Canvas width over height above which the screen is laid out as a landscape window.
  static constexpr float kLandscapeAspect = 1.2f;
  // How far below the top edge the top bar's strip reaches in a landscape window, in canvas units.
  static constexpr float kLandscapeBarBottom = 250.0f;

  Ref<PlayUIController> hud;
  Ref<CameraMotion> cameraMotion;  // refitted after every re-layout
  Ref<CaptureImageUIController> card;
  Ref<RectTransform> canvas;
  // Top bar.
  Ref<RectTransform> topStrip, avatar, levelIcon, levelPlate, galleryButton, skinButton, settingsButton, albumButton;
  // Colouring.
  Ref<RectTransform> colourGroup, doneButton, p1, p2;
  Ref<RectTransform> colourButtons[3];
  // The photo card and the win panel.
  Ref<RectTransform> photoFrame, cardAvatar, cardName, cardIcon, scorePanel;
  Ref<RectTransform> banner, nextButton, replayButton, watchButton, galleryDoneButton, saveButton;
  // Canvas units along the bottom edge kept free of the play screen (the ad banner's strip): every
  // widget anchored to the bottom edge, and the play area, start that much higher (those centred
  // vertically, half as much).
  float bottomReserve = 0.0f;

  static ScreenShape ShapeOf(Vec2 canvasSize);
  ScreenShape shape() const { return shape_; }

  // Places everything for the current screen.
  void Apply();
  // Watches the screen's size; on a change, lays out again and refits the camera.
  void LateUpdate() override;

 private:
  void ApplyPhone(Vec2 canvasSize);
  void ApplyTablet(Vec2 canvasSize);
  void ApplyLandscape(Vec2 canvasSize);
  // The card's body is scaled by the card controller; its elements are placed in canvas units.
  void PlaceCardBody(Vec2 avatarAt, Vec2 nameAt, Vec2 iconAt, Vec2 scoreAt, float k);

  ScreenShape shape_ = ScreenShape::Phone;
  int width_ = 0, height_ = 0;
};

}  // namespace db
