/*
 * Drives MoveAlongPath over small polylines and checks where it stands after each advance. A table
 * pairs every polyline with steps and the state expected after each of them, and one loop replays
 * it with a fresh walker per case. Two more tests cover restarting a finished walk and paths with
 * fewer than two points. The walker is given a pointer to the points, so it is set first,
 * SetAsStartPoint comes before the first Step, and the vector has to stay alive throughout.
 */
#include "outline/move_along_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace db {
namespace {

// State expected after one step. The three optionals are left empty for steps that complete the
// walk, and the replay loop then skips those checks.
struct Expect {
  float step;
  Vec2 position;
  bool completed;
  std::optional<int> segment;  // currentIndex after the step
  std::optional<float> remaining;
  std::optional<float> along;  // currentLength
};

struct WalkCase {
  std::string name;
  std::vector<Vec2> points;
  std::vector<Expect> steps;
};

// Each case walks one polyline step by step and checks where the walker is after every step.
const std::vector<WalkCase>& Cases() {
  // In the L shape the 0.25 step starts on the vertex (1, 0) with nothing remaining on segment 0,
  // so all of it goes into segment 1: 0.25 along, 0.75 remaining. In the case with several
  // vertices, 2.5 is used up as 1 + 1 + 0.5, which ends half-way along segment 2 at (1.5, 1).
  static const std::vector<WalkCase> cases = {
      {"LShapeStepByStep",
       {{0, 0}, {1, 0}, {1, 1}},
       {{0.5f, {0.5f, 0}, false, 0, 0.5f, 0.5f},
        {0.5f, {1, 0}, false, 0, 0.0f, 1.0f},  // landing on a vertex stays on the segment
        {0.25f, {1, 0.25f}, false, 1, 0.75f, 0.25f},
        {1.0f, {1, 1}, true, {}, {}, {}}}},
      {"OneStepLongerThanThePath", {{0, 0}, {3, 0}, {3, 4}}, {{100.0f, {3, 4}, true, {}, {}, {}}}},
      {"OneStepCrossesSeveralVertices",
       {{0, 0}, {1, 0}, {1, 1}, {2, 1}},
       {{2.5f, {1.5f, 1}, false, 2, 0.5f, 0.5f}}},
      {"ZeroLengthSegmentIsCrossedNotRestedOn",
       {{0, 0}, {1, 0}, {1, 0}, {2, 0}},
       {{1.0f, {1, 0}, false, 0, 0.0f, 1.0f}, {0.5f, {1.5f, 0}, false, 2, 0.5f, 0.5f}}},
      {"EqualFirstVerticesStartOnZeroSegment",
       {{0, 0}, {0, 0}, {0, 2}},
       {{0.0f, {0, 0}, false, 0, 0.0f, 0.0f}, {0.5f, {0, 0.5f}, false, 1, 1.5f, 0.5f}}},
      {"TwoVerticesCompleteOnlyPastTheEnd",
       {{0, 0}, {2, 0}},
       {{2.0f, {2, 0}, false, 0, 0.0f, 2.0f}, {0.001f, {2, 0}, true, {}, {}, {}}}},
      {"StepAfterCompletionChangesNothing",
       {{0, 0}, {2, 0}},
       {{5.0f, {2, 0}, true, {}, {}, {}}, {1.0f, {2, 0}, true, {}, {}, {}}}},
      {"NegativeStepIsIgnored", {{0, 0}, {2, 0}}, {{1.0f, {1, 0}, false, 0, 1.0f, 1.0f}, {-0.5f, {1, 0}, false, 0, 1.0f, 1.0f}}},
  };
  return cases;
}

TEST(MoveAlongPath, WalksByArcLengthAsTabled) {
  for (const WalkCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    MoveAlongPath walker;
    walker.points = &c.points;
    walker.SetAsStartPoint();
    ASSERT_EQ(walker.currentPosition, c.points[0]);
    ASSERT_FALSE(walker.isCompleted);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Expect& e = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + " by " + std::to_string(e.step));
      walker.Step(e.step);
      EXPECT_NEAR(walker.currentPosition.x, e.position.x, 1e-5f);
      EXPECT_NEAR(walker.currentPosition.y, e.position.y, 1e-5f);
      EXPECT_EQ(walker.isCompleted, e.completed);
      if (e.segment) {
        EXPECT_EQ(walker.currentIndex, *e.segment);
      }
      if (e.remaining) {
        EXPECT_NEAR(walker.remainingLength, *e.remaining, 1e-5f);
      }
      if (e.along) {
        EXPECT_NEAR(walker.currentLength, *e.along, 1e-5f);
      }
      if (!walker.isCompleted) {
        // The invariant of a walk in progress.
        Vec2 expected = walker.startPoint + walker.currentDirection * walker.currentLength;
        // After the third step of the L shape this reads (1, 0) + (0, 1) * 0.25 = (1, 0.25). The
        // case that starts on a zero-length segment also needs a finite direction here, because
        // NaN times a length of 0 is still NaN and would fail the comparison.
        EXPECT_NEAR(walker.currentPosition.x, expected.x, 1e-5f);
        EXPECT_NEAR(walker.currentPosition.y, expected.y, 1e-5f);
        EXPECT_NEAR(walker.remainingLength + walker.currentLength,
                    Vec2::Distance(walker.startPoint, walker.endPoint), 1e-5f);
      }
    }
  }
}

TEST(MoveAlongPath, SetAsStartPointRestartsACompletedWalk) {
  std::vector<Vec2> pts{{0, 0}, {0, 3}, {4, 3}};
  MoveAlongPath walker;
  walker.points = &pts;
  walker.SetAsStartPoint();
  EXPECT_EQ(walker.lastIndex, 2);
  EXPECT_EQ(walker.currentDirection, Vec2(0, 1));
  EXPECT_FLOAT_EQ(walker.remainingLength, 3.0f);
  walker.Step(100.0f);
  ASSERT_TRUE(walker.isCompleted);
  walker.SetAsStartPoint();
  EXPECT_FALSE(walker.isCompleted);
  EXPECT_EQ(walker.currentPosition, Vec2(0, 0));
  EXPECT_EQ(walker.currentIndex, 0);
  EXPECT_EQ(walker.nextIndex, 1);
  // The first segment takes 3 of the 4 units and the last one runs along the second from (0, 3),
  // giving (1, 3). State left over from the finished walk would show up as another position.
  walker.Step(4.0f);
  EXPECT_NEAR(walker.currentPosition.x, 1.0f, 1e-5f);
  EXPECT_NEAR(walker.currentPosition.y, 3.0f, 1e-5f);
}

TEST(MoveAlongPath, PathsTooShortToWalkAreDoneWhereTheyStart) {
  std::vector<Vec2> one{{2, 5}};
  std::vector<Vec2> none;
  for (const std::vector<Vec2>* pts : {&one, &none}) {
    MoveAlongPath walker;
    walker.points = pts;
    walker.SetAsStartPoint();
    EXPECT_TRUE(walker.isCompleted);
    // With no points at all there is nothing to stand on, so the position is expected to be a
    // default Vec2.
    EXPECT_EQ(walker.currentPosition, pts->empty() ? Vec2{} : (*pts)[0]);
    walker.Step(1.0f);  // must not read past the points
    EXPECT_TRUE(walker.isCompleted);
  }
}

}  // namespace
}  // namespace db
