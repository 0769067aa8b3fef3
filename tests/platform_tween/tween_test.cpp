/*
 * Exercises a tween manager that moves values over time through a getter and a setter. To,
 * ToAngles and Shake make a tween and return a handle whose chained calls set its options before
 * the next tick. A tween reads its start value in the tick where its delay ends, writes an eased
 * value in each later one, and finally writes its exact end and calls its completion. The tick of
 * the frame it was made in starts it without using up any of its duration, so 0.5 s at 60 fps ends
 * on frame 30. Frames supplies the clock, and Value counts writes to show when a tween touched it.
 */
#include "platform/core/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace db {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// A frame clock around a tween manager; frame 0 is the current frame when a test begins.
struct Frames {
  // Members are destroyed in reverse order, so the list outlives the manager whose sink writes to
  // it.
  std::vector<std::string> errors;
  TweenManager tweens;
  int frame = 0;
  float scaled = kStep;
  float unscaled = kStep;

  Frames() {
    // Captures this, so a Frames object must not be copied or moved once built.
    tweens.SetErrorSink([this](const std::string& line) { errors.push_back(line); });
  }
  void EndFrame() { tweens.Tick(scaled, unscaled); }
  void Run(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      EndFrame();
    }
  }
};

// A float that counts its writes.
struct Value {
  float v = 0.0f;
  int writes = 0;
  auto Get() { return [this] { return v; }; }
  auto Set() {
    return [this](float x) {
      v = x;
      ++writes;
    };
  }
};

TEST(TweenTiming, CompletesOnTheFrameItsTimeSays) {
  struct Case {
    const char* name;
    float duration;
    float delay;
    bool realtime;
    float scaled;
    int expectedFrame;  // -1: not within 600 frames
  };
  // The frame is (delay + duration) * 60: 1 s and 0.5 s give 90, 0.25 s and 0 give 15. Summed
  // exactly, three steps of 0.1f stay just under 0.3f, and the tween must still end on frame 3.
  const Case cases[] = {
      {"0.5 s at 60 fps", 0.5f, 0.0f, false, kStep, 30},
      {"duration 0 lands in the frame it is made", 0.0f, 0.0f, false, kStep, 0},
      {"delay 1 then 0.5 s", 0.5f, 1.0f, false, kStep, 90},
      {"delay 0.25 then duration 0", 0.0f, 0.25f, false, kStep, 15},
      {"scaled time stands still", 0.5f, 0.0f, false, 0.0f, -1},
      {"real time ignores the time scale", 0.5f, 0.0f, true, 0.0f, 30},
      {"0.3 s in steps of 0.1 (sum rounds below 0.3f)", 0.3f, 0.0f, false, 0.1f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    f.scaled = c.scaled;
    Value x;
    int completedAt = -1;
    // The options are set after To has returned. They take effect because nothing is read or
    // written before the first tick.
    f.tweens.To(x.Get(), x.Set(), 10.0f, c.duration)
        .SetDelay(c.delay)
        .SetUpdate(c.realtime)
        .OnComplete([&] { completedAt = f.frame; });
    f.EndFrame();
    for (int i = 0; i < 600 && completedAt < 0; ++i) f.Run(1);
    EXPECT_EQ(completedAt, c.expectedFrame);
    if (c.expectedFrame >= 0) {
      // Exact, because the last write is the end value itself and not an interpolation that might
      // round.
      EXPECT_EQ(x.v, 10.0f);
    }
  }
}

TEST(TweenValues, EasedValuesAlongTheWay) {
  struct Case {
    const char* name;
    bool useDefault;
    Ease ease;
    float atHalf;  // value of a 0 -> 10 tween over 1 s after 0.5 s
  };
  // Progress at half time, times 10: OutQuad 1 - 0.5^2 = 0.75, OutCubic 1 - 0.5^3 = 0.875, InSine
  // 1 - cos(pi/4), about 0.293. The first row leaves the ease unset, so its Ease field is ignored.
  const Case cases[] = {
      {"default is out-quadratic: 0.75 of the way", true, Ease::Linear, 7.5f},
      {"linear", false, Ease::Linear, 5.0f},
      {"in-quadratic", false, Ease::InQuad, 2.5f},
      {"in-out-quadratic", false, Ease::InOutQuad, 5.0f},
      {"out-cubic", false, Ease::OutCubic, 8.75f},
      {"in-sine", false, Ease::InSine, 10.0f * (1.0f - std::cos(3.14159265f / 4.0f))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    Value x;
    TweenHandle h = f.tweens.To(x.Get(), x.Set(), 10.0f, 1.0f);
    if (!c.useDefault) h.SetEase(c.ease);
    f.EndFrame();
    f.Run(30);
    EXPECT_NEAR(x.v, c.atHalf, 1e-4f);
    f.Run(30);
    EXPECT_EQ(x.v, 10.0f);
  }
}

TEST(TweenValues, EveryValueKindLandsExactlyOnItsEnd) {
  // The end values are chosen without a neat binary form: start + (end - start) may round to a
  // neighbour of end, which the exact comparisons below would catch.
  Frames f;
  Vec2 p2{0.1f, 0.2f};
  Vec3 p3{0.3f, -0.7f, 1e-3f};
  Rgba c{0.1f, 0.2f, 0.3f, 0.0f};
  f.tweens.To([&] { return p2; }, [&](Vec2 v) { p2 = v; }, Vec2(0.7f, -0.3f), 0.4f);
  f.tweens.To([&] { return p3; }, [&](Vec3 v) { p3 = v; }, Vec3(0.9f, 0.35f, 123.456f), 0.4f);
  f.tweens.To([&] { return c; }, [&](Rgba v) { c = v; }, Rgba{0.9f, 0.7f, 0.5f, 1.0f}, 0.4f);
  f.EndFrame();
  // 12 of 24 frames is half of 0.4 s, where the default ease has covered 0.75 of the way.
  f.Run(12);
  EXPECT_NEAR(p3.x, 0.3f + 0.6f * 0.75f, 1e-5f);
  EXPECT_NEAR(c.a, 0.75f, 1e-5f);
  f.Run(12);
  EXPECT_EQ(p2, Vec2(0.7f, -0.3f));
  EXPECT_EQ(p3, Vec3(0.9f, 0.35f, 123.456f));
  EXPECT_EQ(c, (Rgba{0.9f, 0.7f, 0.5f, 1.0f}));
  EXPECT_EQ(f.tweens.Count(), 0u);
}

TEST(TweenValues, TheStartValueIsCapturedWhenTheDelayEnds) {
  Frames f;
  Value x;
  x.v = 1.0f;
  TweenHandle h = f.tweens.To(x.Get(), x.Set(), 10.0f, 1.0f).SetDelay(0.5f);
  f.EndFrame();
  f.Run(20);
  EXPECT_EQ(x.writes, 0) << "a delayed tween writes nothing";
  // Active means the tween still exists; playing also requires that its delay is over.
  EXPECT_FALSE(h.IsPlaying());
  EXPECT_TRUE(h.IsActive());
  x.v = 4.0f;  // moved by someone else during the delay
  f.Run(10);   // frame 30: the delay ends
  EXPECT_TRUE(h.IsPlaying());
  EXPECT_NEAR(x.v, 4.0f, 1e-5f);
  f.Run(30);  // half way
  // Frame 60 is 0.5 s after the delay ended. The tween runs from the 4 it found then, not from the
  // 1 of its creation: 4 + 6 * 0.75 = 8.5.
  EXPECT_NEAR(x.v, 4.0f + 6.0f * 0.75f, 1e-4f);
}

TEST(TweenValues, ATweenMadeWithoutDelayStartsFromTheValueAtTheEndOfItsFrame) {
  Frames f;
  Value x;
  f.tweens.To(x.Get(), x.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
  x.v = 2.0f;  // set after the tween was made, in the same frame
  f.EndFrame();
  EXPECT_EQ(x.v, 2.0f);
  f.Run(30);
  // Half way from 2, the value found at the first tick, to 10. Had To read the start at once, this
  // would be 5.
  EXPECT_NEAR(x.v, 6.0f, 1e-4f);
}

TEST(TweenValues, RelativeAndShortestAngle) {
  Frames f;
  Value x;
  x.v = 3.0f;
  // Relative makes the end value an offset from the captured start: 3 + 2 = 5, with 4 at half
  // time.
  f.tweens.To(x.Get(), x.Set(), 2.0f, 0.5f).SetRelative().SetEase(Ease::Linear);
  Vec3 rot{0.0f, 0.0f, 350.0f};
  std::vector<float> zs;
  f.tweens.ToAngles([&] { return rot; }, [&](Vec3 v) { rot = v; zs.push_back(v.z); }, Vec3(0, 0, 10), 0.5f)
      .SetEase(Ease::Linear);
  float angle = 10.0f;
  // The difference is -180, so half time is 10 - 90 = -80.
  f.tweens.ToAngles([&] { return angle; }, [&](float v) { angle = v; }, -170.0f, 0.5f).SetEase(Ease::Linear);
  f.EndFrame();
  f.Run(15);
  EXPECT_NEAR(x.v, 4.0f, 1e-4f);
  EXPECT_NEAR(rot.z, 360.0f, 1e-3f) << "350 -> 10 turns forward through 360";
  EXPECT_NEAR(angle, 10.0f - 90.0f, 1e-3f) << "10 -> -170 is exactly half a turn; it goes backwards";
  f.Run(15);
  EXPECT_EQ(x.v, 5.0f);
  // The last write is the end as the caller gave it, 10, although the path ran up towards 370.
  // That jump is why the range check below leaves out the final entry.
  EXPECT_EQ(rot.z, 10.0f);
  EXPECT_EQ(angle, -170.0f);
  ASSERT_GT(zs.size(), 2u);
  for (std::size_t i = 0; i + 1 < zs.size(); ++i) {  // all but the final, exact write
    EXPECT_GE(zs[i], 350.0f);
    EXPECT_LE(zs[i], 370.0f);
  }
}

TEST(TweenControl, KillDoesNotCompleteButCompleteDoes) {
  Frames f;
  Value a, b, c, d;
  int doneA = 0, doneB = 0, doneC = 0, doneD = 0;
  TweenHandle ha = f.tweens.To(a.Get(), a.Set(), 10.0f, 1.0f).OnComplete([&] { ++doneA; });
  TweenHandle hb = f.tweens.To(b.Get(), b.Set(), 10.0f, 1.0f).OnComplete([&] { ++doneB; });
  TweenHandle hc = f.tweens.To(c.Get(), c.Set(), 10.0f, 1.0f).OnComplete([&] { ++doneC; });
  // Changed to 7 before Complete is called, so that the result tells the two apart: a start taken
  // at creation would land on 6, one taken on completion on 8.
  d.v = 5.0f;
  TweenHandle hd = f.tweens.To(d.Get(), d.Set(), 1.0f, 1.0f).SetDelay(2.0f).SetRelative().OnComplete([&] {
    ++doneD;
  });
  f.EndFrame();
  f.Run(30);
  float aBefore = a.v;
  ha.Kill();
  hb.Kill(true);
  hc.Complete();
  d.v = 7.0f;
  hd.Complete();  // still delayed: captures 7 first, then lands on 7 + 1
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(a.v, aBefore);
  EXPECT_EQ(doneB, 1);
  EXPECT_EQ(b.v, 10.0f);
  EXPECT_EQ(doneC, 1);
  EXPECT_EQ(c.v, 10.0f);
  EXPECT_EQ(doneD, 1);
  EXPECT_EQ(d.v, 8.0f);
  for (const TweenHandle& h : {ha, hb, hc, hd}) {
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(h.IsPlaying());
  }
  int writes = a.writes;
  f.Run(60);
  EXPECT_EQ(a.writes, writes);
  // One call each for b, c and d. The killed tween never reports, and later frames add no second
  // call.
  EXPECT_EQ(doneA + doneB + doneC + doneD, 3);
  // Ended handles stay harmless.
  hb.Kill(true);
  // Options set through a handle whose tween has ended are ignored, so this completion is never
  // attached and doneB stays at 1.
  hb.SetDelay(1.0f).OnComplete([&] { ++doneB; });
  f.Run(60);
  EXPECT_EQ(doneB, 1);
}

TEST(TweenControl, KillAllStopsEveryTweenOnATargetOnly) {
  Frames f;
  int camera = 0, other = 0;
  Value size, pos, unrelated;
  int completed = 0;
  f.tweens.To(size.Get(), size.Set(), 10.0f, 1.0f).SetTarget(&camera).OnComplete([&] { ++completed; });
  f.tweens.To(pos.Get(), pos.Set(), 10.0f, 1.0f).SetTarget(&camera).SetDelay(0.5f);
  f.tweens.To(unrelated.Get(), unrelated.Set(), 10.0f, 1.0f).SetTarget(&other);
  f.EndFrame();
  f.Run(10);
  EXPECT_TRUE(f.tweens.IsTweening(&camera));
  // The result counts the tweens removed, including the one still in its delay.
  EXPECT_EQ(f.tweens.KillAll(&camera), 2);
  EXPECT_FALSE(f.tweens.IsTweening(&camera));
  // A null target matches nothing here; it does not mean every tween, and the unrelated one goes
  // on to reach 10.
  EXPECT_EQ(f.tweens.KillAll(nullptr), 0);
  float frozen = size.v;
  f.Run(60);
  EXPECT_EQ(size.v, frozen);
  EXPECT_EQ(pos.writes, 0);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(unrelated.v, 10.0f);
}

TEST(TweenControl, KillAllWithCompletionKeepsTweensTheCompletionsStart) {
  Frames f;
  int target = 0;
  Value x;
  int restarted = 0;
  f.tweens.To(x.Get(), x.Set(), 10.0f, 1.0f).SetTarget(&target).OnComplete([&] {
    ++restarted;
    // Starts a tween on the same target while KillAll is still at work on it. The new one must be
    // neither killed nor counted, hence the result of 1 below.
    f.tweens.To(x.Get(), x.Set(), 0.0f, 0.5f).SetTarget(&target);
  });
  f.EndFrame();
  ++f.frame;  // frame 1's updates
  EXPECT_EQ(f.tweens.KillAll(&target, true), 1);
  EXPECT_EQ(x.v, 10.0f);
  EXPECT_EQ(restarted, 1);
  EXPECT_TRUE(f.tweens.IsTweening(&target));
  // This tick starts the new tween, and 30 more frames make up its 0.5 s. After 29 the
  // out-quadratic ease still has 10 * (1/30)^2, about 0.011, to go.
  f.EndFrame();
  f.Run(29);
  EXPECT_GT(x.v, 0.0f);
  f.Run(1);
  EXPECT_EQ(x.v, 0.0f);
}

TEST(TweenOrder, ALaterTweenOnTheSameValueWritesLast) {
  Frames f;
  Value x;
  std::vector<char> order;
  // Both tweens run off their own captured start of 0, so writing to the same variable does not
  // bend either path.
  f.tweens.To(x.Get(), [&](float v) { x.v = v; order.push_back('a'); }, 100.0f, 1.0f);
  f.tweens.To(x.Get(), [&](float v) { x.v = v; order.push_back('b'); }, -100.0f, 0.5f);
  f.EndFrame();
  f.Run(15);
  // In frame 15 the first tween writes 43.75 and the second, half way along, then writes -75,
  // which stays.
  EXPECT_LT(x.v, 0.0f) << "the later tween wins while both run";
  EXPECT_EQ(order[order.size() - 2], 'a');
  EXPECT_EQ(order.back(), 'b');
  f.Run(15);
  EXPECT_EQ(x.v, -100.0f);
  f.Run(30);
  EXPECT_EQ(x.v, 100.0f) << "the earlier one writes alone once the later has ended";
}

TEST(TweenOrder, CompletionActionsMayStartAndKillTweens) {
  Frames f;
  Value x, y, z;
  // Declared early so that x's completion can capture it by reference; it is assigned further
  // down, before the first tick.
  TweenHandle hz;
  std::vector<std::string> log;
  // x: 0 -> 1, then at once back to 0 over 0.5 s from the final value it just wrote.
  f.tweens.To(x.Get(), x.Set(), 1.0f, 0.5f).OnComplete([&] {
    log.push_back("x done");
    f.tweens.To(x.Get(), x.Set(), 0.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("x back"); });
    // Tweens update in the order they were made, so x completes before z gets its turn in frame
    // 30. The manager therefore has to cope with a tween removed further along its current pass.
    hz.Kill();  // a later tween, killed before its update in this very tick
  });
  // y: a zero-length tween made in a completion lands within the same tick.
  f.tweens.To(y.Get(), y.Set(), 1.0f, 0.5f).OnComplete([&] {
    f.tweens.To(y.Get(), y.Set(), 5.0f, 0.0f).OnComplete([&] { log.push_back("y jumped"); });
  });
  hz = f.tweens.To(z.Get(), z.Set(), 1.0f, 0.5f).OnComplete([&] { log.push_back("z done"); });
  f.EndFrame();
  f.Run(29);
  float zBefore = z.v;
  int zWrites = z.writes;
  f.Run(1);
  // Frame 30 completes x and y, and the zero-length tween made by y's completion finishes in that
  // same tick. "z done" is missing because z was killed.
  EXPECT_EQ(log, (std::vector<std::string>{"x done", "y jumped"}));
  EXPECT_EQ(x.v, 1.0f);
  EXPECT_EQ(y.v, 5.0f);
  EXPECT_EQ(z.v, zBefore);
  EXPECT_EQ(z.writes, zWrites);
  f.Run(15);
  // The return tween took its start in frame 30, so frame 45 is half way through its 0.5 s.
  EXPECT_NEAR(x.v, 0.5f, 1e-4f);
  f.Run(15);
  EXPECT_EQ(log.back(), "x back");
  EXPECT_EQ(x.v, 0.0f);
}

TEST(TweenLoops, YoyoAndRestartPasses) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<float> atEverySecond;  // value after 1, 2, 3, 4 s of a 0 -> 1 tween of 1 s, linear
    bool completes;
  };
  // A value that falls on the border between two passes belongs to the later one: a restart shows
  // 0 after 1 s, while yoyo shows 1 because the way back begins there. After the last pass the
  // final value stays, so two yoyo passes rest at 0 and three at 1.
  const Case cases[] = {
      {"two yoyo passes come back to the start", 2, LoopType::Yoyo, {1.0f, 0.0f, 0.0f, 0.0f}, true},
      {"three yoyo passes end at the end", 3, LoopType::Yoyo, {1.0f, 0.0f, 1.0f, 1.0f}, true},
      {"endless yoyo", -1, LoopType::Yoyo, {1.0f, 0.0f, 1.0f, 0.0f}, false},
      {"three restarts", 3, LoopType::Restart, {0.0f, 0.0f, 1.0f, 1.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames f;
    Value x;
    int completions = 0;
    TweenHandle h = f.tweens.To(x.Get(), x.Set(), 1.0f, 1.0f)
                        .SetEase(Ease::Linear)
                        .SetLoops(c.loops, c.type)
                        .OnComplete([&] { ++completions; });
    f.EndFrame();
    for (float expected : c.atEverySecond) {
      f.Run(60);
      EXPECT_NEAR(x.v, expected, 1e-4f);
    }
    EXPECT_EQ(completions, c.completes ? 1 : 0);
    EXPECT_EQ(h.IsActive(), !c.completes);
  }
}

TEST(TweenLoops, EndlessYoyoFadeRunsBackAndForthWithTheDefaultEase) {
  Frames f;
  Value alpha;
  f.tweens.To(alpha.Get(), alpha.Set(), 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
  f.EndFrame();
  f.Run(30);
  EXPECT_NEAR(alpha.v, 0.75f, 1e-4f);  // out-quadratic forward
  f.Run(60);
  // The way back retraces the forward path in reverse time. Easing the return as a fresh 1 -> 0
  // tween would give 0.25 at this point.
  EXPECT_NEAR(alpha.v, 0.75f, 1e-4f);  // the same point on the way back
  f.Run(30 + 600 * 60);                // ten minutes on
  // 30 + 60 + 30 + 36000 frames are 602 passes of one second, an even number, so the value is back
  // at its start.
  EXPECT_NEAR(alpha.v, 0.0f, 1e-3f);
  EXPECT_EQ(f.tweens.Count(), 1u);
}

TEST(TweenCurves, AnAuthoredCurveGivesTheProgress) {
  Frames f;
  Value scale;
  // Overshoots to 1.2 at 70 % of the time and settles at 1.
  AnimationCurve curve({{0.0f, 0.0f, 0.0f, 2.0f}, {0.7f, 1.2f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  f.tweens.To(scale.Get(), scale.Set(), 2.0f, 1.0f).SetEase(curve);
  f.EndFrame();
  f.Run(42);
  // Frame 42 is 0.7 s, the time of the middle key. Progress is not clamped to 1, so the value goes
  // past its end of 2 to 2.4.
  EXPECT_NEAR(scale.v, 2.0f * 1.2f, 1e-3f);
  f.Run(9);
  EXPECT_NEAR(scale.v, 2.0f * curve.Evaluate(51.0f / 60.0f), 1e-4f);
  f.Run(9);
  EXPECT_EQ(scale.v, 2.0f);
}

TEST(TweenCurves, AnEmptyCurveKeepsTheStandardEase) {
  Frames f;
  Value x;
  f.tweens.To(x.Get(), x.Set(), 10.0f, 1.0f).SetEase(AnimationCurve());
  // Evaluated as it is, an empty curve would give 0 all the way and hold the value at its start;
  // the default ease stays in force instead.
  f.EndFrame();
  f.Run(30);
  EXPECT_NEAR(x.v, 7.5f, 1e-4f);
}

TEST(TweenGuards, AnExpiredGuardKillsTheTweenBeforeItWrites) {
  Frames f;
  auto running = std::make_shared<int>(0);
  auto delayed = std::make_shared<int>(0);
  Value a, b, unguarded;
  int completions = 0;
  int bReads = 0;
  // The tween keeps only a weak reference. If it shared ownership, the reset below would never
  // make the guard expire.
  f.tweens.To(a.Get(), a.Set(), 10.0f, 1.0f).SetGuard(running).OnComplete([&] { ++completions; });
  f.tweens.To([&] { ++bReads; return b.v; }, b.Set(), 10.0f, 1.0f).SetDelay(0.5f).SetGuard(delayed);
  // An empty weak_ptr reports expired() just like one whose object has died, so the manager has to
  // tell "no guard" from "guard gone".
  f.tweens.To(unguarded.Get(), unguarded.Set(), 10.0f, 1.0f).SetGuard(std::weak_ptr<const void>());
  f.EndFrame();
  f.Run(10);
  int aWrites = a.writes;
  // At this point a is under way and b is still in its delay, so both states are covered.
  running.reset();
  delayed.reset();
  f.Run(120);
  EXPECT_EQ(a.writes, aWrites);
  EXPECT_EQ(b.writes, 0);
  EXPECT_EQ(bReads, 0) << "a destroyed target is not even read";
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(unguarded.v, 10.0f) << "an empty guard guards nothing";
  EXPECT_EQ(f.tweens.Count(), 0u);
}

TEST(TweenSnapping, SnappedValuesAreWholeNumbers) {
  Frames f;
  Value x;
  std::vector<float> seen;
  f.tweens.To(x.Get(), [&](float v) { x.v = v; seen.push_back(v); }, 10.0f, 1.0f).SetSnapping();
  f.EndFrame();
  f.Run(60);
  for (float v : seen) EXPECT_EQ(v, std::round(v));
  EXPECT_EQ(x.v, 10.0f);
}

template <class T>
float MaxAbs(const T& v) {
  // Chosen at compile time, so the access to z is not instantiated for Vec2.
  if constexpr (std::is_same_v<T, Vec2>) {
    return std::max(std::fabs(v.x), std::fabs(v.y));
  } else {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  }
}

struct ShakeCase {
  const char* name;
  int vibrato;
  float randomness;
  bool fadeOut;
  bool snapping;
};

// Runs a one-second shake around rest and checks its offsets. The limit is the largest offset
// allowed on a single axis, and rest is also the value the shake reads as its start.
template <class T>
void CheckShake(const ShakeCase& c, T rest, T strength, float limit) {
  SCOPED_TRACE(c.name);
  Frames f;
  T value = rest;
  std::vector<T> offsets;
  int completedAt = -1;
  f.tweens
      .Shake([&] { return value; },
             [&](T v) {
               value = v;
               // Stored relative to rest, so that the bounds below do not depend on where the
               // value sits.
               offsets.push_back(v - rest);
             },
             1.0f, strength, c.vibrato, c.randomness, c.snapping, c.fadeOut)
      .OnComplete([&] { completedAt = f.frame; });
  f.EndFrame();
  f.Run(70);
  EXPECT_EQ(completedAt, 60);
  EXPECT_EQ(value, rest) << "ends exactly at rest";
  // Makes sure there is enough data for the quarters below. A failed ASSERT returns from this
  // helper only, and the calling test goes on.
  ASSERT_GE(offsets.size(), 60u);
  float peak = 0.0f, early = 0.0f, late = 0.0f;
  // Leaves out the last write, which is the exact return to rest. With 61 writes, early covers
  // indices 0 to 14 and late those from 46 on.
  for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
    float m = MaxAbs(offsets[i]);
    peak = std::max(peak, m);
    if (i < offsets.size() / 4) early = std::max(early, m);
    if (i > offsets.size() * 3 / 4) late = std::max(late, m);
  }
  EXPECT_GT(peak, limit * 0.2f) << "it does move";
  EXPECT_LE(peak, limit + 1e-4f) << "never beyond its strength";
  // Without fading the swings need not shrink, so comparing the quarters would prove nothing.
  if (c.fadeOut) {
    EXPECT_LT(late, early) << "swings shrink as it fades out";
  }
}

TEST(Shakes, EndExactlyAtRestAndStayWithinStrength) {
  const ShakeCase cases[] = {
      {"default scale shake", 10, 90.0f, true, false},
      {"few swings", 4, 90.0f, true, false},
      {"no randomness", 10, 0.0f, true, false},
      {"wild, without fade", 10, 180.0f, false, false},
  };
  for (const ShakeCase& c : cases) {
    // Rest positions off the origin and different on each axis show that the shake returns to its
    // own start and not to a fixed value.
    CheckShake<Vec3>(c, Vec3(1.1f, 0.9f, 1.0f), Vec3(0.2f, 0.2f, 0.2f), 0.2f);
    CheckShake<Vec2>(c, Vec2(-12.3f, 45.6f), Vec2(10.0f, 10.0f), 10.0f);
  }
}

TEST(Shakes, SnappingGivesWholeNumbersYetEndsAtAFractionalRest) {
  Frames f;
  Vec2 pos{3.25f, -1.5f};
  std::vector<Vec2> seen;
  f.tweens.Shake([&] { return pos; }, [&](Vec2 v) { pos = v; seen.push_back(v); }, 0.8f, 10.0f, 10, 90.0f, true);
  f.EndFrame();
  f.Run(60);
  ASSERT_GT(seen.size(), 2u);
  // The final write is skipped: it restores the fractional rest position, which snapping must not
  // round.
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].x, std::round(seen[i].x));
    EXPECT_EQ(seen[i].y, std::round(seen[i].y));
  }
  EXPECT_EQ(pos, Vec2(3.25f, -1.5f));
}

TEST(Shakes, TheSameRandomSourceGivesTheSameShake) {
  auto run = [](std::uint32_t seed) {
    // Each run builds its own engine, so the numbers drawn depend on the seed alone. It is
    // declared before the manager, whose random source refers to it.
    std::mt19937 engine(seed);
    TweenManager tweens([&] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine); });
    Vec3 v{1, 1, 1};
    std::vector<Vec3> seen;
    tweens.Shake([&] { return v; }, [&](Vec3 x) { v = x; seen.push_back(x); }, 0.5f, 0.3f);
    // One tick to start and 30 to cover the 0.5 s.
    for (int i = 0; i < 31; ++i) tweens.Tick(kStep, kStep);
    return seen;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST(Shakes, RestartingAShakeFromAZeroLengthSetRestsAtTheSetValue) {
  // The done button: set the scale to 1 with a zero-length tween, then shake, twice in a row.
  Frames f;
  Vec3 scale{1, 1, 1};
  auto get = [&] { return scale; };
  auto set = [&](Vec3 v) { scale = v; };
  auto show = [&] {
    // Made before the shake and therefore updated before it in the same tick, so the shake reads 1
    // as its rest. Without this, a second press would take the displaced scale of the running
    // shake as its rest and stay there.
    f.tweens.To(get, set, Vec3(1, 1, 1), 0.0f);
    f.tweens.Shake(get, set, 1.15f, 0.2f, 10, 90.0f, false, true);
  };
  show();
  f.EndFrame();
  f.Run(20);
  EXPECT_NE(scale, Vec3(1, 1, 1));
  // The first shake lasts 69 frames and is still running. It goes on writing, but the newer shake
  // updates after it and has the last word in each tick.
  show();
  f.EndFrame();
  f.Run(80);
  EXPECT_EQ(scale, Vec3(1, 1, 1));
}

TEST(TweenFailures, AThrowingSetterOrCompletionIsReportedAndOthersCarryOn) {
  Frames f;
  Value ok;
  int completions = 0;
  // Fails on its first write and is dropped. That single report, although 40 frames follow, shows
  // that it is not tried again.
  f.tweens.To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 0.5f);
  // The end value is written before the completion runs, so ok still reaches 1 although the action
  // throws.
  f.tweens.To(ok.Get(), ok.Set(), 1.0f, 0.5f).OnComplete([] { throw std::runtime_error("action broke"); });
  f.tweens.To(ok.Get(), [](float) {}, 1.0f, 0.5f).OnComplete([&] { ++completions; });
  f.EndFrame();
  f.Run(40);
  EXPECT_EQ(ok.v, 1.0f);
  EXPECT_EQ(completions, 1);
  ASSERT_EQ(f.errors.size(), 2u);
  EXPECT_NE(f.errors[0].find("setter broke"), std::string::npos);
  EXPECT_NE(f.errors[1].find("action broke"), std::string::npos);
  EXPECT_EQ(f.tweens.Count(), 0u);
}

TEST(TweenFailures, HandlesOutliveTheirManager) {
  TweenHandle h;
  float x = 0.0f;
  {
    TweenManager tweens;
    h = tweens.To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f);
    EXPECT_TRUE(h.IsActive());
  }
  EXPECT_FALSE(h.IsActive());
  // With the manager gone this has nothing to complete. Had it still worked, x would now be 1.
  h.Kill(true);
  h.SetDelay(1.0f);
  EXPECT_EQ(x, 0.0f);
  // A default handle was never tied to a tween and answers in the same way as one that has ended.
  EXPECT_FALSE(TweenHandle().IsActive());
}

}  // namespace
}  // namespace db
