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
};

}  // namespace db
