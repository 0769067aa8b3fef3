// Recording a level and watching it again in the real scene: the replay ends on the same win with the same
// strokes, keeps nothing, leaves out what a panel took, refuses another version of the picture, and the
// player's own touches work the replay's strip only.
#include <algorithm>

#include "game/current_profile.h"
#include "game/input_recorder.h"
#include "game/level_replay.h"
#include "game/level_resume.h"
#include "play_fixture.h"
#include "profile/album.h"
#include "screens/settings_ui_controller.h"

namespace db::testing {
namespace {

struct AreaState {
  float drawLength;
  bool filled;
  bool right;
  bool operator==(const AreaState&) const = default;
};

class TimeLapseTest : public PlayTest {
 protected:
  InputRecorder* recorder() { return script()->inputRecorder.get(); }
  LevelReplay* replay() { return script()->levelReplay.get(); }

  std::vector<AreaState> Areas() {
    std::vector<AreaState> out;
    for (const auto& a : script()->colorAreaInstances) out.push_back({a->drawLength, a->isFilled, a->chooseRightColor});
    return out;
  }

  void PlayToWin(const json& choices = "right") {
    ASSERT_TRUE(RunScript(json::array({{{"play_level", choices}}})));
  }

  // Watches the last recording from the win card and runs until the replay has ended and its card shows.
  void WatchToTheEnd(int speed = 16) {
    std::string why;
    ASSERT_TRUE(script()->WatchLevel(speed, why)) << why;
    ASSERT_TRUE(RunUntil([this] { return replay()->state() == LevelReplay::State::Playing; }, 30.0f));
    ASSERT_TRUE(RunUntil([this] { return replay()->state() == LevelReplay::State::Idle; }, 120.0f));
    ASSERT_TRUE(RunScript(json::array({{{"until", "win_shown"}}})));
  }
};

TEST_F(TimeLapseTest, AReplayEndsOnTheSameWinWithTheSameStrokesAndKeepsNothing) {
  Start({Strip(2, 3, 40.0f)}, 4);
  PlayToWin(json::array({"right", "wrong", "right"}));
  ASSERT_TRUE(recorder()->last());
  const InputRecording recorded = *recorder()->last();
  EXPECT_EQ(recorded.level, 4);
  EXPECT_EQ(recorded.fingerprint, script()->levelFingerprint());
  EXPECT_FALSE(recorded.events.empty());
  const std::vector<AreaState> won = Areas();
  const std::string comment = script()->captureImageUIController->textComment->text;
  const std::string player = script()->currentPlayerName;
  const auto analytics = AnalyticsService::Events().size();
  const auto stored = Prefs::Shared().Entries();
  const Vec2 pencilAt = pencil()->GetPosition();

  WatchToTheEnd();
  EXPECT_EQ(Areas(), won);
  EXPECT_EQ(pencil()->GetPosition(), pencilAt);
  EXPECT_EQ(script()->captureImageUIController->textComment->text, comment);
  EXPECT_EQ(script()->currentPlayerName, player);
  EXPECT_FALSE(script()->replaying());
  // Nothing of the replay is kept: no resume point, no progress, no analytics, no second recording.
  EXPECT_EQ(Prefs::Shared().Entries(), stored);
  EXPECT_EQ(AnalyticsService::Events().size(), analytics);
  EXPECT_EQ(CurrentProfile().level, 4);
  EXPECT_EQ(*recorder()->last(), recorded);
  EXPECT_FALSE(Input::IsDiverted());

  // Back where the player was: the card's next goes on to the next level, recorded again.
  ASSERT_TRUE(RunScript(json::array({{{"tap", "buttonNext"}}, {{"wait", 0.5}}})));
  EXPECT_EQ(CurrentProfile().level, 5);
  EXPECT_TRUE(recorder()->recording());
}

TEST_F(TimeLapseTest, APanelOpenedDuringTheLevelIsLeftOutOfItsReplay) {
  Start({Strip(1, 1, 40.0f)});
  ASSERT_TRUE(RunScript(json::array({{{"tap", "buttonSettings"}}, {{"until", "settings_shown"}}, {{"tap", "settings_close"}},
                                     {{"wait", 0.5}}, {{"play_level", "right"}}})));
  ASSERT_TRUE(recorder()->last());
  const auto& events = recorder()->last()->events;
  // The tap that opened the panel is there as a press lifted without a click; the panel's own taps are not.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].type, PointerEvent::Type::Down);
  EXPECT_EQ(events[1].type, PointerEvent::Type::Cancel);
  const std::vector<AreaState> won = Areas();

  std::string why;
  ASSERT_TRUE(script()->WatchLevel(4, why)) << why;
  bool panelSeen = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        auto* settings = scene().FindFirst<SettingsUIController>(true);
        panelSeen = panelSeen || (settings && settings->isShown());
        return replay()->state() == LevelReplay::State::Idle;
      },
      120.0f));
  EXPECT_FALSE(panelSeen);
  EXPECT_EQ(Areas(), won);
}

TEST_F(TimeLapseTest, ARecordingOfAnotherVersionOfThePictureIsRefusedOnScreen) {
  Start({Strip(1, 1, 40.0f)});
  PlayToWin();
  InputRecording other = *recorder()->last();
  other.fingerprint = "0123456789abcdef";
  std::string why;
  ASSERT_TRUE(replay()->Watch(other, 4, LevelReplay::Origin::Album, why)) << why;
  ASSERT_TRUE(RunUntil([this] { return replay()->state() == LevelReplay::State::Idle; }, 30.0f));
  Step(3);
  EXPECT_EQ(replay()->message(), LevelReplay::kOtherVersionText);
  ASSERT_TRUE(replay()->messagePanel);
  EXPECT_TRUE(replay()->messagePanel->activeInHierarchy());
  // The game is loaded again as the player left it, and takes their touches.
  EXPECT_FALSE(Input::IsDiverted());
  ASSERT_TRUE(RunUntil([this] { return script() && script()->canDraw; }, 10.0f));
  EXPECT_FALSE(script()->replaying());
  EXPECT_EQ(replay()->finishedCount(), 0);
}

TEST_F(TimeLapseTest, ThePlayersTouchesWorkTheStripNotTheLevel) {
  Start({Strip(1, 1, 40.0f)});
  PlayToWin();
  const std::vector<AreaState> won = Areas();
  std::string why;
  ASSERT_TRUE(script()->WatchLevel(16, why)) << why;
  ASSERT_TRUE(RunUntil([this] { return replay()->state() == LevelReplay::State::Playing; }, 30.0f));
  // A tap on the 1x button slows it down; a press held on the picture changes nothing of the level.
  ASSERT_TRUE(RunScript(json::array({{{"tap", "replay_speed:1"}}})));
  EXPECT_EQ(replay()->speed(), 1);
  EXPECT_EQ(replay()->FramesPerRender(), 1);
  Down(FreeScreenPoint());
  Step(30);
  Up(FreeScreenPoint());
  // Stopped from the win card, it hurries to its end and the card is there again.
  ASSERT_TRUE(RunScript(json::array({{{"tap", "replay_stop"}}})));
  EXPECT_TRUE(replay()->hurrying());
  ASSERT_TRUE(RunUntil([this] { return replay()->state() == LevelReplay::State::Idle; }, 120.0f));
  EXPECT_EQ(Areas(), won);
  EXPECT_EQ(replay()->finishedCount(), 1);
}

TEST_F(TimeLapseTest, ALevelResumedWithOutlinesDoneIsNotRecordedAndOffersNoWatch) {
  Start({Strip(2, 1, 40.0f)});
  ASSERT_TRUE(RunScript(json::array({{{"trace", "outline"}}, {{"app", "pause"}}, {{"app", "resume"}}, {{"call", "ReloadLevel"}},
                                     {{"until", "loading_done"}}})));
  ASSERT_TRUE(script()->resumedFrom);
  EXPECT_FALSE(recorder()->recording());
  PlayToWin();
  EXPECT_FALSE(recorder()->last());
  EXPECT_FALSE(hud()->buttonWatch->gameObject()->activeSelf());
  std::string why;
  EXPECT_FALSE(script()->WatchLevel(4, why));
  EXPECT_EQ(why, "this level has no time-lapse");
}

TEST_F(TimeLapseTest, TheAlbumKeepsTheRecordingPlaysItOutOfThePlayersReachAndRefusesDamagedBytes) {
  Start({Strip(1, 1, 40.0f)});
  PlayToWin();
  const std::int64_t id = script()->albumEntryId;
  ASSERT_NE(id, 0);
  auto kept = Album::Shared().Recording(id);
  ASSERT_TRUE(kept);
  InputRecording::Fault fault;
  std::string why;
  auto decoded = InputRecording::Decode(std::string_view(reinterpret_cast<const char*>(kept->data()), kept->size()), fault, why);
  ASSERT_TRUE(decoded) << why;
  EXPECT_EQ(*decoded, *recorder()->last());

  // Watched from the album, the replayed card is not the player's: a tap on its next does nothing, and
  // the game loads again at the player's own level.
  const int level = CurrentProfile().level;
  ASSERT_TRUE(script()->WatchAlbumEntry(id, 16, why)) << why;
  ASSERT_TRUE(RunUntil([this] { return replay()->state() == LevelReplay::State::Playing; }, 30.0f));
  ASSERT_TRUE(RunUntil([this] { return replay()->state() == LevelReplay::State::Idle; }, 120.0f));
  EXPECT_TRUE(replay()->returning());
  ASSERT_TRUE(RunUntil([this] { return hud()->buttonNext->gameObject()->activeInHierarchy(); }, 2.0f));
  ASSERT_TRUE(RunScript(json::array({{{"tap", "buttonNext"}}})));
  ASSERT_TRUE(RunUntil([this] { return !replay()->returning(); }, 5.0f));
  ASSERT_TRUE(RunUntil([this] { return script() && script()->canDraw; }, 10.0f));
  EXPECT_EQ(CurrentProfile().level, level);
  EXPECT_FALSE(Input::IsDiverted());

  std::vector<std::uint8_t> damaged = *kept;
  damaged[damaged.size() / 2] ^= 0x10;
  ASSERT_TRUE(Album::Shared().AttachRecording(id, damaged));
  EXPECT_FALSE(script()->WatchAlbumEntry(id, 4, why));
  EXPECT_NE(why.find("damaged"), std::string::npos) << why;
  Step(2);
  EXPECT_EQ(replay()->message(), LevelReplay::kUnreadableText);
  EXPECT_TRUE(replay()->messagePanel->activeInHierarchy());
  EXPECT_EQ(replay()->state(), LevelReplay::State::Idle);
}

TEST_F(TimeLapseTest, AnAlbumReplayStoppedFromItsStripLoadsTheGameAsItWas) {
  Start({Strip(1, 1, 40.0f)});
  PlayToWin();
  const std::int64_t id = script()->albumEntryId;
  std::string why;
  ASSERT_TRUE(script()->WatchAlbumEntry(id, 1, why)) << why;
  ASSERT_TRUE(RunUntil([this] { return replay()->state() == LevelReplay::State::Playing; }, 30.0f));
  ASSERT_TRUE(RunScript(json::array({{{"tap", "replay_stop"}}})));
  ASSERT_TRUE(RunUntil([this] { return script() && script()->canDraw && !script()->replaying(); }, 10.0f));
  EXPECT_EQ(replay()->finishedCount(), 0);
  EXPECT_FALSE(Input::IsDiverted());
}

// A recording that outgrows its bounds is given up, not cut: the recorder alone, in a scene of its own.
TEST(InputRecorder, MoreTouchesThanARecordHoldsGiveTheRecordingUp) {
  Input::Reset();
  FrameLoop loop(1.0f / 60.0f);
  loop.onInput = [] { Input::ProcessFrame(); };
  auto* recorder = loop.scene().CreateObject("InputRecorder")->AddComponent<InputRecorder>();
  loop.RunFrames(1);
  recorder->Begin(InputRecording{});
  loop.RunFrames(1);
  Input::QueueFingerDown(0, {1.0f, 1.0f});
  for (std::uint32_t i = 0; i < InputRecording::kMaxEvents; ++i) Input::QueueFingerMove(0, {static_cast<float>(i % 500), 2.0f});
  loop.RunFrames(1);
  EXPECT_FALSE(recorder->recording());
  recorder->Finish();
  loop.RunFrames(1);
  EXPECT_FALSE(recorder->last());
  Input::Reset();
}

}  // namespace
}  // namespace db::testing
