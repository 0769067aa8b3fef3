/*
 * Points a source's output at the shared AudioMaster's mixer group, loading the settings if
 * needed.
 */
#include "profile/audio_utility.h"

#include "platform/media/audio.h"
#include "profile/audio_master.h"

namespace db {

void AudioUtility::SetAudioGroup(AudioSource& source, AudioGroup group) {
  source.outputAudioMixerGroup = AudioMaster::GetInstance().GetAudioMixerGroup(group);
}

}  // namespace db
