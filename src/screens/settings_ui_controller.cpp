/*
 * Keeps the stored options, the visible buttons and the mixer volumes in step. Start and the
 * switch buttons go through the same setters, so a stored value and a tap take effect in the same
 * way. Awake records where the panel rests and where it hides, and Show and Close animate between
 * the two, with canClose blocking a close while either animation runs.
 */
#include "screens/settings_ui_controller.h"

#include "platform/core/device.h"
#include "profile/audio_group.h"
#include "profile/audio_master.h"
#include "profile/option_settings.h"
#include "screens/popup_tweens.h"

namespace db {

namespace {

// Each button is checked separately, so a pair with one or both missing is accepted.
void ShowPair(const Ref<GameObject>& on, const Ref<GameObject>& off, bool flag) {
  if (on) on->SetActive(flag);
  if (off) off->SetActive(!flag);
}

}  // namespace

void SettingsUIController::Awake() {
  // The position given in the scene is the resting place; one at (0, 0) hides at (0, 100).
  startAnchoredPosition = rectTransform ? rectTransform->anchoredPosition() : Vec2{};
  hiddenAnchoredPosition = startAnchoredPosition + kHiddenOffset;
}

void SettingsUIController::Start() {
  // Options are loaded before they are read, and the mixer is fetched before the setters run,
  // since they skip the volume while audioMaster is null.
  OptionSettings::Initialize();
  audioMaster = &AudioMaster::GetInstance();
  SetTextInfo();
  SetMusicEnabled(OptionSettings::musicEnabled);
  SetSoundEnabled(OptionSettings::soundEnabled);
  SetVibrationEnabled(OptionSettings::vibrateEnabled);
  SetColourAidEnabled(OptionSettings::colourAidEnabled);
}

std::string SettingsUIController::InfoText(std::string_view version, std::string_view adapter) {
  return "v" + std::string(version) + "-" + std::string(adapter);
}

void SettingsUIController::SetTextInfo() {
  if (textInfo) textInfo->text = InfoText(Device::AppVersion(), Device::GraphicsDeviceName());
}

void SettingsUIController::SetMusicEnabled(bool flag) {
  OptionSettings::musicEnabled = flag;
  ShowPair(enabledMusicButton, disabledMusicButton, flag);
  // The group is either at full volume or silent.
  if (audioMaster) audioMaster->SetVolume(AudioGroup::Music, flag ? 1.0f : 0.0f);
}

void SettingsUIController::SetSoundEnabled(bool flag) {
  OptionSettings::soundEnabled = flag;
  ShowPair(enabledSoundButton, disabledSoundButton, flag);
  if (audioMaster) audioMaster->SetVolume(AudioGroup::Effect, flag ? 1.0f : 0.0f);
}

void SettingsUIController::SetVibrationEnabled(bool flag) {
  // Nothing else is told; the new value just sits in the option.
  OptionSettings::vibrateEnabled = flag;
  ShowPair(enabledVibrationButton, disabledVibrationButton, flag);
}

void SettingsUIController::SetColourAidEnabled(bool flag) {
  // Compared before the option is overwritten. Start passes the stored value back in, so it does
  // not set off the callback.
  const bool changed = OptionSettings::colourAidEnabled != flag;
  OptionSettings::colourAidEnabled = flag;
  ShowPair(enabledColourAidButton, disabledColourAidButton, flag);
  if (changed && OnColourAidChanged) OnColourAidChanged(flag);
}

void SettingsUIController::Show() {
  gameObject()->SetActive(true);
  canClose = false;
  PopupTweens::Fade(*canvasGroup, 0.0f, 1.0f, kFadeSeconds, 0.0f, [this] { canClose = true; });
  PopupTweens::Slide(*rectTransform, hiddenAnchoredPosition, startAnchoredPosition, kSlideSeconds);
}

void SettingsUIController::Close() {
  // Clearing the flag below also makes a second tap during the fade-out do nothing.
  if (!canClose) return;
  canClose = false;
  PopupTweens::FadeOutAndSlide(*canvasGroup, *rectTransform, startAnchoredPosition, hiddenAnchoredPosition, kFadeSeconds,
                               gameObject());
}

}  // namespace db
