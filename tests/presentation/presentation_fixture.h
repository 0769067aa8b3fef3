// A scene stepped like the game's (1/60 s frames) on a screen of a chosen size, restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/frame_loop.h"
#include "platform/render/render.h"
#include "platform/media/ui.h"

namespace db::testing {

class SceneTest : public ::testing::Test {
 protected:
  void TearDown() override { Screen::SetResolution(1080, 1920); }

  Scene& scene() { return loop.scene(); }
  void Frames(int n) { loop.RunFrames(n); }
  // Runs frames of 1/60 s until at least `seconds` have passed.
  void Seconds(float seconds) { loop.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  GameObject* MakeCanvas() {
    GameObject* obj = CreateUIObject(scene(), "Canvas");
    obj->AddComponent<Canvas>();
    return obj;
  }

  // A UI element under `parent` with the given anchors (both corners), position and size.
  RectTransform* MakeRect(GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size = {10.0f, 10.0f}) {
    GameObject* obj = CreateUIObject(scene(), "Rect", parent);
    auto* rt = obj->GetComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(position);
    return rt;
  }

  FrameLoop loop;
};

}  // namespace db::testing
