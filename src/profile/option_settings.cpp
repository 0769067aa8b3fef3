/*
 * Copies the switches between static fields and integer keys of the shared preferences store.
 */
#include "profile/option_settings.h"

#include "platform/core/prefs.h"

namespace db {

void OptionSettings::Initialize() {
  if (initialized) return;
  const Prefs& store = Prefs::Shared();
  musicEnabled = store.GetInt(kMusicKey, 1) == 1;
  soundEnabled = store.GetInt(kSoundKey, 1) == 1;
  vibrateEnabled = store.GetInt(kVibrateKey, 1) == 1;
  colourAidEnabled = store.GetInt(kColourAidKey, 0) == 1;
  initialized = true;
}

// Initialize must come first: until then the fields are all false, and saving would store every
// switch as off.
void OptionSettings::Save() {
  Prefs& store = Prefs::Shared();
  store.SetInt(kMusicKey, musicEnabled ? 1 : 0);
  store.SetInt(kSoundKey, soundEnabled ? 1 : 0);
  store.SetInt(kVibrateKey, vibrateEnabled ? 1 : 0);
  store.SetInt(kColourAidKey, colourAidEnabled ? 1 : 0);
}

void OptionSettings::ResetForTests() {
  soundEnabled = false;
  musicEnabled = false;
  vibrateEnabled = false;
  colourAidEnabled = false;
  // Clearing this makes the next Initialize read the store again.
  initialized = false;
}

}  // namespace db
