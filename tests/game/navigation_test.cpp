// Winning and moving on: the score on the photo card, the analytics of a level, the skin marker, the ads
// navigation asks for, the developer jump and the level number rules.
#include <algorithm>

#include "play_fixture.h"
#include "presentation/random_string_extentions.h"

namespace db::testing {
namespace {

// The text includes the space after the percent sign, as the comparison is exact.
struct PercentCase {
  int right;
  int total;
  const char* text;
};

// Rounding up means any right area shows above the plain share: 1 of 3 is 33.3 and reads 34. Exact
// shares must not gain a point from float error, which is why 7 of 10 has to stay at 70. 0 of 0
// reads as 0 instead of dividing by zero.
TEST(Accuracy, TextIsThePercentRoundedUpInSinglePrecision) {
  const PercentCase cases[] = {
      {1, 3, "34 % "}, {2, 3, "67 % "}, {1, 7, "15 % "}, {7, 10, "70 % "},
      {3, 3, "100 % "}, {0, 3, "0 % "}, {0, 0, "0 % "}, {1, 2, "50 % "},
  };
  for (const PercentCase& c : cases) {
    EXPECT_EQ(Script::AccuracyText(Script::Accuracy(c.right, c.total)), c.text) << c.right << " of " << c.total;
  }
}

struct FieldCase {
  const char* text;
  bool ok;
  int level;
};

// The whole text has to be a number, apart from spaces around it and a sign, so "3x" and "4.5" are
// refused instead of being cut to 3 and 4. 99999999999 does not fit an int and is refused, not
// clamped. Zero and negative numbers are accepted and raised to 1.
TEST(ChooseLevelField, DecimalIntegersOnlyAndLevelsBelowOneAreLevelOne) {
  const FieldCase cases[] = {
      {"7", true, 7},  {" 12 ", true, 12}, {"+3", true, 3},     {"0", true, 1},     {"-4", true, 1},
      {"", false, 0},  {"abc", false, 0},  {"4.5", false, 0},   {"3x", false, 0},   {"99999999999", false, 0},
  };
  for (const FieldCase& c : cases) {
    int level = 0;
    EXPECT_EQ(Script::ParseLevelField(c.text, level), c.ok) << '"' << c.text << '"';
    // The level is compared only for accepted text; what a refused entry leaves in it is not part
    // of the contract.
    if (c.ok) {
      EXPECT_EQ(level, c.level) << '"' << c.text << '"';
    }
  }
}

class Navigation : public PlayTest {
 protected:
  // The choice is one word for every area or a list, one entry per area. A failed ASSERT here
  // leaves only this helper, so the calling test goes on and its later checks fail too.
  void PlayLevel(const json& choice) {
    ASSERT_TRUE(RunScript(json::array({{{"play_level", choice}}})));
  }
  void TapNext() {
    ASSERT_TRUE(RunScript(json::array({{{"tap", "buttonNext"}}})));
    Step(2);
  }
  // Placements in the order they were asked for, whatever became of each request, so an ad that
  // was not ready is listed as well.
  std::vector<std::string> Placements() {
    std::vector<std::string> out;
    for (const AdRequest& r : AdsUtility::Requests()) out.push_back(r.placement);
    return out;
  }
  // The scan runs to the end, so the latest event of that name wins; null when there is none. The
  // answer holds for the moment of the call: look again after playing on.
  const AnalyticsEvent* LastEvent(const std::string& name) {
    const AnalyticsEvent* found = nullptr;
    for (const AnalyticsEvent& e : AnalyticsService::Events())
      if (e.name == name) found = &e;
    return found;
  }
};

TEST_F(Navigation, WinCardShowsTheShareOfRightAreas) {
  struct Case {
    int areas;
    json choices;
    const char* text;
  };
  // The list is shorter than the level and its last entry serves the areas left over: "right",
  // "wrong" over 7 areas gives 1 right and 6 wrong, 14.3 percent, shown as 15. In the second case
  // 7 of 10 are right.
  const Case cases[] = {
      {7, json::array({"right", "wrong"}), "15 % "},
      {10, json::array({"right", "right", "right", "right", "right", "right", "right", "wrong"}), "70 % "},
  };
  for (const Case& c : cases) {
    Start({Strip(1, c.areas, 40.0f)});
    PlayLevel(c.choices);
    CaptureImageUIController* card = script()->captureImageUIController.get();
    EXPECT_TRUE(card->gameObject()->activeSelf());
    EXPECT_EQ(card->textAccuracy->text, c.text);
    // The image is filled by the unrounded share, so for 1 of 7 it stands at 0.143 while the text
    // says 15.
    EXPECT_NEAR(card->accuracyImage->fillAmount, c.areas == 7 ? 1.0f / 7.0f : 0.7f, 1e-6f);
    auto others = RandomStringExtentions::OtherPraiseWords();
    EXPECT_NE(std::find(others.begin(), others.end(), card->textComment->text), others.end())
        << card->textComment->text << " is not from the list for imperfect results";
    EXPECT_EQ(card->textName->text, script()->currentPlayerName);
    EXPECT_FALSE(script()->currentPlayerName.empty()) << "an avatar was picked";
    // Every case needs its own scene and profile, but the test framework sets the fixture up once
    // per test. The closing SetUp also leaves something for the framework's own TearDown after the
    // last case.
    TearDown();
    SetUp();
  }
}

TEST_F(Navigation, PerfectWinsPraiseFromThePerfectList) {
  Start({Strip(1, 2, 40.0f)});
  PlayLevel("right");
  CaptureImageUIController* card = script()->captureImageUIController.get();
  EXPECT_EQ(card->textAccuracy->text, "100 % ");
  auto perfect = RandomStringExtentions::PerfectPraiseWords();
  EXPECT_NE(std::find(perfect.begin(), perfect.end(), card->textComment->text), perfect.end());
  // Winning has no draw mode of its own: the level stays in the colour stage until navigation
  // loads the next one.
  EXPECT_EQ(script()->drawMode, DrawMode::Color);
  EXPECT_FALSE(hud()->playTopCanvasGroup->gameObject()->activeSelf()) << "the top bar gives way to the win panel";
}

TEST_F(Navigation, ALevelReportsItsStartAndItsFinishWithTheTimePlayed) {
  Start({Strip(1, 2, 40.0f), Strip(1, 2, 40.0f)});
  // The first level loads in the frame the analytics layer asks for its dependencies: its start is sent
  // before the layer is ready and is lost, as every record sent then.
  ASSERT_TRUE(Tracker::IsReady());
  EXPECT_FALSE(LastEvent("level_status"));
  EXPECT_TRUE(LastEvent("LevelStatus_Start_1")) << "the controller logs its own level event directly";
  ASSERT_TRUE(LastEvent("LevelStatus_Start_1"));
  // The level was loaded as the scene started, behind the loading screen.
  const double loadedAt = script()->timeFromLevelStart;
  PlayLevel("first");
  // Read after the win was reported, so it is an upper limit for the reported time.
  const double played = scene().time().unscaledTime - loadedAt;
  // No such event existed before the level was played, as checked above, so this one must come
  // from the win.
  const AnalyticsEvent* finish = LastEvent("level_status");
  // The parameters are read by position: status, level number, seconds. All three are sent as
  // strings, numbers included.
  ASSERT_EQ(finish->parameters.size(), 3u);
  EXPECT_EQ(std::get<std::string>(finish->parameters[0].value), "_finish");
  EXPECT_EQ(std::get<std::string>(finish->parameters[1].value), "1");
  const double reported = std::stod(std::get<std::string>(finish->parameters[2].value));
  EXPECT_GT(reported, 1.0);
  EXPECT_LE(reported, played + 0.05) << "seconds from the level load to the win";
  ASSERT_TRUE(LastEvent("LevelStatus_End_1"));
  TapNext();
  EXPECT_EQ(UserData::current->level, 2);
  ASSERT_TRUE(LastEvent("LevelStatus_Start_2"));
  // The same event name serves start and finish, so this lookup now gives the start of level 2,
  // sent after the finish of level 1.
  const AnalyticsEvent* start = LastEvent("level_status");
  ASSERT_TRUE(start);
  EXPECT_EQ(std::get<std::string>(start->parameters[0].value), "_start");
  EXPECT_EQ(std::get<std::string>(start->parameters[1].value), "2");
  EXPECT_EQ(std::get<std::string>(start->parameters[2].value), "0");
  EXPECT_FALSE(script()->captureImageUIController->gameObject()->activeSelf()) << "the card goes with the level";
  EXPECT_EQ(script()->drawMode, DrawMode::Line);
}

TEST_F(Navigation, ReachingATenthLevelTurnsTheSkinMarkerOn) {
  // From 9 the move lands on 10 and the marker comes on; from 10 it lands on 11 and the marker
  // stays off. The single picture serves all these levels.
  for (int from : {9, 10}) {
    Start({Strip(1, 1, 40.0f)}, from);
    EXPECT_FALSE(hud()->newPenskinNotification->gameObject()->activeSelf());
    PlayLevel("right");
    TapNext();
    EXPECT_EQ(UserData::current->level, from + 1);
    EXPECT_EQ(UserData::current->isNotifySkin, from + 1 == 10) << "from level " << from;
    EXPECT_EQ(hud()->newPenskinNotification->gameObject()->activeSelf(), from + 1 == 10);
    TearDown();
    SetUp();
  }
}

TEST_F(Navigation, NextAndReplayAskForAnInterstitialFromTheThresholdOn) {
  struct Case {
    int level;
    bool replay;
    std::vector<std::string> placements;
  };
  // The level just played decides, not the one being entered: going on from level 1 to 2 asks for
  // nothing, while level 2 asks for an ad on next and on replay.
  const Case cases[] = {
      {1, false, {}},
      {2, false, {"next_level"}},
      {1, true, {}},
      {2, true, {"replay_level"}},
      {3, true, {"replay_level"}},
  };
  for (const Case& c : cases) {
    Start({Strip(1, 1, 40.0f), Strip(1, 1, 40.0f), Strip(1, 1, 40.0f), Strip(1, 1, 40.0f)}, c.level);
    PlayLevel("right");
    ASSERT_TRUE(RunScript(json::array({{{"tap", c.replay ? "buttonReplay" : "buttonNext"}}})));
    // The move is finished within these two frames, without waiting for an ad to end.
    Step(2);
    EXPECT_EQ(Placements(), c.placements) << "level " << c.level << (c.replay ? " replay" : " next");
    EXPECT_EQ(UserData::current->level, c.replay ? c.level : c.level + 1) << "the ad never blocks the move";
    EXPECT_EQ(script()->drawMode, DrawMode::Line);
    EXPECT_TRUE(script()->canDraw) << "the level was rebuilt and its first outline waits";
    TearDown();
    SetUp();
  }
}

TEST_F(Navigation, SkippingNeedsARewardAndMayReachASkinLevel) {
  struct Case {
    int level;
    bool earned;
    int after;
    bool marker;
  };
  const Case cases[] = {{1, false, 1, false}, {1, true, 2, false}, {9, true, 10, true}, {10, true, 11, false}};
  for (const Case& c : cases) {
    // An empty script offers no ad, so the request ends as not_ready and no reward follows.
    adScript = c.earned ? RewardingAds() : json::object();
    Start({Strip(1, 1, 40.0f), Strip(1, 2, 40.0f), Strip(1, 3, 40.0f)}, c.level);
    // Starting the scene counts as a load too, so reloads are measured against this number and not
    // against zero.
    const int loads = scene().loadCount();
    ASSERT_TRUE(RunScript(json::array({{{"call", "SkipLevel"}}})));
    // The scripted ad is watched for a second; the reward arrives a quarter of a second after it.
    RunUntil([&] { return scene().loadCount() > loads; }, 3.0f);
    // The wait above is not asserted because without a reward it is meant to run out: three
    // seconds pass and no reload may come. The request count shows that one tap on skip asks for
    // one ad.
    ASSERT_EQ(AdsUtility::Requests().size(), 1u);
    EXPECT_EQ(AdsUtility::Requests()[0].format, "rewarded");
    EXPECT_EQ(AdsUtility::Requests()[0].placement, "rewarded_skip_level");
    EXPECT_EQ(AdsUtility::Requests()[0].outcome, c.earned ? "rewarded" : "not_ready");
    EXPECT_EQ(UserData::current->level, c.after) << "from level " << c.level << (c.earned ? "" : ", no reward");
    EXPECT_EQ(UserData::current->isNotifySkin, c.marker) << "from level " << c.level;
    EXPECT_EQ(scene().loadCount() > loads, c.earned) << "a skip reloads the scene";
    // The reload replaces the controller, and script() may be null in between, hence the null
    // check before canDraw. The marker is then read from the new scene's HUD.
    ASSERT_TRUE(RunUntil([this] { return script() && script()->canDraw; }));
    EXPECT_EQ(hud()->newPenskinNotification->gameObject()->activeSelf(), c.marker) << "the new scene shows it";
    TearDown();
    SetUp();
  }
}

TEST_F(Navigation, TheDeveloperFieldJumpsAndReloads) {
  struct Case {
    const char* text;
    int level;
    bool reloads;
  };
  const Case cases[] = {{"3", 3, true}, {"0", 1, true}, {"-2", 1, true}, {"abc", 2, false}};
  for (const Case& c : cases) {
    // Each picture has as many areas as its level number, so the area count further down tells
    // which level was built.
    Start({Strip(1, 1, 40.0f), Strip(1, 2, 40.0f), Strip(1, 3, 40.0f)}, 2, /*dev=*/true);
    // A value other than 0, so that the reset made by a jump can be told from a field nobody
    // touched.
    UserData::current->unlockSkinIndex = 3;
    const int loads = scene().loadCount();
    std::string call = std::string("ChooseLevel:") + c.text;
    ASSERT_TRUE(RunScript(json::array({{{"call", call}}})));
    Step(2);
    EXPECT_EQ(UserData::current->level, c.level) << c.text;
    EXPECT_EQ(scene().loadCount() > loads, c.reloads) << c.text;
    // An accepted jump resets the skin unlock progress along with the level; a refused entry
    // leaves both as they were.
    EXPECT_EQ(UserData::current->unlockSkinIndex, c.reloads ? 0 : 3) << c.text;
    if (c.reloads) {
      // The jump reloads the whole scene, so the field and the areas have to be read from the new
      // controller once it is ready.
      ASSERT_TRUE(RunUntil([this] { return script() && script()->canDraw; }));
      EXPECT_EQ(script()->chooseLevelInput->text, "");
      EXPECT_EQ(script()->colorAreaInstances.size(), static_cast<std::size_t>(c.level)) << "level " << c.level << " built";
    } else {
      EXPECT_EQ(script()->chooseLevelInput->text, "abc") << "a bad entry is left for the developer to fix";
    }
    TearDown();
    SetUp();
  }
}

TEST_F(Navigation, ChooseLevelNeedsTheDeveloperField) {
  Start({Strip(1, 1, 40.0f)});
  EXPECT_FALSE(script()->chooseLevelInput);
  ::testing::AssertionResult r = RunScript(json::array({{{"call", "ChooseLevel:3"}}}));
  // The result is kept and not asserted, because here the script step has to fail, with a message
  // that tells the developer which option is needed.
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("--dev"), std::string::npos) << r.message();
}

TEST_F(Navigation, AStoredLevelBelowOnePlaysLevelOne) {
  Start({Strip(1, 1, 40.0f), Strip(1, 2, 40.0f)}, 0);
  // The first picture has one area and the second two, so this count and the name below both
  // identify level 1.
  EXPECT_EQ(script()->colorAreaInstances.size(), 1u);
  EXPECT_EQ(script()->levelInstance->gameObject()->name(), "test1");
}

TEST_F(Navigation, ReloadingRebuildsTheLevelAndKeepsTheProfile) {
  Start({Strip(2, 1, 40.0f)}, 1);
  ASSERT_TRUE(RunScript(json::array({{{"trace", "outline"}}})));
  const int loads = scene().loadCount();
  ASSERT_TRUE(RunScript(json::array({{{"call", "ReloadLevel"}}})));
  // The load count has to be part of the condition: the old scene's controller can already draw,
  // so without it the wait could end before the reload.
  ASSERT_TRUE(RunUntil([&] { return scene().loadCount() > loads && script() && script()->canDraw; }));
  EXPECT_EQ(script()->currentMasterOutlineIndex(), 1) << "the rebuilt level resumes after the traced outline";
  // One of each after the reload: a second would mean that an old object survived the load next to
  // its replacement.
  EXPECT_EQ(scene().FindAll<Script>().size(), 1u);
  EXPECT_EQ(scene().FindAll<SerializeEventHandler>(true).size(), 1u);
  EXPECT_EQ(scene().FindAll<TrackerController>(true).size(), 1u);
  EXPECT_EQ(scene().FindAll<PencilController>(true).size(), 1u);
  EXPECT_EQ(UserData::current->session, 1) << "the profile is not loaded again";
}

}  // namespace
}  // namespace db::testing
