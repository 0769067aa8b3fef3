// The frame loop: owns the scene and runs one frame in a fixed order — input, work posted to the main
// thread, Update, routines, tweens, LateUpdate, end-of-frame destroys and reloads, render. Headless
// runs and tests step it with a fixed delta, so a run is deterministic; the window loop hands it real
// elapsed time.
#pragma once

#include <functional>

#include "platform/core/scene.h"

namespace db {

class FrameLoop {
 public:
  static constexpr float kDefaultStep = 1.0f / 60.0f;
  // Longest frame a real-time loop lets through, so a stall does not make everything jump.
  static constexpr float kMaxDelta = 1.0f / 3.0f;
  // Longest real time a simulated-clock frame waits for awaited work (see MainThread).
  static constexpr double kAwaitedWorkLimitSeconds = 60.0;

  explicit FrameLoop(float fixedStep = kDefaultStep) : fixedStep_(fixedStep) {}

  Scene& scene() { return scene_; }
  float fixedStep() const { return fixedStep_; }
  void SetFixedStep(float step) { fixedStep_ = step; }

  // Platform hooks: input is pumped before any Update, render runs last.
  std::function<void()> onInput;
  std::function<void()> onRender;

  // One frame that lasted `realDelta` seconds of real time.
  void Frame(float realDelta);
  // One frame of the fixed step, on the simulated clock. Work that other threads were asked for and
  // the main thread awaits (a remote fetch) is waited for first, so a run is the same however fast
  // those threads are.
  void Step();
  void RunFrames(int count);
  // Steps until `pred` holds (tested before each frame) or `timeoutSeconds` of unscaled time pass.
  // Returns whether the predicate held.
  bool RunUntil(const std::function<bool()>& pred, float timeoutSeconds);

 private:
  Scene scene_;
  float fixedStep_;
};

}  // namespace db
