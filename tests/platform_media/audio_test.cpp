// The mixer's groups and decibel parameters, and audio sources playing through the recorder.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/audio.h"
#include "platform/core/scene.h"

namespace db {
namespace {

// Gain is 10^(dB/20), so -20 gives 0.1. At -80 the formula would still give 0.0001, but the result
// is cut to exactly zero there and below; the 1e-5 tolerance is tight enough to tell the two
// apart. NaN also counts as silence.
TEST(AudioMixerGain, DecibelsBecomeLinearGainWithSilenceAtMinus80) {
  const struct {
    float db, gain;
  } cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {-40, 0.01f}, {-79.9f, 1.0115e-4f}, {-80, 0}, {-200, 0}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_NEAR(AudioMixer::DecibelsToGain(c.db), c.gain, 1e-5f) << c.db << " dB";
}

// An empty path matches every group. Otherwise the text must equal the whole path or its trailing
// parts, split at slashes, which is why "Master" finds one group and not its children too.
TEST(AudioMixerGroups, TheGameMixerHasThreeGroupsFoundByPath) {
  AudioMixer& m = AudioMixer::Main();
  ASSERT_EQ(m.FindMatchingGroups("").size(), 3u);
  AudioMixerGroup* music = m.FindGroup("Master/Music");
  ASSERT_TRUE(music);
  EXPECT_EQ(music->name(), "Music");
  EXPECT_EQ(music->volumeParameter(), "MusicVolume");
  EXPECT_EQ(music->parent(), m.FindGroup("Master"));
  EXPECT_EQ(m.FindGroup("Music"), music) << "a trailing part of the path matches";
  EXPECT_EQ(m.FindGroup("Effect")->path(), "Master/Effect");
  EXPECT_EQ(m.FindMatchingGroups("Master").size(), 1u) << "not every path that starts with it";
  EXPECT_EQ(m.FindGroup("usic"), nullptr) << "only whole path parts";
  float db = 1;
  for (const char* p : {"MasterVolume", "MusicVolume", "EffectVolume"}) {
    EXPECT_TRUE(m.GetFloat(p, db)) << p;
  }
}

TEST(AudioMixerGroups, ParentGroupsMultiplyIntoTheirChildren) {
  // A local mixer keeps these volume changes out of the shared Main mixer.
  AudioMixer m;
  AudioMixerGroup* master = m.AddGroup("Master", nullptr, "MasterVolume");
  AudioMixerGroup* music = m.AddGroup("Music", master, "MusicVolume");
  EXPECT_FALSE(m.SetFloat("Nope", -10)) << "unknown parameter";
  std::uint64_t v = m.version();
  EXPECT_TRUE(m.SetFloat("MasterVolume", -20));
  EXPECT_GT(m.version(), v);
  EXPECT_TRUE(m.SetFloat("MusicVolume", -20));
  // Each group at -20 dB has gain 0.1, and the child multiplies in its parent: 0.1 * 0.1 = 0.01.
  // The master has no parent and stays at 0.1.
  EXPECT_NEAR(m.GroupGain(music), 0.01f, 1e-6f);
  EXPECT_NEAR(m.GroupGain(master), 0.1f, 1e-6f);
  // No group means no attenuation.
  EXPECT_FLOAT_EQ(m.GroupGain(nullptr), 1.0f);
  m.SetFloat("MasterVolume", -80);
  EXPECT_EQ(m.GroupGain(music), 0.0f) << "a silent master silences everything below";
}

// Sources play into a recorder instead of a sound device, so tests can inspect each voice's gain
// and its stopped or paused state. Time moves only through Frame.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioBackend::SetCurrent(&rec);
    master = mixer.AddGroup("Master", nullptr, "MasterVolume");
    effect = mixer.AddGroup("Effect", master, "EffectVolume");
    clip->name = "pop";
    clip->length = 0.2f;
    loopClip->name = "loop";
    loopClip->length = 2.0f;
    src = scene.CreateObject("src")->AddComponent<AudioSource>();
    src->outputAudioMixerGroup = effect;
  }
  // The recorder is a member of the fixture, so it must stop being the current backend before it
  // is destroyed.
  void TearDown() override { AudioBackend::SetCurrent(nullptr); }
  // The recorder advances first, so voices that run out in this step have already ended when the
  // sources update.
  void Frame(float dt) {
    rec.Advance(dt);
    scene.time().Advance(dt);
    scene.RunUpdate();
  }
  // Members are destroyed in reverse order, so the scene and its sources go before the mixer and
  // recorder declared above it.
  RecordingAudioBackend rec;
  AudioMixer mixer;
  AudioMixerGroup* master = nullptr;
  AudioMixerGroup* effect = nullptr;
  AudioClipPtr clip = std::make_shared<AudioClip>();
  AudioClipPtr loopClip = std::make_shared<AudioClip>();
  Scene scene;
  AudioSource* src = nullptr;
};

TEST_F(AudioSourceTest, PlayRestartsOneVoiceThatEndsWithTheClip) {
  src->clip = clip;
  src->Play();
  src->Play();
  // Stopped voices stay in the recorder's list, so indexes follow the order in which voices
  // started.
  ASSERT_EQ(rec.voices().size(), 2u);
  EXPECT_TRUE(rec.voices()[0].stopped) << "the restart stops the first voice";
  EXPECT_TRUE(src->isPlaying());
  // 0.25 seconds is just past the clip's 0.2.
  Frame(0.25f);
  EXPECT_FALSE(src->isPlaying()) << "a one-shot clip ran out";
}

TEST_F(AudioSourceTest, LoopingPauseResumeAndStop) {
  src->clip = loopClip;
  src->loop = true;
  src->Play();
  // Five seconds is two and a half passes of the 2-second clip, so only looping keeps it playing.
  Frame(5.0f);
  EXPECT_TRUE(src->isPlaying());
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(rec.voices().back().paused);
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

// A voice's gain is the source volume times the gain of its group chain. It is set at Play, and
// later mixer or mute changes are checked after a frame: 0.5 * 0.1 = 0.05 with the master at -20
// dB.
TEST_F(AudioSourceTest, GainFollowsVolumeMuteAndTheMixerGroups) {
  src->clip = loopClip;
  src->loop = true;
  src->volume = 0.5f;
  src->Play();
  EXPECT_FLOAT_EQ(rec.voices().back().gain, 0.5f);
  mixer.SetFloat("MasterVolume", -20.0f);
  Frame(0.016f);
  EXPECT_NEAR(rec.voices().back().gain, 0.05f, 1e-6f) << "the master group applies to an effect";
  mixer.SetFloat("EffectVolume", -80.0f);
  Frame(0.016f);
  EXPECT_EQ(rec.voices().back().gain, 0.0f);
  // Both groups return to 0 dB so that mute alone can explain the silence.
  mixer.SetFloat("EffectVolume", 0.0f);
  mixer.SetFloat("MasterVolume", 0.0f);
  src->mute = true;
  Frame(0.016f);
  EXPECT_EQ(rec.voices().back().gain, 0.0f);
}

// Voice 0 is the loop and voices 1 and 2 are the one-shots, the last scaled to half volume.
// Deactivating the object must stop all three, not just the main voice.
TEST_F(AudioSourceTest, OneShotsOverlapAndAllStopWhenTheSourceIsDisabled) {
  src->clip = loopClip;
  src->loop = true;
  src->Play();
  src->PlayOneShot(clip);
  src->PlayOneShot(clip, 0.5f);
  ASSERT_EQ(rec.voices().size(), 3u);
  EXPECT_FALSE(rec.voices()[1].stopped);
  EXPECT_FLOAT_EQ(rec.voices()[2].gain, 0.5f);
  EXPECT_TRUE(src->isPlaying()) << "one-shots leave the main voice alone";
  src->gameObject()->SetActive(false);
  for (const auto& v : rec.voices()) EXPECT_TRUE(v.stopped) << v.id;
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  EXPECT_EQ(rec.voices().size(), 3u) << "an inactive source plays nothing";
}

TEST_F(AudioSourceTest, PlayOnAwakeAndNoClip) {
  src->Play();  // no clip
  EXPECT_TRUE(rec.voices().empty());
  GameObject* o = scene.CreateObject("music");
  // The object is inactive before the component is added, so clip, loop and playOnAwake are all
  // set before activation starts the single voice.
  o->SetActive(false);
  auto* music = o->AddComponent<AudioSource>();
  music->clip = loopClip;
  music->loop = true;
  music->playOnAwake = true;
  EXPECT_TRUE(rec.voices().empty());
  o->SetActive(true);
  EXPECT_EQ(rec.voices().size(), 1u);
  EXPECT_TRUE(music->isPlaying());
}

}  // namespace
}  // namespace db
