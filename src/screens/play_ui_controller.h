// The in-play overlay: the top bar (level icon, avatar, level number, a word of encouragement), the three
// colour buttons of the current area, the done button, and the win panel with confetti, sound and the
// next / replay (or gallery done) buttons. It shows what the game controller tells it and reports button
// presses back through the callbacks the controller sets at start-up.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/media/audio.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "presentation/particle_system_group.h"

namespace db {

class GalleryPopup;

class PlayUIController : public Component {
 public:
  // Screens whose height over width is at most this (1.6 as a 32-bit float, in double) are tablets.
  static constexpr double kTabletRatio = static_cast<double>(1.6f);
  static constexpr float kPlayTopY = -135.0f;
  static constexpr float kPlayTopYTablet = -100.0f;
  static constexpr float kWinTopY = -190.0f;
  static constexpr float kWinTopYTablet = -115.0f;
  static constexpr float kChosenButtonScale = 1.18f;
  static constexpr float kOtherButtonAlpha = 0.35f;
  static constexpr Rgba kDarkInk{0.17f, 0.11f, 0.24f, 1.0f};
  static constexpr Rgba kLightInk{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr float kEdgeAlpha = 0.85f;

  Rgba colorA, colorB, colorC;
  Ref<Image> imageColorButtonA, imageColorButtonB, imageColorButtonC;
  Ref<Image> drawColorDoneButton;
  Ref<CanvasGroup> colorButtonsCanvasGroup;
  // The colour-blind aid's marks on each colour button: its shape (with the shape's outline behind it)
  // and the colour's name, in dark or white ink as the colour needs; shown while the aid is on.
  struct ColourMarks {
    Ref<GameObject> root;
    Ref<Image> edge, symbol;
    Ref<Text> name;
  };
  std::array<ColourMarks, 3> colourMarks;
  std::function<void(Rgba, int)> OnColorChoosen;
  std::function<void()> OnColorDrawDone;
  Ref<CanvasGroup> playTopCanvasGroup;
  Ref<Image> iconImage;
  Ref<Image> avatarImage;
  Ref<Text> textLevel;
  Ref<Text> textEncourage;
  Ref<Image> topBackgroundImage;
  Ref<Image> newPenskinNotification;
  Ref<GameObject> levelCompletedObject;
  Ref<CanvasGroup> levelCompletedBottomCanvasGroup;
  Ref<CanvasGroup> levelCompletedTopCanvasGroup;  // its first child is scaled
  Ref<ParticleSystemGroup> confettiVFX;
  Ref<AudioSource> levelCompleteSFX;
  Ref<GalleryPopup> galleryPopup;
  Ref<GameObject> buttonNormalWin;
  Ref<GameObject> buttonGalleryWin;
  Ref<Button> buttonNext;
  Ref<Button> buttonReplay;
  Ref<Button> buttonWatch;  // the win card's time-lapse; shown when the level has one
  Ref<Button> buttonDone;
  Ref<Button> buttonSave;  // on the win panel: keeps the card and the picture as PNG files
  Ref<RectTransform> rectTransformGallery;  // shaken now and then to draw the eye
  bool isTablet = false;
  float shakeDuration = 0.8f;
  float shakeStrength = 10.0f;
  int shakeVibrato = 10;
  float shakeRandomness = 90.0f;
  float timeUntilNextShake = 20.0f;
  std::function<void()> OnNextLevel;
  std::function<void()> OnReplayLevel;
  // Set by the save button, taken by the app after the frame: saving draws the picture again, which
  // is done between frames, never while the game's logic runs.
  bool saveRequested = false;
  std::function<void()> OnWatchLevel;

  void Awake() override;
  void Start() override;

  // Called by the game controller.
  void SetLevelStart(const SpritePtr& icon, const SpritePtr& avatar);
  void SetLevel(int level);
  void SetColors(Rgba ca, Rgba cb, Rgba cc);
  // Shows the colour-blind aid's marks for the colours set, or hides them, as its switch says.
  void RefreshColourAid();
  // The ink that reads on `colour`, and the outline around it.
  static Rgba InkOn(Rgba colour);
  static Rgba EdgeOn(Rgba colour);
  // The name's font size on a colour button: 30 canvas units, smaller for a word too long for the
  // disc's width (names break between words, never inside one).
  static constexpr float kNameFontSize = 30.0f;
  static constexpr float kNameWidth = 156.0f;
  static float NameFontSize(std::string_view name);
  void ShowColorButtons();
  void HideColorButtons();
  void SetColorDrawDoneButtonEnabled(bool flag);
  void HidenButtonDone();
  void ShowPlay();
  void HidePlay();
  void ShowWin(bool isGallery);
  void HideWin();
  void SetNotificationSkinPen(bool isNewSkin);
  bool IsTablet() const;
  static bool IsTabletScreen(int width, int height);
  // The top strip's colour on a win from three random draws in 0..1: always a clear, bright colour.
  static Rgba WinStripColour(float r, float g, float b);

  // Button handlers.
  void ChooseColor(int index);
  void ColorDrawDone();
  void NextLevel();
  void ReplayLevel();
  void WatchLevel();
  void DoneGalleryLevel();
  void SaveWin() { saveRequested = true; }
  // Whether the win card offers the level's time-lapse.
  void SetWatchAvailable(bool available);

  // Run by the repeating timer.
  void ShakeButton();

 private:
  void FadeGroup(CanvasGroup* group, float to, float duration, std::function<void()> onComplete, float delay = 0.0f);
  void ShakeScale(Button* button, float duration, float strength, int vibrato, float randomness);
  void MoveTopBackgroundY(float y, float duration);
  // Marks button `index` as the pick (-1: none, every button plain again).
  void MarkChosenButton(int index);
};

}  // namespace db
