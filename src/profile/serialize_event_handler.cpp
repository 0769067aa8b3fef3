/*
 * Ties the profile and option switches to the scene's life: loaded on creation, saved on pause and
 * quit.
 */
#include "profile/serialize_event_handler.h"

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "profile/audio_master.h"
#include "profile/option_settings.h"

namespace db {

void SerializeEventHandler::Awake() {
  if (scene().FindFirst<SerializeEventHandler>() != this) {
    Log::Info("Duplicate Singleton: Destroy " + gameObject()->name());
    // A duplicate leaves before loading anything or touching the mixer, and uses no member after
    // its object is destroyed.
    scene().DestroyImmediate(gameObject());
    return;
  }
  UserData::Load(false);
  userData = UserData::current;
  OptionSettings::Initialize();
  AudioMaster& audio = AudioMaster::GetInstance();
  // The switch becomes volume 1 or 0, which reaches the mixer as 0 or -80 dB.
  audio.SetVolume(AudioGroup::Music, OptionSettings::musicEnabled ? 1.0f : 0.0f);
  audio.SetVolume(AudioGroup::Effect, OptionSettings::soundEnabled ? 1.0f : 0.0f);
  if (keepAcrossScenes) scene().DontDestroyOnLoad(gameObject());
}

void SerializeEventHandler::OnApplicationPause(bool paused) {
  if (!paused) return;
  SaveData();
  if (cancelVibration) cancelVibration();
}

void SerializeEventHandler::OnApplicationQuit() { SaveData(); }

// The flush comes last so that the switches set just before it are included.
void SerializeEventHandler::SaveData() {
  OptionSettings::Save();
  UserData::Save();
  Prefs::Shared().Save();
}

}  // namespace db
