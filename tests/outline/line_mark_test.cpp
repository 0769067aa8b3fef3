/*
 * Plays the show and hide animations of the start and end marks in a test scene and checks scale,
 * alpha and the active flag at chosen moments. Time passes only through Frames and Seconds, at 60
 * frames a second, so each expected value follows from a frame count. The fixture gives its mark
 * linear curves, which make the scale equal to the elapsed share of the one-second animation.
 */
#include "outline/line_mark.h"

#include <gtest/gtest.h>

#include "outline/end_line_mark.h"
#include "outline_fixture.h"

namespace db {
namespace {

using testing::OutlineScene;

class LineMarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* obj = s.scene().Instantiate(kStartLineMarkPrefab);
    mark = obj->GetComponent<LineMark>();
    ASSERT_NE(mark, nullptr);
    // Linear curves make the scale easy to predict mid-way.
    mark->showScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
    mark->hideScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
  }
  float Scale() const { return mark->transform().localScale.x; }
  float Alpha() const { return mark->spriteRendererIn->color.a; }
  bool Active() const { return mark->gameObject()->activeSelf(); }

  OutlineScene s;
  LineMark* mark = nullptr;
};

TEST_F(LineMarkTest, DelayedShowStaysInvisibleThenGrowsAndFadesIn) {
  mark->gameObject()->SetActive(false);
  mark->Show(0.3f);
  EXPECT_TRUE(Active());
  // 17 frames are 0.28 s, just short of the 0.3 s delay. The object is already active, so only
  // scale and alpha keep it invisible.
  s.Frames(17);
  EXPECT_EQ(Scale(), 0.0f);
  EXPECT_EQ(Alpha(), 0.0f);
  s.Frames(31);  // 0.5 s after the delay
  EXPECT_GT(Scale(), 0.3f);
  EXPECT_LT(Scale(), 0.7f);
  EXPECT_GT(Alpha(), 0.5f);  // out-quadratic is ahead of linear
  s.Seconds(1.0f);
  EXPECT_EQ(mark->transform().localScale, Vec3(1, 1, 1));
  EXPECT_EQ(mark->spriteRendererIn->color, Rgba(1, 1, 1, 1));
}

TEST_F(LineMarkTest, AnimatedHideOfANeverShownMarkPopsToFullThenEndsInactive) {
  mark->Hide(false);
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_EQ(Alpha(), 1.0f);
  s.Frames(30);
  EXPECT_GT(Scale(), 0.0f);
  EXPECT_LT(Scale(), 1.0f);
  EXPECT_TRUE(Active());
  // 61 frames in all, one more than the full second, so the end of the animation has surely run.
  s.Frames(31);
  EXPECT_EQ(Scale(), 0.0f);
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_FALSE(Active());
}

TEST_F(LineMarkTest, InstantHideStaysActiveAndAShowGrowsFromThere) {
  mark->Show(0);
  s.Seconds(1.2f);
  mark->Hide(true);
  EXPECT_EQ(mark->transform().localScale, Vec3(0, 0, 0));
  EXPECT_EQ(mark->spriteRendererIn->color, Rgba(1, 1, 1, 0));
  EXPECT_TRUE(Active());
  s.Seconds(2.0f);
  EXPECT_TRUE(Active());
  mark->Show(0);
  s.Seconds(1.2f);
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_EQ(Alpha(), 1.0f);
}

TEST_F(LineMarkTest, ShowDuringAHideIsNotDeactivatedByTheStaleFade) {
  mark->Hide(false);
  s.Frames(30);
  mark->Show(0);
  // The hide was half done and would have ended 0.5 s into this wait, switching the object off if
  // its fade were still alive.
  s.Seconds(2.0f);
  EXPECT_TRUE(Active());
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_EQ(Alpha(), 1.0f);
}

TEST_F(LineMarkTest, HideDuringADelayedShowCancelsTheShow) {
  mark->Show(0.5f);
  s.Frames(10);
  mark->Hide(true);
  // Long enough for the 0.5 s delay and the whole show, had it survived.
  s.Seconds(2.0f);
  EXPECT_EQ(Scale(), 0.0f);
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_FALSE(mark->tweenScale.IsActive());
  EXPECT_FALSE(mark->tweenFade.IsActive());
}

TEST_F(LineMarkTest, ShowScaleFollowsTheAuthoredCurve) {
  // A curve that holds 0 for the first half and then jumps: the scale must follow it, not out-quad.
  mark->showScaleCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5001f, 1, 0, 0}, {1, 1, 0, 0}});
  mark->Show(0);
  s.Frames(24);  // 0.4 s
  // An out-quadratic ease would already be at 1 - 0.6² = 0.64 here.
  EXPECT_NEAR(Scale(), 0.0f, 1e-3f);
  s.Frames(12);  // 0.6 s
  EXPECT_NEAR(Scale(), 1.0f, 1e-3f);
}

TEST(EndLineMark, AnimatesFromItsCurrentStateAndDeactivatesAfterAHide) {
  OutlineScene s;
  GameObject* obj = s.scene().CreateObject("end");
  GameObject* in = s.scene().CreateObject("in", obj);
  auto* mark = obj->AddComponent<EndLineMark>();
  mark->spriteRendererIn = in->AddComponent<SpriteRenderer>();
  mark->spriteRendererIn->color = {1, 1, 1, 0.5f};
  obj->transform().localScale = {0.5f, 0.5f, 0.5f};
  obj->SetActive(false);

  mark->Show(0.2f);
  EXPECT_TRUE(obj->activeSelf());
  // 0.1 s, half of the delay.
  s.Frames(6);
  EXPECT_EQ(obj->transform().localScale.x, 0.5f);  // not reset, only animated after the delay
  EXPECT_EQ(mark->spriteRendererIn->color.a, 0.5f);
  s.Seconds(1.5f);
  EXPECT_EQ(obj->transform().localScale, Vec3(1, 1, 1));
  EXPECT_EQ(mark->spriteRendererIn->color.a, 1.0f);

  mark->Hide(0.1f);
  // Delay and animation end at 1.1 s: still active at 1.0 s, inactive by 1.3 s.
  s.Seconds(1.0f);
  EXPECT_TRUE(obj->activeSelf());
  s.Seconds(0.3f);
  EXPECT_FALSE(obj->activeSelf());
  EXPECT_EQ(obj->transform().localScale, Vec3(0, 0, 0));
}

}  // namespace
}  // namespace db
