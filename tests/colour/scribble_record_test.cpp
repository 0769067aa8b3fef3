// What a colour area keeps of its strokes so that it can paint them again after a restart.
#include "colour/scribble_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colour/color_area.h"
#include "colour/colour_prefabs.h"
#include "colour/segment.h"
#include "platform/core/device.h"

namespace db {
namespace {

float DistanceToPolyline(Vec2 p, const std::vector<Vec2>& line) {
  float best = 1e9f;
  for (std::size_t i = 1; i < line.size(); ++i) best = std::min(best, Segment::Between(line[i - 1], line[i]).GetDistance(p));
  return best;
}

// A pencil scribbling to and fro, a frame at a time, with a few frames resting (the game draws a tiny
// dab to the right then), lifted once and put down far away.
TEST(ScribbleRecord, JoinsMovesIntoPolylinesThatStayOnThePathAndSkipRestingFrames) {
  ScribbleRecord r;
  std::vector<Vec2> path;
  for (int i = 0; i <= 1000; ++i) path.push_back({40.0f * std::sin(static_cast<float>(i) * 0.01f), 0.1f * static_cast<float>(i)});
  for (std::size_t i = 1; i < path.size(); ++i) r.Add(path[i - 1], path[i]);
  for (int i = 0; i < 30; ++i) r.Add(path.back(), path.back() + Vec2{0.1f, 0.0f});  // resting
  const std::size_t afterRest = r.pointCount();
  r.Add({200, 200}, {203, 204});  // put down elsewhere

  ASSERT_EQ(r.strokes().size(), 2u);
  const auto& line = r.strokes()[0];
  EXPECT_EQ(line.front(), path.front());
  EXPECT_LT(Vec2::Distance(line.back(), path.back()), 0.2f) << "the polyline ends where the pencil rests";
  EXPECT_LT(line.size(), path.size() / 2) << "points a unit apart on a gentle curve are not all kept";
  for (Vec2 p : path) EXPECT_LT(DistanceToPolyline(p, line), 0.2f);
  EXPECT_LE(afterRest, line.size() + 1) << "resting frames add no point";
  EXPECT_EQ(r.strokes()[1], (std::vector<Vec2>{{200, 200}, {203, 204}}));
  EXPECT_EQ(r.pointCount(), line.size() + 2);
}

TEST(ScribbleRecord, StaysUnderItsCapByThinningAndKeepsEveryStrokesEnds) {
  ScribbleRecord r;
  // A long zigzag of 1.5-unit moves: every move is kept until the cap.
  Vec2 at{0, 0};
  std::vector<Vec2> turns;
  for (int i = 0; i < 3 * static_cast<int>(ScribbleRecord::kMaxPoints); ++i) {
    const Vec2 next = at + Vec2{1.5f, (i / 20) % 2 == 0 ? 0.5f : -0.5f};
    r.Add(at, next);
    at = next;
    ASSERT_LE(r.pointCount(), ScribbleRecord::kMaxPoints) << i;
  }
  ASSERT_EQ(r.strokes().size(), 1u);
  EXPECT_EQ(r.strokes()[0].front(), Vec2(0, 0));
  EXPECT_EQ(r.strokes()[0].back(), at);
  EXPECT_GT(r.pointCount(), ScribbleRecord::kMaxPoints / 4);

  // Separate two-point strokes cannot be thinned: the oldest give way, the newest stay.
  ScribbleRecord dabs;
  for (int i = 0; i < static_cast<int>(ScribbleRecord::kMaxPoints); ++i) {
    const Vec2 p{static_cast<float>(i) * 10.0f, 0};
    dabs.Add(p, p + Vec2{0.1f, 0});
  }
  EXPECT_LE(dabs.pointCount(), ScribbleRecord::kMaxPoints);
  EXPECT_EQ(dabs.strokes().back().front(), Vec2((ScribbleRecord::kMaxPoints - 1) * 10.0f, 0));
}

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetResolution(1080, 1920);
    RenderDevice::SetCurrent(&device);
    assets = MakeColourAssets(nullptr, nullptr);
    RegisterColourPrefabs(scene, assets);
  }
  void TearDown() override { RenderDevice::SetCurrent(nullptr); }
  ColorArea* NewArea() {
    ColorArea* a = scene.Instantiate(kColorAreaPrefab)->GetComponent<ColorArea>();
    a->Initialize(std::vector<Vec2>{{0, 0}, {0, 60}, {60, 60}, {60, 0}}, false);
    // Two coverage points share a place: each is reached on its own.
    a->SetAreaPoints(std::vector<Vec2>{{10, 10}, {50, 10}, {10, 10}, {50, 50}, {30, 30}});
    return a;
  }
  Scene scene;
  RecordingRenderDevice device;
  ColourAssets assets;
};

// The strokes and reached points of one area, given to a fresh one, paint the same marks full grown
// and leave the same coverage pending; the restored strokes themselves reach nothing.
TEST_F(RestoreTest, AFreshAreaTakesTheStrokesAndReachedPointsOfAnother) {
  ColorArea* played = NewArea();
  played->Draw({5, 5}, {15, 12});  // reaches both (10, 10)
  played->Draw({15, 12}, {45, 12});
  played->Draw({45, 12}, {80, 12});  // leaves the box: noted at its edge
  EXPECT_EQ(played->ReachedAreaPoints(), (std::vector<int>{0, 1, 2}));
  const std::vector<std::vector<Vec2>> strokes = played->scribbles.strokes();
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].back(), Vec2(60 + ColorArea::kScribbleMargin, 12));

  ColorArea* resumed = NewArea();
  const std::vector<int> reached = played->ReachedAreaPoints();
  resumed->RestoreScribbles(strokes, reached);
  EXPECT_EQ(resumed->ReachedAreaPoints(), reached);
  EXPECT_EQ(resumed->runtimeAreaPoints.size(), 2u);
  EXPECT_FALSE(resumed->isCompleted);
  EXPECT_EQ(resumed->scribbles.strokes(), strokes);
  ASSERT_FALSE(resumed->tempDrawSegments.empty());
  for (const auto& s : resumed->tempDrawSegments) {
    EXPECT_EQ(s.t, 1.0f);
    EXPECT_LE(Vec2::Distance(s.p1, s.p2), ColorArea::kMaxSegmentLength + 1e-4f);
  }
  float length = 0.0f;
  for (std::size_t i = 1; i < strokes[0].size(); ++i) length += Vec2::Distance(strokes[0][i - 1], strokes[0][i]);
  EXPECT_NEAR(resumed->drawLength, length, 1e-3f);
  EXPECT_NEAR(resumed->drawLength, played->drawLength - (80.0f - 60.0f - ColorArea::kScribbleMargin), 1e-3f);

  // What is missing is reached as before, and the last point completes it.
  resumed->Draw({30, 20}, {30, 45});
  EXPECT_FALSE(resumed->isCompleted);
  resumed->Draw({30, 45}, {50, 45});
  EXPECT_TRUE(resumed->isCompleted);

  // Every point reached and strokes given: complete at once, waiting for the done button.
  ColorArea* full = NewArea();
  full->RestoreScribbles(strokes, std::vector<int>{0, 1, 2, 3, 4});
  EXPECT_TRUE(full->isCompleted);
}

}  // namespace
}  // namespace db
