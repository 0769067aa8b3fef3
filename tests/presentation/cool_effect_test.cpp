/*
 * Exercises an effect that shows the next word sprite at a given place with a random tilt, runs
 * its animation and, if asked, its particles. SetUp builds the object tree by hand: a root that is
 * moved and tilted, a word below it, and two particle systems. The word index lives in the effect
 * and carries over from one Play to the next, so the order of calls decides which sprite appears.
 */
#include "presentation/cool_effect.h"

#include <gtest/gtest.h>

#include "platform/core/device.h"
#include "presentation/particle_system_group.h"
#include "presentation_fixture.h"

namespace db {
namespace {

class CoolEffectTest : public testing::SceneTest {
 protected:
  void SetUp() override {
    GameObject* root = scene().CreateObject("CoolEffect");
    effect = root->AddComponent<CoolEffect>();
    GameObject* word = scene().CreateObject("Word", root);
    effect->wordRenderer = word->AddComponent<SpriteRenderer>();
    auto* anim = word->AddComponent<Animation>();
    AnimationClip clip;
    clip.length = 1.0f;
    clip.scale = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    anim->clips.push_back(clip);
    effect->animation = anim;
    effect->pfxFirework = scene().CreateObject("Firework", root)->AddComponent<ParticleSystem>();
    effect->pfxFirework->ConfigureBurst(10, 5.0f, 0.5f, 1.0f);
    // The trail hangs below the word, not the root, so it follows the word's animated scale as
    // well.
    effect->pfxWordTail = scene().CreateObject("Trail", word)->AddComponent<ParticleSystem>();
    effect->pfxWordTail->ConfigureTrail(1.0f, 0.5f, 1.0f);
    for (const char* n : {"great", "cool", "super"})
      effect->coolWorldSprites.push_back(Sprite::Create(n, std::string(n) + ".svg", 64, 32));
  }

  CoolEffect* effect = nullptr;
};

TEST_F(CoolEffectTest, WordsComeInTurnAndStartOverAfterTheLast) {
  // Three sprites and five plays: the fourth play wraps from index 2 to 0.
  const int expected[] = {0, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) {
    const Vec3 at{static_cast<float>(i) * 10.0f, -4.0f, 0.0f};
    effect->Play(at, false);
    EXPECT_EQ(effect->wordRenderer->sprite, effect->coolWorldSprites[static_cast<std::size_t>(expected[i])]) << i;
    EXPECT_EQ(effect->transform().localPosition, at);
    const float tilt = effect->transform().localEulerAngles.z;
    EXPECT_GE(tilt, -30.0f);
    EXPECT_LE(tilt, 50.0f);
    // Five frames are far less than the clip's one second, so each new Play interrupts a running
    // word.
    Frames(5);
  }
  // The index names the word to come: the fifth play showed sprite 1, which leaves 2.
  EXPECT_EQ(effect->currentWordIndex, 2);
}

TEST_F(CoolEffectTest, TiltIsDrawnFromTheEngineRandomSource) {
  Random::Seed(77);
  const float expected = Random::Range(-30.0f, 50.0f);
  // Seeding again replays the same sequence, so the tilt matches only if it is the first value
  // Play draws, and from the same range.
  Random::Seed(77);
  effect->Play({0.0f, 0.0f, 0.0f}, false);
  EXPECT_EQ(effect->transform().localEulerAngles.z, expected);
}

TEST_F(CoolEffectTest, ParticlesPlayOnlyForATracedLine) {
  // The plain call comes first, because particles started by the other one could still be running
  // and hide a mistake.
  effect->Play({0.0f, 0.0f, 0.0f}, false);
  EXPECT_TRUE(effect->animation->isPlaying());
  EXPECT_FALSE(effect->pfxFirework->isPlaying());
  EXPECT_FALSE(effect->pfxWordTail->isPlaying());
  EXPECT_EQ(effect->pfxFirework->particleCount(), 0);

  effect->Play({0.0f, 0.0f, 0.0f}, true);
  EXPECT_TRUE(effect->animation->isPlaying());
  EXPECT_TRUE(effect->pfxFirework->isPlaying());
  EXPECT_TRUE(effect->pfxWordTail->isPlaying());
  // No frame has passed since Play, so the burst has to be emitted within the call itself.
  EXPECT_GT(effect->pfxFirework->particleCount(), 0);
}

TEST_F(CoolEffectTest, GroupPlaysAndStopsEverySystem) {
  auto* group = scene().CreateObject("Confetti")->AddComponent<ParticleSystemGroup>();
  group->systems = {effect->pfxFirework, effect->pfxWordTail};
  group->Play();
  EXPECT_TRUE(effect->pfxFirework->isPlaying());
  EXPECT_TRUE(effect->pfxWordTail->isPlaying());
  group->Stop();
  EXPECT_FALSE(effect->pfxFirework->isPlaying());
  EXPECT_FALSE(effect->pfxWordTail->isPlaying());
  // Stopping lets the particles already out finish their flight.
  EXPECT_GT(effect->pfxFirework->particleCount(), 0);
}

}  // namespace
}  // namespace db
