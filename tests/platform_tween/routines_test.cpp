/*
 * Exercises a scheduler that runs coroutines and timers on a frame clock. Start runs a routine at
 * once up to its first unfinished wait; later ticks resume it when that wait is over, and a
 * routine that ends, throws or is stopped leaves the scheduler. Frames supplies the clock and
 * collects reported errors, while the small routines here record the frame number or a log line
 * whenever they get to run. The tick of the frame in which a wait or timer began never ends it, so
 * tests call EndFrame once before Run. Whatever a routine writes to when its frame is destroyed
 * has to outlive the scheduler.
 */
#include "platform/core/routines.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace db {
namespace {

// At this step a wait of s seconds ends s * 60 frames after it began, which is how the expected
// frame numbers below are worked out.
constexpr float kStep = 1.0f / 60.0f;

// A frame clock around a scheduler: the test plays the frame's updates between BeginFrame and the tick.
struct Frames {
  std::vector<std::string> errors;  // declared first: the scheduler may report while it is destroyed
  RoutineScheduler sched;
  int frame = 0;
  float scaled = kStep;
  float unscaled = kStep;

  Frames() {
    // The sink holds this, so a Frames object must stay where it was built; a copy or move would
    // leave the sink writing to the old one.
    sched.SetErrorSink([this](const std::string& line) { errors.push_back(line); });
  }
  // Does not advance the frame number: the first call closes the frame in which the test set
  // things up.
  void EndFrame() { sched.Tick(scaled, unscaled); }
  // Runs whole frames (updates are empty) after the current one has ended.
  void Run(int n) {
    for (int i = 0; i < n; ++i) {
      // Counted before the tick, so a routine resumed by it reads the number of the frame it
      // resumes in.
      ++frame;
      EndFrame();
    }
  }
};

// The pointers are copied into the coroutine frame but not what they point to, so both ints must
// live until the routine has finished or been destroyed.
Routine SecondsThenMark(float s, const int* frame, int* mark) {
  co_await WaitSeconds(s);
  *mark = *frame;
}
Routine RealtimeThenMark(float s, const int* frame, int* mark) {
  co_await WaitRealtime(s);
  *mark = *frame;
}
// The unused float gives this the same signature as the two above, so that all three fit the make
// pointer in the table below.
Routine NextFrameThenMark(float, const int* frame, int* mark) {
  co_await NextFrame();
  *mark = *frame;
}

TEST(RoutineTiming, WaitsEndOnTheFrameTheirClockSays) {
  struct Case {
    const char* name;
    Routine (*make)(float, const int*, int*);
    float seconds;
    float scaled;
    float unscaled;
    int expectedFrame;  // -1: still waiting after 3000 frames
  };
  // Frame counts follow from seconds / step: 0.6 * 60 = 36, and at half speed 0.6 * 120 = 72.
  // Summed exactly, three steps of 0.1f give about 0.3000000045, just under 0.3f at about
  // 0.3000000119, yet the wait must end on frame 3 and not 4. The 20 s row checks that rounding
  // over 1200 additions does not move the end by a frame.
  const Case cases[] = {
      {"0.6 s at 60 fps", SecondsThenMark, 0.6f, kStep, kStep, 36},
      {"0.3 s in steps of 0.1 (sum rounds below 0.3f)", SecondsThenMark, 0.3f, 0.1f, 0.1f, 3},
      {"20 s at 60 fps", SecondsThenMark, 20.0f, kStep, kStep, 1200},
      {"a zero wait still waits a frame", SecondsThenMark, 0.0f, kStep, kStep, 1},
      {"a negative wait still waits a frame", SecondsThenMark, -1.0f, kStep, kStep, 1},
      {"scaled time stands still", SecondsThenMark, 0.6f, 0.0f, kStep, -1},
      {"half speed doubles the frames", SecondsThenMark, 0.6f, kStep / 2, kStep, 72},
      {"real time ignores the time scale", RealtimeThenMark, 0.6f, 0.0f, kStep, 36},
      {"real time stands still", RealtimeThenMark, 0.6f, kStep, 0.0f, -1},
      {"next frame", NextFrameThenMark, 0.0f, 0.0f, 0.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    f.scaled = c.scaled;
    f.unscaled = c.unscaled;
    int mark = -1;
    f.sched.Start(nullptr, c.make(c.seconds, &f.frame, &mark));  // in frame 0's updates
    EXPECT_EQ(mark, -1) << "resumed within Start";
    f.EndFrame();
    EXPECT_EQ(mark, -1) << "resumed in the frame it began waiting";
    // Stops as soon as the mark is set. The cap of 3000 lies well past the longest finite wait,
    // 1200 frames, so a mark still at -1 means the routine is stuck as expected.
    for (int i = 0; i < 3000 && mark < 0; ++i) f.Run(1);
    EXPECT_EQ(mark, c.expectedFrame);
    // A finished routine is no longer counted; one that still waits is.
    EXPECT_EQ(f.sched.Count(), c.expectedFrame < 0 ? 1u : 0u);
  }
}

Routine Steps(const int* frame, std::vector<int>* log) {
  log->push_back(*frame);
  co_await NextFrame();
  log->push_back(*frame);
  co_await WaitSeconds(0.0f);
  log->push_back(*frame);
  co_await WaitSeconds(0.1f);
  log->push_back(*frame);
}

TEST(RoutineTiming, StartRunsAtOnceAndEachStepTakesAFrame) {
  Frames f;
  f.frame = 5;
  std::vector<int> log;
  RoutineId id = f.sched.Start(nullptr, Steps(&f.frame, &log));
  EXPECT_EQ(log, (std::vector<int>{5}));
  EXPECT_TRUE(f.sched.IsRunning(id));
  f.EndFrame();
  f.Run(10);
  // Start logs 5 at once. NextFrame ends in frame 6, the zero wait costs one more frame, and 0.1 s
  // from frame 7 is 6 frames, giving 13.
  EXPECT_EQ(log, (std::vector<int>{5, 6, 7, 13}));
  EXPECT_FALSE(f.sched.IsRunning(id));
}

Routine Chain(const char* name, int hops, std::vector<std::string>* log) {
  for (int i = 0; i < hops; ++i) {
    co_await NextFrame();
    log->push_back(name);
  }
}

TEST(RoutineTiming, RoutinesResumeInStartOrder) {
  std::vector<std::string> log;  // outlives the scheduler
  Frames f;
  f.sched.Start(nullptr, Chain("a", 2, &log));
  f.sched.Start(nullptr, Chain("b", 2, &log));
  f.sched.Start(nullptr, Chain("c", 1, &log));
  f.EndFrame();
  f.Run(2);
  // Frame 1 resumes a, b and c in the order they were started. By frame 2 c has finished, and the
  // other two keep their order.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "a", "b"}));
}

Routine StartsAnother(RoutineScheduler* s, const int* frame, int* childMark) {
  co_await NextFrame();
  // Calls back into the scheduler while its Tick is resuming this routine, so the set of routines
  // grows during the pass over it.
  s->Start(nullptr, NextFrameThenMark(0.0f, frame, childMark));
}

TEST(RoutineTiming, ARoutineStartedDuringTheTickWaitsForTheNextFrame) {
  Frames f;
  int childMark = -1;
  f.sched.Start(nullptr, StartsAnother(&f.sched, &f.frame, &childMark));
  f.EndFrame();
  f.Run(1);  // frame 1: the parent starts the child, whose NextFrame must not end in this tick
  EXPECT_EQ(childMark, -1);
  f.Run(1);
  EXPECT_EQ(childMark, 2);
}

Routine WaitsFor(bool until, const bool* flag, int* calls, const int* frame, int* mark) {
  // Counting the calls shows when the scheduler tests the condition, not just what it decides. The
  // lambda captures pointers, so it sees changes the test makes to the flag later.
  auto pred = [flag, calls] {
    ++*calls;
    return *flag;
  };
  if (until) {
    co_await WaitUntil(pred);
  } else {
    co_await WaitWhile(pred);
  }
  *mark = *frame;
}

TEST(RoutineWaits, PredicatesAreTestedAtOnceThenOncePerTick) {
  for (bool until : {true, false}) {
    SCOPED_TRACE(until ? "WaitUntil" : "WaitWhile");
    Frames f;
    // The flag that lets it go: true for WaitUntil, false for WaitWhile.
    bool flag = !until;
    int calls = 0;
    int mark = -1;
    f.sched.Start(nullptr, WaitsFor(until, &flag, &calls, &f.frame, &mark));
    EXPECT_EQ(calls, 1);
    f.EndFrame();
    EXPECT_EQ(calls, 1) << "tested again in the frame it began waiting";
    f.Run(4);
    // One test when the wait began plus one in each of the ticks of frames 1 to 4; the tick of
    // frame 0 adds none.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(mark, -1);
    // Advances the frame by hand instead of through Run, so that the flag changes between the
    // start of frame 5 and its tick.
    ++f.frame;
    flag = until;  // set during frame 5's updates
    f.EndFrame();
    EXPECT_EQ(mark, 5);
    f.Run(3);
    // The sixth call let the routine go; the three further frames must not test the condition
    // again.
    EXPECT_EQ(calls, 6);
  }
}

TEST(RoutineWaits, ASatisfiedPredicateDoesNotWait) {
  Frames f;
  bool flag = true;
  int calls = 0;
  int mark = -1;
  // The condition already holds, so the whole routine runs inside Start. The returned id then
  // names a routine that has ended, and asking about it must simply give false.
  RoutineId id = f.sched.Start(nullptr, WaitsFor(true, &flag, &calls, &f.frame, &mark));
  EXPECT_EQ(mark, 0);
  EXPECT_FALSE(f.sched.IsRunning(id));
  EXPECT_EQ(f.sched.Count(), 0u);
}

// Logs when its scope ends, which shows when a coroutine's locals are destroyed. It is built in
// place, since a copy would log a second time, and the log must outlive it.
struct Tracker {
  std::vector<std::string>* log;
  std::string name;
  ~Tracker() { log->push_back("~" + name); }
};

// With frames at 0 it ends or throws without waiting at all. Its Tracker is destroyed before
// control returns to the awaiting routine, so "~child" comes before whatever the parent logs next.
Routine Child(int frames, bool fail, std::vector<std::string>* log) {
  Tracker t{log, "child"};
  log->push_back("child start");
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  if (fail) throw std::runtime_error("child failed");
  log->push_back("child end");
}

Routine Parent(int childFrames, bool childFails, const int* frame, std::vector<std::string>* log) {
  Tracker t{log, "parent"};
  log->push_back("parent start");
  try {
    // Awaiting a Routine runs it nested: the parent stays suspended until the child ends, and an
    // exception from the child is rethrown here, inside the try.
    co_await Child(childFrames, childFails, log);
    log->push_back("parent after child @" + std::to_string(*frame));
  } catch (const std::exception& ex) {
    log->push_back(std::string("parent caught ") + ex.what() + " @" + std::to_string(*frame));
  }
  // Both paths meet here. C++ does not allow co_await inside a catch handler, so a wait has to
  // come after the try statement.
  co_await NextFrame();
  log->push_back("parent end @" + std::to_string(*frame));
}

TEST(NestedRoutines, TheParentContinuesInTheStepTheChildEnds) {
  std::vector<std::string> log;  // outlives the scheduler
  Frames f;
  f.sched.Start(nullptr, Parent(2, false, &f.frame, &log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  f.EndFrame();
  f.Run(3);
  // The child's second wait ends in frame 2 and the parent goes on in that same tick. Its own
  // NextFrame then ends in frame 3.
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "~child",
                                           "parent after child @2", "parent end @3", "~parent"}));
}

TEST(NestedRoutines, AChildThatEndsAtOnceDoesNotCostAFrame) {
  std::vector<std::string> log;  // outlives the scheduler
  Frames f;
  f.sched.Start(nullptr, Parent(0, false, &f.frame, &log));
  // Nothing has ticked yet: all five lines come from Start. The parent is still suspended when the
  // test ends, so "~parent" is logged while the scheduler is destroyed.
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "~child",
                                           "parent after child @0"}));
}

TEST(NestedRoutines, AChildsExceptionReachesTheParent) {
  std::vector<std::string> log;  // outlives the scheduler
  Frames f;
  f.sched.Start(nullptr, Parent(1, true, &f.frame, &log));
  f.EndFrame();
  f.Run(2);
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "~child",
                                           "parent caught child failed @1", "parent end @2", "~parent"}));
  // The parent handled the exception, so it never reached the scheduler and there is nothing to
  // report.
  EXPECT_TRUE(f.errors.empty());
}

TEST(StoppingRoutines, StopAllCancelsPendingWaitsOfThatOwnerOnly) {
  Frames f;
  // Owners are compared by address; the values of these ints are not used.
  int ownerA = 0, ownerB = 0;
  int markA1 = -1, markA2 = -1, markB = -1;
  f.sched.Start(&ownerA, SecondsThenMark(0.5f, &f.frame, &markA1));
  f.sched.Start(&ownerA, NextFrameThenMark(0.0f, &f.frame, &markA2));
  f.sched.Start(&ownerB, SecondsThenMark(0.5f, &f.frame, &markB));
  EXPECT_EQ(f.sched.Count(&ownerA), 2u);
  f.sched.StopAll(&ownerA);
  EXPECT_EQ(f.sched.Count(&ownerA), 0u);
  EXPECT_EQ(f.sched.Count(), 1u);
  f.EndFrame();
  f.Run(60);
  EXPECT_EQ(markA1, -1);
  EXPECT_EQ(markA2, -1);
  // 0.5 s * 60 = frame 30, unaffected by stopping the other owner's routines.
  EXPECT_EQ(markB, 30);
}

TEST(StoppingRoutines, StoppingDestroysNestedFramesInnermostFirst) {
  std::vector<std::string> log;  // outlives the scheduler
  Frames f;
  int owner = 0;
  RoutineId id = f.sched.Start(&owner, Parent(10, false, &f.frame, &log));
  f.EndFrame();
  f.Run(2);
  f.sched.Stop(id);
  EXPECT_FALSE(f.sched.IsRunning(id));
  // Stopping destroys the suspended frames instead of throwing into them, so their destructors run
  // but "parent caught" does not appear.
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "~child", "~parent"}));
  f.Run(20);
  EXPECT_EQ(log.size(), 4u);
}

struct SelfStop {
  RoutineScheduler* sched;
  const void* owner;
  // Filled in after Start has returned. StopsItself first reads it a frame later, so it is set in
  // time.
  RoutineId id = 0;
  bool stopAll = false;
  std::vector<std::string>* log;
};

// The name is taken by value so that it lives in the coroutine frame. A reference would dangle
// after the first wait, because the caller passes a temporary string.
Routine StopsItself(SelfStop* s, std::string name) {
  Tracker t{s->log, name};
  co_await NextFrame();
  if (s->stopAll) {
    s->sched->StopAll(s->owner);
  } else {
    s->sched->Stop(s->id);
  }
  // The stop can't destroy the frame while its code is running, so it takes effect at the next
  // co_await. The line after that wait must not appear in the log.
  s->log->push_back(name + " runs on to its wait");
  co_await NextFrame();
  s->log->push_back(name + " resumed after stop");
}

Routine Idles(SelfStop* s, std::string name) {
  Tracker t{s->log, name};
  for (;;) co_await NextFrame();
}

TEST(StoppingRoutines, StoppingFromInsideTakesEffectAtTheNextWait) {
  for (bool stopAll : {false, true}) {
    SCOPED_TRACE(stopAll ? "StopAll" : "Stop");
    std::vector<std::string> log;  // outlives the scheduler, which destroys the idle frames last
    Frames f;
    int owner = 0, other = 0;
    // Destroyed before f, while idle routines are still suspended. That works because each Tracker
    // holds its own copy of the log pointer and does not go back to s.
    SelfStop s{&f.sched, &owner, 0, false, &log};
    s.stopAll = stopAll;
    f.sched.Start(&owner, Idles(&s, "sibling"));
    s.id = f.sched.Start(&owner, StopsItself(&s, "self"));
    f.sched.Start(&other, Idles(&s, "stranger"));
    f.EndFrame();
    f.Run(3);
    std::vector<std::string> expected;
    if (stopAll) expected.push_back("~sibling");  // destroyed at once; it is not running
    expected.push_back("self runs on to its wait");
    expected.push_back("~self");
    EXPECT_EQ(log, expected);
    // Stop removes one routine and leaves its sibling; StopAll removes both. The other owner's
    // routine stays either way.
    EXPECT_EQ(f.sched.Count(&owner), stopAll ? 0u : 1u);
    EXPECT_EQ(f.sched.Count(&other), 1u);
  }
}

Routine UntilThenSet(std::function<bool()> pred, int* mark) {
  co_await WaitUntil(std::move(pred));
  *mark = 1;
}

Routine Throws(const char* what) {
  // Waits first so that the exception is thrown from a tick and not from within Start.
  co_await NextFrame();
  throw std::runtime_error(what);
}

TEST(FailingRoutines, AThrowingRoutineIsDroppedAndReported) {
  Frames f;
  int mark = -1;
  RoutineId bad = f.sched.Start(nullptr, Throws("boom"));
  f.sched.Start(nullptr, SecondsThenMark(0.1f, &f.frame, &mark));
  int predMark = -1;
  // Returns false when the wait begins and in frame 1, then throws in frame 2. That is after
  // "boom" in frame 1, which fixes the order of the two reports.
  f.sched.Start(nullptr, UntilThenSet([&]() -> bool {
    if (f.frame >= 2) throw std::logic_error("bad predicate");
    return false;
  }, &predMark));
  f.EndFrame();
  f.Run(10);
  EXPECT_FALSE(f.sched.IsRunning(bad));
  EXPECT_EQ(mark, 6) << "the other routine carried on";
  EXPECT_EQ(predMark, -1);
  ASSERT_EQ(f.errors.size(), 2u);
  EXPECT_NE(f.errors[0].find("boom"), std::string::npos);
  EXPECT_NE(f.errors[1].find("bad predicate"), std::string::npos);
  EXPECT_EQ(f.sched.Count(), 0u);
}

TEST(FailingRoutines, DestroyingTheSchedulerDestroysSuspendedFrames) {
  std::vector<std::string> log;
  {
    // The inner scope destroys the scheduler while the log is still there to be checked.
    Frames f;
    f.sched.Start(nullptr, Parent(100, false, &f.frame, &log));
    f.EndFrame();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "~child", "~parent"}));
}

TEST(Timers, InvokeAndInvokeRepeatingFireOnTheirFrames) {
  struct Case {
    const char* name;
    float first;
    float period;  // < 0: one call (Invoke)
    bool realtime;
    float scaled;
    int frames;
    std::vector<int> expected;
  };
  // At 60 fps a first call after 0.5 s falls on frame 30, and repeats of 0.25 s follow 15 frames
  // apart. In the last row each tick covers 0.35 s, enough for three periods of 0.1 s, yet fires
  // once. Real-time rows use the unscaled step, which stays at kStep.
  const Case cases[] = {
      {"invoke after 0.5 s", 0.5f, -1.0f, false, kStep, 100, {30}},
      {"invoke after 0", 0.0f, -1.0f, false, kStep, 5, {1}},
      {"repeating 0.5 then 0.25", 0.5f, 0.25f, false, kStep, 80, {30, 45, 60, 75}},
      {"repeating 20 s at 60 fps", 20.0f, 20.0f, false, kStep, 2400, {1200, 2400}},
      {"repeating with period 0 is every tick", 0.05f, 0.0f, false, kStep, 6, {3, 4, 5, 6}},
      {"scaled timer while time stands still", 0.5f, -1.0f, false, 0.0f, 100, {}},
      {"real-time timer while time stands still", 0.5f, -1.0f, true, 0.0f, 100, {30}},
      {"a long frame drops missed repeats", 0.1f, 0.1f, false, 0.35f, 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    f.scaled = c.scaled;
    std::vector<int> fired;
    auto fn = [&] { fired.push_back(f.frame); };
    TimerId id = c.period < 0 ? f.sched.Invoke(nullptr, fn, c.first, c.realtime)
                              : f.sched.InvokeRepeating(nullptr, fn, c.first, c.period, c.realtime);
    EXPECT_TRUE(f.sched.IsInvoking(id));
    f.EndFrame();  // the frame it was asked for never fires it
    f.Run(c.frames);
    EXPECT_EQ(fired, c.expected);
    // A single call is gone once it has fired. A repeating timer stays, as does a single call
    // whose time never came.
    EXPECT_EQ(f.sched.IsInvoking(id), c.period >= 0 || c.expected.empty());
  }
}

TEST(Timers, CancellingStopsTimersIncludingFromTheirOwnCallback) {
  Frames f;
  int owner = 0;
  std::vector<std::string> fired;
  TimerId a = f.sched.Invoke(&owner, [&] { fired.push_back("a"); }, 0.1f);
  f.sched.InvokeRepeating(&owner, [&] { fired.push_back("b"); }, 0.1f, 0.1f);
  TimerId c = f.sched.Invoke(nullptr, [&] { fired.push_back("c"); }, 0.1f);
  TimerId self = 0;
  int selfCalls = 0;
  // The callback captures self by reference and the id is assigned when this call returns. Timers
  // fire from ticks, so the id is known before the callback needs it.
  self = f.sched.InvokeRepeating(nullptr, [&] {
    // Cancels the timer whose callback is running at this moment. With period 0 it would fire
    // again on the next tick, so a count of 2 at the end proves the cancel held.
    if (++selfCalls == 2) f.sched.CancelInvoke(self);
  }, 0.0f, 0.0f);
  // Removes a and b before their first tick. The timer c has a null owner and is left alone.
  f.sched.CancelInvokes(&owner);
  EXPECT_FALSE(f.sched.IsInvoking(a));
  EXPECT_TRUE(f.sched.IsInvoking(c));
  f.EndFrame();
  f.Run(30);
  EXPECT_EQ(fired, (std::vector<std::string>{"c"}));
  EXPECT_EQ(selfCalls, 2);
  EXPECT_EQ(f.sched.TimerCount(), 0u);
}

TEST(Timers, ACallbackMayStopRoutinesAndStartTimers) {
  Frames f;
  int owner = 0;
  int mark = -1;
  std::vector<int> fired;
  f.sched.Start(&owner, SecondsThenMark(0.5f, &f.frame, &mark));
  f.sched.Invoke(nullptr, [&] {
    f.sched.StopAll(&owner);
    // Runs in the tick of frame 6 (0.1 s * 60). A timer made during a tick waits for the next one
    // even with a delay of 0, hence the 7 below. The inner lambda refers to the test's locals, not
    // to the outer callback, so it may outlive that callback.
    f.sched.Invoke(nullptr, [&] { fired.push_back(f.frame); }, 0.0f);
  }, 0.1f);
  f.EndFrame();
  f.Run(60);
  EXPECT_EQ(mark, -1);
  EXPECT_EQ(fired, (std::vector<int>{7}));
}

TEST(Timers, AThrowingCallbackIsReportedAndCancelled) {
  Frames f;
  int calls = 0;
  TimerId id = f.sched.InvokeRepeating(nullptr, [&] {
    ++calls;
    throw std::runtime_error("timer broke");
  }, 0.0f, 0.1f);
  f.EndFrame();
  f.Run(30);
  // A period of 0.1 s would have allowed several more calls in 30 frames; the first exception ends
  // the repetition.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(f.sched.IsInvoking(id));
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("timer broke"), std::string::npos);
}

}  // namespace
}  // namespace db
