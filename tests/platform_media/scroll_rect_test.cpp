// A scrolling list behind a mask: fingers drag it (taking the press from the button under them), it
// coasts after release, the wheel steps it, and what the mask hides is neither drawn nor hit.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/frame_loop.h"
#include "platform/media/input.h"
#include "platform/media/ui.h"
#include "platform/render/render.h"

namespace db {
namespace {

class ScrollRectTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  void SetUp() override {
    Input::Reset();
    Screen::SetResolution(1080, 1920);  // one canvas unit per pixel
    loop_ = std::make_unique<FrameLoop>(kStep);
    loop_->onInput = [] { Input::ProcessFrame(); };
    Scene& scene = loop_->scene();
    scene.CreateObject("events")->AddComponent<EventSystem>();
    GameObject* canvas = CreateUIObject(scene, "canvas");
    canvas->AddComponent<Canvas>();
    // A 600 × 600 view in the middle of the screen over a column of ten 200-unit rows.
    GameObject* view = CreateUIObject(scene, "view", canvas);
    auto* viewRect = view->GetComponent<RectTransform>();
    viewRect->sizeDelta = {600.0f, 600.0f};
    view->AddComponent<RectMask2D>();
    view->AddComponent<Image>()->color = {1, 1, 1, 0};
    GameObject* content = CreateUIObject(scene, "content", view);
    auto* contentRect = content->GetComponent<RectTransform>();
    contentRect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    contentRect->pivot = {0.5f, 1.0f};
    contentRect->sizeDelta = {0.0f, 2000.0f};
    for (int i = 0; i < 10; ++i) {
      GameObject* row = CreateUIObject(scene, "row", content);
      auto* rt = row->GetComponent<RectTransform>();
      rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
      rt->pivot = {0.5f, 1.0f};
      rt->sizeDelta = {600.0f, 200.0f};
      rt->SetAnchoredPosition({0.0f, -200.0f * static_cast<float>(i)});
      row->AddComponent<Image>();
      row->AddComponent<Button>()->onClick.AddListener([this, i] { clicks_.push_back(i); });
    }
    list_ = view->AddComponent<ScrollRect>();
    list_->content = contentRect;
    loop_->RunFrames(1);
  }
  void TearDown() override {
    loop_.reset();
    Input::Reset();
  }

  // Screen points (y up): the view spans 660..1260 in y, 240..840 in x.
  static Vec2 At(float y) { return {540.0f, y}; }
  void Drag(float fromY, float toY, int frames) {
    Input::QueueFingerDown(0, At(fromY));
    loop_->RunFrames(1);
    for (int f = 1; f <= frames; ++f) {
      Input::QueueFingerMove(0, At(fromY + (toY - fromY) * static_cast<float>(f) / static_cast<float>(frames)));
      loop_->RunFrames(1);
    }
    Input::QueueFingerUp(0, At(toY));
    loop_->RunFrames(1);
  }
  void Tap(float y) {
    Input::QueueFingerDown(0, At(y));
    loop_->RunFrames(1);
    Input::QueueFingerUp(0, At(y));
    loop_->RunFrames(2);
  }

  std::unique_ptr<FrameLoop> loop_;
  ScrollRect* list_ = nullptr;
  std::vector<int> clicks_;
};

TEST_F(ScrollRectTest, ADragMovesTheListWithoutClickingAndThenCoastsToAStop) {
  EXPECT_FLOAT_EQ(list_->maxOffset(), 1400.0f);
  Tap(1200.0f);
  EXPECT_EQ(clicks_, (std::vector<int>{0})) << "a tap still clicks the row under it";

  Drag(700.0f, 1000.0f, 6);  // a quick flick upwards
  EXPECT_TRUE(clicks_.size() == 1u) << "the drag took the press from the row";
  const float released = list_->offset();
  EXPECT_NEAR(released, 300.0f, 1.0f) << "the content followed the finger";
  EXPECT_GT(list_->velocity(), 0.0f);
  loop_->RunFrames(30);
  EXPECT_GT(list_->offset(), released + 50.0f) << "released, it coasts on";
  loop_->RunFrames(600);
  EXPECT_EQ(list_->velocity(), 0.0f) << "and slows to a stop";
  EXPECT_LE(list_->offset(), list_->maxOffset());

  list_->SetOffset(0.0f);
  Drag(1200.0f, 700.0f, 5);  // pulling down at the top goes nowhere
  EXPECT_EQ(list_->offset(), 0.0f);
}

TEST_F(ScrollRectTest, TheWheelStepsTheListWithinItsEnds) {
  Input::QueueWheel(At(900.0f), -2.0f);
  loop_->RunFrames(1);
  EXPECT_FLOAT_EQ(list_->offset(), 2.0f * list_->wheelStep);
  Input::QueueWheel(At(1500.0f), -2.0f);  // not over the list
  loop_->RunFrames(1);
  EXPECT_FLOAT_EQ(list_->offset(), 2.0f * list_->wheelStep);
  Input::QueueWheel(At(900.0f), 10.0f);
  loop_->RunFrames(1);
  EXPECT_EQ(list_->offset(), 0.0f);
  Input::QueueWheel(At(900.0f), -100.0f);
  loop_->RunFrames(1);
  EXPECT_EQ(list_->offset(), list_->maxOffset());
}

TEST_F(ScrollRectTest, WhatTheMaskHidesIsNeitherHitNorDrawn) {
  // Row 3 lies below the view (its top at 1260 - 600 = 660, outside the mask).
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  const Vec2 belowView{540.0f, 560.0f};
  EXPECT_TRUE(es->RaycastAll(belowView).empty()) << "row 3 is under the point, but masked";
  Input::QueueFingerDown(0, belowView);
  loop_->RunFrames(1);
  Input::QueueFingerUp(0, belowView);
  loop_->RunFrames(2);
  EXPECT_TRUE(clicks_.empty());

  bool sawMasked = false;
  for (const UiDrawItem& item : CollectUiDrawList(loop_->scene())) {
    if (!item.clipped) continue;
    sawMasked = true;
    EXPECT_EQ(item.clip, (Vec4{240.0f, 660.0f, 840.0f, 1260.0f}));
  }
  EXPECT_TRUE(sawMasked);

  list_->SetOffset(200.0f);  // row 3 now shows at the bottom of the view
  loop_->RunFrames(1);
  Tap(700.0f);
  EXPECT_EQ(clicks_, (std::vector<int>{3}));
}

}  // namespace
}  // namespace db
