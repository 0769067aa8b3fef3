/*
 * Runs the loading screen frame by frame, from Play until it deactivates itself and the game
 * camera is back. Play turns the game camera off and hides the ad banner; a pen then follows a
 * stroke drawn along a spline, and the end of the screen restores both. The fixture sets up the ad
 * services and the singleton scene first, since they are global state that outlives a single test,
 * and TearDown clears them again.
 */
#include "presentation/loading_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "outline/outline_prefabs.h"
#include "outline/sub_outline.h"
#include "platform/spline/spline.h"
#include "presentation_fixture.h"
#include "screens/loading_screen_builder.h"
#include "platform/services/scripted_ad_network.h"
#include "profile/singleton_component.h"
#include "services/ad_manager.h"
#include "services/ads_utility.h"

namespace db {
namespace {

// The loading screen as the game builds it (without art), over a game camera whose canvas it hides.
class LoadingScreen : public testing::SceneTest {
 protected:
  void SetUp() override {
    AdsUtility::ResetForTests();
    AdManager::ResetForTests();
    SingletonComponentBase::SetLoadedScene(&scene());
    scene().CreateObject("AdManager")->AddComponent<AdManager>()->network =
        scene().CreateObject("AdNetwork")->AddComponent<ScriptedAdNetwork>();
    // The banner starts visible, otherwise hiding it during loading could not be observed.
    AdsUtility::SetBannerVisible(true);
    RegisterOutlinePrefabs(scene(), OutlineAssets{});
    GameObject* cameraObject = scene().CreateObject("Main Camera");
    game = cameraObject->AddComponent<Camera>();
    GameObject* canvas = MakeCanvas();
    // Ties the canvas to the game camera, so its image shows whether the game's UI is drawn while
    // that camera is off.
    canvas->GetComponent<Canvas>()->worldCamera = game;
    hudRect = MakeRect(canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 200.0f});
    hudRect->gameObject()->AddComponent<Image>();
    loading = BuildLoadingScreen(scene(), game, LoadingScreenAssets{});
  }
  void TearDown() override {
    AdsUtility::ResetForTests();
    AdManager::ResetForTests();
    SingletonComponentBase::SetLoadedScene(nullptr);
    // The global pointer to the scene is cleared before the base fixture tears down.
    SceneTest::TearDown();
  }

  // A straight loading line of `length` instead of the shipped one.
  void StraightLine(float length) {
    SplinePoint a, b;
    a.type = b.type = SplinePointType::Broken;
    b.position = {length, 0.0f, 0.0f};
    loading->loadingSpline->SetLocalPoints({a, b}, false);
  }
  bool Loading() const { return loading->gameObject()->activeSelf(); }
  bool GameCameraOn() const { return game->gameObject()->activeSelf(); }
  bool HudDrawn() {
    // Builds the draw list afresh on each call, so the answer holds for the current frame; items
    // without an image are skipped.
    for (const UiDrawItem& item : CollectUiDrawList(scene()))
      if (item.image && item.image->gameObject() == hudRect->gameObject()) return true;
    return false;
  }

  Camera* game = nullptr;
  RectTransform* hudRect = nullptr;
  LoadingController* loading = nullptr;
};

TEST_F(LoadingScreen, AHundredUnitLineIsDrawnInFourSecondsAndHandsOverAboutFiveSecondsAfterPlay) {
  StraightLine(100.0f);
  loading->Play();
  EXPECT_TRUE(Loading());
  EXPECT_FALSE(GameCameraOn());
  EXPECT_EQ(Camera::Main(scene()), loading->loadingCamera.get());
  int frames = 0, drawingFrames = 0;
  // The cap of 1000 frames, over 16 s against the 5 s expected, turns a screen that never closes
  // into a failure instead of a hang.
  while (Loading() && frames < 1000) {
    Frames(1);
    ++frames;
    // Counts just the frames in which the stroke has begun and is not complete, which leaves out
    // the pauses before and after: about 4 s of the 5 s total.
    if (loading->subOutline->drawLength > 0.0f && !loading->subOutline->IsCompleted()) ++drawingFrames;
  }
  EXPECT_NEAR(static_cast<float>(drawingFrames) / 60.0f, 4.0f, 0.05f);
  // The measured time may differ from the formula by one and a half frames, as the hand-over can
  // only happen on a whole frame.
  EXPECT_NEAR(static_cast<float>(frames) / 60.0f, LoadingController::DurationFor(100.0f, 60), 1.5f / 60.0f);
  EXPECT_NEAR(LoadingController::DurationFor(100.0f, 60), 5.0f, 0.05f);
  EXPECT_TRUE(GameCameraOn());
  EXPECT_EQ(Camera::Main(scene()), game);
}

TEST_F(LoadingScreen, TheBannerAndTheGameUiStayHiddenUntilTheGameCameraComesBack) {
  StraightLine(20.0f);
  loading->Play();
  EXPECT_FALSE(AdsUtility::IsBannerVisible());
  EXPECT_FALSE(HudDrawn());
  while (Loading()) {
    // Compared on every frame, so the banner can come back neither before the game camera nor
    // after it.
    EXPECT_EQ(AdsUtility::IsBannerVisible(), GameCameraOn());
    EXPECT_FALSE(HudDrawn());
    Frames(1);
  }
  EXPECT_TRUE(AdsUtility::IsBannerVisible());
  EXPECT_TRUE(HudDrawn());
}

TEST_F(LoadingScreen, ALongFrameMovesThePenByTheSpeedTimesThatFrameAndThePenStaysOnTheInk) {
  StraightLine(100.0f);
  loading->Play();
  Seconds(0.5f);
  SubOutline* stroke = loading->subOutline.get();
  const float before = stroke->drawLength;
  // One frame of 0.3 s instead of many short ones. At 100 units in 4 s the stroke should grow by
  // 7.5, well short of the line's end, so completion can't cut the step.
  loop.Frame(0.3f);
  EXPECT_NEAR(stroke->drawLength - before, 0.3f * LoadingController::kSpeed, 1e-3f);
  // The viewport position runs from 0 to 1, so multiplying it by the canvas size gives the pen's
  // place in canvas units. Reading it after the long frame shows that the pen used the stroke's
  // new end, not the one from the frame before.
  const Vec2 viewport = loading->loadingCamera->WorldToViewportPoint(stroke->GetCurrentDrawPosition(),
                                                                    loading->loadingCamera->aspect());
  const Vec2 canvas = loading->canvasRectTransform->size();
  const Vec2 pen = loading->penRectTransform->anchoredPosition();
  EXPECT_NEAR(pen.x, viewport.x * canvas.x, 1e-2f);
  EXPECT_NEAR(pen.y, viewport.y * canvas.y, 1e-2f);
}

TEST_F(LoadingScreen, TheDecorationsAndTheLogoGrowOverFiveSixAndSevenSeconds) {
  // Uses the line the screen was built with, as the growth times do not depend on it.
  loading->Play();
  // Just past the longest growth of 7 s, so all three scales must have reached their end values.
  Seconds(7.05f);
  EXPECT_FALSE(Loading());  // the tweens outlast the screen
  EXPECT_FLOAT_EQ(loading->colorDecor->transform().localScale.x, 1.5f);
  EXPECT_FLOAT_EQ(loading->colorDecor2->transform().localScale.x, 2.0f);
  EXPECT_FLOAT_EQ(loading->logo->transform().localScale.x, 1.1f);
}

}  // namespace
}  // namespace db
