#include "profile/button_click_sound_effect.h"

#include "profile/one_shot_ui_audio_handler.h"

namespace db {

void ButtonClickSoundEffect::OnPointerClick(const PointerEventData&) {
  if (OneShotUIAudioHandler* handler = OneShotUIAudioHandler::current.get()) handler->PlayButtonClick(clip);
}

}  // namespace db
