// Plays the UI's click sounds on one audio source of the scene, overlapping when clicks come fast.
// The handler created last is the one buttons use.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/scene.h"

namespace db {

class OneShotUIAudioHandler : public Component {
 public:
  // Set in the scene.
  Ref<AudioSource> audioSource;

  // The handler most recently created; reads as absent once its object is destroyed.
  static inline Ref<OneShotUIAudioHandler> current;

  void Awake() override;
  // Makes `clip` the source's clip and plays it once on top of whatever is sounding.
  void PlayButtonClick(const AudioClipPtr& clip);
};

}  // namespace db
