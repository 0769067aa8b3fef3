// The player's music, sound and vibration switches: process-wide values read once from the preferences
// store ("music", "sound", "vibrate"; 1 = on, anything else = off, absent = on) and written back by the
// profile's pause and quit handling. The colour-blind aid's switch is kept the same way under a key of
// its own ("colourAid"), but is off until the player turns it on.
#pragma once

#include <string_view>

namespace db {

class OptionSettings {
 public:
  static constexpr std::string_view kMusicKey = "music";
  static constexpr std::string_view kSoundKey = "sound";
  static constexpr std::string_view kVibrateKey = "vibrate";
  static constexpr std::string_view kColourAidKey = "colourAid";

  static inline bool soundEnabled = false;
  static inline bool musicEnabled = false;
  static inline bool vibrateEnabled = false;
  // Shapes and names on the colour buttons, the chosen shape on the pencil.
  static inline bool colourAidEnabled = false;
  static inline bool initialized = false;

  // Reads the keys the first time only, so switches changed since are never undone.
  static void Initialize();
  // Writes the keys; the caller flushes the store.
  static void Save();

  // Back to the values before Initialize (tests only).
  static void ResetForTests();
};

}  // namespace db
