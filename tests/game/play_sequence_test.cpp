// The staged sequence: going back one step from each stage, and which ads and prompts the stages ask for.
#include <algorithm>

#include "play_fixture.h"

namespace db::testing {
namespace {

// Plays small strip pictures through the line stage and the colour stage, steps back from
// different points, and checks what is reset, what is kept and which ad placements were asked for.
// Automation scripts drive the scene forwards and backwards, while raw finger presses leave a
// stroke or a painted area unfinished on purpose. The results are read from the live Script and
// from the request log of AdsUtility. An area can be coloured only once the outlines are traced,
// so the colour tests call TraceAll() first.
class PlaySequence : public PlayTest {
 protected:
  void Back() { ASSERT_TRUE(RunScript(json::array({{{"call", "BackToPreviewStage"}}}))); }

  // Colours the current area with colour A and confirms it.
  void ColourArea() {
    // The first step waits for the buttons, so this can directly follow TraceAll() or an earlier
    // ColourArea(). It ends on the tap on done and does not wait for the next area. Strip gives
    // area i the right colour i % 3, so of three areas only the first is coloured right with A.
    ASSERT_TRUE(RunScript(json::array({{{"until", "colour_buttons_shown"}},
                                       {{"tap", "imageColorButtonA"}},
                                       {{"scribble", "area"}},
                                       {{"until", "done_button_shown"}},
                                       {{"tap", "buttonDone"}}})));
  }

  // Lists what was asked for, not what was shown: under the default ad script every load fails,
  // yet the requests are still logged.
  std::vector<std::string> Placements() {
    std::vector<std::string> out;
    for (const AdRequest& r : AdsUtility::Requests()) out.push_back(r.placement);
    return out;
  }
};

TEST_F(PlaySequence, BackInTheLineStageReplaysTheOutlineOrTheOneBefore) {
  Start({Strip(3, 2, 40.0f)});
  // Outline 0, nothing inked: outline 0 again.
  Back();
  EXPECT_EQ(script()->currentMasterOutlineIndex(), 0);
  EXPECT_EQ(script()->drawMode, DrawMode::Line);

  ASSERT_TRUE(RunScript(json::array({{{"trace", "outline"}}})));
  // The pointer is held across the steps back, which reset this same instance in place.
  MasterOutline* first = script()->masterOutlineInstances[0].get();
  ASSERT_TRUE(first->IsCompleted());
  // Outline 1, nothing inked: back to outline 0, reset.
  Back();
  EXPECT_EQ(script()->currentMasterOutlineIndex(), 0);
  EXPECT_FALSE(first->IsCompleted());
  EXPECT_FLOAT_EQ(first->GetDrawLength(), 0.0f);
  EXPECT_TRUE(script()->canDraw);

  // Part of outline 0 inked: the same outline again, from its start.
  Down(FreeScreenPoint());
  // 5 of the outline's 40 units leaves it begun but far from complete.
  ASSERT_TRUE(RunUntil([&] { return first->GetDrawLength() > 5.0f; }, 3.0f));
  Up(FreeScreenPoint());
  Step(2);
  Back();
  EXPECT_EQ(script()->currentMasterOutlineIndex(), 0);
  EXPECT_FLOAT_EQ(first->GetDrawLength(), 0.0f);
}

TEST_F(PlaySequence, BackFromAnUntouchedFirstAreaReturnsToTheLastOutline) {
  Start({Strip(2, 2, 40.0f)});
  TraceAll();
  ASSERT_EQ(script()->drawMode, DrawMode::Color);
  MasterOutline* last = script()->masterOutlineInstances[1].get();
  ASSERT_TRUE(last->IsCompleted());
  Back();
  EXPECT_EQ(script()->drawMode, DrawMode::Line);
  EXPECT_EQ(script()->currentMasterOutlineIndex(), 1);
  EXPECT_EQ(script()->currentColorAreaIndex(), 0);
  EXPECT_FALSE(last->IsCompleted()) << "the last outline is traced again";
  EXPECT_TRUE(script()->masterOutlineInstances[0]->IsCompleted()) << "earlier outlines keep their ink";
  // The decorations fade out over 0.7 s, then leave.
  GameObject* decor = script()->decorOutlines[0]->gameObject();
  // 36 frames fall inside the 0.7 s fade, so the object is still active; 12 more make 0.8 s, past
  // its end.
  StepSeconds(0.6f);
  EXPECT_TRUE(decor->activeSelf());
  EXPECT_LT(script()->decorSpriteMaterial->GetColor(script()->shaderId_Color).a, 0.2f);
  StepSeconds(0.2f);
  EXPECT_FALSE(decor->activeSelf());
  EXPECT_FALSE(hud()->colorButtonsCanvasGroup->gameObject()->activeSelf());
  // Tracing it again leads back to the first area.
  TraceAll();
  EXPECT_EQ(script()->currentColorAreaIndex(), 0);
  EXPECT_TRUE(decor->activeSelf());
}

TEST_F(PlaySequence, BackFromAPartlyPaintedAreaReplaysOnlyThatArea) {
  Start({Strip(1, 3, 40.0f)});
  TraceAll();
  ColourArea();
  ColorArea* first = script()->colorAreaInstances[0].get();
  ASSERT_TRUE(first->isFilled);
  ASSERT_TRUE(RunScript(json::array({{{"until", "colour_buttons_shown"}}, {{"tap", "imageColorButtonB"}}})));
  ASSERT_TRUE(RunUntil([this] { return script()->canDraw; }));
  Down(FreeScreenPoint());
  Step(5);
  Up(FreeScreenPoint());
  Step(2);
  ColorArea* second = area();
  ASSERT_GT(second->drawLength, 0.0f);
  // Taken before the step back, because passing through the line stage again raises the index by
  // one even though nothing is traced.
  const int outlineIndex = script()->currentMasterOutlineIndex();
  Back();
  EXPECT_EQ(script()->currentColorAreaIndex(), 1);
  EXPECT_EQ(area(), second);
  EXPECT_FLOAT_EQ(second->drawLength, 0.0f);
  EXPECT_EQ(second->runtimeAreaPoints.size(), second->cachedAreaPoints.size()) << "its points are pending again";
  EXPECT_TRUE(first->isFilled) << "earlier areas keep their paint";
  EXPECT_EQ(script()->currentMasterOutlineIndex(), outlineIndex + 1) << "the skipped line stage still counts on";
  EXPECT_TRUE(RunScript(json::array({{{"until", "colour_buttons_shown"}}})));
}

TEST_F(PlaySequence, BackFromAnUntouchedLaterAreaReplaysThePreviousOne) {
  Start({Strip(1, 3, 40.0f)});
  TraceAll();
  ColourArea();
  ColorArea* first = script()->colorAreaInstances[0].get();
  // Waits until area 1 is the current one, still untouched, so that the step back has to go to
  // area 0.
  ASSERT_TRUE(RunScript(json::array({{{"until", "colour_buttons_shown"}}})));
  Back();
  EXPECT_EQ(script()->currentColorAreaIndex(), 0);
  EXPECT_EQ(area(), first);
  EXPECT_FALSE(first->isFilled);
  EXPECT_FLOAT_EQ(first->drawLength, 0.0f);
}

TEST_F(PlaySequence, StageEndInterstitialsNeedTheLevelThresholdAndOnlyTheFirstAreaAsksOnEntry) {
  // minLevelShowForceAds 2 + levelShowAdsPlus 3: from level 5 on.
  for (int level : {4, 5}) {
    Start({Strip(1, 3, 40.0f)}, level);
    TraceAll();
    ColourArea();
    ASSERT_TRUE(RunScript(json::array({{{"until", "colour_buttons_shown"}}})));
    std::vector<std::string> expected;
    if (level >= 5) expected = {"draw_line_done", "draw_color_done"};
    EXPECT_EQ(Placements(), expected) << "level " << level;
    // A restart at a partly painted area 1 enters the colour stage again without the entry interstitial.
    ASSERT_TRUE(RunScript(json::array({{{"tap", "imageColorButtonA"}}})));
    ASSERT_TRUE(RunUntil([this] { return script()->canDraw; }));
    Down(FreeScreenPoint());
    Step(3);
    Up(FreeScreenPoint());
    Step(2);
    // Empties the log so that the next check sees only what the step back asks for.
    AdsUtility::ResetForTests();
    Back();
    std::vector<std::string> back;
    // Both levels of the loop pass this lower threshold, so level 4 expects back_stage although
    // its stage ends asked for nothing. A second draw_line_done here would fail the comparison.
    if (level >= 2) back = {"back_stage"};
    EXPECT_EQ(Placements(), back);
    // The test framework calls these only around the whole test, so the second level needs them by
    // hand. The last SetUp() is matched by the framework's own TearDown().
    TearDown();
    SetUp();
  }
}

TEST_F(PlaySequence, TheRatePromptReplacesTheFirstAreasInterstitialOnListedLevelsOnce) {
  // Set after SetUp(), which resets the remote config. Level 5 also reaches the interstitial
  // threshold, so a missing draw_color_done is due to the prompt and not to the level.
  RemoteConfigControl::rateLevels = {5};
  Start({Strip(1, 3, 40.0f)}, 5);
  TraceAll();
  ColourArea();
  RatePopup* rate = script()->ratePopup.get();
  EXPECT_TRUE(rate->isShown());
  EXPECT_FLOAT_EQ(rate->canvasGroup->alpha, 0.0f);  // it waits 1.2 s before fading in
  EXPECT_TRUE(script()->showRate);
  EXPECT_EQ(Placements(), std::vector<std::string>{"draw_line_done"});
  // The 3 s timeout leaves room for the 1.2 s delay before the fade.
  ASSERT_TRUE(RunScript(json::array({{{"until", "rate_shown"}, {"timeout", 3}}, {{"tap", "rate_close"}}, {{"wait", 0.4}}})));
  EXPECT_FALSE(rate->isShown());
  // The level is still listed, but the prompt has been given, so this second area gets the
  // interstitial instead.
  ColourArea();
  EXPECT_FALSE(rate->isShown());
  EXPECT_EQ(Placements(), (std::vector<std::string>{"draw_line_done", "draw_color_done"}));
  // The last area wins: no prompt, no interstitial, no praise word.
  const int words = script()->coolEffect->currentWordIndex;
  ColourArea();
  EXPECT_EQ(Placements().size(), 2u);
  EXPECT_EQ(script()->coolEffect->currentWordIndex, words);
  EXPECT_TRUE(RunScript(json::array({{{"until", "win_shown"}}})));
}

}  // namespace
}  // namespace db::testing
