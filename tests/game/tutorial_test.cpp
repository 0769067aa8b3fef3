// The first level's tutorial: a hold hint on the first outline until the first touch, a scribble hint on
// the first area until the first scribble, stored once it has run, skippable, absent elsewhere.
#include "game/first_level_tutorial.h"

#include "play_fixture.h"

namespace db::testing {
namespace {

class Tutorial : public PlayTest {
 protected:
  FirstLevelTutorial* tutorial() { return scene().FindFirst<FirstLevelTutorial>(); }
  TutorialHint* hint() { return tutorial()->hint.get(); }
  bool Shown() { return hint()->shown(); }
  std::string Message() { return hint()->text->text; }
};

TEST_F(Tutorial, TeachesHoldThenScribbleOnTheFirstLevelAndIsStoredOnceDone) {
  Start({Strip(2, 2), Strip(1, 1)});
  Step(2);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Message(), FirstLevelTutorial::kHoldText);
  // The finger points at the pencil's start, on the first outline.
  const Vec2 at = hint()->finger->ScreenCenter();
  const Vec2 start = ScreenOf(outline()->GetCurrentPosition());
  EXPECT_NEAR(at.x, start.x, 2.0f);
  EXPECT_NEAR(at.y, start.y, 2.0f);

  // The first touch puts it away for good in the line stage.
  Down(FreeScreenPoint());
  Step(2);
  EXPECT_FALSE(Shown());
  Up(FreeScreenPoint());
  TraceAll();
  EXPECT_FALSE(Shown()) << "nothing to scribble before a colour is picked";
  Choose(0);
  Step(1);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Message(), FirstLevelTutorial::kScribbleText);
  EXPECT_EQ(Prefs::Shared().GetInt(FirstLevelTutorial::kDoneKey, 0), 0);

  Down(FreeScreenPoint());
  Step(2);
  Up(FreeScreenPoint());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(tutorial()->step(), FirstLevelTutorial::Step::Done);
  EXPECT_EQ(Prefs::Shared().GetInt(FirstLevelTutorial::kDoneKey, 0), 1);

  // Level 1 again (a replay, a reload): never shown again.
  scene().RequestReload();
  ASSERT_TRUE(RunUntil([this] { return script() && script()->canDraw; }, 10.0f));
  Step(2);
  EXPECT_FALSE(Shown());
}

TEST_F(Tutorial, SkipEndsItAtOnceAndStoresIt) {
  Start({Strip(1, 1)});
  Step(2);
  ASSERT_TRUE(Shown());
  ASSERT_TRUE(RunScript(json::array({{{"tap", "tutorialSkip"}}})));
  Step(1);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Prefs::Shared().GetInt(FirstLevelTutorial::kDoneKey, 0), 1);
  TraceAll();
  Choose(0);
  Step(2);
  EXPECT_FALSE(Shown());
}

TEST_F(Tutorial, LaterLevelsNeverShowIt) {
  Start({Strip(1, 1), Strip(1, 1)}, 2);
  Step(2);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(tutorial()->step(), FirstLevelTutorial::Step::Done);
}

}  // namespace
}  // namespace db::testing
