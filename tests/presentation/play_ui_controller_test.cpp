/*
 * Drives the play HUD through timed fades, shakes, clicks and win choices, and checks its state
 * after a chosen number of frames. Each fixture test calls Build first, which sets the screen
 * size, makes the canvas and hands the HUD and its widgets to the test. From there time moves only
 * when the test runs Frames or Seconds, so a check placed right after a call sees what that call
 * did at once. The colour-blind aid is a static setting shared between tests, so a test that turns
 * it on has to turn it off again. Two plain tests cover the strip colour and name size, and one
 * the tablet ratio, without any scene.
 */
#include "screens/play_ui_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/device.h"
#include "presentation/random_string_extentions.h"
#include "profile/option_settings.h"
#include "presentation_fixture.h"
#include "screens/gallery_popup.h"
#include "screens/play_ui_builder.h"

namespace db {
namespace {

// The HUD as the game builds it (without art) on a screen of a chosen size.
class PlayHudTest : public testing::SceneTest {
 protected:
  // The resolution is set before the canvas and the HUD exist, so both are built for the size
  // under test. A test may call this once per case; it then destroys the previous canvas first,
  // and `ui` and `hud` point at the new one.
  void Build(int width = 1080, int height = 1920) {
    Screen::SetResolution(width, height);
    GameObject* canvas = MakeCanvas();
    scene().CreateObject("EventSystem")->AddComponent<EventSystem>();
    camera = scene().CreateObject("Main Camera")->AddComponent<Camera>();
    // The only asset filled in is the win sound. It has a length of three seconds, so that a test
    // can ask whether it is playing.
    UiAssets assets;
    assets.levelComplete = std::make_shared<AudioClip>();
    assets.levelComplete->name = "level_complete";
    assets.levelComplete->length = 3.0f;
    ui = BuildPlayUI(scene(), canvas, assets, camera);
    hud = ui.hud;
    // Each choice is recorded with both its colour and its index, so a test can tell a wrong
    // colour from a wrong index. The list grows until a test clears it.
    hud->OnColorChoosen = [this](Rgba c, int i) { chosen.push_back({c, i}); };
  }

  struct Choice {
    Rgba colour;
    int index;
  };

  // Reads the object's own flag and not that of its parents, so a panel's state can be checked on
  // its own. The overload below does the same for the object that carries a component.
  bool Active(const Ref<GameObject>& o) const { return o->activeSelf(); }
  template <class C>
  bool Active(const Ref<C>& c) const { return c->gameObject()->activeSelf(); }
  Vec2 StripY() const { return {0.0f, hud->topBackgroundImage->transform().localPosition.y}; }
  Vec3 DoneScale() const { return hud->buttonDone->transform().localScale; }

  // A click at the centre of `button`, through the event system as a finger would.
  void Click(Button* button) {
    // Down and up land on the same point with no frame between them, so the state of the HUD at
    // this moment decides whether the click counts. A group that does not block raycasts lets it
    // pass.
    Vec2 at = button->GetComponent<RectTransform>()->ScreenCenter();
    EventSystem::Dispatch({PointerEvent::Type::Down, 0, at});
    EventSystem::Dispatch({PointerEvent::Type::Up, 0, at});
  }

  // Frames until `pred` holds; the time it took, or -1 after `limit` seconds.
  template <class Pred>
  float TimeUntil(Pred pred, float limit) {
    // A frame runs before each test of `pred`, so the shortest answer is 1/60 s, even if `pred`
    // held already. The time counts from this call: callers add what had passed before. A timeout
    // gives -1, which falls outside the ranges the callers expect.
    for (int f = 1; f <= static_cast<int>(limit * 60.0f); ++f) {
      Frames(1);
      if (pred()) return static_cast<float>(f) / 60.0f;
    }
    return -1.0f;
  }

  Camera* camera = nullptr;
  PlayUI ui;
  // The same object as `ui.hud`, kept for short access; it is valid until the canvas is destroyed.
  PlayUIController* hud = nullptr;
  std::vector<Choice> chosen;
};

// Three pure primaries, so a mix-up between buttons cannot pass as a near match.
const Rgba kA{1, 0, 0, 1}, kB{0, 1, 0, 1}, kC{0, 0, 1, 1};

TEST_F(PlayHudTest, LevelStartShowsIconAvatarLevelAndAStartWord) {
  Build();
  auto icon = Sprite::Create("icon", "icon.svg", 8, 8);
  auto avatar = Sprite::Create("Mia", "Mia.svg", 8, 8);
  hud->SetLevelStart(icon, avatar);
  hud->SetLevel(7);
  EXPECT_EQ(hud->textLevel->text, "LEVEL 7");
  hud->SetLevel(12);
  EXPECT_EQ(hud->textLevel->text, "LEVEL 12");
  EXPECT_EQ(hud->iconImage->sprite, icon);
  EXPECT_EQ(hud->avatarImage->sprite, avatar);
  // The word is picked at random, so the test checks that it belongs to the list instead of
  // expecting a fixed one.
  auto words = RandomStringExtentions::StartWords();
  EXPECT_NE(std::find(words.begin(), words.end(), hud->textEncourage->text), words.end()) << hud->textEncourage->text;
}

TEST_F(PlayHudTest, ChooseColorReportsTheButtonsColourAndIndexThenHides) {
  struct Case {
    int index;
    Rgba colour;
    int reported;
  };
  // An index past the last button takes the third button's colour but is reported unchanged: 5
  // gives kC and 5, not kC and 2.
  const Case cases[] = {{0, kA, 0}, {1, kB, 1}, {2, kC, 2}, {5, kC, 5}};
  Build();
  hud->SetColors(kA, kB, kC);
  EXPECT_EQ(hud->imageColorButtonA->color, kA);
  EXPECT_EQ(hud->imageColorButtonB->color, kB);
  EXPECT_EQ(hud->imageColorButtonC->color, kC);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    chosen.clear();
    hud->ShowColorButtons();
    // Longer than the 0.3 s fade-in, so the choice is made on fully shown buttons.
    Seconds(0.4f);
    hud->ChooseColor(c.index);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].colour, c.colour);
    EXPECT_EQ(chosen[0].index, c.reported);
    // Input is cut within ChooseColor itself, before any frame runs, so a second tap cannot choose
    // again. The object stays active until its fade-out has ended.
    EXPECT_FALSE(hud->colorButtonsCanvasGroup->blocksRaycasts);
    Seconds(0.25f);
    EXPECT_FALSE(Active(hud->colorButtonsCanvasGroup));
  }
}

TEST_F(PlayHudTest, ChooseColorWithoutCallbackStillHidesTheButtons) {
  Build();
  // With the callback cleared, the hide must still run: it may not depend on anyone listening.
  hud->OnColorChoosen = nullptr;
  hud->ShowColorButtons();
  Seconds(0.4f);
  hud->ChooseColor(1);
  EXPECT_FALSE(hud->colorButtonsCanvasGroup->blocksRaycasts);
  Seconds(0.1f);
  EXPECT_TRUE(Active(hud->colorButtonsCanvasGroup));  // still fading out
  Seconds(0.15f);
  EXPECT_FALSE(Active(hud->colorButtonsCanvasGroup));
  EXPECT_EQ(hud->colorButtonsCanvasGroup->alpha, 0.0f);
}

TEST_F(PlayHudTest, ColourButtonsTakeClicksOnlyOnceFadedIn) {
  Build();
  hud->SetColors(kA, kB, kC);
  hud->ShowColorButtons();
  EXPECT_TRUE(Active(hud->colorButtonsCanvasGroup));
  // Six frames are 0.1 s, a third of the way through the fade-in.
  Frames(6);
  Click(ui.colorButtons[1]);
  EXPECT_TRUE(chosen.empty()) << "a click during the fade-in goes nowhere";
  // The 0.1 s already spent is added back, so `t` counts from ShowColorButtons. The tolerance of
  // one and a half frames allows for the end of the fade falling between two ticks.
  const float t = 0.1f + TimeUntil([&] { return hud->colorButtonsCanvasGroup->blocksRaycasts; }, 1.0f);
  EXPECT_NEAR(t, 0.3f, 1.5f / 60.0f);
  EXPECT_FLOAT_EQ(hud->colorButtonsCanvasGroup->alpha, 1.0f);
  Click(ui.colorButtons[1]);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].colour, kB);
  EXPECT_EQ(chosen[0].index, 1);
}

TEST_F(PlayHudTest, ButtonsAreBoundToTheirHandlers) {
  Build();
  int draws = 0, nexts = 0, replays = 0;
  hud->OnColorDrawDone = [&] { ++draws; };
  hud->OnNextLevel = [&] { ++nexts; };
  hud->OnReplayLevel = [&] { ++replays; };
  hud->SetColorDrawDoneButtonEnabled(true);
  Seconds(0.3f);
  Click(ui.doneButton);
  EXPECT_EQ(draws, 1);

  hud->ShowWin(false);
  // The lower win buttons take input about 1.5 s after ShowWin, so each click here waits 1.6 s.
  Seconds(1.6f);
  Click(ui.nextButton);
  EXPECT_EQ(nexts, 1);
  hud->ShowWin(false);
  Seconds(1.6f);
  Click(ui.replayButton);
  EXPECT_EQ(replays, 1);
  hud->ShowWin(true);
  Seconds(1.6f);
  Click(ui.galleryDoneButton);
  // The gallery's done button reports through OnReplayLevel as well, so the count goes from 1 to
  // 2.
  EXPECT_EQ(replays, 2);
}

TEST_F(PlayHudTest, AHideStillFadingOutDoesNotSwallowTheNextShow) {
  Build();
  hud->ShowColorButtons();
  Seconds(0.4f);
  hud->HideColorButtons();
  // Three frames are 0.05 s, well inside the fade-out. Were the hide left running, its end would
  // deactivate the group that has just been shown again.
  Frames(3);
  hud->ShowColorButtons();
  Seconds(0.5f);
  EXPECT_TRUE(Active(hud->colorButtonsCanvasGroup));
  EXPECT_FLOAT_EQ(hud->colorButtonsCanvasGroup->alpha, 1.0f);
  EXPECT_TRUE(hud->colorButtonsCanvasGroup->blocksRaycasts);
}

// Gallery play picks the first colour the moment the buttons are shown: the fade-in must not carry on
// behind the hide and leave the hidden group opaque, so that the next show would pop in without a fade.
TEST_F(PlayHudTest, AColourPickedDuringTheFadeInStopsIt) {
  Build();
  hud->ShowColorButtons();
  hud->ChooseColor(0);
  Seconds(0.5f);
  EXPECT_FALSE(Active(hud->colorButtonsCanvasGroup));
  EXPECT_EQ(hud->colorButtonsCanvasGroup->alpha, 0.0f);
  EXPECT_FALSE(hud->colorButtonsCanvasGroup->blocksRaycasts);

  hud->ShowColorButtons();
  // Half of the 0.3 s fade-in. An alpha of 1 here would mean the group had kept its opacity from
  // the interrupted show.
  Seconds(0.15f);
  EXPECT_GT(hud->colorButtonsCanvasGroup->alpha, 0.0f);
  EXPECT_LT(hud->colorButtonsCanvasGroup->alpha, 1.0f) << "fading in from hidden";
}

TEST_F(PlayHudTest, DoneButtonFadesInWithAShakeThatEndsAtScaleOne) {
  Build();
  hud->SetColorDrawDoneButtonEnabled(true);
  EXPECT_TRUE(Active(hud->drawColorDoneButton));
  // The fade-in is over by now but the shake, which runs 1.15 s, is not; 0.7 s later, at 1.2 s,
  // the scale must be back at exactly one.
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(hud->drawColorDoneButton->color.a, 1.0f);
  EXPECT_NE(DoneScale().x, 1.0f) << "shaking";
  Seconds(0.7f);
  EXPECT_EQ(DoneScale(), Vec3(1.0f, 1.0f, 1.0f));
}

TEST_F(PlayHudTest, ShowingTheDoneButtonAgainRestartsTheShakeFromScaleOne) {
  Build();
  hud->SetColorDrawDoneButtonEnabled(true);
  Seconds(0.4f);
  // The second show has to come in the middle of a shake. If the new shake took the current
  // distorted scale as its base, it would end there and not at one.
  ASSERT_NE(DoneScale().x, 1.0f);
  hud->SetColorDrawDoneButtonEnabled(true);
  // This is 1.3 s after the first show, when the first shake would have ended, so any movement
  // left belongs to the second. At 1.2 s after the second show that one has ended too.
  Seconds(0.9f);
  EXPECT_NE(DoneScale().x, 1.0f) << "the second shake runs 1.15 s from its own start";
  Seconds(0.3f);
  EXPECT_EQ(DoneScale(), Vec3(1.0f, 1.0f, 1.0f));
}

TEST_F(PlayHudTest, HidingTheDoneButtonTakesNoTimeAndStopsTheFadeIn) {
  Build();
  hud->SetColorDrawDoneButtonEnabled(true);
  Frames(3);
  hud->SetColorDrawDoneButtonEnabled(false);
  EXPECT_TRUE(Active(hud->drawColorDoneButton));  // the zero-length fade lands in this frame's tick
  Frames(1);
  EXPECT_FALSE(Active(hud->drawColorDoneButton));
  EXPECT_EQ(hud->drawColorDoneButton->color.a, 0.0f);
  Seconds(0.5f);
  EXPECT_EQ(hud->drawColorDoneButton->color.a, 0.0f) << "the interrupted fade-in must not carry on";

  hud->SetColorDrawDoneButtonEnabled(true);
  Frames(2);
  // Unlike the zero-length fade above, this call deactivates the button at once, with no frame
  // needed, even during a fade-in.
  hud->HidenButtonDone();
  EXPECT_FALSE(Active(hud->drawColorDoneButton));
}

TEST_F(PlayHudTest, ShowWinShowsOnlyTheButtonsOfItsKind) {
  for (bool gallery : {true, false}) {
    SCOPED_TRACE(gallery ? "gallery" : "level");
    Build();
    hud->ShowWin(gallery);
    EXPECT_TRUE(Active(hud->levelCompletedObject));
    EXPECT_EQ(Active(hud->buttonGalleryWin), gallery);
    EXPECT_EQ(Active(hud->buttonNormalWin), !gallery);
    EXPECT_TRUE(hud->levelCompleteSFX->isPlaying());
    for (const auto& ps : hud->confettiVFX->systems) EXPECT_TRUE(ps->isPlaying());
    hud->HideWin();
    EXPECT_FALSE(Active(hud->levelCompletedObject));
    // Removing the canvas takes the whole HUD with it, so the next round builds a fresh one.
    scene().DestroyImmediate(ui.canvasRect->gameObject());
  }
}

TEST_F(PlayHudTest, WinPanelPartsAcceptInputOnlyWhenTheirFadesEnd) {
  Build();
  hud->ShowWin(false);
  CanvasGroup* top = hud->levelCompletedTopCanvasGroup.get();
  CanvasGroup* bottom = hud->levelCompletedBottomCanvasGroup.get();
  EXPECT_FALSE(top->blocksRaycasts);
  EXPECT_FALSE(bottom->blocksRaycasts);
  EXPECT_EQ(top->alpha, 0.0f);
  EXPECT_EQ(bottom->alpha, 0.0f);
  EXPECT_NEAR(TimeUntil([&] { return top->blocksRaycasts; }, 3.0f), 0.35f, 1.5f / 60.0f);
  EXPECT_EQ(bottom->alpha, 0.0f) << "the lower part waits a second before fading";
  // The first child of the upper part is stretched in height only: its y scale settles at 1.05
  // while x stays at one.
  Transform& first = top->transform().GetChild(0)->transform();
  Seconds(0.4f);
  EXPECT_FLOAT_EQ(first.localScale.y, 1.05f);
  EXPECT_FLOAT_EQ(first.localScale.x, 1.0f);
  // The two waits before this call, 0.35 s and 0.4 s, are added back so that `t` counts from
  // ShowWin. The lower part must not accept input before 1.5 s, and must do so within two frames
  // after.
  const float t = TimeUntil([&] { return bottom->blocksRaycasts; }, 3.0f) + 0.35f + 0.4f;
  EXPECT_GE(t, 1.5f - 1e-4f);
  EXPECT_LT(t, 1.5f + 2.0f / 60.0f);
  EXPECT_FLOAT_EQ(bottom->alpha, 1.0f);
}

TEST_F(PlayHudTest, WinRecoloursTheTopStripFromTheEngineRandomSource) {
  Build();
  // The same seed gives the same three numbers twice: once here to compute the expected colour,
  // once inside ShowWin. This holds only while the strip's red, green and blue are the first draws
  // ShowWin makes, so a new draw placed ahead of them would break the test.
  Random::Seed(99);
  const float r = Random::Range(0.0f, 1.0f), g = Random::Range(0.0f, 1.0f), b = Random::Range(0.0f, 1.0f);
  Random::Seed(99);
  hud->ShowWin(false);
  EXPECT_EQ(hud->topBackgroundImage->color, PlayUIController::WinStripColour(r, g, b));
}

TEST(PlayHudColour, TheWinStripIsNeverDull) {
  // Whatever the three draws, the colour is bright (its top channel at least 0.82) and clearly coloured
  // (its channels spread by at least 45 % of the top one).
  for (float r = 0.0f; r <= 1.0f; r += 0.05f)
    for (float g = 0.0f; g <= 1.0f; g += 0.25f)
      for (float b = 0.0f; b <= 1.0f; b += 0.25f) {
        const Rgba c = PlayUIController::WinStripColour(r, g, b);
        // For a top channel of 0.82, a spread of 45 % means the lowest channel is at most 0.451.
        const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        EXPECT_GE(hi, 0.82f - 1e-5f);
        EXPECT_GE((hi - lo) / hi, 0.45f - 1e-5f);
        EXPECT_EQ(c.a, 1.0f);
      }
}

TEST_F(PlayHudTest, TopStripOffsetsFollowTheScreenShape) {
  struct Case {
    int width, height;
    bool tablet;
    float play, win;
  };
  // The limit itself counts as a tablet: 1920 / 1200 is 1.6. A 1080 by 1920 screen has a ratio of
  // about 1.78 and gets the phone offsets.
  const Case cases[] = {
      {1200, 1920, true, -100.0f, -115.0f},  // exactly 1.6
      {1536, 2048, true, -100.0f, -115.0f},
      {1080, 1920, false, -135.0f, -190.0f},
      {1080, 2340, false, -135.0f, -190.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Build(c.width, c.height);
    Frames(1);
    EXPECT_EQ(hud->isTablet, c.tablet);
    EXPECT_EQ(hud->IsTablet(), c.tablet);
    hud->HidePlay();
    hud->ShowWin(false);
    // Long enough for the strip to settle at its win offset; after NextLevel, 3.1 s are enough for
    // the way back.
    Seconds(6.1f);
    EXPECT_FLOAT_EQ(StripY().y, c.win);
    hud->NextLevel();
    EXPECT_TRUE(Active(hud->playTopCanvasGroup));
    Seconds(3.1f);
    EXPECT_FLOAT_EQ(StripY().y, c.play);
    EXPECT_FLOAT_EQ(hud->playTopCanvasGroup->alpha, 1.0f);
    scene().DestroyImmediate(ui.canvasRect->gameObject());
  }
}

TEST_F(PlayHudTest, HidePlayFadesTheTopBarOutAndDeactivatesIt) {
  Build();
  hud->HidePlay();
  // The fade-out ends between 0.1 s and 0.2 s; the bar stays active until then, as an inactive one
  // could not be seen fading.
  Seconds(0.1f);
  EXPECT_TRUE(Active(hud->playTopCanvasGroup));
  Seconds(0.1f);
  EXPECT_FALSE(Active(hud->playTopCanvasGroup));
  EXPECT_EQ(hud->playTopCanvasGroup->alpha, 0.0f);
}

TEST_F(PlayHudTest, WinChoicesReportHideTheWinAndBringBackTheTopBar) {
  struct Case {
    const char* name;
    // A plain function, not a pointer to member: GCC's alignment check misreads calls through those.
    void (*handler)(PlayUIController&);
    int nexts, replays;
    bool galleryShown;
  };
  // The gallery case reports a replay and also opens the gallery popup; the other two must leave
  // the popup closed.
  const Case cases[] = {
      {"next", [](PlayUIController& h) { h.NextLevel(); }, 1, 0, false},
      {"replay", [](PlayUIController& h) { h.ReplayLevel(); }, 0, 1, false},
      {"gallery done", [](PlayUIController& h) { h.DoneGalleryLevel(); }, 0, 1, true},
  };
  for (bool withCallbacks : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withCallbacks ? "" : ", no callbacks"));
      Build();
      GameObject* popupObj = CreateUIObject(scene(), "Gallery", ui.canvasRect->gameObject());
      auto* popup = popupObj->AddComponent<GalleryPopup>();
      // The popup starts hidden, so finding it shown later can only come from the handler. As a
      // child of the canvas it is destroyed along with it at the end of the round.
      popupObj->SetActive(false);
      hud->galleryPopup = popup;
      int nexts = 0, replays = 0;
      if (withCallbacks) {
        hud->OnNextLevel = [&] { ++nexts; };
        hud->OnReplayLevel = [&] { ++replays; };
      }
      hud->HidePlay();
      hud->ShowWin(c.galleryShown);
      Seconds(2.0f);
      c.handler(*hud);
      // Without callbacks both counts stay at zero, yet the checks below still apply: hiding the
      // win panel and bringing back the top bar do not depend on a listener.
      EXPECT_EQ(nexts, withCallbacks ? c.nexts : 0);
      EXPECT_EQ(replays, withCallbacks ? c.replays : 0);
      EXPECT_FALSE(Active(hud->levelCompletedObject));
      EXPECT_TRUE(Active(hud->playTopCanvasGroup));
      EXPECT_EQ(popup->isShown(), c.galleryShown);
      scene().DestroyImmediate(ui.canvasRect->gameObject());
    }
  }
}

TEST_F(PlayHudTest, SkinBadgeIsShownExactlyWhenANewSkinWaits) {
  Build();
  EXPECT_FALSE(Active(hud->newPenskinNotification));
  hud->SetNotificationSkinPen(true);
  EXPECT_TRUE(Active(hud->newPenskinNotification));
  hud->SetNotificationSkinPen(false);
  EXPECT_FALSE(Active(hud->newPenskinNotification));
}

TEST_F(PlayHudTest, GalleryButtonIsShakenEveryTwentySeconds) {
  Build();
  Frames(1);
  // The rest position is taken after the first frame. The loop starts at 2 to count that frame, so
  // `f` / 60 is the time since the HUD was built.
  const Vec3 rest = hud->rectTransformGallery->transform().localPosition;
  std::vector<float> moving;  // times at which the button is off its rest position
  for (int f = 2; f <= 45 * 60; ++f) {
    Frames(1);
    if (hud->rectTransformGallery->transform().localPosition != rest) moving.push_back(static_cast<float>(f) / 60.0f);
  }
  ASSERT_FALSE(moving.empty());
  EXPECT_GE(moving.front(), 20.0f);
  EXPECT_LT(moving.front(), 20.1f);
  // Two shakes of 0.8 s each: one from 20 s, one from 40 s; at rest in between and after.
  const auto second = std::find_if(moving.begin(), moving.end(), [](float t) { return t > 30.0f; });
  ASSERT_NE(second, moving.end());
  EXPECT_GE(*second, 40.0f);
  EXPECT_LT(*second, 40.1f);
  // The entry before `second` is the last frame of the first shake, so this bounds its length:
  // started at 20 s, it is over by 20.85 s.
  EXPECT_LT(*(second - 1), 20.85f);
  EXPECT_LT(moving.back(), 40.85f);
  EXPECT_EQ(hud->rectTransformGallery->transform().localPosition, rest);
}

TEST(PlayHudScreen, TabletsAreScreensUpToRatioOnePointSix) {
  EXPECT_TRUE(PlayUIController::IsTabletScreen(1536, 2048));
  EXPECT_TRUE(PlayUIController::IsTabletScreen(1200, 1920));
  // The same tablet turned on its side is still a tablet.
  EXPECT_TRUE(PlayUIController::IsTabletScreen(2048, 1536));
  EXPECT_FALSE(PlayUIController::IsTabletScreen(1080, 1920));
  EXPECT_FALSE(PlayUIController::IsTabletScreen(1080, 2340));
}

TEST_F(PlayHudTest, TheChosenColourButtonSwellsWhileTheOthersDimAndAllAreFreshAtTheNextShow) {
  Build();
  hud->ShowColorButtons();
  Seconds(0.4f);
  hud->ChooseColor(1);
  // Checked during the fade-out, while the chosen button is still swelling or swollen and the
  // group is still active.
  Seconds(0.1f);
  EXPECT_GT(hud->imageColorButtonB->transform().localScale.x, 1.05f);
  EXPECT_FLOAT_EQ(hud->imageColorButtonA->transform().localScale.x, 1.0f);
  EXPECT_EQ(hud->imageColorButtonB->color.a, 1.0f);
  EXPECT_LT(hud->imageColorButtonA->color.a, 0.5f);
  EXPECT_LT(hud->imageColorButtonC->color.a, 0.5f);
  Seconds(0.4f);
  // The scale and opacity are reset by this call itself: no frame runs before the checks, so no
  // trace of the last choice shows when the fade-in begins.
  hud->ShowColorButtons();
  for (Image* img : {hud->imageColorButtonA.get(), hud->imageColorButtonB.get(), hud->imageColorButtonC.get()}) {
    EXPECT_FLOAT_EQ(img->transform().localScale.x, 1.0f);
    EXPECT_EQ(img->color.a, 1.0f);
  }
}

// The colour-blind aid's marks: hidden while it is off; with it on, each button names its colour in
// the ink that reads on it (dark on a light colour, white on a dark one), and the marks of the buttons
// not chosen dim with them.
TEST_F(PlayHudTest, ColourAidMarksNameTheColoursInAReadableInkAndDimWithTheirButtons) {
  Build();
  OptionSettings::colourAidEnabled = false;
  hud->SetColors({1.0f, 0.82f, 0.25f, 1.0f}, {0.12f, 0.16f, 0.41f, 1.0f}, {0.9f, 0.22f, 0.27f, 1.0f});
  for (const auto& m : hud->colourMarks) EXPECT_FALSE(m.root->activeSelf());

  OptionSettings::colourAidEnabled = true;
  // Turning the setting on does not by itself update marks already made. This call brings them up
  // to date with the colours set earlier, without a new SetColors.
  hud->RefreshColourAid();
  const char* names[3] = {"Yellow", "Navy", "Red"};
  const Rgba inks[3] = {PlayUIController::kDarkInk, PlayUIController::kLightInk, PlayUIController::kLightInk};
  for (std::size_t i = 0; i < 3; ++i) {
    const PlayUIController::ColourMarks& m = hud->colourMarks[i];
    EXPECT_TRUE(m.root->activeSelf());
    EXPECT_EQ(m.name->text, names[i]);
    EXPECT_EQ(m.name->color, inks[i]);
    EXPECT_EQ(m.symbol->color, inks[i]);
    EXPECT_NE(m.edge->color.r, inks[i].r);  // the outline in the other ink
  }
  hud->ShowColorButtons();
  Seconds(0.4f);
  // No frame runs before the checks, so the marks of the other two buttons are dimmed within
  // ChooseColor and not by a later tick.
  hud->ChooseColor(2);
  EXPECT_EQ(hud->colourMarks[2].name->color.a, 1.0f);
  EXPECT_LT(hud->colourMarks[0].name->color.a, 0.5f);
  EXPECT_LT(hud->colourMarks[1].symbol->color.a, 0.5f);
  // The setting is static and would otherwise stay on for the tests that follow.
  OptionSettings::colourAidEnabled = false;
}

TEST(PlayHudColour, ANameTooLongForTheDiscGetsASmallerFont) {
  EXPECT_EQ(PlayUIController::NameFontSize("Red"), PlayUIController::kNameFontSize);
  // A space lets the name break, so the longest word counts and not the whole length: "Pale
  // Yellow" has 11 characters but no word above 6, while "Periwinkle" is 10 in one piece and has
  // to shrink.
  EXPECT_EQ(PlayUIController::NameFontSize("Pale Yellow"), PlayUIController::kNameFontSize);  // two lines
  EXPECT_LT(PlayUIController::NameFontSize("Periwinkle"), PlayUIController::kNameFontSize);
}

}  // namespace
}  // namespace db
