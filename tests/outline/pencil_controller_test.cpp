/*
 * Starts pencil moves, runs the scene's clock for a counted number of frames, and checks position,
 * sounds and the contact, dropping and lifting flags on the way and after the end. Drop, Lift,
 * Hide and timed placement replace one another, so several tests begin one move during another and
 * check that only the later one takes effect. Turns run apart from the moves. Tests often begin
 * with a placement of zero duration, which puts the pencil at a known point and angle at once.
 */
#include "outline/pencil_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "outline_fixture.h"

namespace db {
namespace {

using testing::OutlineScene;

class PencilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current backend is global. It is set before the pencil exists and cleared in TearDown,
    // which runs before the members are destroyed, so no pointer to a dead backend remains.
    AudioBackend::SetCurrent(&audio);
    GameObject* obj = s.scene().Instantiate(PencilPrefabName(0));
    pencil = obj->GetComponent<PencilController>();
    ASSERT_NE(pencil, nullptr);
    // The skin templates rest a lifted pencil on the ink; these tests pin the controller's own lift move.
    EXPECT_EQ(pencil->liftOffset, 0.0f);
    pencil->liftOffset = PencilController::kLiftOffset;
  }
  void TearDown() override { AudioBackend::SetCurrent(nullptr); }

  Vec3 Pos() const { return pencil->translationPivot->transform().position(); }
  bool LinePlaying() const { return pencil->lineSFX->isPlaying(); }
  // Counts the recorded voices of one clip by name, which tells a sound started twice from one
  // started once; isPlaying cannot.
  int VoicesOf(const std::string& clip) const {
    int n = 0;
    for (const auto& v : audio.voices()) n += v.clip == clip ? 1 : 0;
    return n;
  }
  void ExpectFlags(bool contact, bool dropping, bool lifting) const {
    EXPECT_EQ(pencil->contactPaper, contact);
    EXPECT_EQ(pencil->isDropping, dropping);
    EXPECT_EQ(pencil->isLifting, lifting);
  }

  // Declared before the scene so that it is destroyed after it.
  RecordingAudioBackend audio;
  OutlineScene s;
  PencilController* pencil = nullptr;
};

TEST_F(PencilTest, DropReachesThePaperAfterPointThreeSecondsAndStartsTheLineSound) {
  pencil->SetStartPositionAndRotation({0, 0}, 0, 0, false);
  pencil->Drop({5, 5});
  ExpectFlags(false, true, false);
  s.Frames(17);  // 0.283 s: still on the way
  ExpectFlags(false, true, false);
  EXPECT_FALSE(LinePlaying());
  // That makes 19 frames, about 0.317 s, just over the 0.3 s the drop takes.
  s.Frames(2);
  ExpectFlags(true, false, false);
  EXPECT_EQ(Pos(), Vec3(5, 5, 0));
  EXPECT_TRUE(LinePlaying());
}

TEST_F(PencilTest, LiftDuringADropNeverTouchesThePaper) {
  pencil->SetStartPositionAndRotation({0, 0}, 0, 0, false);
  pencil->Drop({5, 5});
  s.Frames(10);
  pencil->Lift({20, 0});
  ExpectFlags(false, false, true);
  // One second is well past the end of both moves. A drop completion that survived the lift would
  // set the contact flag and start the line sound by now.
  s.Seconds(1.0f);
  ExpectFlags(false, false, true);
  EXPECT_FALSE(LinePlaying());
  EXPECT_EQ(VoicesOf("line"), 0);
  // 10 units along the right axis of the (unturned) rotation pivot.
  EXPECT_NEAR(Pos().x, 30.0f, 1e-4f);
  EXPECT_NEAR(Pos().y, 0.0f, 1e-4f);
}

TEST_F(PencilTest, LiftOffsetFollowsTheRotationPivot) {
  // Turned by 90 degrees, the pivot's right axis points along (0, 1), so the 10 units of lift
  // offset go upwards and (3, 4) becomes (3, 14).
  pencil->SetStartPositionAndRotation({0, 0}, 90, 0, false);
  pencil->Lift({3, 4});
  s.Seconds(0.5f);
  EXPECT_NEAR(Pos().x, 3.0f, 1e-4f);
  EXPECT_NEAR(Pos().y, 14.0f, 1e-4f);
}

TEST_F(PencilTest, TheTemplatesPencilRestsOnTheEndOfTheInkWhenLifted) {
  pencil->liftOffset = 0.0f;  // as the skin template builds it
  pencil->SetStartPositionAndRotation({0, 0}, 90, 0, false);
  pencil->Drop({3, 4});
  s.Seconds(0.4f);
  pencil->Lift({5, 4});
  s.Seconds(0.5f);
  EXPECT_NEAR(Pos().x, 5.0f, 1e-4f);
  EXPECT_NEAR(Pos().y, 4.0f, 1e-4f);
  ExpectFlags(false, false, true);
}

TEST_F(PencilTest, SecondDropKillsTheFirstSoOnlyItsCompletionCounts) {
  pencil->SetStartPositionAndRotation({0, 0}, 0, 0, false);
  pencil->Drop({10, 0});
  s.Frames(12);
  pencil->Drop({0, 10});
  s.Frames(12);  // the first drop's 0.3 s are over: it must not land
  ExpectFlags(false, true, false);
  // The second drop has now run 20 frames, about 0.333 s, and lands. A single line voice confirms
  // that the first drop never did.
  s.Frames(8);
  ExpectFlags(true, false, false);
  EXPECT_NEAR(Pos().x, 0.0f, 1e-4f);
  EXPECT_NEAR(Pos().y, 10.0f, 1e-4f);
  EXPECT_EQ(VoicesOf("line"), 1);
}

TEST_F(PencilTest, HideDuringADropKeepsTheDroppingFlagUntilTheNextLift) {
  pencil->SetStartPositionAndRotation({0, 0}, 0, 0, false);
  pencil->Drop({10, 0});
  s.Frames(5);
  pencil->Hide(0.6f);
  s.Seconds(1.0f);
  // Hide stops the drop before its completion can clear the flag. A set isDropping therefore does
  // not prove that a drop is still running.
  ExpectFlags(false, true, false);
  EXPECT_EQ(Pos(), pencil->hidePoint->transform().position());
  EXPECT_FALSE(LinePlaying());
  pencil->Lift({0, 0});
  ExpectFlags(false, false, true);
}

TEST_F(PencilTest, StartPlacementAtOnceLeavesNoMoveAndStopsTheLineSound) {
  pencil->SetStartPositionAndRotation({0, 0}, 0, 0, false);
  pencil->Drop({1, 1});
  s.Seconds(0.5f);
  ASSERT_TRUE(LinePlaying());
  pencil->SetStartPositionAndRotation({7, 8}, 30, 0, false);
  // A placement at once leaves the pencil in the lifted state, just as Lift does.
  ExpectFlags(false, false, true);
  EXPECT_FALSE(LinePlaying());
  EXPECT_EQ(Pos(), Vec3(7, 8, 0));
  EXPECT_EQ(pencil->rotationPivot->transform().localEulerAngles, Vec3(0, 0, 30));
  EXPECT_FALSE(pencil->liftDropTween.IsActive());
}

TEST_F(PencilTest, TimedStartPlacementWithOffsetUsesTheAxisBeforeTurning) {
  pencil->SetStartPositionAndRotation({0, 0}, 90, 0, false);  // right axis now (0, 1)
  // The target is worked out before the turn starts: (5, 5) plus 10 along (0, 1) gives (5, 15).
  // Using the axis after the turn would give (15, 5).
  pencil->SetStartPositionAndRotation({5, 5}, 0, 0.4f, true);
  EXPECT_TRUE(pencil->liftDropTween.IsActive());
  s.Seconds(0.5f);
  EXPECT_NEAR(Pos().x, 5.0f, 1e-4f);
  EXPECT_NEAR(Pos().y, 15.0f, 1e-4f);
  EXPECT_NEAR(pencil->rotationPivot->transform().localEulerAngles.z, 0.0f, 1e-4f);
  // The turn is not the kept tween: killing the move leaves a turn alone.
  pencil->SetStartPositionAndRotation({0, 0}, 40, 0.4f, false);
  s.Frames(3);
  // Stops the move after three frames, short of (0, 0), while the turn goes on to 40 degrees.
  pencil->KillTween();
  s.Seconds(0.5f);
  EXPECT_NEAR(pencil->rotationPivot->transform().localEulerAngles.z, 40.0f, 1e-4f);
  EXPECT_NE(Pos(), Vec3(0, 0, 0));
}

// Every move eases out quadratically: half-way through its time it has covered three quarters of the way
// (linear would be a half, out-cubic seven eighths).
TEST_F(PencilTest, MovesEaseOutQuadratically) {
  // The destination is asked for after the move has started. For the lift it includes the offset
  // of 10 along the unturned right axis, so (0, 20) becomes (10, 20).
  struct Case {
    const char* name;
    float seconds;
    void (*start)(PencilController&);
    Vec3 (*destination)(const PencilController&);
  };
  const Case cases[] = {
      {"drop", 0.3f, [](PencilController& p) { p.Drop({10, 0}); }, [](const PencilController&) { return Vec3(10, 0, 0); }},
      {"lift", 0.3f, [](PencilController& p) { p.Lift({0, 20}); }, [](const PencilController&) { return Vec3(10, 20, 0); }},
      {"hide", 0.6f, [](PencilController& p) { p.Hide(0.6f); },
       [](const PencilController& p) { return p.hidePoint->transform().position(); }},
      {"start placement", 0.6f, [](PencilController& p) { p.SetStartPositionAndRotation({-8, 6}, 0, 0.6f, false); },
       [](const PencilController&) { return Vec3(-8, 6, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the pencil back at the origin, unturned, so each case covers a known distance whatever
    // the one before it left.
    pencil->SetStartPositionAndRotation({0, 0}, 0, 0, false);
    const Vec3 from = Pos();
    c.start(*pencil);
    const Vec3 to = c.destination(*pencil);
    // Seconds times 30 is half the move in frames at 60 per second. A 0.3 s move gives 9 and the
    // extra tick makes 10.
    s.Frames(static_cast<int>(c.seconds * 30.0f + 0.5f) + 1);  // half its time, counted from the next tick
    const Vec3 want = from + (to - from) * 0.75f;
    // At half time the ease gives 1 - 0.5 * 0.5 = 0.75. The tolerance is 2% of the distance, too
    // narrow for a linear or cubic ease to pass.
    EXPECT_NEAR(Pos().x, want.x, 0.02f * Vec3::Distance(from, to));
    EXPECT_NEAR(Pos().y, want.y, 0.02f * Vec3::Distance(from, to));
    s.Seconds(c.seconds);
    EXPECT_NEAR(Pos().x, to.x, 1e-3f);
    EXPECT_NEAR(Pos().y, to.y, 1e-3f);
  }
}

// From 350° to 10° the pencil turns 20° through 0°, not 340° back through 180°.
TEST_F(PencilTest, TurnsTakeTheShortWay) {
  // Folds the angle into 0 to 360, so that 365 and 5 compare equal. The remainder keeps the sign
  // of its input, hence the extra turn for negative values.
  auto degrees = [this] {
    float z = std::fmod(pencil->rotationPivot->transform().localEulerAngles.z, 360.0f);
    return z < 0.0f ? z + 360.0f : z;
  };
  pencil->SetStartPositionAndRotation({0, 0}, 350, 0, false);
  pencil->SetAngle(10);
  s.Frames(16);  // half of 0.5 s after the first tick: three quarters of the 20° turn
  // Three quarters of the 20 degree turn is 15, and 350 + 15 = 365 folds to 5. The long way round
  // would be at 95 by now.
  EXPECT_NEAR(degrees(), 5.0f, 0.5f);
  s.Seconds(0.5f);
  EXPECT_NEAR(degrees(), 10.0f, 1e-3f);

  // A timed start placement turns the same way.
  pencil->SetStartPositionAndRotation({0, 0}, 350, 0, false);
  pencil->SetStartPositionAndRotation({0, 0}, 10, 0.4f, false);
  // Half of 0.4 s is 12 frames, plus the first tick.
  s.Frames(13);
  EXPECT_NEAR(degrees(), 5.0f, 0.5f);
}

TEST_F(PencilTest, ColouringSoundStartsOnceAndStopsOnlyWhenOn) {
  pencil->OnColorDrawOff();  // nothing to stop
  EXPECT_EQ(VoicesOf("color"), 0);
  // The call is repeated frame after frame, as while colouring goes on, and must not start another
  // voice each time.
  for (int i = 0; i < 5; ++i) {
    pencil->OnColorDrawOn();
    s.Frames(1);
  }
  EXPECT_EQ(VoicesOf("color"), 1);
  EXPECT_TRUE(pencil->isColorDrawSFXPlaying);
  pencil->OnColorDrawOff();
  EXPECT_FALSE(pencil->isColorDrawSFXPlaying);
  // Switching off pauses the source.
  EXPECT_TRUE(pencil->colorSFX->isPaused());
}

TEST_F(PencilTest, ModeScalesTheTranslationPivot) {
  struct Case {
    DrawMode mode;
    float scale;
  };
  // Line stands between the two enlarged modes, so the scale has to change in both directions.
  for (Case c : {Case{DrawMode::Color, 1.35f}, Case{DrawMode::Line, 1.0f}, Case{DrawMode::Gallery, 1.35f}}) {
    pencil->SetMode(c.mode);
    EXPECT_EQ(pencil->translationPivot->transform().localScale, Vec3(c.scale, c.scale, c.scale));
  }
  pencil->SetMode(static_cast<DrawMode>(7));
  EXPECT_EQ(pencil->translationPivot->transform().localScale, Vec3(1.35f, 1.35f, 1.35f));
}

TEST_F(PencilTest, ColourTintsTheTipAndPositionIsTheTranslationPivot) {
  pencil->SetColor({0.2f, 0.4f, 0.6f, 1});
  EXPECT_EQ(pencil->tipRenderer->color, Rgba(0.2f, 0.4f, 0.6f, 1));
  EXPECT_EQ(pencil->color, Rgba(0.2f, 0.4f, 0.6f, 1));
  pencil->SetPosition({-3, 9});
  EXPECT_EQ(pencil->GetPosition(), Vec2(-3, 9));
  EXPECT_EQ(Pos().z, 0.0f);
  pencil->SetAngle(350);
  s.Seconds(0.6f);
  // The raw angle is read here without folding, so the turn must finish on 350 itself and not on
  // the equivalent -10.
  EXPECT_NEAR(pencil->rotationPivot->transform().localEulerAngles.z, 350.0f, 1e-3f);
}

TEST_F(PencilTest, DestroyingThePencilDuringADropIsSafe) {
  pencil->Drop({4, 4});
  s.Frames(2);
  // The pencil pointer of the fixture dangles from here on; TearDown only touches the audio
  // backend.
  s.scene().DestroyImmediate(pencil->gameObject());
  s.Seconds(0.5f);  // the drop's completion must not run on the dead pencil
  SUCCEED();
}

}  // namespace
}  // namespace db
