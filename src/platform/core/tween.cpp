/*
 * Runs value tweens from creation to their last write. TweenManager::Add appends a Record to the
 * shared State, and Tick passes each live record to State::Update, which waits out the delay,
 * captures the start value in Begin, then writes through Apply and WriteAt until Finish runs the
 * completion action. Handles hold a weak pointer to the State and an id, and look the record up on
 * each call. Ended records are marked dead and stay in the deque until Compact, which must not run
 * while a loop or a completion action still relies on their places.
 */
#include "platform/core/tween.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <numbers>
#include <random>
#include <vector>

namespace db {

namespace tween_detail {

namespace {

// Deltas arrive as floats and are summed in double; a time counts as reached within a millionth of it,
// so 30 frames of 1/60 s end a 0.5 s tween whatever the float steps round to.
bool Reached(double elapsed, double target) { return elapsed + 1e-6 * (1.0 + target) >= target; }

// Tells a weak pointer that never had an owner from one whose object is gone. Both report
// expired(), but ownership order treats just the ownerless one as equal to a default-made pointer.
bool IsEmpty(const std::weak_ptr<const void>& w) {
  std::weak_ptr<const void> none;
  return !w.owner_before(none) && !none.owner_before(w);
}

// Into -180..180: the shortest way round.
float ShortestTurn(float degrees) {
  // From 350 to 10 the difference is -340; fmod leaves it alone and adding 360 gives a turn of
  // +20.
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

}  // namespace

struct Record {
  TweenId id = 0;
  std::unique_ptr<Accessor> accessor;
  Kind kind = Kind::Value;
  int dim = 1;
  float arg[4] = {};    // end value, relative offset, or shake strength, as given
  float from[4] = {};   // start (rest) value, captured when the tween starts
  float delta[4] = {};  // way to go from `from`
  float to[4] = {};     // the final value, written exactly

  float duration = 0.0f;
  double delay = 0.0;
  double delayElapsed = 0.0;
  double elapsed = 0.0;  // play time since the start, across loops
  // The count of completed ticks at creation. While it still equals the State's count, Tick passes
  // a delta of 0.
  std::uint64_t createdTick = 0;

  Ease ease = Ease::OutQuad;
  std::shared_ptr<const AnimationCurve> curve;
  int loops = 1;  // -1: without end
  LoopType loopType = LoopType::Restart;
  bool realtime = false;
  bool relative = false;
  bool snapping = false;
  bool started = false;
  bool dead = false;

  const void* target = nullptr;
  std::weak_ptr<const void> guard;
  // Kept apart from `guard` because expired() is also true for an empty pointer, which means no
  // guard.
  bool guarded = false;
  std::function<void()> onComplete;

  ShakeParams shake;
  std::vector<float> points;  // shake offsets, `dim` floats each: rest, the swings, rest
};

struct State {
  std::deque<Record> records;  // creation order = id order; a deque keeps references stable on append
  TweenId nextId = 1;
  // Records not marked dead. Add raises it and Kill lowers it once per record, so the rest of the
  // deque is what Compact has to remove.
  std::size_t alive = 0;
  std::uint64_t completedTicks = 0;
  bool ticking = false;
  int depth = 0;  // >0 while a completion action runs: records must stay where they are
  std::function<float()> random01;
  std::mt19937 ownRandom{0x5eedu};
  std::function<void(const std::string&)> errorSink;

  // Binary search, valid because ids rise with each append and Compact keeps the order of what
  // remains.
  Record* Find(TweenId id) {
    auto it = std::lower_bound(records.begin(), records.end(), id,
                               [](const Record& r, TweenId v) { return r.id < v; });
    return it != records.end() && it->id == id ? &*it : nullptr;
  }
  Record* FindAlive(TweenId id) {
    Record* r = Find(id);
    return r && !r->dead ? r : nullptr;
  }

  float Random01() {
    if (random01) return random01();
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(ownRandom);
  }

  // Must be called from inside a catch block: the bare throw raises the current exception again to
  // read its message, and with none in flight it would terminate the program.
  void Report(const char* what) {
    std::string line = what;
    try {
      throw;
    } catch (const std::exception& ex) {
      line += ": ";
      line += ex.what();
    } catch (...) {
      line += ": unknown exception";
    }
    if (errorSink) errorSink(line);
  }

  // Marks the record without erasing it, so references and indices held by callers stay good.
  // Dropping the action also releases whatever it captured.
  void Kill(Record& r) {
    if (r.dead) return;
    r.dead = true;
    --alive;
    r.onComplete = nullptr;
  }

  // Marks the tween ended, then runs its completion action.
  void Finish(Record& r) {
    if (r.dead) return;
    // Moved out before Kill, which clears the stored action. The tween is therefore already
    // inactive when its action runs, and killing it again from there does nothing.
    std::function<void()> action = std::move(r.onComplete);
    Kill(r);
    if (!action) return;
    // While this is above zero, Tick returns at once and KillEverything skips Compact, so the
    // caller's Record reference outlives the action.
    ++depth;
    try {
      action();
    } catch (...) {
      Report("a tween's completion action threw");
    }
    --depth;
  }

  void BuildShake(Record& r) {
    const int n = std::max(1, r.shake.vibrato);
    const int d = r.dim;
    // Vibrato 10 gives 12 points: the first and last stay zero, which is rest, and the loop below
    // fills 1 to 10.
    r.points.assign(static_cast<std::size_t>((n + 2) * d), 0.0f);
    const float spread = std::clamp(r.shake.randomness, 0.0f, 180.0f) * std::numbers::pi_v<float> / 180.0f;
    float dir[3] = {0.0f, 0.0f, 0.0f};
    if (d == 2) {
      float a = Random01() * 2.0f * std::numbers::pi_v<float>;
      dir[0] = std::cos(a);
      dir[1] = std::sin(a);
    } else {
      RandomUnit(dir);
    }
    for (int i = 1; i <= n; ++i) {
      if (i > 1) {
        // Swing back the other way, straying by up to `randomness` degrees.
        float turn = (Random01() * 2.0f - 1.0f) * spread;
        if (d == 2) {
          float x = -dir[0], y = -dir[1];
          dir[0] = x * std::cos(turn) - y * std::sin(turn);
          dir[1] = x * std::sin(turn) + y * std::cos(turn);
        } else {
          float back[3] = {-dir[0], -dir[1], -dir[2]};
          Rotate3(back, turn, dir);
        }
      }
      // With fadeOut and 10 swings, the first has full strength (10/10), the second 0.9 and the
      // last 0.1; the closing rest point brings it to zero.
      float amplitude = r.shake.fadeOut ? static_cast<float>(n - i + 1) / static_cast<float>(n) : 1.0f;
      for (int k = 0; k < d; ++k) r.points[static_cast<std::size_t>(i * d + k)] = dir[k] * r.arg[k] * amplitude;
    }
  }

  void RandomUnit(float* out) {
    // Uniform on the sphere: z uniform in -1..1, angle uniform.
    float z = Random01() * 2.0f - 1.0f;
    float a = Random01() * 2.0f * std::numbers::pi_v<float>;
    // Rounding could push 1 - z * z just below zero, and the square root would then be NaN.
    float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    out[0] = s * std::cos(a);
    out[1] = s * std::sin(a);
    out[2] = z;
  }

  // Turns unit vector v by `angle` about a random axis at right angles to it.
  void Rotate3(const float* v, float angle, float* out) {
    float axis[3];
    RandomUnit(axis);
    float dot = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    // Removes the part of the random axis that lies along v, leaving it at right angles.
    for (int k = 0; k < 3; ++k) axis[k] -= dot * v[k];
    float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // The random axis was almost parallel to v, so too little is left to normalise; v is passed on
    // without a turn.
    if (len < 1e-6f) {
      for (int k = 0; k < 3; ++k) out[k] = v[k];
      return;
    }
    for (int k = 0; k < 3; ++k) axis[k] /= len;
    // Rodrigues with the axis perpendicular to v: v cos + (axis x v) sin.
    float cx = axis[1] * v[2] - axis[2] * v[1];
    float cy = axis[2] * v[0] - axis[0] * v[2];
    float cz = axis[0] * v[1] - axis[1] * v[0];
    float c = std::cos(angle), s = std::sin(angle);
    out[0] = v[0] * c + cx * s;
    out[1] = v[1] * c + cy * s;
    out[2] = v[2] * c + cz * s;
  }

  // Captures the start value and works out where the tween goes.
  void Begin(Record& r) {
    r.started = true;
    r.elapsed = 0.0;
    // The getter is outside code and may kill this very tween, which is why callers test `dead`
    // again after Begin.
    r.accessor->Read(r.from);
    for (int k = 0; k < r.dim; ++k) {
      switch (r.kind) {
        case Kind::Value:
          r.to[k] = r.relative ? r.from[k] + r.arg[k] : r.arg[k];
          r.delta[k] = r.to[k] - r.from[k];
          break;
        case Kind::Angles:
          r.to[k] = r.relative ? r.from[k] + r.arg[k] : r.arg[k];
          // A relative turn is not shortened, so an offset of 720 makes two full turns, while an
          // absolute end takes the short way round.
          r.delta[k] = r.relative ? r.arg[k] : ShortestTurn(r.arg[k] - r.from[k]);
          break;
        case Kind::Shake:
          r.to[k] = r.from[k];
          r.delta[k] = 0.0f;
          break;
      }
    }
    if (r.kind == Kind::Shake) BuildShake(r);
  }

  void WriteAt(Record& r, float progress, bool final) {
    float v[4];
    if (r.kind == Kind::Shake) {
      if (final) {
        r.accessor->Write(r.from);  // exactly at rest
        return;
      }
      const int n = std::max(1, r.shake.vibrato);
      float x = std::clamp(progress, 0.0f, 1.0f) * static_cast<float>(n + 1);
      // At progress 1 with vibrato 10, x is 11 but seg stops at 10 and f becomes 1, so `b` is the
      // last point and not one past it.
      int seg = std::min(static_cast<int>(x), n);
      float f = x - static_cast<float>(seg);
      f = (1.0f - std::cos(f * std::numbers::pi_v<float>)) * 0.5f;  // swing smoothly through each offset
      const float* a = &r.points[static_cast<std::size_t>(seg * r.dim)];
      const float* b = a + r.dim;
      for (int k = 0; k < r.dim; ++k) v[k] = r.from[k] + a[k] + (b[k] - a[k]) * f;
    } else if (progress == 1.0f) {
      std::copy(r.to, r.to + r.dim, v);
    } else if (progress == 0.0f) {
      std::copy(r.from, r.from + r.dim, v);
    } else {
      // Progress is not clamped here, so a curve that rises above 1 carries the value past its
      // end.
      for (int k = 0; k < r.dim; ++k) v[k] = r.from[k] + r.delta[k] * progress;
    }
    if (r.snapping) {
      for (int k = 0; k < r.dim; ++k) v[k] = std::round(v[k]);
    }
    r.accessor->Write(v);
  }

  // Writes the value for the current play time; `final` places it at the end of the last pass.
  void Apply(Record& r, bool final) {
    double t = 1.0;
    long long pass = 0;
    if (final || !(r.duration > 0.0f)) {
      // The last pass decides where a finished tween rests: two Yoyo loops give pass 1, which runs
      // backward and ends at time 0, the start. An endless tween uses pass 0, a forward one.
      pass = r.loops > 0 ? r.loops - 1 : 0;
    } else {
      // With a duration of 0.5 s and 1.25 s played, cycles is 2.5: pass 2, halfway through, and
      // forward under Yoyo because 2 is even.
      double cycles = r.elapsed / r.duration;
      pass = static_cast<long long>(std::floor(cycles));
      t = cycles - static_cast<double>(pass);
    }
    bool backward = r.loopType == LoopType::Yoyo && (pass % 2) == 1;
    float tt = static_cast<float>(backward ? 1.0 - t : t);
    float progress = r.curve ? r.curve->Evaluate(tt) : EaseValue(r.ease, tt);
    WriteAt(r, progress, final);
  }

  // Checked before the getter or setter is called, since both may refer to the guarded object.
  bool GuardLost(Record& r) {
    if (r.guarded && r.guard.expired()) {
      Kill(r);
      return true;
    }
    return false;
  }

  void Update(Record& r, double dt) {
    if (GuardLost(r)) return;
    if (!r.started) {
      r.delayElapsed += dt;
      if (!Reached(r.delayElapsed, r.delay)) return;
      // With a delay of 0.1 s and 0.106 s counted, the tween starts 0.006 s into its play time, so
      // delays do not add a frame's rounding.
      dt = std::max(0.0, r.delayElapsed - r.delay);  // what is left of this frame after the delay
      Begin(r);
      if (r.dead) return;
    }
    r.elapsed += dt;
    bool done = !(r.duration > 0.0f) ||
                (r.loops > 0 && Reached(r.elapsed, static_cast<double>(r.duration) * r.loops));
    Apply(r, done);
    // The setter called by Apply may have killed the tween, in which case its completion action
    // must not run.
    if (done && !r.dead) Finish(r);
  }

  // Reached from game code through a handle or KillAll, outside the try block in Tick, so
  // exceptions from the getter or setter are caught here.
  void Complete(Record& r) {
    if (r.dead || GuardLost(r)) return;
    try {
      if (!r.started) Begin(r);
      if (r.dead) return;
      Apply(r, true);
    } catch (...) {
      Kill(r);
      Report("a tween's getter or setter threw; the tween is killed");
      return;
    }
    if (!r.dead) Finish(r);
  }

  void Compact() {
    if (records.size() == alive) return;  // nothing has ended: spare the scan
    // Erasing moves the surviving records, so no Record reference or index may be in use across
    // this call.
    std::erase_if(records, [](const Record& r) { return r.dead; });
  }
};

}  // namespace tween_detail

using tween_detail::Record;
using tween_detail::State;

// ---- TweenHandle ----

template <class F>
TweenHandle TweenHandle::With(F&& f) const {
  // The locked pointer keeps the State alive during the call. If the manager is gone or the tween
  // has ended, the change is dropped silently.
  if (auto s = state_.lock()) {
    if (Record* r = s->FindAlive(id_)) f(*r);
  }
  return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
  return With([&](Record& r) {
    if (!r.started) r.delay = std::max(0.0, static_cast<double>(seconds));
  });
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
  return With([&](Record& r) {
    r.ease = ease;
    // Apply prefers a curve when there is one, so it has to go for the named ease to take effect.
    r.curve.reset();
  });
}

TweenHandle TweenHandle::SetEase(const AnimationCurve& curve) const {
  return With([&](Record& r) {
    // The tween keeps its own copy, so the caller's curve need not outlive this call.
    if (!curve.Empty()) r.curve = std::make_shared<const AnimationCurve>(curve);
  });
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  return With([&](Record& r) {
    r.loops = count < 0 ? -1 : std::max(1, count);
    r.loopType = type;
  });
}

TweenHandle TweenHandle::OnComplete(std::function<void()> action) const {
  return With([&](Record& r) { r.onComplete = std::move(action); });
}

TweenHandle TweenHandle::SetUpdate(bool realtime) const {
  return With([&](Record& r) { r.realtime = realtime; });
}

TweenHandle TweenHandle::SetTarget(const void* target) const {
  // Used as a key compared by address; it is not dereferenced here and does not keep the object
  // alive.
  return With([&](Record& r) { r.target = target; });
}

TweenHandle TweenHandle::SetGuard(std::weak_ptr<const void> guard) const {
  return With([&](Record& r) {
    // Has to be worked out before the move on the next line empties the argument.
    r.guarded = !tween_detail::IsEmpty(guard);
    r.guard = std::move(guard);
  });
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
  return With([&](Record& r) {
    // Begin has already turned the argument into an end value once the tween has started, so a
    // later change would have no effect.
    if (!r.started) r.relative = relative;
  });
}

TweenHandle TweenHandle::SetSnapping(bool snapping) const {
  return With([&](Record& r) { r.snapping = snapping; });
}

void TweenHandle::Kill(bool complete) const {
  // Holds the State for the whole call, so it survives even if the completion action destroys the
  // manager.
  auto s = state_.lock();
  if (!s) return;
  Record* r = s->FindAlive(id_);
  if (!r) return;
  if (complete) {
    s->Complete(*r);
  } else {
    s->Kill(*r);
  }
}

void TweenHandle::Complete() const { Kill(true); }

bool TweenHandle::IsActive() const {
  auto s = state_.lock();
  return s && s->FindAlive(id_) != nullptr;
}

bool TweenHandle::IsPlaying() const {
  auto s = state_.lock();
  if (!s) return false;
  Record* r = s->FindAlive(id_);
  return r && r->started;
}

// ---- TweenManager ----

TweenManager::TweenManager(std::function<float()> random01) : state_(std::make_shared<State>()) {
  state_->random01 = std::move(random01);
  state_->errorSink = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

TweenManager::~TweenManager() { KillEverything(); }

// Shakes draw all their directions when they start, so those already running keep their path.
void TweenManager::SetRandomSource(std::function<float()> random01) { state_->random01 = std::move(random01); }

void TweenManager::SetErrorSink(std::function<void(const std::string&)> sink) { state_->errorSink = std::move(sink); }

TweenHandle TweenManager::Add(std::unique_ptr<tween_detail::Accessor> accessor, int dim, const float* arg,
                              float duration, tween_detail::Kind kind, tween_detail::ShakeParams shake) {
  State& s = *state_;
  Record& r = s.records.emplace_back();
  r.id = s.nextId++;
  r.accessor = std::move(accessor);
  r.kind = kind;
  r.dim = dim;
  std::copy(arg, arg + dim, r.arg);
  // A negative duration becomes 0, which finishes on the tick that starts the tween.
  r.duration = std::max(0.0f, duration);
  r.createdTick = s.completedTicks;
  r.shake = shake;
  if (kind == tween_detail::Kind::Shake) {
    // Replaces the default OutQuad so the swings are evenly spaced in time; a later SetEase on the
    // handle can still change it.
    r.ease = Ease::Linear;
    r.snapping = shake.snapping;
  }
  ++s.alive;
  return TweenHandle(state_, r.id);
}

int TweenManager::KillAll(const void* target, bool complete) {
  if (!target) return 0;
  State& s = *state_;
  int killed = 0;
  // Only the tweens that exist now: completions may start new ones on the same target.
  const std::size_t n = s.records.size();
  // Walks by index because an action that adds a tween invalidates deque iterators, though
  // references to existing records stay valid.
  for (std::size_t i = 0; i < n; ++i) {
    Record& r = s.records[i];
    // Tests `dead` at each step, as an earlier completion may have killed a later match; that one
    // is not counted.
    if (r.dead || r.target != target) continue;
    ++killed;
    if (complete) {
      s.Complete(r);
    } else {
      s.Kill(r);
    }
  }
  return killed;
}

void TweenManager::KillEverything() {
  State& s = *state_;
  for (Record& r : s.records) s.Kill(r);
  // Inside a tick or a completion action the dead records are left for the Compact at the end of a
  // tick.
  if (!s.ticking && s.depth == 0) s.Compact();
}

bool TweenManager::IsTweening(const void* target) const {
  if (!target) return false;
  return std::any_of(state_->records.begin(), state_->records.end(),
                     [target](const Record& r) { return !r.dead && r.target == target; });
}

std::size_t TweenManager::Count() const { return state_->alive; }

void TweenManager::Tick(float scaledDelta, float unscaledDelta) {
  State& s = *state_;
  if (s.ticking || s.depth > 0) return;  // from inside a completion action: ignored
  s.ticking = true;
  // Index loop up to the live size: tweens made by completion actions are appended and run this tick.
  for (std::size_t i = 0; i < s.records.size(); ++i) {
    Record& r = s.records[i];
    if (r.dead) continue;
    // A tween gets 0 in its first tick, whether made before or during it. At 60 frames per second
    // a 0.5 s tween thus writes its start value first and lands 30 ticks later.
    double dt = r.createdTick == s.completedTicks ? 0.0 : (r.realtime ? unscaledDelta : scaledDelta);
    try {
      // Exceptions from completion actions are caught in Finish, so what arrives below comes from
      // reading or writing the value.
      s.Update(r, dt);
    } catch (...) {
      s.Kill(r);
      s.Report("a tween's getter or setter threw; the tween is killed");
    }
  }
  // Raised after the loop, so tweens appended during it still match the count and start with a
  // delta of 0.
  ++s.completedTicks;
  s.ticking = false;
  s.Compact();
}

}  // namespace db
