// Delayed routines and timers: game sequences written as C++20 coroutines that wait for frames, seconds
// or conditions, plus "call this later" timers. One scheduler serves the whole game; the frame loop ticks
// it once per frame, after every component's update.
//
//   Routine Blink(Sprite* s) {
//     co_await WaitSeconds(0.6f);          // scaled game time
//     while (!s->ready) co_await NextFrame();
//     co_await WaitUntil([s] { return s->done; });
//     co_await FadeOut(s);                 // a nested routine: runs until it ends, then we continue
//   }
//   scheduler.Start(owner, Blink(sprite));
//
// Timing rule: a routine runs at most one step per frame. A wait begun in frame F (in an update, or
// during the scheduler's tick) is first checked at the tick of frame F + 1, and timed waits count the
// deltas of the ticks from F + 1 on. So WaitSeconds(0.6f) begun in frame F at a fixed 1/60 s step
// resumes in frame F + 36, and NextFrame() in frame F + 1.
//
// Do not write a routine as a lambda with captures: the coroutine keeps only a pointer to the lambda
// object, which is usually gone by the first resumption. Member functions and free functions are fine;
// their parameters are copied into the routine.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>

namespace db {

class RoutinePromise;
class RoutineScheduler;

// Resume at the next frame's tick.
struct NextFrame {};
// Resume once this many seconds of scaled game time have passed (at least one frame).
struct WaitSeconds {
  explicit WaitSeconds(float s) : seconds(s) {}
  float seconds;
};
// Resume once this many seconds of unscaled real time have passed (at least one frame).
struct WaitRealtime {
  explicit WaitRealtime(float s) : seconds(s) {}
  float seconds;
};
// The same as `while (!pred()) co_await NextFrame();`: tested at once, then once per tick.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
};
// The same as `while (pred()) co_await NextFrame();`.
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
};

// A routine: the return type of a coroutine. It does nothing until started by a scheduler or awaited by
// another routine. Owning and move-only; destroying it destroys the coroutine's frame.
class Routine {
 public:
  using promise_type = RoutinePromise;
  using Handle = std::coroutine_handle<RoutinePromise>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }

 private:
  friend class RoutinePromise;
  friend class RoutineScheduler;
  explicit Routine(Handle h) : handle_(h) {}
  // A nested routine's frame goes before the frame of the routine awaiting it, so locals are destroyed
  // innermost first, as with ordinary calls.
  void Destroy();

  Handle handle_;
};

using RoutineId = std::uint64_t;  // 0 is never a routine
using TimerId = std::uint64_t;    // 0 is never a timer

// The coroutine machinery behind Routine; game code never names it.
class RoutinePromise {
 public:
  Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Routine::Handle h) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error_ = std::current_exception(); }

  std::suspend_always await_transform(NextFrame);
  std::suspend_always await_transform(WaitSeconds w);
  std::suspend_always await_transform(WaitRealtime w);

  struct PredicateAwaiter {
    RoutinePromise* self;
    std::function<bool()> pred;
    bool until;
    bool await_ready() { return pred() == until; }
    void await_suspend(std::coroutine_handle<>);
    void await_resume() {}
  };
  PredicateAwaiter await_transform(WaitUntil w) { return {this, std::move(w.pred), true}; }
  PredicateAwaiter await_transform(WaitWhile w) { return {this, std::move(w.pred), false}; }

  struct ChildAwaiter {
    RoutinePromise* self;
    Routine child;
    bool await_ready() { return child.Done(); }
    std::coroutine_handle<> await_suspend(Routine::Handle h);
    void await_resume();
  };
  // Awaiting a routine runs it at once, up to its first wait, and continues when it has ended. An
  // exception escaping it is rethrown at the co_await.
  ChildAwaiter await_transform(Routine&& child) { return {this, std::move(child)}; }

 private:
  friend class Routine;
  friend class RoutineScheduler;
  enum class WaitKind { None, NextFrame, Scaled, Unscaled, Until, While };

  WaitKind waitKind_ = WaitKind::None;
  double waitSeconds_ = 0.0;
  double waitElapsed_ = 0.0;
  std::function<bool()> waitPred_;
  Routine child_;                    // the nested routine being awaited, if any
  std::coroutine_handle<> parent_;   // the routine awaiting this one, if any
  std::exception_ptr error_;
};

class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait and keeps it until it ends or is stopped. `owner` is
  // the key for StopAll (a component, usually). Returns 0 for an empty routine; a routine that ends
  // within Start still gets an id, for which IsRunning is already false.
  RoutineId Start(const void* owner, Routine routine);
  // Cancels the routine's pending wait; it never resumes. From inside the routine itself the code runs
  // on to its next wait and stops there. Unknown or ended ids are ignored.
  void Stop(RoutineId id);
  // Stop for every routine of `owner`, including the one calling it.
  void StopAll(const void* owner);
  bool IsRunning(RoutineId id) const;
  // Routines started and neither ended nor stopped.
  std::size_t Count() const;
  std::size_t Count(const void* owner) const;

  // Calls `fn` once after `delaySeconds` (scaled time unless `realtime`), at the tick of the frame in
  // which that time has passed, but never in the frame it was asked for.
  TimerId Invoke(const void* owner, std::function<void()> fn, float delaySeconds, bool realtime = false);
  // Calls `fn` first after `firstDelay`, then every `period` seconds, at most once per tick; a period
  // of 0 or less means every tick. Missed calls after a long frame are dropped, not made up in bursts.
  TimerId InvokeRepeating(const void* owner, std::function<void()> fn, float firstDelay, float period,
                          bool realtime = false);
  void CancelInvoke(TimerId id);
  void CancelInvokes(const void* owner);
  bool IsInvoking(TimerId id) const;
  std::size_t TimerCount() const;

  // Once per frame, after all component updates: resumes, in start order, every routine whose wait is
  // over (each at most once), then fires due timers in the order they were asked for. Routines and
  // timers begun during the tick wait for the next frame.
  void Tick(float scaledDelta, float unscaledDelta);

  // Destroys every routine and timer. Not for use from inside a routine.
  void Clear();

  // A routine, predicate or timer callback that throws is dropped and reported here; the rest of the
  // game carries on. The default writes the line to stderr.
  void SetErrorSink(std::function<void(const std::string&)> sink);

 private:
  struct Entry {
    RoutineId id = 0;
    const void* owner = nullptr;
    Routine routine;
    std::uint64_t lastStepTick = 0;
    bool executing = false;
    bool dead = false;
  };
  struct Timer {
    TimerId id = 0;
    const void* owner = nullptr;
    std::function<void()> fn;
    double elapsed = 0.0;  // since it was asked for, from the next frame on
    double due = 0.0;      // elapsed time of the next call
    double period = 0.0;
    bool repeating = false;
    bool realtime = false;
    std::uint64_t createdTick = 0;
    bool dead = false;
  };

  Entry* FindEntry(RoutineId id);
  const Entry* FindEntry(RoutineId id) const;
  Timer* FindTimer(TimerId id);
  const Timer* FindTimer(TimerId id) const;
  // Resumes the entry's innermost routine and settles the outcome (ended, threw, stopped meanwhile).
  void Step(Entry& e);
  // Whether the innermost wait is over; advances timed waits by this tick's delta.
  bool WaitOver(Entry& e, float scaledDelta, float unscaledDelta);
  void Kill(Entry& e);
  void Report(const std::string& what, const std::exception_ptr& error);
  void Compact();

  std::deque<Entry> entries_;  // start order; a deque keeps references stable while routines start more
  std::deque<Timer> timers_;
  RoutineId nextRoutineId_ = 1;
  TimerId nextTimerId_ = 1;
  std::size_t liveRoutines_ = 0;
  std::size_t liveTimers_ = 0;
  std::uint64_t completedTicks_ = 0;
  int depth_ = 0;  // >0 while a routine, predicate or callback runs: nothing may be erased then
  bool ticking_ = false;
  bool clearing_ = false;
  std::function<void(const std::string&)> errorSink_;
};

}  // namespace db
