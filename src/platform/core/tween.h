// Value tweens: every animated fade, move, scale and shake of the game goes through one manager that the
// frame loop ticks once per frame, after routines resume. A tween reads and writes its value through a
// getter and a setter, so it animates anything: positions, colours, alphas, camera size, material floats.
//
//   tweens.To([t] { return t->localScale; }, [t](Vec3 v) { t->localScale = v; }, Vec3(1, 1, 1), 0.5f)
//       .SetDelay(0.2f).SetTarget(t).SetGuard(alive).OnComplete([this] { canClose = true; });
//
// where `alive` is a weak pointer that expires when the scene object holding `t` is destroyed.
//
// Rules the game relies on:
// - Tweens update in creation order, so a later tween on the same value writes last.
// - A tween captures its start value when it starts, that is when its delay ends, not when created.
// - Time counts from the frame a tween is made in: made in frame F, a 0.5 s tween at 60 frames per
//   second lands in frame F + 30; a tween of duration 0 lands in the tick of frame F itself. A tween made
//   during a tick (in a completion action) is started in that same tick, after the others.
// - Kill() does not run the completion action; Complete() and Kill(true) write the final value, then run
//   it. The completion action runs after the final value is written and may start or kill tweens.
// - The default ease is OutQuad; shakes are linear in time. Scaled game time unless SetUpdate(true).
// - A tween whose guard has expired is killed silently before it reads or writes again.
// - A completion action that starts a zero-length tween whose completion does the same, without end,
//   never lets the tick finish. Don't.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/ease.h"
#include "platform/core/types.h"

namespace db {

enum class LoopType {
  Restart,  // every pass runs from the start value to the end value
  Yoyo,     // every second pass runs back from the end value to the start value
};

using TweenId = std::uint64_t;  // 0 is never a tween

class TweenManager;

namespace tween_detail {

struct State;
struct Record;

enum class Kind { Value, Angles, Shake };

struct ShakeParams {
  int vibrato = 10;
  float randomness = 90.0f;
  bool snapping = false;
  bool fadeOut = true;
};

// Values travel as up to four floats.
template <class T> struct Traits;
template <> struct Traits<float> {
  static constexpr int kDim = 1;
  static void Pack(float v, float* o) { o[0] = v; }
  static float Unpack(const float* v) { return v[0]; }
};
template <> struct Traits<Vec2> {
  static constexpr int kDim = 2;
  static void Pack(Vec2 v, float* o) { o[0] = v.x; o[1] = v.y; }
  static Vec2 Unpack(const float* v) { return {v[0], v[1]}; }
};
template <> struct Traits<Vec3> {
  static constexpr int kDim = 3;
  static void Pack(Vec3 v, float* o) { o[0] = v.x; o[1] = v.y; o[2] = v.z; }
  static Vec3 Unpack(const float* v) { return {v[0], v[1], v[2]}; }
};
template <> struct Traits<Rgba> {
  static constexpr int kDim = 4;
  static void Pack(Rgba v, float* o) { o[0] = v.r; o[1] = v.g; o[2] = v.b; o[3] = v.a; }
  static Rgba Unpack(const float* v) { return {v[0], v[1], v[2], v[3]}; }
};

class Accessor {
 public:
  virtual ~Accessor() = default;
  virtual void Read(float* out) = 0;
  virtual void Write(const float* value) = 0;
};

template <class T, class Get, class Set>
class TypedAccessor final : public Accessor {
 public:
  TypedAccessor(Get get, Set set) : get_(std::move(get)), set_(std::move(set)) {}
  void Read(float* out) override { Traits<T>::Pack(static_cast<T>(get_()), out); }
  void Write(const float* value) override { set_(Traits<T>::Unpack(value)); }

 private:
  Get get_;
  Set set_;
};

}  // namespace tween_detail

template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> || std::same_as<T, Rgba>;

template <class T>
concept ShakeValue = std::same_as<T, Vec2> || std::same_as<T, Vec3>;

// The value type a getter yields.
template <class Get>
using TweenValueOf = std::remove_cvref_t<std::invoke_result_t<Get&>>;

// Refers to one tween by id. Cheap to copy and safe to keep after the tween has ended or the manager is
// gone: every call on an ended tween does nothing (IsActive is false). Setters return the handle so
// they chain; those that shape the start (SetDelay, SetRelative) only act before the tween starts.
class TweenHandle {
 public:
  TweenHandle() = default;

  TweenId Id() const { return id_; }
  // Whether the handle names a tween at all, ended or not.
  bool Valid() const { return id_ != 0; }

  TweenHandle SetDelay(float seconds) const;
  TweenHandle SetEase(Ease ease) const;
  // An authored curve read at normalised time 0..1. A curve without keys leaves the ease unchanged.
  TweenHandle SetEase(const AnimationCurve& curve) const;
  // count: passes to play, -1 (any negative) without end; 0 counts as 1. The delay comes once, before
  // the first pass. An endless tween never completes on its own.
  TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
  TweenHandle OnComplete(std::function<void()> action) const;
  // true: driven by unscaled real time.
  TweenHandle SetUpdate(bool realtime) const;
  // The key for TweenManager::KillAll ("stop every tween on X").
  TweenHandle SetTarget(const void* target) const;
  // The tween lives only while the guarded object does. An empty weak pointer means no guard.
  TweenHandle SetGuard(std::weak_ptr<const void> guard) const;
  // The end value is taken as an offset from the start value.
  TweenHandle SetRelative(bool relative = true) const;
  // Written values are rounded to whole numbers (the final value of a shake excepted).
  TweenHandle SetSnapping(bool snapping = true) const;

  // Stops the tween where it is; with `complete`, as Complete().
  void Kill(bool complete = false) const;
  // Jumps to the final value (start value first captured if still delayed), then runs the completion
  // action. An endless tween jumps to the end of a forward pass.
  void Complete() const;
  // Alive: waiting for its delay or running.
  bool IsActive() const;
  // Alive and past its delay: it writes its value every tick.
  bool IsPlaying() const;

  bool operator==(const TweenHandle& o) const { return id_ == o.id_; }

 private:
  friend class TweenManager;
  TweenHandle(std::weak_ptr<tween_detail::State> state, TweenId id) : state_(std::move(state)), id_(id) {}
  template <class F>
  TweenHandle With(F&& f) const;

  std::weak_ptr<tween_detail::State> state_;
  TweenId id_ = 0;
};

class TweenManager {
 public:
  // `random01` yields uniform floats in 0..1 for shake directions; the game passes its one seeded random
  // source. Without one, a fixed-seed generator of the manager's own is used.
  explicit TweenManager(std::function<float()> random01 = {});
  ~TweenManager();  // kills every tween without completing it
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void SetRandomSource(std::function<float()> random01);
  // A getter, setter or completion action that throws kills its tween and is reported here; the other
  // tweens carry on. The default writes the line to stderr.
  void SetErrorSink(std::function<void(const std::string&)> sink);

  // Tweens the value from what `get` returns when the tween starts to `end` over `duration` seconds.
  template <class Get, class Set, class T = TweenValueOf<Get>>
    requires TweenValue<T> && std::invocable<Set&, T>
  TweenHandle To(Get get, Set set, std::type_identity_t<T> end, float duration) {
    return Make<T>(std::move(get), std::move(set), end, duration, tween_detail::Kind::Value, {});
  }

  // Rotation in degrees (Euler angles or one angle): each axis turns the shortest way, so 350 -> 10
  // passes through 0; the final write is exactly `end`.
  template <class Get, class Set, class T = TweenValueOf<Get>>
    requires(std::same_as<T, float> || std::same_as<T, Vec3>) && std::invocable<Set&, T>
  TweenHandle ToAngles(Get get, Set set, std::type_identity_t<T> end, float duration) {
    return Make<T>(std::move(get), std::move(set), end, duration, tween_detail::Kind::Angles, {});
  }

  // Shakes the value around its rest value (the value when the shake starts) and ends exactly there.
  // strength: the largest offset per axis; vibrato: how many times it swings to a new offset; randomness:
  // how far, in degrees, each swing's direction may stray from straight back; fadeOut: swings shrink to
  // nothing by the end; snapping: whole-number values while shaking.
  template <class Get, class Set, class T = TweenValueOf<Get>>
    requires ShakeValue<T> && std::invocable<Set&, T>
  TweenHandle Shake(Get get, Set set, float duration, std::type_identity_t<T> strength, int vibrato = 10,
                    float randomness = 90.0f, bool snapping = false, bool fadeOut = true) {
    return Make<T>(std::move(get), std::move(set), strength, duration, tween_detail::Kind::Shake,
                   {vibrato, randomness, snapping, fadeOut});
  }
  // The same with one strength for every axis.
  template <class Get, class Set, class T = TweenValueOf<Get>>
    requires ShakeValue<T> && std::invocable<Set&, T>
  TweenHandle Shake(Get get, Set set, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                    bool snapping = false, bool fadeOut = true) {
    T s{};
    float packed[4] = {strength, strength, strength, strength};
    s = tween_detail::Traits<T>::Unpack(packed);
    return Make<T>(std::move(get), std::move(set), s, duration, tween_detail::Kind::Shake,
                   {vibrato, randomness, snapping, fadeOut});
  }

  // "Stop every tween on X": kills the tweens whose target is `target` (completing them if asked).
  // Returns how many. A null target matches nothing. Tweens started by the completions survive.
  int KillAll(const void* target, bool complete = false);
  // Kills every tween without completing it (scene teardown).
  void KillEverything();
  bool IsTweening(const void* target) const;
  // Tweens alive (delayed or running).
  std::size_t Count() const;

  // Once per frame: advances every tween by the delta of its clock, in creation order.
  void Tick(float scaledDelta, float unscaledDelta);

 private:
  template <class T, class Get, class Set>
  TweenHandle Make(Get get, Set set, T arg, float duration, tween_detail::Kind kind, tween_detail::ShakeParams shake) {
    float packed[4] = {};
    tween_detail::Traits<T>::Pack(arg, packed);
    return Add(std::make_unique<tween_detail::TypedAccessor<T, Get, Set>>(std::move(get), std::move(set)),
               tween_detail::Traits<T>::kDim, packed, duration, kind, shake);
  }
  TweenHandle Add(std::unique_ptr<tween_detail::Accessor> accessor, int dim, const float* arg, float duration,
                  tween_detail::Kind kind, tween_detail::ShakeParams shake);

  std::shared_ptr<tween_detail::State> state_;
};

}  // namespace db
