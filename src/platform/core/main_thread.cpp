/*
 * Holds posted functions and a count of awaited work behind one mutex. Post appends, RunPending
 * takes the whole list and runs it, and the awaited calls only move or watch the counter.
 * WaitForAwaited runs no tasks itself, so RunPending must still follow it.
 */
#include "platform/core/main_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace db {

namespace {

struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> pending;
  int awaited = 0;
  std::condition_variable awaitedDone;
};

Queue& queue() {
  static Queue q;
  return q;
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
  if (!fn) return;
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.pending.push_back(std::move(fn));
}

std::size_t MainThread::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    // Swapping empties the shared list under the lock; the tasks then run unlocked, so they can
    // call Post without deadlocking.
    batch.swap(q.pending);
  }
  for (auto& fn : batch) {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("main-thread task failed: ") + e.what());
    }
  }
  // Tasks whose exception was logged count too.
  return batch.size();
}

std::size_t MainThread::PendingCount() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.pending.size();
}

void MainThread::Clear() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.pending.clear();
}

void MainThread::BeginAwaited() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  ++q.awaited;
}

void MainThread::EndAwaited() {
  Queue& q = queue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.awaited > 0) --q.awaited;
  }
  q.awaitedDone.notify_all();
}

bool MainThread::WaitForAwaited(double maxSeconds) {
  Queue& q = queue();
  std::unique_lock<std::mutex> lock(q.mutex);
  // The count is tested before sleeping, so zero returns true at once.
  return q.awaitedDone.wait_for(lock, std::chrono::duration<double>(maxSeconds), [&q] { return q.awaited == 0; });
}

}  // namespace db
