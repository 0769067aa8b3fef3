// Work handed to the main thread from elsewhere: a client that finishes on a worker thread (a remote
// fetch, an upload) posts its continuation here, and the frame loop runs everything posted at the start
// of the next frame, before any Update. Post is safe from any thread; RunPending is the main thread's.
#pragma once

#include <cstddef>
#include <functional>

namespace db {

class MainThread {
 public:
  static void Post(std::function<void()> fn);
  // Runs what was posted before the call, in posting order; work posted meanwhile waits for the next
  // call. Returns how many ran.
  static std::size_t RunPending();
  static std::size_t PendingCount();
  // Drops everything posted (tests).
  static void Clear();

  // Work whose completion a run on a simulated clock waits for: a client marks the start before its
  // worker begins and the end after the worker has posted its completion. Without this a headless run,
  // whose frames cost microseconds, would see a loopback fetch land after a number of frames that
  // depends only on how busy the machine is.
  static void BeginAwaited();
  static void EndAwaited();
  // Blocks until no awaited work is running, or `maxSeconds` of real time pass. Returns whether it
  // is clear.
  static bool WaitForAwaited(double maxSeconds);
};

}  // namespace db
