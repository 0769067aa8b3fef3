// Routes an audio source through one of the game's mixer groups (the scene normally does this itself).
#pragma once

#include "profile/audio_group.h"

namespace db {

class AudioSource;

class AudioUtility {
 public:
  static void SetAudioGroup(AudioSource& source, AudioGroup group);
};

}  // namespace db
