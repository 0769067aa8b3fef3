/*
 * Drives suspended coroutines and timer callbacks from one per-frame tick. A co_await records what
 * it waits for in the coroutine's promise, and the tick reads that record to decide whether to
 * resume. Awaited routines form a chain from the started one down to the innermost, which is the
 * one checked and resumed; when it ends, control passes straight to its awaiter. Stopping marks an
 * entry dead, and dead entries leave the deques only when no routine, callback or tick is in
 * progress, because running code holds references into them.
 */
#include "platform/core/routines.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace db {

namespace {

// Deltas arrive as floats and are summed in double; a wait counts as over when the sum is within a
// millionth of its length, so 36 frames of 1/60 s end a 0.6 s wait however the float steps round.
bool Reached(double elapsed, double target) { return elapsed + 1e-6 * (1.0 + target) >= target; }

}  // namespace

// ---- Routine ----

Routine& Routine::operator=(Routine&& other) noexcept {
  // Without this test, self-assignment would destroy the frame and then keep an empty handle.
  if (this != &other) {
    Destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

void Routine::Destroy() {
  if (!handle_) return;
  // The member is emptied before any frame goes, so code run by the frame's destructors finds this
  // routine already invalid and cannot destroy it twice.
  Handle h = handle_;
  handle_ = {};
  h.promise().child_.Destroy();
  h.destroy();
}

// ---- RoutinePromise ----

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(Routine::Handle h) noexcept {
  std::coroutine_handle<> parent = h.promise().parent_;
  // Control moves directly into the awaiting routine within the same resume() call. A started
  // routine has no parent, so the no-op handle returns control to Step, with the frame still
  // suspended at its end so that done() and the stored error can be read.
  if (parent) return parent;
  return std::noop_coroutine();
}

std::suspend_always RoutinePromise::await_transform(NextFrame) {
  waitKind_ = WaitKind::NextFrame;
  return {};
}

std::suspend_always RoutinePromise::await_transform(WaitSeconds w) {
  waitKind_ = WaitKind::Scaled;
  waitSeconds_ = w.seconds;
  waitElapsed_ = 0.0;
  return {};
}

std::suspend_always RoutinePromise::await_transform(WaitRealtime w) {
  waitKind_ = WaitKind::Unscaled;
  waitSeconds_ = w.seconds;
  waitElapsed_ = 0.0;
  return {};
}

// Reached only when await_ready found the condition unmet. The predicate moves into the promise,
// where WaitOver calls it at later ticks.
void RoutinePromise::PredicateAwaiter::await_suspend(std::coroutine_handle<>) {
  self->waitKind_ = until ? WaitKind::Until : WaitKind::While;
  self->waitPred_ = std::move(pred);
}

std::coroutine_handle<> RoutinePromise::ChildAwaiter::await_suspend(Routine::Handle h) {
  // The child must be stored in the promise before it runs: Step and WaitOver find the innermost
  // routine by following child_, and await_resume collects the result from there.
  self->child_ = std::move(child);
  self->waitKind_ = WaitKind::None;
  Routine::Handle c = self->child_.handle_;
  c.promise().parent_ = h;
  return c;
}

void RoutinePromise::ChildAwaiter::await_resume() {
  // An empty child skips suspension, so nothing was stored and there is no result to collect.
  if (!self->child_.Valid()) return;
  // The error is copied out first because it lives in the child's frame, which the next line
  // destroys.
  std::exception_ptr error = self->child_.handle_.promise().error_;
  self->child_ = Routine();
  self->waitPred_ = nullptr;
  if (error) std::rethrow_exception(error);
}

// ---- RoutineScheduler ----

RoutineScheduler::RoutineScheduler()
    : errorSink_([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }) {}

RoutineScheduler::~RoutineScheduler() {
  Clear();
  entries_.clear();
  timers_.clear();
}

void RoutineScheduler::SetErrorSink(std::function<void(const std::string&)> sink) {
  errorSink_ = std::move(sink);
}

RoutineId RoutineScheduler::Start(const void* owner, Routine routine) {
  if (!routine.Valid() || routine.Done() || clearing_) return 0;
  RoutineId id = nextRoutineId_++;
  // Stamping the entry with the current tick count makes this frame's tick pass over it. Started
  // at count 5, it is skipped by the tick that ends at 6 and first checked by the following one.
  entries_.push_back(Entry{id, owner, std::move(routine), completedTicks_, false, false});
  ++liveRoutines_;
  Step(entries_.back());
  if (depth_ == 0 && !ticking_) Compact();
  return id;
}

void RoutineScheduler::Stop(RoutineId id) {
  if (Entry* e = FindEntry(id)) Kill(*e);
  if (depth_ == 0 && !ticking_) Compact();
}

void RoutineScheduler::StopAll(const void* owner) {
  // Index loop: destroying a frame may start routines, which only appends.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.dead && e.owner == owner) Kill(e);
  }
  if (depth_ == 0 && !ticking_) Compact();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  const Entry* e = FindEntry(id);
  return e && !e->dead;
}

std::size_t RoutineScheduler::Count() const { return liveRoutines_; }

std::size_t RoutineScheduler::Count(const void* owner) const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [owner](const Entry& e) { return !e.dead && e.owner == owner; }));
}

TimerId RoutineScheduler::Invoke(const void* owner, std::function<void()> fn, float delaySeconds, bool realtime) {
  if (!fn || clearing_) return 0;
  TimerId id = nextTimerId_++;
  // A zero or negative delay is due at the first tick that examines the timer, which the creation
  // stamp puts in the next frame.
  timers_.push_back(Timer{id, owner, std::move(fn), 0.0, static_cast<double>(delaySeconds), 0.0, false, realtime,
                          completedTicks_, false});
  ++liveTimers_;
  return id;
}

TimerId RoutineScheduler::InvokeRepeating(const void* owner, std::function<void()> fn, float firstDelay,
                                          float period, bool realtime) {
  if (!fn || clearing_) return 0;
  TimerId id = nextTimerId_++;
  timers_.push_back(Timer{id, owner, std::move(fn), 0.0, static_cast<double>(firstDelay),
                          std::max(0.0, static_cast<double>(period)), true, realtime, completedTicks_, false});
  ++liveTimers_;
  return id;
}

void RoutineScheduler::CancelInvoke(TimerId id) {
  Timer* t = FindTimer(id);
  if (t && !t->dead) {
    // Only marked here, since a repeating timer may be cancelling itself and its function object
    // must outlive the call. Compact removes it later.
    t->dead = true;
    --liveTimers_;
  }
}

void RoutineScheduler::CancelInvokes(const void* owner) {
  for (Timer& t : timers_) {
    if (!t.dead && t.owner == owner) {
      t.dead = true;
      --liveTimers_;
    }
  }
}

bool RoutineScheduler::IsInvoking(TimerId id) const {
  const Timer* t = FindTimer(id);
  return t && !t->dead;
}

std::size_t RoutineScheduler::TimerCount() const { return liveTimers_; }

void RoutineScheduler::Tick(float scaledDelta, float unscaledDelta) {
  if (ticking_ || depth_ > 0) return;  // a tick from inside a routine or callback would resume twice
  ticking_ = true;

  // Entries begun during this tick are appended beyond `n`; those begun earlier in this frame carry
  // this tick's stamp. Both wait for the next frame.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.lastStepTick == completedTicks_) continue;
    bool over = false;
    ++depth_;
    try {
      over = WaitOver(e, scaledDelta, unscaledDelta);
    } catch (...) {
      --depth_;
      Report("a routine's wait condition threw; the routine is dropped", std::current_exception());
      Kill(e);
      continue;
    }
    --depth_;
    if (over && !e.dead) Step(e);
  }

  const std::size_t m = timers_.size();
  for (std::size_t i = 0; i < m; ++i) {
    Timer& t = timers_[i];
    if (t.dead || t.createdTick == completedTicks_) continue;
    t.elapsed += t.realtime ? unscaledDelta : scaledDelta;
    // The tolerance grows with the due time: a timer due at 0.6 fires from about 0.5999984 on.
    if (!Reached(t.elapsed, t.due)) continue;
    ++depth_;
    try {
      if (t.repeating) {
        t.due += t.period;
        // With period 1, due 1 and elapsed 5, the line above gives 2, which is already past, so
        // the next call is set to 6. A period of 0 leaves due equal to elapsed, hence a call every
        // tick.
        if (!(t.due > t.elapsed)) t.due = t.elapsed + t.period;  // far behind: drop the missed calls
        t.fn();  // the deque keeps `t` in place even if the callback asks for more timers
      } else {
        // Moved out and marked dead before the call, so inside its own callback a one-shot timer
        // no longer counts as pending, and cancelling it has no effect.
        std::function<void()> fn = std::move(t.fn);
        t.dead = true;
        --liveTimers_;
        fn();
      }
    } catch (...) {
      Report("a timer callback threw; the timer is cancelled", std::current_exception());
      CancelInvoke(t.id);
    }
    --depth_;
  }

  // Advanced only after both loops, so everything begun during this tick carries the old count and
  // is skipped by it.
  ++completedTicks_;
  ticking_ = false;
  Compact();
}

void RoutineScheduler::Clear() {
  // While this is set, Start and the Invoke calls return 0, so destructors run below cannot add
  // new work. The raised depth keeps their Stop calls from compacting the deque under the loop.
  clearing_ = true;
  ++depth_;
  for (std::size_t i = 0; i < entries_.size(); ++i) Kill(entries_[i]);
  for (Timer& t : timers_) {
    if (!t.dead) {
      t.dead = true;
      --liveTimers_;
    }
  }
  --depth_;
  clearing_ = false;
  if (depth_ == 0 && !ticking_) Compact();
}

RoutineScheduler::Entry* RoutineScheduler::FindEntry(RoutineId id) {
  return const_cast<Entry*>(std::as_const(*this).FindEntry(id));
}

const RoutineScheduler::Entry* RoutineScheduler::FindEntry(RoutineId id) const {
  // Ids grow with start order and compaction keeps that order, so the deque is sorted by id.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, RoutineId v) { return e.id < v; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

RoutineScheduler::Timer* RoutineScheduler::FindTimer(TimerId id) {
  return const_cast<Timer*>(std::as_const(*this).FindTimer(id));
}

const RoutineScheduler::Timer* RoutineScheduler::FindTimer(TimerId id) const {
  auto it = std::lower_bound(timers_.begin(), timers_.end(), id,
                             [](const Timer& t, TimerId v) { return t.id < v; });
  return it != timers_.end() && it->id == id ? &*it : nullptr;
}

void RoutineScheduler::Step(Entry& e) {
  Routine::Handle leaf = e.routine.handle_;
  while (leaf.promise().child_.Valid()) leaf = leaf.promise().child_.handle_;
  e.lastStepTick = completedTicks_;
  // Tells Kill to leave the frame alone if the routine stops itself, because a running coroutine
  // must not be destroyed. The dead check after resume() finishes that job.
  e.executing = true;
  ++depth_;
  leaf.resume();  // exceptions are caught by the promise, never thrown out of resume
  --depth_;
  e.executing = false;

  if (e.dead) {
    Kill(e);  // stopped from inside: now the frame can go
    return;
  }
  Routine::Handle root = e.routine.handle_;
  if (root.done()) {
    // Only the outermost error matters here, since a nested one is rethrown into its awaiter,
    // which may catch it. It is reported before Kill destroys the frame holding it.
    if (root.promise().error_) Report("a routine threw; it is dropped", root.promise().error_);
    Kill(e);
  }
}

bool RoutineScheduler::WaitOver(Entry& e, float scaledDelta, float unscaledDelta) {
  Routine::Handle leaf = e.routine.handle_;
  while (leaf.promise().child_.Valid()) leaf = leaf.promise().child_.handle_;
  // Time is added to the innermost wait alone; routines further up the chain are waiting for their
  // child, not for a clock.
  RoutinePromise& p = leaf.promise();
  using K = RoutinePromise::WaitKind;
  switch (p.waitKind_) {
    case K::NextFrame:
    case K::None:
      return true;
    case K::Scaled:
      p.waitElapsed_ += scaledDelta;
      return Reached(p.waitElapsed_, p.waitSeconds_);
    case K::Unscaled:
      p.waitElapsed_ += unscaledDelta;
      return Reached(p.waitElapsed_, p.waitSeconds_);
    case K::Until:
      return p.waitPred_();
    case K::While:
      return !p.waitPred_();
  }
  return true;
}

// May run twice for one entry: the live count drops only the first time, and the frame goes once
// it is not executing.
void RoutineScheduler::Kill(Entry& e) {
  if (!e.dead) {
    e.dead = true;
    --liveRoutines_;
  }
  if (e.executing || !e.routine.Valid()) return;
  // Emptying the entry first means a destructor that stops the same routine again finds nothing
  // left to destroy.
  Routine doomed = std::move(e.routine);
  ++depth_;
  doomed = Routine();  // runs the frame's destructors, which may call back into the scheduler
  --depth_;
}

void RoutineScheduler::Report(const std::string& what, const std::exception_ptr& error) {
  std::string line = what;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& ex) {
    line += ": ";
    line += ex.what();
  } catch (...) {
    line += ": unknown exception";
  }
  if (errorSink_) errorSink_(line);
}

void RoutineScheduler::Compact() {
  // Equal sizes mean there are no dead entries, so the scan is skipped. Erasing keeps the order,
  // which the binary searches by id depend on.
  if (entries_.size() != liveRoutines_) {
    std::erase_if(entries_, [](const Entry& e) { return e.dead && !e.executing && !e.routine.Valid(); });
  }
  if (timers_.size() != liveTimers_) std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

}  // namespace db
