// The frame's clocks. Scaled game time drives deltaTime, routines and tweens; unscaled real time is
// there for what must run while the game is slowed or paused. Headless runs advance both by a fixed step.
#pragma once

#include <cstdint>

namespace db {

struct Time {
  float deltaTime = 0.0f;          // scaled seconds since the previous frame
  float unscaledDeltaTime = 0.0f;  // real seconds since the previous frame
  double time = 0.0;               // scaled seconds since start
  double unscaledTime = 0.0;       // real seconds since start
  float timeScale = 1.0f;
  std::int64_t frameCount = 0;
  int targetFrameRate = 60;        // asked for by the game; the window loop paces itself by it

  // Moves both clocks on by one frame of `realDelta` real seconds.
  void Advance(float realDelta) {
    unscaledDeltaTime = realDelta;
    deltaTime = realDelta * timeScale;
    unscaledTime += realDelta;
    time += deltaTime;
    ++frameCount;
  }
};

}  // namespace db
