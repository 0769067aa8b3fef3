// Particle effects and simple animation clips: the firework and word trail of a traced outline, the win
// confetti, and small keyed animations (a word popping up). Particles are sprites simulated on the CPU in
// the frame's update; under a UI canvas they live in canvas units and draw with the UI, elsewhere in
// world units and draw among the world's renderers by sortingOrder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ease.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class ParticleSystem : public Renderer {
 public:
  ParticleSystem() : Renderer(RendererKind::Particles) {}
  enum class Shape { Point, Circle, Box };
  enum class Space { Local, World };  // particles follow the emitter, or stay where they were emitted

  struct Burst {
    float time = 0.0f;  // seconds after Play
    int count = 0;
  };

  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float rotation = 0.0f;         // degrees
    float angularVelocity = 0.0f;  // degrees per second
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
    Rgba color;
    int spriteIndex = 0;
    float wobblePhase = 0.0f;
  };

  // What it emits.
  std::vector<SpritePtr> sprites;  // one picked at random per particle; none = plain squares
  std::vector<Rgba> colors{{1.0f, 1.0f, 1.0f, 1.0f}};  // one picked at random per particle

  // When it emits.
  float duration = 1.0f;      // seconds of emission per cycle
  bool looping = false;
  bool playOnAwake = false;
  float rateOverTime = 0.0f;      // particles per second while emitting
  float rateOverDistance = 0.0f;  // particles per unit the emitter moves (trails)
  std::vector<Burst> bursts;
  int maxParticles = 500;
  bool useUnscaledTime = false;

  // Where and how fast.
  Shape shape = Shape::Point;
  Vec2 shapeSize{1.0f, 1.0f};  // circle: x = radius; box: width, height
  float directionDegrees = 90.0f;  // 0 = +x, 90 = up
  float spreadDegrees = 360.0f;    // full cone width around the direction
  float startSpeedMin = 1.0f, startSpeedMax = 1.0f;
  float startLifetimeMin = 1.0f, startLifetimeMax = 1.0f;
  float startSizeMin = 1.0f, startSizeMax = 1.0f;
  float startRotationMin = 0.0f, startRotationMax = 0.0f;
  float angularVelocityMin = 0.0f, angularVelocityMax = 0.0f;
  Vec2 gravity{0.0f, 0.0f};  // units per second²
  float drag = 0.0f;         // fraction of speed lost per second
  float wobble = 0.0f;       // sideways flutter (confetti), units per second
  Space simulationSpace = Space::World;

  // Over each particle's life (t = age / lifetime).
  float endSizeScale = 1.0f;  // size multiplier at the end of life (linear from 1)
  float fadeIn = 0.0f;        // fraction of life spent fading in
  float fadeOut = 0.3f;       // fraction of life spent fading out

  std::uint32_t seed = 1;  // each system has its own random stream, so effects never disturb the game's

  void Play();
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  bool isPlaying() const { return playing_; }
  bool isEmitting() const;
  // Playing or still has particles.
  bool IsAliveEffect() const { return playing_ || !particles_.empty(); }
  void Emit(int count);

  const std::vector<Particle>& particles() const { return particles_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Where particles are drawn from: particle space to world (or, under a canvas, to canvas units).
  Matrix2D ParticleToRoot() const;
  // Size and alpha factors of a particle at its current age.
  float SizeAt(const Particle& p) const;
  float AlphaAt(const Particle& p) const;

  // Advances the simulation by `dt` seconds (the update calls it with the frame's time).
  void Simulate(float dt);

  void Awake() override;
  void Update() override;

  // Ready-made looks; set sprites and colours after, as wanted.
  void ConfigureBurst(int count, float speed, float lifetime, float size);
  void ConfigureTrail(float ratePerUnit, float lifetime, float size);
  void ConfigureConfetti(float width, float rate, float fallSpeed, float size);

 protected:
  ShaderKind defaultKind() const override { return ShaderKind::Sprite; }

 private:
  float Random01();
  float RandomRange(float a, float b) { return a + (b - a) * Random01(); }
  void Spawn(const Matrix2D& emitter);
  Matrix2D EmitterToRoot() const;

  std::vector<Particle> particles_;
  bool playing_ = false;
  float elapsed_ = 0.0f;
  float emitCarry_ = 0.0f;
  std::size_t nextBurst_ = 0;
  bool hasLastEmitter_ = false;
  Vec2 lastEmitterPos_;
  std::uint32_t rng_ = 0;
};

// A keyed animation of an object's uniform scale, z-rotation, alpha and position offset over time. Each
// curve is optional (no keys = not animated). Alpha goes to a SpriteRenderer's colour, else an Image's,
// else a CanvasGroup's, on the animated object.
class AnimationClip {
 public:
  enum class Wrap { Once, Loop, PingPong, ClampForever };

  std::string name;
  float length = 1.0f;
  Wrap wrap = Wrap::Once;
  AnimationCurve scale;
  AnimationCurve rotation;  // degrees
  AnimationCurve alpha;
  AnimationCurve offsetX;
  AnimationCurve offsetY;

  // The clip's own time for `t` seconds after it started, following the wrap mode.
  float WrapTime(float t) const;
};

// Plays AnimationClips on its object. Play() plays the default clip (the first) from the start.
class Animation : public Component {
 public:
  std::vector<AnimationClip> clips;
  bool playAutomatically = false;
  bool useUnscaledTime = false;

  void Play();
  bool Play(const std::string& clipName);
  void Stop();
  bool isPlaying() const { return playing_ >= 0; }
  float clipTime() const { return t_; }
  // Applies the clip at `seconds` after its start (used by Update; tests can sample directly).
  void Sample(const AnimationClip& clip, float seconds);

  void Awake() override;
  void Update() override;

 private:
  int playing_ = -1;
  float t_ = 0.0f;
  Vec3 baseLocalPosition_;
  bool haveBase_ = false;
};

}  // namespace db
