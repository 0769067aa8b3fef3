// The settings panel: four on/off switches (music, sound effects, vibration, the colour-blind aid), each
// a pair of buttons of which the one for the current state is shown, and a line of build information. It slides down into
// place from 100 units above while fading in, and leaves the same way. A switch acts at once: the option
// value changes and, for music and sound, so does the mixer group's volume. Saving the options is the
// profile store's pause and quit handling, not the panel's.
#pragma once

#include <functional>
#include <string>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"

namespace db {

class AudioMaster;

class SettingsUIController : public Component {
 public:
  static constexpr float kFadeSeconds = 0.25f;
  static constexpr float kSlideSeconds = 0.25f;
  static constexpr Vec2 kHiddenOffset{0.0f, 100.0f};

  // Set in the scene.
  Ref<CanvasGroup> canvasGroup;
  Ref<RectTransform> rectTransform;
  Ref<GameObject> enabledMusicButton;
  Ref<GameObject> disabledMusicButton;
  Ref<GameObject> enabledSoundButton;
  Ref<GameObject> disabledSoundButton;
  Ref<GameObject> enabledVibrationButton;
  Ref<GameObject> disabledVibrationButton;
  Ref<GameObject> enabledColourAidButton;
  Ref<GameObject> disabledColourAidButton;
  Ref<Text> textInfo;
  // Told when the colour-blind aid is switched, so that what is on screen follows at once.
  std::function<void(bool)> OnColourAidChanged;
  // Maintained by code.
  bool canClose = false;
  AudioMaster* audioMaster = nullptr;
  Vec2 startAnchoredPosition;
  Vec2 hiddenAnchoredPosition;

  void Awake() override;
  void Start() override;

  void Show();
  // Ignored until the panel has finished appearing.
  void Close();
  void SetMusicEnabled(bool flag);
  void SetSoundEnabled(bool flag);
  void SetVibrationEnabled(bool flag);
  void SetColourAidEnabled(bool flag);
  void SetTextInfo();

  // "v" + version + "-" + adapter, with nothing in between.
  static std::string InfoText(std::string_view version, std::string_view adapter);
  bool isShown() const { return gameObject()->activeSelf(); }
};

}  // namespace db
