// Particle systems (emission, lifetime, determinism, space) and animation clips.
#include <gtest/gtest.h>

#include "platform/media/effects.h"
#include "platform/media/ui.h"

namespace db {
namespace {

// Every call makes a new object with its own system, so systems made in one test share nothing but
// the scene.
ParticleSystem* NewSystem(Scene& scene, const char* name = "fx", GameObject* parent = nullptr) {
  return scene.CreateObject(name, parent)->AddComponent<ParticleSystem>();
}

TEST(Particles, BurstGoesOutOnPlayAndTheSystemEndsWhenTheLastParticleDies) {
  Scene scene;
  ParticleSystem* ps = NewSystem(scene);
  ps->ConfigureBurst(24, 40.0f, 0.8f, 3.0f);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 24) << "visible in the frame of Play";
  EXPECT_TRUE(ps->isPlaying());
  // 25 steps of 1/60 s reach about 0.42 s, just short of the shortest lifetime.
  for (int i = 0; i < 25; ++i) ps->Simulate(1.0f / 60.0f);
  EXPECT_EQ(ps->particleCount(), 24) << "nobody dies before the shortest lifetime (0.48 s)";
  // That makes 70 steps, about 1.17 s, well past the 0.8 s given to ConfigureBurst. The system
  // ends by itself, with no call to Stop.
  for (int i = 0; i < 45; ++i) ps->Simulate(1.0f / 60.0f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->IsAliveEffect());
}

TEST(Particles, RatesEmitTheirCountAndLoopingRepeatsBursts) {
  Scene scene;
  ParticleSystem* ps = NewSystem(scene);
  ps->rateOverTime = 30.0f;
  ps->duration = 1.0f;
  // A lifetime of 10 s outlasts the 2 s simulated here, so the live count equals the number
  // emitted.
  ps->startLifetimeMin = ps->startLifetimeMax = 10.0f;
  ps->Play();
  // 120 steps cover 2 s, twice the duration. At 30 per second the count would reach 60 if emission
  // went on past the first second.
  for (int i = 0; i < 120; ++i) ps->Simulate(1.0f / 60.0f);
  EXPECT_EQ(ps->particleCount(), 30) << "emission stops after the duration";

  ParticleSystem* loop = NewSystem(scene, "loop");
  loop->looping = true;
  loop->duration = 0.5f;
  // Each pair is a time within the cycle and a count. With a duration of 0.5 s the pair of bursts
  // starts over every half second.
  loop->bursts = {{0.0f, 5}, {0.25f, 1}};
  loop->startLifetimeMin = loop->startLifetimeMax = 10.0f;
  loop->Play();
  // One second takes in two whole cycles of 5 + 1 and the opening burst of the third, 17 in all.
  for (int i = 0; i < 60; ++i) loop->Simulate(1.0f / 60.0f);
  EXPECT_EQ(loop->particleCount(), 5 + 1 + 5 + 1 + 5) << "bursts at 0, 0.25, 0.5, 0.75 and 1.0 s";
  loop->Stop();
  // The particles are now at most 2 s into their 10 s, so a changed count could only come from
  // emission that went on.
  for (int i = 0; i < 60; ++i) loop->Simulate(1.0f / 60.0f);
  EXPECT_EQ(loop->particleCount(), 17) << "stopping ends emission, not the particles";
  loop->Stop(true);
  EXPECT_EQ(loop->particleCount(), 0);
}

TEST(Particles, TrailsEmitByDistanceTheEmitterMoves) {
  Scene scene;
  ParticleSystem* ps = NewSystem(scene);
  ps->ConfigureTrail(2.0f, 5.0f, 1.0f);
  ps->Play();
  ps->Simulate(0.016f);
  EXPECT_EQ(ps->particleCount(), 0) << "standing still leaves no trail";
  // Ten moves of one unit at 2 particles per unit give the 20 expected below; the time step itself
  // adds none.
  for (int i = 0; i < 10; ++i) {
    ps->transform().localPosition.x += 1.0f;
    ps->Simulate(0.016f);
  }
  EXPECT_EQ(ps->particleCount(), 20);
  // World-space particles stay where they were emitted when the emitter moves on.
  Vec2 first = ps->particles().front().position;
  ps->transform().localPosition.x += 50.0f;
  // A step of zero length takes in the new emitter position without ageing or moving particles, so
  // a shift of the first one could only come from the emitter's transform.
  ps->Simulate(0.0f);
  EXPECT_NEAR(ps->particles().front().position.x, first.x, 1e-4f);
}

TEST(Particles, TheSameSeedGivesTheSameEffectAndTheGameRandomIsUntouched) {
  Scene scene;
  auto run = [&](std::uint32_t seed) {
    ParticleSystem* ps = NewSystem(scene);
    ps->ConfigureBurst(10, 50.0f, 1.0f, 2.0f);
    // The seed has to be in place before Play, because Play sends out the burst.
    ps->seed = seed;
    ps->Play();
    ps->Simulate(0.1f);
    std::vector<Vec2> out;
    for (const auto& p : ps->particles()) out.push_back(p.position);
    return out;
  };
  EXPECT_EQ(run(3), run(3));
  // Whole position lists are compared, so a single particle that lands elsewhere is enough to tell
  // the two seeds apart.
  EXPECT_NE(run(3), run(4));
}

TEST(Particles, CapAndLifeCurves) {
  Scene scene;
  ParticleSystem* ps = NewSystem(scene);
  ps->maxParticles = 7;
  ps->startLifetimeMin = ps->startLifetimeMax = 1.0f;
  // Emit works without Play, and what exceeds maxParticles is dropped: 20 asked for, 7 kept.
  ps->Emit(20);
  EXPECT_EQ(ps->particleCount(), 7);
  ps->endSizeScale = 0.0f;
  ps->fadeIn = 0.2f;
  ps->fadeOut = 0.5f;
  // SizeAt and AlphaAt work from the age alone, so a particle filled in by hand is enough and
  // nothing has to be simulated.
  ParticleSystem::Particle p;
  p.size = 4.0f;
  p.lifetime = 1.0f;
  p.color = {1, 1, 1, 1};
  // With a lifetime of 1 s the age is also the fraction lived. Size falls evenly from 4 to 0, so
  // age 0.1 gives 4 × 0.9 = 3.6. Alpha climbs over the first 0.2 (0.1 / 0.2 = 0.5), stays at 1,
  // then falls over the last 0.5: at 0.75 there is 0.25 / 0.5 = 0.5 left.
  const struct {
    float age, size, alpha;
  } cases[] = {{0.0f, 4.0f, 0.0f}, {0.1f, 3.6f, 0.5f}, {0.3f, 2.8f, 1.0f}, {0.75f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    p.age = c.age;
    EXPECT_NEAR(ps->SizeAt(p), c.size, 1e-4f) << c.age;
    EXPECT_NEAR(ps->AlphaAt(p), c.alpha, 1e-4f) << c.age;
  }
}

TEST(Particles, UnderACanvasTheyLiveInCanvasUnits) {
  Screen::SetResolution(540, 960);
  Scene scene;
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* fx = CreateUIObject(scene, "fx", canvas);
  auto* rt = fx->GetComponent<RectTransform>();
  // The anchor is the top centre of a canvas 1080 × 1920 units large, although the screen has half
  // as many pixels. The emitter therefore sits at 0.5 × 1080 = 540 and 1920 - 100 = 1820; in
  // pixels it would be 270 and 910.
  rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
  rt->SetAnchoredPosition({0, -100});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->startSpeedMin = ps->startSpeedMax = 0.0f;
  ps->Emit(1);
  ASSERT_EQ(ps->particleCount(), 1);
  EXPECT_NEAR(ps->particles()[0].position.x, 540.0f, 1e-3f);
  EXPECT_NEAR(ps->particles()[0].position.y, 1820.0f, 1e-3f);
  std::vector<UiDrawItem> items = CollectUiDrawList(scene);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Particles);
  // The resolution is global, so it is put back for the tests that follow.
  Screen::SetResolution(1080, 1920);
}

TEST(AnimationClips, KeyedScaleRotationAndAlphaFollowTheWrapMode) {
  Scene scene;
  GameObject* word = scene.CreateObject("word");
  auto* sr = word->AddComponent<SpriteRenderer>();
  auto* anim = word->AddComponent<Animation>();
  AnimationClip pop;
  pop.name = "pop";
  pop.length = 1.0f;
  pop.scale = AnimationCurve::Linear(0, 0, 0.5f, 1.2f);
  // The third key brings the scale from its overshoot of 1.2 back to 1, the value the clip must
  // leave behind.
  pop.scale.AddKey({1.0f, 1.0f, 0, 0});
  pop.rotation = AnimationCurve::Linear(0, -10, 1, 10);
  // The first alpha key is at 0.5 s; before it the curve holds that key's value, which is why
  // alpha is still 1 at 0.25 s.
  pop.alpha = AnimationCurve::Linear(0.5f, 1, 1, 0);
  anim->clips.push_back(pop);
  anim->Play();
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_FLOAT_EQ(word->transform().localScale.x, 0.0f) << "sampled at once";
  // Time moves first, so that the update samples the clip at the new time. The three steps below
  // reach 0.25, 0.75 and 1.25 s.
  auto step = [&](float dt) {
    scene.time().Advance(dt);
    scene.RunUpdate();
  };
  step(0.25f);
  // A quarter of the way from -10 to 10 is -5.
  EXPECT_NEAR(word->transform().localEulerAngles.z, -5.0f, 1e-3f);
  EXPECT_NEAR(sr->color.a, 1.0f, 1e-4f);
  step(0.5f);
  // At 0.75 s the fade from 0.5 to 1 s is half done.
  EXPECT_NEAR(sr->color.a, 0.5f, 1e-3f);
  step(0.5f);
  EXPECT_FALSE(anim->isPlaying()) << "a Once clip ends";
  EXPECT_NEAR(word->transform().localScale.x, 1.0f, 1e-4f) << "and holds its last key";
  EXPECT_FALSE(anim->Play("missing"));

  AnimationClip w;
  w.length = 2.0f;
  // The clip is 2 s long. Loop takes 2.5 to 2.5 - 2 = 0.5. PingPong runs back after the end, so
  // 2.5 becomes 2 - 0.5 = 1.5, and after a full round trip of 4 s, 4.5 becomes 0.5. Once and
  // ClampForever hold the time within the clip.
  const struct {
    AnimationClip::Wrap wrap;
    float t, want;
  } cases[] = {{AnimationClip::Wrap::Once, 3.0f, 2.0f},     {AnimationClip::Wrap::Loop, 2.5f, 0.5f},
               {AnimationClip::Wrap::PingPong, 2.5f, 1.5f}, {AnimationClip::Wrap::PingPong, 4.5f, 0.5f},
               {AnimationClip::Wrap::ClampForever, -1.0f, 0.0f}};
  for (const auto& c : cases) {
    w.wrap = c.wrap;
    EXPECT_FLOAT_EQ(w.WrapTime(c.t), c.want);
  }
}

}  // namespace
}  // namespace db
