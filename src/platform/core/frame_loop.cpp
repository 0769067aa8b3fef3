#include "platform/core/frame_loop.h"

#include <algorithm>

#include "platform/core/main_thread.h"

namespace db {

void FrameLoop::Frame(float realDelta) {
  scene_.time().Advance(std::clamp(realDelta, 0.0f, kMaxDelta));
  if (onInput) onInput();
  // Continuations of work that finished on other threads (remote fetches, uploads).
  MainThread::RunPending();
  scene_.RunUpdate();
  scene_.RunRoutines();
  scene_.RunTweens();
  scene_.RunLateUpdate();
  scene_.EndFrame();
  if (onRender) onRender();
}

void FrameLoop::Step() {
  // A worker ends on its own timeout; the bound here only keeps a lost end from stopping the run.
  MainThread::WaitForAwaited(kAwaitedWorkLimitSeconds);
  Frame(fixedStep_);
}

void FrameLoop::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Step();
}

bool FrameLoop::RunUntil(const std::function<bool()>& pred, float timeoutSeconds) {
  const double end = scene_.time().unscaledTime + timeoutSeconds;
  while (!pred()) {
    if (scene_.time().unscaledTime >= end - 1e-9) return false;
    Step();
  }
  return true;
}

}  // namespace db
