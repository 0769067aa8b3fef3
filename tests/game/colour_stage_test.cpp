// The colour stage as a finger drives it: the pencil follows the finger's motion amplified and with a
// lag, paints what it travels, dabs while it rests, and stays inside a bounded area.
#include <cmath>

#include "play_fixture.h"

namespace db::testing {
namespace {

class ColourStage : public PlayTest {
 protected:
  // Starts a picture, traces it and picks colour A of the first area.
  void StartColouring(PictureSpec picture) {
    Start({std::move(picture)});
    TraceAll();
    Choose(0);
  }

  // A screen point over the picture, `offset` pixels from the middle of the screen.
  Vec2 At(Vec2 offset) const { return FreeScreenPoint() + offset; }
};

TEST_F(ColourStage, ANewTouchNeverMovesThePencilAndDabsAtIt) {
  StartColouring(Strip(1, 2));
  const Vec2 rest = pencil()->GetPosition();
  EXPECT_NEAR(Vec2::Distance(rest, area()->startPos), 0.0f, 1e-3f) << "the pencil waits on the start point";
  Down(At({300.0f, -400.0f}));  // far from the pencil
  Step();
  EXPECT_EQ(pencil()->GetPosition(), rest);
  EXPECT_NEAR(area()->drawLength, Script::kColorDabLength, 1e-5f);
  Step(10);  // holding still keeps dabbing
  EXPECT_EQ(pencil()->GetPosition(), rest);
  EXPECT_NEAR(area()->drawLength, 11 * Script::kColorDabLength, 1e-4f);
  Up(At({300.0f, -400.0f}));
  Step(2);
  EXPECT_EQ(script()->touchFrameIndex, 0);
}

TEST_F(ColourStage, ThePencilChasesAQuarterMoreThanTheFingerMovedAtTenPerSecond) {
  StartColouring(Strip(1, 2));
  const Vec2 start = At({0.0f, 0.0f});
  Down(start);
  Step();
  const Vec2 p0 = pencil()->GetPosition();
  const Vec2 target0 = script()->pencilTargetPosition;
  const Vec2 moved = At({40.0f, 25.0f});
  const Vec2 fingerDelta = WorldOf(moved) - WorldOf(start);
  const float before = area()->drawLength;
  Move(moved);
  Step();
  const Vec2 target = script()->pencilTargetPosition;
  EXPECT_NEAR(target.x, target0.x + fingerDelta.x * 1.25f, 1e-3f);
  EXPECT_NEAR(target.y, target0.y + fingerDelta.y * 1.25f, 1e-3f);
  // One frame of 1/60 s covers a sixth of the way.
  const Vec2 p1 = pencil()->GetPosition();
  const Vec2 expected = p0 + (target - p0) * (kStep * 10.0f);
  EXPECT_NEAR(p1.x, expected.x, 1e-3f);
  EXPECT_NEAR(p1.y, expected.y, 1e-3f);
  EXPECT_NEAR(area()->drawLength - before, Vec2::Distance(p0, p1), 1e-3f) << "the travelled segment is painted";

  // A frame of 0.1 s or more lands on the target at once.
  loop_->Frame(0.1f);
  EXPECT_NEAR(Vec2::Distance(pencil()->GetPosition(), target), 0.0f, 1e-3f);
  Up(moved);
}

TEST_F(ColourStage, MovesOfATenthOfAUnitOrLessPaintADabInstead) {
  StartColouring(Strip(1, 2));
  Down(At({0.0f, 0.0f}));
  Step();
  // A finger move worth 0.07 world units brings the pencil less than 0.1 closer per frame.
  const float unitsPerPixel = Vec2::Distance(WorldOf(At({0.0f, 0.0f})), WorldOf(At({1.0f, 0.0f})));
  Move(At({0.07f / 1.25f / unitsPerPixel, 0.0f}));
  const Vec2 p0 = pencil()->GetPosition();
  const float before = area()->drawLength;
  Step();
  EXPECT_LT(Vec2::Distance(p0, pencil()->GetPosition()), 0.1f);
  EXPECT_NEAR(area()->drawLength - before, 0.1f, 1e-5f) << "a dab, not the short segment";
  Up(At({0.0f, 0.0f}));
}

TEST_F(ColourStage, ABoundedAreaHoldsThePencilOnItsBorder) {
  PictureSpec p = Strip(1, 2);
  p.useColorBound = true;
  StartColouring(p);
  ASSERT_TRUE(area()->polygonCollider2D);
  const float rightEdge = area()->center.x + area()->size.x * 0.5f;
  Down(At({0.0f, 0.0f}));
  Step();
  Move(At({Screen::width() * 0.45f, 0.0f}));  // far to the right, out of the area
  Step(60);
  EXPECT_NEAR(script()->pencilTargetPosition.x, rightEdge, 0.05f);
  EXPECT_LE(pencil()->GetPosition().x, rightEdge + 0.05f);
  Up(At({0.0f, 0.0f}));
}

TEST_F(ColourStage, NothingIsDrawnBeforeTheColourIsChosen) {
  Start({Strip(1, 2)});
  TraceAll();
  EXPECT_FALSE(script()->canDraw);
  Down(At({0.0f, 0.0f}));
  Step(30);
  EXPECT_FLOAT_EQ(area()->drawLength, 0.0f);
  Up(At({0.0f, 0.0f}));
  Step(2);
  // Drawing is enabled 0.6 s after the choice.
  ASSERT_TRUE(RunScript(json::array({{{"tap", "imageColorButtonB"}}})));
  EXPECT_FALSE(script()->canDraw);
  StepSeconds(0.5f);
  EXPECT_FALSE(script()->canDraw);
  ASSERT_TRUE(RunUntil([this] { return script()->canDraw; }, 0.2f));
  EXPECT_EQ(pencil()->color, (Rgba{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(script()->textureDrawMaterial->GetColor(script()->shaderId_Color), (Rgba{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(script()->colorDrawMaterial->GetColor(script()->shaderId_Color), (Rgba{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(pencil()->translationPivot->transform().localScale.x, 1.35f);
}

TEST_F(ColourStage, CoveringOffersDoneAndConfirmingFillsAndMovesOn) {
  StartColouring(Strip(1, 3));
  ColorArea* first = area();
  const int words = script()->coolEffect->currentWordIndex;
  ASSERT_TRUE(RunScript(json::array({{{"scribble", "area"}}, {{"until", "done_button_shown"}}})));
  EXPECT_TRUE(first->isCompleted);
  EXPECT_TRUE(first->runtimeAreaPoints.empty());
  EXPECT_FALSE(first->isFilled);
  ASSERT_TRUE(RunScript(json::array({{{"tap", "buttonDone"}}, {{"until", "colour_buttons_shown"}}})));
  EXPECT_TRUE(first->isFilled);
  EXPECT_EQ(script()->currentColorAreaIndex(), 1);
  EXPECT_EQ(script()->coolEffect->currentWordIndex, words + 1) << "a praise word over the finished area";
  EXPECT_FALSE(hud()->drawColorDoneButton->gameObject()->activeSelf());
}

}  // namespace
}  // namespace db::testing
