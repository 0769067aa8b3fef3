/*
 * Registers each handler as current when it awakens, and drops clicks while its source is absent.
 */
#include "profile/one_shot_ui_audio_handler.h"

namespace db {

void OneShotUIAudioHandler::Awake() { current = this; }

void OneShotUIAudioHandler::PlayButtonClick(const AudioClipPtr& clip) {
  AudioSource* source = audioSource.get();
  if (!source) return;
  source->clip = clip;
  source->PlayOneShot(clip);
}

}  // namespace db
