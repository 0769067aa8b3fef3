// Gives a UI button its click sound: every pointer click on the element plays `clip` through the
// current OneShotUIAudioHandler.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/scene.h"
#include "platform/media/ui.h"

namespace db {

class ButtonClickSoundEffect : public Component, public IPointerClickHandler {
 public:
  // Set in the scene.
  AudioClipPtr clip;

  void OnPointerClick(const PointerEventData& e) override;

  // Gives every button of the scene (shown or not) that has no click sound yet one playing `clip`;
  // returns how many it gave one.
  static int AddToEveryButton(Scene& scene, const AudioClipPtr& clip);
};

}  // namespace db
