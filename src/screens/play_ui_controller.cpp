/*
 * Runs the play screen's controls: it shows, hides and animates the top bar, the colour and done
 * buttons and the win panel, and passes taps on to callbacks. The game pushes in colours and opens
 * sections; taps come back through the handlers, which call their callback first and then change
 * the view. Animations go through the scene's tween manager, tagged with the object they change,
 * so that a later call can cancel them with KillAll, and guarded by that object's lifetime. A
 * section that fades is activated before it fades in and deactivated once it has faded out.
 */
#include "screens/play_ui_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "colour/colour_names.h"
#include "colour/colour_vision.h"
#include "platform/core/device.h"
#include "platform/core/tween.h"
#include "presentation/random_string_extentions.h"
#include "profile/option_settings.h"
#include "screens/gallery_popup.h"
#include "screens/popup_tweens.h"

namespace db {

bool PlayUIController::IsTabletScreen(int width, int height) {
  // The casts matter: in whole numbers 1920 / 1080 would be 1 instead of about 1.78. Squarer
  // screens have the lower ratio and count as tablets.
  return static_cast<double>(height) / static_cast<double>(width) <= kTabletRatio;
}

bool PlayUIController::IsTablet() const { return IsTabletScreen(Screen::width(), Screen::height()); }

// Read once and kept; ShowPlay and ShowWin pick the strip's height by this stored flag.
void PlayUIController::Awake() { isTablet = IsTablet(); }

void PlayUIController::Start() {
  // The same time serves as the first delay and as the interval, so the first shake does not come
  // at once.
  InvokeRepeating([this] { ShakeButton(); }, timeUntilNextShake, timeUntilNextShake);
}

// ---- tweens shared by the operations below ----

void PlayUIController::FadeGroup(CanvasGroup* group, float to, float duration, std::function<void()> onComplete,
                                 float delay) {
  // The fade starts from the alpha the group has, so one that replaces an unfinished fade does not
  // jump. The group is the tween's target, which is what lets KillAll(group) find it.
  TweenHandle h = scene().tweens()
                      .To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, to, duration)
                      .SetTarget(group)
                      .SetGuard(group->Guard());
  if (delay > 0.0f) h.SetDelay(delay);
  if (onComplete) h.OnComplete(std::move(onComplete));
}

void PlayUIController::ShakeScale(Button* button, float duration, float strength, int vibrato, float randomness) {
  // A null button is skipped, so callers can pass their references unchecked.
  if (button) PopupTweens::ShakeScale(*button, duration, strength, vibrato, randomness);
}

void PlayUIController::MoveTopBackgroundY(float y, float duration) {
  // Only y is written, so the strip keeps its x during the move.
  Transform* t = &topBackgroundImage->transform();
  scene()
      .tweens()
      .To([t] { return t->localPosition.y; }, [t](float v) { t->localPosition.y = v; }, y, duration)
      .SetTarget(t)
      .SetGuard(t->gameObject()->Guard());
}

// ---- called by the game controller ----

void PlayUIController::SetLevelStart(const SpritePtr& icon, const SpritePtr& avatar) {
  iconImage->sprite = icon;
  avatarImage->sprite = avatar;
  textEncourage->text = RandomStringExtentions::GetRandomStartWords();
}

void PlayUIController::SetLevel(int level) { textLevel->text = "LEVEL " + std::to_string(level); }

void PlayUIController::SetColors(Rgba ca, Rgba cb, Rgba cc) {
  // Kept as well as shown: ChooseColor reports these values, and RefreshColourAid reads them, so
  // they are set before that call.
  colorA = ca;
  colorB = cb;
  colorC = cc;
  imageColorButtonA->color = ca;
  imageColorButtonB->color = cb;
  imageColorButtonC->color = cc;
  RefreshColourAid();
}

Rgba PlayUIController::InkOn(Rgba colour) { return ColourVision::WantsDarkInk(colour) ? kDarkInk : kLightInk; }

Rgba PlayUIController::EdgeOn(Rgba colour) {
  // The opposite of InkOn: a dark symbol gets a light edge and a light one a dark edge, so the
  // shape stands out from the disc.
  Rgba edge = ColourVision::WantsDarkInk(colour) ? kLightInk : kDarkInk;
  edge.a = kEdgeAlpha;
  return edge;
}

float PlayUIController::NameFontSize(std::string_view name) {
  // A capitalised bold word's letters average about 0.62 of the font size across.
  constexpr float kAdvance = 0.62f;
  std::size_t longest = 0;
  // Measures the longest word, taking spaces as the places where a line may break. For "light
  // blue" it finds 5 letters, then 4, and stops at start 11, past the size of 10. The min turns a
  // failed search into the end of the name.
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = std::min(name.find(' ', start), name.size());
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  // An empty name has no longest word, and the division below would be by zero.
  if (longest == 0) return kNameFontSize;
  // Shrinks the text only when needed: 5 letters need 3.1 times the font size in width, so the
  // size is capped at kNameWidth / 3.1.
  return std::min(kNameFontSize, kNameWidth / (kAdvance * static_cast<float>(longest)));
}

void PlayUIController::RefreshColourAid() {
  const Rgba colours[3] = {colorA, colorB, colorC};
  for (std::size_t i = 0; i < colourMarks.size(); ++i) {
    ColourMarks& m = colourMarks[i];
    // Buttons built without marks are passed over.
    if (!m.root) continue;
    m.root->SetActive(OptionSettings::colourAidEnabled);
    // Inks follow the colour; their alpha follows the button's (a button not chosen is dimmed).
    const float alpha = m.symbol ? m.symbol->color.a : 1.0f;
    Rgba ink = InkOn(colours[i]), edge = EdgeOn(colours[i]);
    ink.a = alpha;
    // Multiplied, not assigned, because EdgeOn has already put kEdgeAlpha there. MarkChosenButton
    // sets the same product, so the edge looks alike whichever ran last.
    edge.a *= alpha;
    if (m.symbol) m.symbol->color = ink;
    if (m.edge) m.edge->color = edge;
    if (m.name) {
      m.name->text = std::string(ColourNames::NameOf(colours[i]));
      m.name->fontSize = NameFontSize(m.name->text);
      m.name->color = ink;
    }
  }
}

void PlayUIController::ShowColorButtons() {
  CanvasGroup* group = colorButtonsCanvasGroup.get();
  // A hide still fading out would deactivate the buttons just shown when it ends; it is dropped.
  scene().tweens().KillAll(group);
  group->gameObject()->SetActive(true);
  // No taps until the fade-in is over, so a colour cannot be picked by tapping a button that is
  // barely visible.
  group->blocksRaycasts = false;
  // An index of -1 undoes the swelling and dimming left by the last pick.
  MarkChosenButton(-1);
  FadeGroup(group, 1.0f, 0.3f, [group] { group->blocksRaycasts = true; });
}

void PlayUIController::MarkChosenButton(int index) {
  // The chosen button swells while the others dim, so the pick shows on the buttons as they fade away.
  Image* images[3] = {imageColorButtonA.get(), imageColorButtonB.get(), imageColorButtonC.get()};
  for (int i = 0; i < 3; ++i) {
    Image* img = images[i];
    if (!img) continue;
    Transform* t = &img->transform();
    // A swell still running would go on writing the scale and undo the reset below.
    scene().tweens().KillAll(t);
    const bool chosen = i == index;
    const float scale = chosen ? kChosenButtonScale : 1.0f;
    // A reset snaps to full size at once. A pick animates for 0.15 s, which fits inside the 0.2 s
    // fade of HideColorButtons.
    if (index < 0) {
      t->localScale = {1.0f, 1.0f, 1.0f};
    } else {
      scene()
          .tweens()
          .To([t] { return t->localScale; }, [t](Vec3 v) { t->localScale = v; }, Vec3{scale, scale, 1.0f}, 0.15f)
          .SetTarget(t)
          .SetGuard(t->gameObject()->Guard());
    }
    img->color.a = (index < 0 || chosen) ? 1.0f : kOtherButtonAlpha;
    // The marks dim with their button.
    const ColourMarks& m = colourMarks[static_cast<std::size_t>(i)];
    if (m.symbol) m.symbol->color.a = img->color.a;
    if (m.edge) m.edge->color.a = kEdgeAlpha * img->color.a;
    if (m.name) m.name->color.a = img->color.a;
  }
}

void PlayUIController::HideColorButtons() {
  CanvasGroup* group = colorButtonsCanvasGroup.get();
  // A fade-in still running (gallery play picks a colour the moment the buttons appear) would outlast
  // this fade, leave the hidden group opaque and taking clicks, and rob the next show of its fade-in.
  scene().tweens().KillAll(group);
  group->blocksRaycasts = false;
  GameObject* obj = group->gameObject();
  // Deactivated only at the end, as the group must stay active to be seen fading.
  FadeGroup(group, 0.0f, 0.2f, [obj] { obj->SetActive(false); });
}

void PlayUIController::SetColorDrawDoneButtonEnabled(bool flag) {
  Image* image = drawColorDoneButton.get();
  TweenManager& tweens = scene().tweens();
  // Drops a pending hide too, whose completion would switch off a button that has just been
  // enabled.
  tweens.KillAll(image);
  GameObject* obj = image->gameObject();
  // The outer lambda borrows locals and is used only within this call; the inner ones outlive it
  // and so copy the image pointer.
  auto fade = [&](float to, float duration) {
    return tweens.To([image] { return image->color.a; }, [image](float a) { image->color.a = a; }, to, duration)
        .SetTarget(image)
        .SetGuard(image->Guard());
  };
  if (flag) {
    obj->SetActive(true);
    fade(1.0f, 0.25f);
    Transform* t = &buttonDone->transform();
    tweens.To([t] { return t->localScale; }, [t](Vec3 v) { t->localScale = v; }, Vec3{1.0f, 1.0f, 1.0f}, 0.0f)
        .SetTarget(t)
        .SetGuard(t->gameObject()->Guard());
    ShakeScale(buttonDone.get(), 1.15f, 0.2f, 10, 90.0f);
  } else {
    fade(0.0f, 0.0f).OnComplete([obj] { obj->SetActive(false); });
  }
}

void PlayUIController::HidenButtonDone() { drawColorDoneButton->gameObject()->SetActive(false); }

void PlayUIController::ShowPlay() {
  CanvasGroup* group = playTopCanvasGroup.get();
  group->gameObject()->SetActive(true);
  FadeGroup(group, 1.0f, 0.15f, {});
  MoveTopBackgroundY(isTablet ? kPlayTopYTablet : kPlayTopY, 3.0f);
}

void PlayUIController::HidePlay() {
  CanvasGroup* group = playTopCanvasGroup.get();
  GameObject* obj = group->gameObject();
  FadeGroup(group, 0.0f, 0.15f, [obj] { obj->SetActive(false); });
}

Rgba PlayUIController::WinStripColour(float r, float g, float b) {
  // Three plain random channels are often a muddy grey or brown; the draws pick a hue, a saturation and
  // a brightness from the lively range instead.
  const float h = r * 6.0f;
  // Saturation stays between 0.45 and 0.8 and brightness between 0.82 and 1, whatever is drawn.
  const float sat = 0.45f + 0.35f * g;
  const float val = 0.82f + 0.18f * b;
  const float f = h - std::floor(h);
  const float p = val * (1.0f - sat), q = val * (1.0f - sat * f), t = val * (1.0f - sat * (1.0f - f));
  // The usual hue sectors, six around the circle. For r = 0.5, g = 0 and b = 0, h is 3 and f is 0,
  // which gives {0.451, 0.82, 0.82}, a soft cyan. The remainder sends r = 1, where h is 6, back to
  // sector 0, the same red as r = 0.
  switch (static_cast<int>(h) % 6) {
    case 0: return {val, t, p, 1.0f};
    case 1: return {q, val, p, 1.0f};
    case 2: return {p, val, t, 1.0f};
    case 3: return {p, q, val, 1.0f};
    case 4: return {t, p, val, 1.0f};
    default: return {val, p, q, 1.0f};
  }
}

void PlayUIController::ShowWin(bool isGallery) {
  levelCompletedObject->SetActive(true);
  buttonGalleryWin->SetActive(isGallery);
  buttonNormalWin->SetActive(!isGallery);

  const float r = Random::Range(0.0f, 1.0f);
  const float g = Random::Range(0.0f, 1.0f);
  const float b = Random::Range(0.0f, 1.0f);
  topBackgroundImage->color = WinStripColour(r, g, b);

  levelCompleteSFX->Play();
  confettiVFX->Play();

  CanvasGroup* top = levelCompletedTopCanvasGroup.get();
  top->blocksRaycasts = false;
  top->alpha = 0.0f;
  FadeGroup(top, 1.0f, 0.35f, [top] { top->blocksRaycasts = true; });

  if (top->transform().childCount() > 0) {
    Transform* first = &top->transform().GetChild(0)->transform();
    // The last win left the banner stretched to 1.05, so it is reset or the stretch would not be
    // seen again.
    first->localScale = {1.0f, 1.0f, 1.0f};
    scene()
        .tweens()
        .To([first] { return first->localScale; }, [first](Vec3 v) { first->localScale = v; }, Vec3{1.0f, 1.05f, 1.0f},
            0.7f)
        .SetTarget(first)
        .SetGuard(first->gameObject()->Guard());
  }

  CanvasGroup* bottom = levelCompletedBottomCanvasGroup.get();
  bottom->blocksRaycasts = false;
  bottom->alpha = 0.0f;
  FadeGroup(
      bottom, 1.0f, 0.5f,
      [this, bottom] {
        // The fade ends 1.5 s after ShowWin, from a 1 s delay and 0.5 s of fading. The first
        // shake, started below, lasts 1.3 s and is over by then.
        ShakeScale(buttonNext.get(), 1.5f, 0.2f, 4, 90.0f);
        ShakeScale(buttonReplay.get(), 1.5f, 0.2f, 4, 90.0f);
        bottom->blocksRaycasts = true;
      },
      1.0f);

  MoveTopBackgroundY(isTablet ? kWinTopYTablet : kWinTopY, 6.0f);

  ShakeScale(buttonNext.get(), 1.3f, 0.3f, 10, 90.0f);
  ShakeScale(buttonReplay.get(), 1.3f, 0.3f, 10, 90.0f);
}

void PlayUIController::HideWin() { levelCompletedObject->SetActive(false); }

void PlayUIController::SetNotificationSkinPen(bool isNewSkin) {
  newPenskinNotification->gameObject()->SetActive(isNewSkin);
}

// ---- button handlers ----

void PlayUIController::ChooseColor(int index) {
  if (OnColorChoosen) {
    if (index == 0) {
      OnColorChoosen(colorA, 0);
    } else if (index == 1) {
      OnColorChoosen(colorB, 1);
    } else {
      OnColorChoosen(colorC, index);
    }
  }
  // An index above 2 was reported with the third colour, and the clamp marks the third button to
  // match.
  MarkChosenButton(std::clamp(index, 0, 2));
  // Fades the group while the swell runs on the buttons' transforms; the targets differ, so the
  // KillAll in there leaves the swell alone.
  HideColorButtons();
}

void PlayUIController::ColorDrawDone() {
  if (OnColorDrawDone) OnColorDrawDone();
}

void PlayUIController::NextLevel() {
  // The callback runs while the win panel is still up, and the top bar returns only after it.
  if (OnNextLevel) OnNextLevel();
  HideWin();
  ShowPlay();
}

void PlayUIController::ReplayLevel() {
  if (OnReplayLevel) OnReplayLevel();
  HideWin();
  ShowPlay();
}

void PlayUIController::WatchLevel() {
  // Unlike next and replay, this leaves the win panel as it is, so hiding it is up to the
  // callback.
  if (OnWatchLevel) OnWatchLevel();
}

void PlayUIController::SetWatchAvailable(bool available) {
  if (buttonWatch) buttonWatch->gameObject()->SetActive(available);
}

void PlayUIController::DoneGalleryLevel() {
  // Leaving a gallery picture uses the replay callback too, and then opens the gallery again.
  if (OnReplayLevel) OnReplayLevel();
  HideWin();
  ShowPlay();
  if (galleryPopup) galleryPopup->Show();
}

void PlayUIController::ShakeButton() {
  Transform* t = &rectTransformGallery->transform();
  // Only x and y are shaken, so the button keeps its depth.
  scene()
      .tweens()
      .Shake([t] { return t->localPosition.xy(); },
             [t](Vec2 v) {
               t->localPosition.x = v.x;
               t->localPosition.y = v.y;
             },
             shakeDuration, shakeStrength, shakeVibrato, shakeRandomness, false, true)
      .SetTarget(t)
      .SetGuard(t->gameObject()->Guard());
}

}  // namespace db
