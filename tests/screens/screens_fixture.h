// The panels as the game builds them (without art), on a simulated clock and a screen of a chosen size,
// with the profile, the switches and the audio settings fresh for every test and a mixer of the test's
// own.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/frame_loop.h"
#include "platform/media/input.h"
#include "platform/media/ui.h"
#include "platform/render/render.h"
#include "profile/profile_fixture.h"

namespace db::testing {

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    mixer.UseForAudioSettings();
    Screen::SetResolution(1080, 1920);
    scene().CreateObject("EventSystem")->AddComponent<EventSystem>();
    canvas = CreateUIObject(scene(), "Canvas");
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override {
    ResetProcessState();
    Screen::SetResolution(1080, 1920);
  }

  Scene& scene() { return loop.scene(); }
  void Frames(int n) { loop.RunFrames(n); }
  void Seconds(float s) { loop.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

  // A tap at the centre of the object's rectangle, through the event system as a finger would.
  void Tap(const GameObject* obj) {
    Vec2 at = obj->GetComponent<RectTransform>()->ScreenCenter();
    EventSystem::Dispatch({PointerEvent::Type::Down, 0, at});
    EventSystem::Dispatch({PointerEvent::Type::Up, 0, at});
  }

  // Frames until `pred` holds; the seconds it took, or -1 after `limit`.
  float TimeUntil(const std::function<bool()>& pred, float limit) {
    for (int f = 1; f <= static_cast<int>(limit * 60.0f); ++f) {
      Frames(1);
      if (pred()) return static_cast<float>(f) / 60.0f;
    }
    return -1.0f;
  }

  FrameLoop loop;
  TestMixer mixer{-12.0f};
  GameObject* canvas = nullptr;
};

}  // namespace db::testing
