// Frames a world rectangle (an outline, an area, the whole picture) into a chosen part of the screen:
// during play the free space between the top bar and the colour buttons, once the level is won the
// picture window of the photo card. It zooms through the orthographic size and pans by moving the
// camera's object, both normally animated.
#pragma once

#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"

namespace db {

class CameraMotion : public Component {
 public:
  // The completed framing uses a fixed size on screens whose long side is at most this many times the
  // short side (1.6 as a 32-bit float, compared in double precision).
  static constexpr double kSquatScreenRatio = static_cast<double>(1.6f);
  static constexpr float kSquatCompletedSize = 190.0f;
  static constexpr float kGalleryCompletedSize = 340.0f;
  static constexpr float kCompletedTiltDegrees = 5.0f;
  static constexpr float kCameraZ = -10.0f;

  Ref<Camera> camera;
  float minOrthographicSize = 0.0f;
  float maxOrthographicSize = 0.0f;
  float maxHorizontalTranslate = 0.0f;
  float maxVerticalTranslate = 0.0f;
  Ref<RectTransform> canvasRectTransform;
  Ref<RectTransform> p1RectTransform;  // lower-left of the play area, anchored at the canvas's lower-left
  Ref<RectTransform> p2RectTransform;  // upper-right of the play area, anchored at the upper-right
  Ref<RectTransform> p3RectTransform;  // lower-left of the card's picture window, inside captureImage
  Ref<RectTransform> p4RectTransform;  // upper-right of the card's picture window
  Ref<Image> captureImage;             // anchored at the canvas centre
  Vec2 playStateLowerBoundNormalized;
  Vec2 playStateUpperBoundNormalized;
  Vec2 completedStateLowerBoundNormalized;
  Vec2 completedStateUpperBoundNormalized;
  bool playState = true;
  // World units added on every side of a framed rectangle, so no picture touches the edge of its area.
  float framePadding = 0.0f;

  // Reads the four bounds from the UI layout; once, after the UI exists.
  void Initialize();
  // Frames the rectangle of centre `p` and size `s` into the bounds of the given state.
  void Fit(Vec2 p, Vec2 s, bool playState, float duration, bool isGallery);
  // The gallery framing: zooms to `targetOrthographicSize` when it is at least 1 and moves to `position`.
  void Fit(Vec2 position, int targetOrthographicSize);
  // After the screen or the layout changed: reads the bounds again and repeats the last framing at once,
  // pose included, so the picture sits where it belongs in the very frame the screen changed.
  void Refit();

  // The visible world size (width, height).
  Vec2 GetCameraSize() const;
  // World corners of the current state's target rectangle for the camera as it is now.
  void GetBoundPoints(Vec2& p1, Vec2& p2) const;
  // World size of the play area, whatever the state.
  Vec2 GetBoundSize() const;

  // Whether the screen counts as squat for the completed framing (long side / short side <= 1.6).
  static bool IsSquatScreen(int width, int height);

 private:
  struct LastFit {
    bool valid = false;
    Vec2 p, s;
    bool playState = true;
    bool isGallery = false;
    bool galleryFit = false;  // the gallery framing followed it
    Vec2 galleryPosition;
    int gallerySize = 0;
  };

  Transform& cameraTransform() const;
  // The camera position that puts world point `p` on the centre of the completed window when the camera
  // has orthographic size `size` and is turned by `degrees`.
  Vec2 CompletedCameraPosition(Vec2 p, float size, float degrees) const;

  LastFit last_;
};

}  // namespace db
