/*
 * Simulates sprite particles step by step and plays keyed curves onto an object's transform and
 * alpha. For particles, Play resets the emission clock and runs a zero-length step; after that
 * Update passes the frame time to Simulate, which ages and moves live particles before it creates
 * new ones through Spawn. Random values come from one generator state per system, so the order of
 * draws decides how a seeded effect looks. For animations, Play picks a clip by index and Update
 * advances its time and calls Sample, which wraps the time and writes the values.
 */
#include "platform/media/effects.h"

#include <algorithm>
#include <cmath>

#include "platform/media/ui.h"

namespace db {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// The emitter's transform in canvas units when it is on a canvas, else in world units.
Matrix2D SpaceOf(const GameObject& obj) {
  if (IsUnderCanvas(obj)) {
    if (auto* rt = obj.GetComponent<RectTransform>()) return rt->LocalToCanvas();
    // A plain object on a canvas fills its parent: the parent's frame with the object's own offset.
    const GameObject* parent = obj.transform().parent();
    // Stays identity when there is no parent or the parent has no RectTransform, so the object's
    // own offset is then used alone.
    Matrix2D base = Matrix2D::Identity();
    if (parent)
      if (auto* prt = parent->GetComponent<RectTransform>()) base = prt->LocalToCanvas();
    const Transform& t = obj.transform();
    return base * Matrix2D::TRS(t.localPosition.xy(), t.localEulerAngles.z, {t.localScale.x, t.localScale.y});
  }
  return Matrix2D::LocalToWorld(obj.transform());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// ParticleSystem

float ParticleSystem::Random01() {
  // xorshift32: small, fast, and the system's own.
  if (rng_ == 0) rng_ = seed ? seed * 2654435761u + 1u : 0x9E3779B9u;
  // The state must be nonzero here, since xorshift maps zero to zero. It carries on across Play
  // calls, so a replay gets new values instead of repeating the first run.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result lies in 0 (included) to 1 (excluded).
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

Matrix2D ParticleSystem::EmitterToRoot() const { return SpaceOf(*gameObject()); }

Matrix2D ParticleSystem::ParticleToRoot() const {
  // Local particles are stored relative to the emitter and need its current transform. World
  // particles were already transformed in Spawn, so applying it again would move them twice.
  return simulationSpace == Space::Local ? EmitterToRoot() : Matrix2D::Identity();
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  // A system that is still emitting ignores Play, so a looping one restarts only after Stop. Once
  // a one-shot's duration is over, Play restarts it and keeps the particles still alive.
  if (playing_ && isEmitting()) return;
  playing_ = true;
  elapsed_ = 0.0f;
  emitCarry_ = 0.0f;
  nextBurst_ = 0;
  hasLastEmitter_ = false;
  // Simulate walks the bursts with a single index and stops at the first one not yet due, so they
  // must be in time order.
  std::sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
  // Bursts at time 0 go out at once, so a Play is visible in the frame it is called.
  Simulate(0.0f);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

bool ParticleSystem::isEmitting() const { return playing_ && (looping || elapsed_ < duration); }

// Works without Play, because Simulate moves and ages particles even when the system is not
// playing.
void ParticleSystem::Emit(int count) {
  Matrix2D emitter = EmitterToRoot();
  for (int i = 0; i < count; ++i) Spawn(emitter);
}

void ParticleSystem::Spawn(const Matrix2D& emitter) {
  // At the cap the new particle is dropped, not queued; live ones are not replaced.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  Vec2 local{0.0f, 0.0f};
  switch (shape) {
    case Shape::Point:
      break;
    case Shape::Circle: {
      float a = RandomRange(0.0f, 360.0f) * kDegToRad;
      // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
      // and that inner circle holds a quarter of the area.
      float r = shapeSize.x * std::sqrt(Random01());
      local = {std::cos(a) * r, std::sin(a) * r};
      break;
    }
    case Shape::Box:
      local = {RandomRange(-0.5f, 0.5f) * shapeSize.x, RandomRange(-0.5f, 0.5f) * shapeSize.y};
      break;
  }
  // Half the spread goes to each side: direction 90 with spread 40 gives 70 to 110 degrees.
  float dir = (directionDegrees + RandomRange(-0.5f, 0.5f) * spreadDegrees) * kDegToRad;
  float speed = RandomRange(startSpeedMin, startSpeedMax);
  Vec2 v{std::cos(dir) * speed, std::sin(dir) * speed};
  if (simulationSpace == Space::World) {
    p.position = emitter.Apply(local);
    // Directions turn with the emitter; its scale does not stretch speeds.
    float len = v.Length();
    Vec2 turned{emitter.a * v.x + emitter.c * v.y, emitter.b * v.x + emitter.d * v.y};
    float tl = turned.Length();
    // Rescales to the original speed: under an emitter scale of 2 the turned vector is twice as
    // long, so the factor is 0.5. A near-zero length keeps v and avoids dividing by zero.
    p.velocity = tl > 1e-6f ? turned * (len / tl) : v;
  } else {
    p.position = local;
    p.velocity = v;
  }
  // The floor keeps the division by lifetime in SizeAt and AlphaAt valid.
  p.lifetime = std::max(0.01f, RandomRange(startLifetimeMin, startLifetimeMax));
  p.size = RandomRange(startSizeMin, startSizeMax);
  p.rotation = RandomRange(startRotationMin, startRotationMax);
  p.angularVelocity = RandomRange(angularVelocityMin, angularVelocityMax);
  p.color = colors.empty() ? Rgba{} : colors[static_cast<std::size_t>(Random01() * colors.size()) % colors.size()];
  p.spriteIndex = sprites.empty() ? 0 : static_cast<int>(Random01() * sprites.size()) % static_cast<int>(sprites.size());
  p.wobblePhase = RandomRange(0.0f, 6.2831853f);
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  // Age and move what is alive.
  for (Particle& p : particles_) {
    p.age += dt;
    // Clamped so that a long frame stops the particle instead of reversing it; drag 2 with dt 0.1
    // keeps 0.8 of the speed.
    if (drag > 0.0f) p.velocity *= std::max(0.0f, 1.0f - drag * dt);
    p.velocity += gravity * dt;
    Vec2 move = p.velocity * dt;
    if (wobble != 0.0f) {
      // Flutter runs at right angles to the motion and shifts only the position, so it does not
      // build up in the velocity. A particle at rest has no such direction and uses the x axis.
      Vec2 side = UnitDirection({0.0f, 0.0f}, {-p.velocity.y, p.velocity.x});
      if (side.x == 0.0f && side.y == 0.0f) side = {1.0f, 0.0f};
      move += side * (std::sin(p.age * 7.0f + p.wobblePhase) * wobble * dt);
    }
    p.position += move;
    p.rotation += p.angularVelocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());

  // Comes after the ageing above, so particles left by Stop still finish their lives.
  if (!playing_) return;
  Matrix2D emitter = EmitterToRoot();
  float before = elapsed_;
  elapsed_ += dt;
  bool emitting = looping || before < duration;
  if (emitting) {
    // Counts only the part of the step inside the duration: with duration 1, 0.95 elapsed and dt
    // 0.1, the span is 0.05.
    float span = looping ? dt : std::min(dt, std::max(0.0f, duration - before));
    emitCarry_ += rateOverTime * span;
    Vec2 pos = emitter.Apply(Vec2{0.0f, 0.0f});
    // The first step after Play has no earlier position, so a moved emitter does not release a
    // trail for the jump.
    if (rateOverDistance > 0.0f && hasLastEmitter_) emitCarry_ += rateOverDistance * Vec2::Distance(lastEmitterPos_, pos);
    lastEmitterPos_ = pos;
    hasLastEmitter_ = true;
    // The fraction is carried over so low rates still emit: 0.48 per step adds up to 0.96, then
    // 1.44, which spawns one and leaves 0.44.
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    for (int i = 0; i < n; ++i) Spawn(emitter);
  }
  // Bursts whose time has come; a looping system repeats them every cycle.
  while (true) {
    if (nextBurst_ >= bursts.size()) {
      // Without the duration test, a looping system of zero duration would stay in this loop
      // forever.
      if (!looping || bursts.empty() || duration <= 0.0f || elapsed_ < duration) break;
      // Subtracting keeps the overshoot: with duration 1, 1.05 becomes 0.05, and a burst at time 0
      // fires in this same step.
      elapsed_ -= duration;
      nextBurst_ = 0;
      continue;
    }
    if (bursts[nextBurst_].time > elapsed_) break;
    for (int i = 0; i < bursts[nextBurst_].count; ++i) Spawn(emitter);
    ++nextBurst_;
  }
  // The loop above wraps the clock only when there are bursts, so a system without them is wrapped
  // here.
  if (looping && bursts.empty() && duration > 0.0f && elapsed_ >= duration) elapsed_ = std::fmod(elapsed_, duration);
  // A one-shot counts as playing until its late bursts have fired and its last particle is gone.
  if (!looping && elapsed_ >= duration && nextBurst_ >= bursts.size() && particles_.empty()) playing_ = false;
}

float ParticleSystem::SizeAt(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  // For size 10 and endSizeScale 0.3, half-way through life gives 10 × (1 − 0.35) = 6.5.
  return p.size * (1.0f + (endSizeScale - 1.0f) * t);
}

float ParticleSystem::AlphaAt(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  float a = 1.0f;
  if (fadeIn > 0.0f && t < fadeIn) a = std::min(a, t / fadeIn);
  // With fadeOut 0.25, t = 0.9 gives 0.1 / 0.25 = 0.4. Where both fades overlap, the lower value
  // wins.
  if (fadeOut > 0.0f && t > 1.0f - fadeOut) a = std::min(a, (1.0f - t) / fadeOut);
  return std::clamp(a, 0.0f, 1.0f) * p.color.a;
}

void ParticleSystem::Update() {
  const Time& t = time();
  Simulate(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

// Only sets fields; Play starts the effect. Direction and wobble keep their earlier values, and
// with a 360-degree spread the direction makes no difference to the range.
void ParticleSystem::ConfigureBurst(int count, float speed, float lifetime, float size) {
  shape = Shape::Point;
  duration = lifetime;
  looping = false;
  rateOverTime = 0.0f;
  rateOverDistance = 0.0f;
  bursts = {{0.0f, count}};
  spreadDegrees = 360.0f;
  startSpeedMin = speed * 0.45f;
  startSpeedMax = speed;
  startLifetimeMin = lifetime * 0.6f;
  startLifetimeMax = lifetime;
  startSizeMin = size * 0.6f;
  startSizeMax = size;
  startRotationMin = 0.0f;
  startRotationMax = 360.0f;
  angularVelocityMin = -180.0f;
  angularVelocityMax = 180.0f;
  drag = 2.0f;
  gravity = {0.0f, -speed * 0.6f};
  endSizeScale = 0.3f;
  fadeIn = 0.0f;
  fadeOut = 0.5f;
  simulationSpace = Space::World;
}

void ParticleSystem::ConfigureTrail(float ratePerUnit, float lifetime, float size) {
  shape = Shape::Circle;
  shapeSize = {size * 0.3f, size * 0.3f};
  duration = 1.0f;
  looping = true;
  rateOverTime = 0.0f;
  // Emission depends on movement alone, so a still emitter releases nothing.
  rateOverDistance = ratePerUnit;
  bursts.clear();
  startSpeedMin = 0.0f;
  startSpeedMax = size * 0.5f;
  startLifetimeMin = lifetime * 0.7f;
  startLifetimeMax = lifetime;
  startSizeMin = size * 0.7f;
  startSizeMax = size;
  drag = 1.0f;
  gravity = {0.0f, 0.0f};
  endSizeScale = 0.0f;
  fadeIn = 0.0f;
  fadeOut = 0.6f;
  simulationSpace = Space::World;
}

void ParticleSystem::ConfigureConfetti(float width, float rate, float fallSpeed, float size) {
  shape = Shape::Box;
  shapeSize = {width, size};
  duration = 2.5f;
  looping = false;
  rateOverTime = rate;
  rateOverDistance = 0.0f;
  // Adds an opening burst to the steady flow: rate 40 gives 16 at once and about 100 more over 2.5
  // seconds. Lifetimes of at least 3 seconds outlast the emission, so all of them count against
  // maxParticles together.
  bursts = {{0.0f, static_cast<int>(rate * 0.4f)}};
  directionDegrees = -90.0f;
  spreadDegrees = 40.0f;
  startSpeedMin = fallSpeed * 0.6f;
  startSpeedMax = fallSpeed * 1.2f;
  startLifetimeMin = 3.0f;
  startLifetimeMax = 4.5f;
  startSizeMin = size * 0.7f;
  startSizeMax = size * 1.2f;
  startRotationMin = 0.0f;
  startRotationMax = 360.0f;
  angularVelocityMin = -240.0f;
  angularVelocityMax = 240.0f;
  gravity = {0.0f, -fallSpeed * 0.3f};
  drag = 0.4f;
  wobble = fallSpeed * 0.8f;
  endSizeScale = 1.0f;
  fadeIn = 0.05f;
  fadeOut = 0.25f;
  simulationSpace = Space::World;
}

// ---------------------------------------------------------------------------------------------------
// Animation

float AnimationClip::WrapTime(float t) const {
  // Also keeps the fmod calls below from dividing by zero.
  if (length <= 0.0f) return 0.0f;
  switch (wrap) {
    case Wrap::Once:
    case Wrap::ClampForever:
      return std::clamp(t, 0.0f, length);
    case Wrap::Loop:
      return std::fmod(std::max(0.0f, t), length);
    case Wrap::PingPong: {
      // One round trip takes twice the length: with length 2, t = 3 is on the way back and gives 4
      // − 3 = 1.
      float c = std::fmod(std::max(0.0f, t), 2.0f * length);
      return c <= length ? c : 2.0f * length - c;
    }
  }
  return t;
}

void Animation::Awake() {
  if (playAutomatically) Play();
}

void Animation::Play() {
  if (clips.empty()) return;
  Play(clips.front().name);
}

// The first clip with the name wins. An unknown name returns false and leaves the current clip
// running.
bool Animation::Play(const std::string& clipName) {
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name != clipName) continue;
    // While a clip plays, the position already includes its offset, so the old base is kept: from
    // base 10 shown at 13, a restart still offsets from 10.
    if (!haveBase_ || playing_ < 0) {
      baseLocalPosition_ = transform().localPosition;
      haveBase_ = true;
    }
    playing_ = static_cast<int>(i);
    t_ = 0.0f;
    Sample(clips[i], 0.0f);
    return true;
  }
  return false;
}

// The object keeps the pose last sampled.
void Animation::Stop() { playing_ = -1; }

// Properties whose curve is empty are left alone, except that one offset curve also holds the
// other axis at its base.
void Animation::Sample(const AnimationClip& clip, float seconds) {
  float t = clip.WrapTime(seconds);
  Transform& tr = transform();
  if (!clip.scale.Empty()) {
    float s = clip.scale.Evaluate(t);
    tr.localScale = {s, s, s};
  }
  if (!clip.rotation.Empty()) tr.localEulerAngles.z = clip.rotation.Evaluate(t);
  if (!clip.offsetX.Empty() || !clip.offsetY.Empty()) {
    if (!haveBase_) {
      baseLocalPosition_ = tr.localPosition;
      haveBase_ = true;
    }
    tr.localPosition.x = baseLocalPosition_.x + (clip.offsetX.Empty() ? 0.0f : clip.offsetX.Evaluate(t));
    tr.localPosition.y = baseLocalPosition_.y + (clip.offsetY.Empty() ? 0.0f : clip.offsetY.Evaluate(t));
  }
  if (!clip.alpha.Empty()) {
    float a = clip.alpha.Evaluate(t);
    if (auto* sr = GetComponent<SpriteRenderer>()) sr->color.a = a;
    else if (auto* img = GetComponent<Image>()) img->color.a = a;
    else if (auto* g = GetComponent<CanvasGroup>()) g->alpha = a;
  }
}

void Animation::Update() {
  if (playing_ < 0 || playing_ >= static_cast<int>(clips.size())) return;
  const Time& tm = time();
  t_ += useUnscaledTime ? tm.unscaledDeltaTime : tm.deltaTime;
  const AnimationClip& clip = clips[static_cast<std::size_t>(playing_)];
  Sample(clip, t_);
  // Checked after sampling, so the end pose is applied before the clip stops. ClampForever holds
  // the same pose but still counts as playing.
  if (clip.wrap == AnimationClip::Wrap::Once && t_ >= clip.length) playing_ = -1;
}

}  // namespace db
