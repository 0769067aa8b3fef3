// Puts every process-wide value the profile code touches back to its start-up state around each test:
// the shared store (a fresh in-memory one unless a test opens a file), the profile, the switches, the
// audio settings, the clock and the log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/media/audio.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "profile/audio_master.h"
#include "profile/one_shot_ui_audio_handler.h"
#include "profile/option_settings.h"
#include "profile/serialize_event_handler.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"

namespace db::testing {

inline void ResetProcessState() {
  Prefs::SetShared(std::make_shared<Prefs>());
  UserData::ResetForTests();
  OptionSettings::ResetForTests();
  AudioMaster::ResetForTests();
  SerializeEventHandler::cancelVibration = nullptr;
  OneShotUIAudioHandler::current.reset();
  SingletonComponentBase::SetLoadedScene(nullptr);
  DateTime::SetFixedUtcNow(std::nullopt);
  Log::Clear();
}

// A mixer of the game's shape that belongs to the test, with every parameter at `startDb`.
struct TestMixer {
  AudioMixer mixer;
  explicit TestMixer(float startDb = 0.0f) {
    AudioMixerGroup* master = mixer.AddGroup("Master", nullptr, "MasterVolume");
    mixer.AddGroup("Music", master, "MusicVolume");
    mixer.AddGroup("Effect", master, "EffectVolume");
    for (const char* p : {"MasterVolume", "MusicVolume", "EffectVolume"}) mixer.SetFloat(p, startDb);
  }
  float Db(const char* parameter) const {
    float v = 12345.0f;
    mixer.GetFloat(parameter, v);
    return v;
  }
  // Makes the audio settings asset point at this mixer.
  void UseForAudioSettings() {
    AudioMaster::SetAssetLoader([this](std::string_view path) -> std::unique_ptr<AudioMaster> {
      if (path != AudioMaster::kAssetPath) return nullptr;
      auto asset = std::make_unique<AudioMaster>();
      asset->audioMixer = &mixer;
      return asset;
    });
  }
};

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    mixer_.UseForAudioSettings();
  }
  void TearDown() override {
    ResetProcessState();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  static DateTime At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return DateTime{year, month, day, hour, minute, second};
  }

  // A store file in a directory of this test, removed afterwards.
  std::filesystem::path StoreFile() {
    if (dir_.empty()) {
      static std::atomic<int> counter{0};
      dir_ = std::filesystem::temp_directory_path() /
             ("db-profile-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
    }
    return dir_ / "prefs.sqlite3";
  }

  // Opens the store file as the shared store, as the app does at start-up.
  std::shared_ptr<Prefs> OpenSharedStore() {
    std::shared_ptr<Prefs> store = Prefs::Open(StoreFile());
    Prefs::SetShared(store);
    return store;
  }

  TestMixer mixer_;

 private:
  std::filesystem::path dir_;
};

}  // namespace db::testing
