/*
 * Covers the volume settings, from the decibel formula to the mixer parameters they drive.
 * AudioMaster is a process-wide instance, built on the first GetInstance by a replaceable asset
 * loader; it finds a mixer group for each AudioGroup and writes that group's parameter when its
 * volume or flag changes. Most tests run against the fixture's mixer and read the parameters back
 * from it. Tests that choose a loader or mixer of their own do so before the first GetInstance,
 * because the instance is kept from then on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/media/audio.h"
#include "platform/core/frame_loop.h"
#include "profile/audio_master.h"
#include "profile/audio_utility.h"
#include "profile/audio_volume.h"
#include "profile_fixture.h"

namespace db {
namespace {

using testing::ProfileTest;
using testing::TestMixer;

struct DecibelCase {
  float volume;
  bool enabled;
  float decibels;
};

TEST(AudioVolume, DecibelsAreLinearBetweenSilenceAndFull) {
  // The -1e-6 case catches a missing lower bound: unclamped it would give about -80.00008, some
  // ten float steps away, and EXPECT_FLOAT_EQ accepts four.
  const DecibelCase cases[] = {
      {1.0f, true, 0.0f},    {0.5f, true, -40.0f},  {0.75f, true, -20.0f}, {0.0f, true, -80.0f},
      {-0.5f, true, -80.0f}, {-1e-6f, true, -80.0f}, {2.0f, true, 0.0f},    {1.0f, false, -80.0f},
      {0.75f, false, -80.0f}, {2.0f, false, -80.0f},
  };
  for (const DecibelCase& c : cases) {
    EXPECT_FLOAT_EQ(AudioVolume::Decibels(c.volume, c.enabled), c.decibels)
        << "volume " << c.volume << " enabled " << c.enabled;
  }
}

// A sequence of calls on the shared settings and the parameter each one must leave in the mixer.
struct MixerStep {
  enum Kind { Volume, Enabled } kind;
  AudioGroup group;
  float value;  // the volume, or 0/1 for the flag
  const char* parameter;
  float decibels;
};

// The steps build on each other, so their order matters. Effect is switched off at 0.75, set to
// 0.5 while silent, and on being switched on comes back at -40, the level of the newer volume.
TEST_F(ProfileTest, SettingVolumeOrFlagWritesTheGroupParameter) {
  const MixerStep steps[] = {
      {MixerStep::Volume, AudioGroup::Music, 0.0f, "MusicVolume", -80.0f},
      {MixerStep::Volume, AudioGroup::Music, 1.0f, "MusicVolume", 0.0f},
      {MixerStep::Volume, AudioGroup::Master, 2.0f, "MasterVolume", 0.0f},
      {MixerStep::Volume, AudioGroup::Effect, -0.5f, "EffectVolume", -80.0f},
      {MixerStep::Volume, AudioGroup::Effect, 0.75f, "EffectVolume", -20.0f},
      {MixerStep::Enabled, AudioGroup::Effect, 0.0f, "EffectVolume", -80.0f},
      {MixerStep::Volume, AudioGroup::Effect, 0.5f, "EffectVolume", -80.0f},  // still off
      {MixerStep::Enabled, AudioGroup::Effect, 1.0f, "EffectVolume", -40.0f},
  };
  AudioMaster& audio = AudioMaster::GetInstance();
  for (const MixerStep& s : steps) {
    if (s.kind == MixerStep::Volume) {
      audio.SetVolume(s.group, s.value);
      // The volume is kept as given, 2.0 or -0.5 included; only the decibel value is clamped.
      EXPECT_FLOAT_EQ(audio.GetVolume(s.group), s.value);
    } else {
      audio.SetEnabled(s.group, s.value != 0.0f);
      EXPECT_EQ(audio.IsEnabled(s.group), s.value != 0.0f);
    }
    EXPECT_FLOAT_EQ(mixer_.Db(s.parameter), s.decibels) << s.parameter << " after setting " << s.value;
  }
  // Checked once more at the end: the Effect steps must not have touched the other two parameters.
  EXPECT_FLOAT_EQ(mixer_.Db("MasterVolume"), 0.0f);
  EXPECT_FLOAT_EQ(mixer_.Db("MusicVolume"), 0.0f);
}

TEST_F(ProfileTest, TableMapsEachGroupToItsMixerGroupAndStartsFullAndOn) {
  AudioMaster& audio = AudioMaster::GetInstance();
  const std::pair<AudioGroup, const char*> groups[] = {
      {AudioGroup::Master, "Master"}, {AudioGroup::Music, "Master/Music"}, {AudioGroup::Effect, "Master/Effect"}};
  for (const auto& [group, path] : groups) {
    ASSERT_NE(audio.GetAudioMixerGroup(group), nullptr) << path;
    EXPECT_EQ(audio.GetAudioMixerGroup(group)->path(), path);
    EXPECT_EQ(audio.GetAudioMixerGroup(group)->mixer(), &mixer_.mixer);
    EXPECT_FLOAT_EQ(audio.GetVolume(group), 1.0f);
    EXPECT_TRUE(audio.IsEnabled(group));
  }
  // The table is indexed by the enum's value, so the order of its entries has to follow
  // AudioGroup. The entry's name is the mixer parameter to write.
  EXPECT_EQ(audio.audioGroupVolumes[static_cast<int>(AudioGroup::Music)].name, "MusicVolume");
}

TEST_F(ProfileTest, ParametersKeepTheirValuesUntilTheFirstChange) {
  // Starts its parameters at -12, a level that full volume (0) or silence (-80) would visibly
  // overwrite.
  TestMixer quiet(-12.0f);
  quiet.UseForAudioSettings();
  AudioMaster::GetInstance();
  EXPECT_FLOAT_EQ(quiet.Db("MasterVolume"), -12.0f);
  EXPECT_FLOAT_EQ(quiet.Db("MusicVolume"), -12.0f);
  // Writes the parameter of this group alone; Effect stays at -12.
  AudioMaster::GetInstance().SetVolume(AudioGroup::Music, 0.5f);
  EXPECT_FLOAT_EQ(quiet.Db("MusicVolume"), -40.0f);
  EXPECT_FLOAT_EQ(quiet.Db("EffectVolume"), -12.0f);
  AudioMaster::ResetForTests();  // before `quiet` goes
}

// Setting a loader loads nothing yet. The first GetInstance calls it, and the second returns the
// same object without asking again.
TEST_F(ProfileTest, GetInstanceLoadsTheAssetOnce) {
  int loads = 0;
  std::string askedFor;
  AudioMaster::SetAssetLoader([&](std::string_view path) {
    ++loads;
    askedFor = path;
    auto asset = std::make_unique<AudioMaster>();
    asset->audioMixer = &mixer_.mixer;
    return asset;
  });
  EXPECT_FALSE(AudioMaster::IsInstanceReady());
  AudioMaster& first = AudioMaster::GetInstance();
  AudioMaster& second = AudioMaster::GetInstance();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(askedFor, "AudioMasterInstance");
  EXPECT_TRUE(AudioMaster::IsInstanceReady());
}

TEST_F(ProfileTest, BuiltInAssetDrivesTheGamesMixer) {
  // A null loader selects the built-in asset, which is tied to the game's main mixer and answers
  // only to its own name.
  AudioMaster::SetAssetLoader(nullptr);
  AudioMaster& audio = AudioMaster::GetInstance();
  EXPECT_EQ(audio.audioMixer, &AudioMixer::Main());
  EXPECT_EQ(audio.GetAudioMixerGroup(AudioGroup::Effect), AudioMixer::Main().FindGroup("Master/Effect"));
  EXPECT_EQ(AudioMaster::LoadBuiltInAsset("SomethingElse"), nullptr);
}

TEST_F(ProfileTest, MissingAssetOrGroupStopsStartUpWithAClearError) {
  AudioMaster::SetAssetLoader([](std::string_view) { return nullptr; });
  EXPECT_THROW(AudioMaster::GetInstance(), std::runtime_error);
  // A failed load leaves no half-built instance behind, which is why the second GetInstance below
  // calls the new loader.
  EXPECT_FALSE(AudioMaster::IsInstanceReady());

  AudioMixer noEffects;
  // The inner call runs first and creates Master as the root, then Music goes under it. Effect is
  // left out.
  noEffects.AddGroup("Music", noEffects.AddGroup("Master", nullptr, "MasterVolume"), "MusicVolume");
  AudioMaster::SetAssetLoader([&](std::string_view) {
    auto asset = std::make_unique<AudioMaster>();
    asset->audioMixer = &noEffects;
    return asset;
  });
  // Caught by hand, as the message is tested too: it has to name the missing group's full path in
  // quotes.
  try {
    AudioMaster::GetInstance();
    ADD_FAILURE() << "no error for a mixer without an effect group";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"Master/Effect\""), std::string::npos) << e.what();
  }
  EXPECT_FALSE(AudioMaster::IsInstanceReady());
}

TEST_F(ProfileTest, SetAudioGroupRoutesASourceThroughTheGroup) {
  FrameLoop loop;
  AudioSource* source = loop.scene().CreateObject("music")->AddComponent<AudioSource>();
  AudioUtility::SetAudioGroup(*source, AudioGroup::Music);
  EXPECT_EQ(source->outputAudioMixerGroup, mixer_.mixer.FindGroup("Master/Music"));
  // Routing again replaces the earlier group.
  AudioUtility::SetAudioGroup(*source, AudioGroup::Effect);
  EXPECT_EQ(source->outputAudioMixerGroup, mixer_.mixer.FindGroup("Master/Effect"));
}

}  // namespace
}  // namespace db
