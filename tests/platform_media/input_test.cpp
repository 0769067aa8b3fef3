// Touch input: the frame's touch list and its phases, built from queued pointer events.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/media/input.h"

namespace db {
namespace {

// Input keeps its state in statics, so it is reset on both sides of a test: no finger or queued
// event may pass from one test to the next.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, TouchMovesThroughItsPhasesAndLeavesAfterItsLastFrame) {
  // Queued events show in the touch list only after ProcessFrame; one call stands for one frame.
  Input::QueueFingerDown(0, {10, 20});
  Input::ProcessFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{10, 20}));

  // A frame without events still advances the phase, here from Began to Stationary.
  Input::ProcessFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

  Input::QueueFingerMove(0, {15, 20});
  Input::QueueFingerMove(0, {18, 24});
  Input::ProcessFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta runs from the last frame's position: (18, 24) - (10, 20) = (8, 4). The last move
  // alone would give (3, 4).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{8, 4})) << "both moves of the frame add up";

  Input::QueueFingerUp(0, {18, 24});
  Input::ProcessFrame();
  ASSERT_EQ(Input::touchCount(), 1) << "still listed in the frame it ends";
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Input::ProcessFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ATapWithinOneFrameIsStillSeenOnce) {
  Input::QueueFingerDown(0, {1, 1});
  Input::QueueFingerUp(0, {1, 1});
  Input::ProcessFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  // Began is skipped when down and up share a frame, so code that waits for Began alone misses
  // such a tap.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Input::ProcessFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingersKeepLandingOrderAndIdsAndBadEventsAreIgnored) {
  Input::QueueFingerDown(3, {30, 0});
  Input::QueueFingerDown(1, {10, 0});
  Input::QueueFingerDown(3, {99, 99});  // already down
  Input::QueueFingerMove(7, {5, 5});    // never went down
  Input::QueueFingerUp(8, {5, 5});
  Input::ProcessFrame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  // The second down for finger 3 did not move the touch to (99, 99).
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{30, 0}));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  // GetTouch takes a place in the list, not a finger id, and throws outside 0..touchCount() - 1.
  // FindTouch searches by id and reports a missing finger through its result.
  EXPECT_THROW(Input::GetTouch(2), std::out_of_range);
  EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);
  Touch t;
  EXPECT_TRUE(Input::FindTouch(1, t));
  EXPECT_FALSE(Input::FindTouch(7, t));
}

TEST_F(InputTest, FreeFingerIdsAndCancellingEveryFinger) {
  EXPECT_EQ(Input::LowestFreeFingerId(), 0);
  Input::QueueFingerDown(0, {0, 0});
  EXPECT_EQ(Input::LowestFreeFingerId(), 1) << "pending downs count";
  Input::ProcessFrame();
  // Down for 1 and up for 0 are both still queued here; the free id is worked out from the touches
  // together with the queue.
  Input::QueueFingerDown(1, {0, 0});
  Input::QueueFingerUp(0, {0, 0});
  EXPECT_EQ(Input::LowestFreeFingerId(), 0) << "a pending lift frees the id";
  Input::ProcessFrame();
  Input::QueueCancelAll();
  Input::ProcessFrame();
  for (int i = 0; i < Input::touchCount(); ++i) EXPECT_EQ(Input::GetTouch(i).phase, TouchPhase::Canceled);
  Input::ProcessFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchUtilityCountsTouchesAndKeepsItsFlag) {
  EXPECT_TRUE(TouchUtility::Enabled());
  TouchUtility::SetEnabled(false);
  Input::QueueFingerDown(0, {0, 0});
  Input::ProcessFrame();
  EXPECT_EQ(TouchUtility::TouchCount(), 1) << "the flag is not consulted";
  EXPECT_FALSE(TouchUtility::TouchedUI()) << "no event system: never over UI";
  // The flag is static and expected to be true at the start of this test, so it is switched back
  // on.
  TouchUtility::SetEnabled(true);
}

}  // namespace
}  // namespace db
