#include "presentation/camera_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "presentation_fixture.h"

namespace db {
namespace {

// The play area spans 5 %..95 % of the width and 10 %..90 % of the height; the card's picture window
// spans 25 %..50 % of the width and 50 %..75 % of the height (on any screen). The camera starts at the
// origin with size 100, so on 1080 x 1920 the view is 112.5 x 200 world units, the play area
// 101.25 x 160 and the window 28.125 x 50.
class CameraMotionTest : public testing::SceneTest {
 protected:
  void Build(int width, int height) {
    Screen::SetResolution(width, height);
    GameObject* canvas = MakeCanvas();
    const Vec2 size = canvas->GetComponent<Canvas>()->size();
    GameObject* camObj = scene().CreateObject("Main Camera");
    camObj->transform().localPosition = {0.0f, 0.0f, -10.0f};
    camera = camObj->AddComponent<Camera>();
    camera->orthographicSize = 100.0f;
    motion = camObj->AddComponent<CameraMotion>();
    motion->camera = camera;
    motion->minOrthographicSize = 1.0f;
    motion->maxOrthographicSize = 1000.0f;
    motion->maxHorizontalTranslate = 1000.0f;
    motion->maxVerticalTranslate = 1000.0f;
    motion->canvasRectTransform = canvas->GetComponent<RectTransform>();
    motion->p1RectTransform = MakeRect(canvas, {0, 0}, {0.05f * size.x, 0.1f * size.y});
    motion->p2RectTransform = MakeRect(canvas, {1, 1}, {-0.05f * size.x, -0.1f * size.y});
    // The image is scaled by 2, so the markers' offsets count double.
    RectTransform* image = MakeRect(canvas, {0.5f, 0.5f}, {-0.125f * size.x, 0.125f * size.y}, {200, 200});
    image->transform().localScale = {2.0f, 2.0f, 1.0f};
    motion->captureImage = image->gameObject()->AddComponent<Image>();
    motion->p3RectTransform = MakeRect(image->gameObject(), {0.5f, 0.5f}, {-0.0625f * size.x, -0.0625f * size.y});
    motion->p4RectTransform = MakeRect(image->gameObject(), {0.5f, 0.5f}, {0.0625f * size.x, 0.0625f * size.y});
    motion->Initialize();
  }

  Vec3 Position() const { return camera->transform().localPosition; }
  float Size() const { return camera->orthographicSize; }
  float Tilt() const { return camera->transform().rotationZ(); }

  Camera* camera = nullptr;
  CameraMotion* motion = nullptr;
};

void ExpectNear(Vec2 actual, Vec2 expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
}

TEST_F(CameraMotionTest, BoundsMatchWhereTheMarkersLandOnScreen) {
  for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1536, 2048}, std::pair{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Build(w, h);
    const Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
    auto onScreen = [&](const Ref<RectTransform>& r) {
      Vec2 c = r->ScreenCenter();
      return Vec2{c.x / screen.x, c.y / screen.y};
    };
    ExpectNear(motion->playStateLowerBoundNormalized, onScreen(motion->p1RectTransform));
    ExpectNear(motion->playStateUpperBoundNormalized, onScreen(motion->p2RectTransform));
    ExpectNear(motion->completedStateLowerBoundNormalized, onScreen(motion->p3RectTransform));
    ExpectNear(motion->completedStateUpperBoundNormalized, onScreen(motion->p4RectTransform));
    ExpectNear(motion->completedStateLowerBoundNormalized, {0.25f, 0.5f});
    ExpectNear(motion->completedStateUpperBoundNormalized, {0.5f, 0.75f});
    scene().DestroyImmediate(motion->canvasRectTransform->gameObject());
    scene().DestroyImmediate(camera->gameObject());
  }
}

TEST_F(CameraMotionTest, BoundPointsFollowTheStateAndTheCamera) {
  Build(1080, 1920);
  camera->transform().localPosition = {10.0f, 20.0f, -10.0f};
  Vec2 a, b;
  motion->GetBoundPoints(a, b);
  ExpectNear(a, {10.0f - 56.25f + 0.05f * 112.5f, 20.0f - 100.0f + 20.0f});
  ExpectNear(b, {10.0f - 56.25f + 0.95f * 112.5f, 20.0f - 100.0f + 180.0f});
  ExpectNear(motion->GetBoundSize(), {101.25f, 160.0f});
  motion->playState = false;
  motion->GetBoundPoints(a, b);
  ExpectNear(a, {10.0f - 56.25f + 0.25f * 112.5f, 20.0f});
  ExpectNear(b, {10.0f, 20.0f + 50.0f});
  // The play area's size is reported whatever the state.
  ExpectNear(motion->GetBoundSize(), {101.25f, 160.0f});
}

struct ZoomCase {
  const char* name;
  bool playState;
  Vec2 size;
  float minSize, maxSize;
  float expected;
};

TEST_F(CameraMotionTest, ZoomMakesTheRectangleJustFitAndIsLimitedOnlyInPlay) {
  const ZoomCase cases[] = {
      {"twice as wide as the play area", true, {202.5f, 160.0f}, 1.0f, 1000.0f, 200.0f},
      {"twice as high as the play area", true, {101.25f, 320.0f}, 1.0f, 1000.0f, 200.0f},
      {"half the play area, at the minimum", true, {50.0f, 80.0f}, 100.0f, 1000.0f, 100.0f},
      {"small, limited by the minimum", true, {10.0f, 16.0f}, 30.0f, 1000.0f, 30.0f},
      {"huge, limited by the maximum", true, {1000.0f, 160.0f}, 1.0f, 300.0f, 300.0f},
      // The finished picture is shown turned by 5 degrees: the window must hold the turned rectangle.
      {"completed state is not limited", false, {112.5f, 50.0f}, 1.0f, 300.0f,
       100.0f * (112.5f * std::cos(0.0872665f) + 50.0f * std::sin(0.0872665f)) / 28.125f},
  };
  Build(1080, 1920);
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    camera->orthographicSize = 100.0f;
    camera->transform().localPosition = {0.0f, 0.0f, -10.0f};
    motion->minOrthographicSize = c.minSize;
    motion->maxOrthographicSize = c.maxSize;
    motion->Fit({0.0f, 0.0f}, c.size, c.playState, 0.0f, false);
    EXPECT_FLOAT_EQ(Size(), c.expected);
    Seconds(0.6f);
  }
}

TEST_F(CameraMotionTest, AnimatedPlayFitEndsAtTheComputedSize) {
  Build(1080, 1920);
  motion->Fit({0.0f, 0.0f}, {202.5f, 160.0f}, true, 0.5f, false);
  EXPECT_EQ(Size(), 100.0f);  // the size is put back and animated
  Seconds(0.25f);
  EXPECT_GT(Size(), 150.0f);  // out-quadratic: well past half way
  EXPECT_LT(Size(), 200.0f);
  Frames(16);
  EXPECT_FLOAT_EQ(Size(), 200.0f);
}

struct MoveCase {
  const char* name;
  bool isGallery;
  float duration;
  Vec2 expected;
};

TEST_F(CameraMotionTest, PlayTranslationIsClampedOutsideTheGallery) {
  const MoveCase cases[] = {
      {"level, at once", false, 0.0f, {12.0f, -7.0f}},
      {"level, animated", false, 0.5f, {12.0f, -7.0f}},
      {"gallery, at once", true, 0.0f, {500.0f, -400.0f}},
      {"gallery, animated", true, 0.5f, {500.0f, -400.0f}},
  };
  Build(1080, 1920);
  motion->minOrthographicSize = 50.0f;
  motion->maxOrthographicSize = 200.0f;
  motion->maxHorizontalTranslate = 12.0f;
  motion->maxVerticalTranslate = 7.0f;
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    camera->transform().localPosition = {0.0f, 0.0f, -10.0f};
    motion->Fit({500.0f, -400.0f}, {101.25f, 160.0f}, true, c.duration, c.isGallery);
    if (c.duration == 0.0f) {
      EXPECT_FLOAT_EQ(Position().x, c.expected.x);
      EXPECT_FLOAT_EQ(Position().y, c.expected.y);
    }
    Seconds(c.duration + 0.1f);
    EXPECT_FLOAT_EQ(Position().x, c.expected.x);
    EXPECT_FLOAT_EQ(Position().y, c.expected.y);
    EXPECT_EQ(Position().z, -10.0f);
    EXPECT_FLOAT_EQ(Size(), 100.0f);
  }
}

TEST_F(CameraMotionTest, ANewFitStopsTheRunningOneWithoutCompletingIt) {
  Build(1080, 1920);
  motion->Fit({40.0f, 0.0f}, {202.5f, 160.0f}, true, 0.5f, true);
  Seconds(0.2f);
  const Vec3 mid = Position();
  motion->Fit({mid.x, mid.y}, {101.25f, 160.0f}, true, 0.5f, true);
  Seconds(0.6f);
  // Had the first fit run on or been completed, the camera would have ended at x = 40 or size 200.
  EXPECT_NEAR(Position().x, mid.x, 1e-3f);
  EXPECT_LT(Size(), 200.0f);
}

struct CompletedCase {
  const char* name;
  int width, height;
  bool isGallery;
  float windows;  // the rectangle's width in picture-window widths at size 100
  float expectedSize;
};

// Where the centre of the card's window is on the screen, in pixels.
Vec2 WindowCentre(const CameraMotion& m) {
  const Vec2 c = (m.completedStateLowerBoundNormalized + m.completedStateUpperBoundNormalized) * 0.5f;
  return {c.x * static_cast<float>(Screen::width()), c.y * static_cast<float>(Screen::height())};
}

TEST_F(CameraMotionTest, CompletedFramingEndsAtTheSizeForTheScreenWithThePictureOnTheWindow) {
  // Squat screens keep 190 and a gallery picture on a tall one 340, unless the picture would then spill
  // over the window; a level on a tall screen ends at the computed size. Wherever the picture is, it ends
  // on the window's centre, turned by 5 degrees for a level.
  const float turned = std::cos(0.0872665f) + 0.5f * std::sin(0.0872665f);  // a 2:1 rectangle turned
  const CompletedCase cases[] = {
      {"tablet, level", 1536, 2048, false, 0.5f, 190.0f},
      {"tablet, gallery", 1536, 2048, true, 0.5f, 190.0f},
      {"ratio exactly 1.6, level", 1200, 1920, false, 0.5f, 190.0f},
      {"tablet, a level too large for 190", 1536, 2048, false, 2.0f, 200.0f * turned},
      {"phone, gallery", 1080, 1920, true, 2.0f, 340.0f},
      {"phone, gallery too large for 340", 1080, 1920, true, 4.0f, 400.0f},
      {"phone, level", 1080, 1920, false, 2.0f, 200.0f * turned},
  };
  for (const CompletedCase& c : cases) {
    for (Vec2 at : {Vec2{0.0f, 0.0f}, Vec2{-150.0f, 80.0f}}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at.x));
      Build(c.width, c.height);
      const float windowWidth = 0.25f * 2.0f * 100.0f * camera->aspect();
      motion->Fit(at, {c.windows * windowWidth, c.windows * windowWidth * 0.5f}, false, 0.5f, c.isGallery);
      EXPECT_FALSE(motion->playState);
      Seconds(0.6f);
      EXPECT_NEAR(Size(), c.expectedSize, 0.01f);
      EXPECT_NEAR(Tilt(), c.isGallery ? 0.0f : 5.0f, 1e-4f);
      const Vec3 shown = camera->WorldToScreenPoint({at.x, at.y, 0.0f});
      ExpectNear(shown.xy(), WindowCentre(*motion), 0.05f);
      scene().DestroyImmediate(motion->canvasRectTransform->gameObject());
      scene().DestroyImmediate(camera->gameObject());
    }
  }
}

TEST_F(CameraMotionTest, ImmediateFitAppliesAtOnceButStillStartsTheTurn) {
  Build(1080, 1920);
  // Completed state, at once: the computed size stays (no 190/340), the picture lands on the window at
  // once, and the tilt follows over half a second.
  motion->Fit({0.0f, 0.0f}, {56.25f, 50.0f}, false, 0.0f, false);
  const float turned = 200.0f * (std::cos(0.0872665f) + 50.0f / 56.25f * std::sin(0.0872665f));
  EXPECT_FLOAT_EQ(Size(), turned);
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(Size(), turned);
  EXPECT_NEAR(Tilt(), 5.0f, 1e-4f);
  ExpectNear(camera->WorldToScreenPoint({0.0f, 0.0f, 0.0f}).xy(), WindowCentre(*motion), 0.05f);

  // Back in play, at once: the tilt is undone over 0.1 s.
  motion->Fit({0.0f, 0.0f}, {101.25f, 160.0f}, true, 0.0f, false);
  EXPECT_TRUE(motion->playState);
  Frames(3);
  EXPECT_GT(Tilt(), 0.1f);
  Frames(4);
  EXPECT_NEAR(Tilt(), 0.0f, 1e-4f);
}

TEST_F(CameraMotionTest, RefitAfterAResizeFramesTheLastRectangleAgainAtOnce) {
  Build(1080, 1920);
  motion->Fit({30.0f, -20.0f}, {101.25f, 160.0f}, true, 0.5f, false);
  Frames(5);  // mid-tween
  // The window turns landscape: the play area is now wide and low.
  Screen::SetResolution(1920, 1080);
  motion->Refit();
  Vec2 b1, b2;
  motion->GetBoundPoints(b1, b2);
  // The rectangle just fits the new play area's tighter axis and is centred on it; nothing runs on.
  EXPECT_NEAR(std::max(101.25f / (b2.x - b1.x), 160.0f / (b2.y - b1.y)), 1.0f, 1e-4f);
  ExpectNear((b1 + b2) * 0.5f, {30.0f, -20.0f}, 1e-3f);
  const float size = Size();
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(Size(), size);

  // On the card: the picture stays on the window, turned.
  motion->Fit({0.0f, 0.0f}, {40.0f, 40.0f}, false, 0.5f, false);
  Seconds(0.6f);
  Screen::SetResolution(1080, 1920);
  motion->Refit();
  EXPECT_NEAR(Tilt(), 5.0f, 1e-4f);
  ExpectNear(camera->WorldToScreenPoint({0.0f, 0.0f, 0.0f}).xy(), WindowCentre(*motion), 0.05f);
}

TEST_F(CameraMotionTest, GalleryFramingMovesAndZoomsOnlyForASizeOfAtLeastOne) {
  Build(1080, 1920);
  camera->transform().localPosition = {3.0f, 4.0f, -2.0f};
  motion->Fit(Vec2{20.0f, -30.0f}, 0);
  Seconds(0.6f);
  EXPECT_EQ(Size(), 100.0f);
  EXPECT_EQ(Position(), Vec3(20.0f, -30.0f, -10.0f));

  motion->Fit(Vec2{0.0f, 0.0f}, 92);
  Seconds(0.25f);
  EXPECT_GT(Size(), 92.0f);
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(Size(), 92.0f);
  EXPECT_EQ(Position(), Vec3(0.0f, 0.0f, -10.0f));
}

TEST(CameraMotionScreen, SquatScreensAreThoseUpToRatioOnePointSix) {
  EXPECT_TRUE(CameraMotion::IsSquatScreen(1536, 2048));
  EXPECT_TRUE(CameraMotion::IsSquatScreen(2048, 1536));
  EXPECT_TRUE(CameraMotion::IsSquatScreen(1200, 1920));
  EXPECT_FALSE(CameraMotion::IsSquatScreen(1080, 1920));
  // 1.6 as a 32-bit float is a hair above 1.6, so a ratio a hair above 1.6 still counts as squat.
  EXPECT_TRUE(CameraMotion::IsSquatScreen(50000000, 80000001));   // 1.60000002
  EXPECT_FALSE(CameraMotion::IsSquatScreen(50000000, 80000002));  // 1.60000004
}

}  // namespace
}  // namespace db
