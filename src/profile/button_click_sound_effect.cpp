/*
 * Forwards a button's click to the current sound handler, staying silent when there is none, and
 * can equip a whole scene.
 */
#include "profile/button_click_sound_effect.h"

#include "profile/one_shot_ui_audio_handler.h"

namespace db {

void ButtonClickSoundEffect::OnPointerClick(const PointerEventData&) {
  if (OneShotUIAudioHandler* handler = OneShotUIAudioHandler::current.get()) handler->PlayButtonClick(clip);
}

int ButtonClickSoundEffect::AddToEveryButton(Scene& scene, const AudioClipPtr& clip) {
  int added = 0;
  for (Button* button : scene.FindAll<Button>(true)) {
    // Skipping equipped buttons keeps their own clip and makes repeated calls harmless.
    if (button->GetComponent<ButtonClickSoundEffect>()) continue;
    button->gameObject()->AddComponent<ButtonClickSoundEffect>()->clip = clip;
    ++added;
  }
  return added;
}

}  // namespace db
