/*
 * Assembles the settings panel once and ties it to its controller. The shell supplies the panel
 * and its close button, and SwitchRow adds each row and hands its two buttons back through
 * references, which land in the controller's fields. A tap then runs from a button to the
 * controller's setter for that option, which stores the value and swaps the pair; the builder
 * keeps no state of its own. The controller has to exist before the rows, because their callbacks
 * capture it.
 */
#include "screens/settings_popup_builder.h"

#include "platform/media/assets.h"
#include "screens/house_ad_network.h"
#include "screens/popup_shell.h"
#include "screens/ui_factory.h"

namespace db {

namespace {

constexpr Rgba kInk = Hex(0x4A2470);
constexpr Rgba kSoftInk = Hex(0x8A7BA8);
// Elements are anchored to their parent's centre, so the positions below are offsets from it, with
// positive y higher up.
const Vec2 kCentre{0.5f, 0.5f};

// One switch: its icon, its name, and the two buttons of which the one for the current state shows.
void SwitchRow(Scene& scene, GameObject* panel, const char* name, const char* label, float y, const SpritePtr& icon,
               const SettingsPopupAssets& a, Ref<GameObject>& onButton, Ref<GameObject>& offButton,
               std::function<void(bool)> set) {
  // Across the 700-unit row the icon spans -345 to -225, the label -210 to 110 and the switch 120
  // to 340, so a wider label would run under the switch.
  GameObject* row = Element(scene, name, panel, kCentre, {0.0f, y}, {700.0f, 150.0f});
  AddImage(Element(scene, "Icon", row, kCentre, {-285.0f, 0.0f}, {120.0f, 120.0f}), icon);
  // Room for "COLOUR AID", the longest label, with air before the switch.
  AddText(Element(scene, "Label", row, kCentre, {-50.0f, 0.0f}, {320.0f, 80.0f}), label, 42.0f, true, kInk,
          Text::Alignment::MiddleLeft);
  // Both buttons fill the same rectangle, so swapping which one is active looks like a single
  // switch flipping.
  GameObject* on = Element(scene, "On", row, kCentre, {230.0f, 0.0f}, {220.0f, 110.0f});
  AddImage(on, a.toggleOn, {1, 1, 1, 1}, true);
  // The button seen while the option is on asks for off, and the other way round. Neither changes
  // its own look; the setter does that.
  AddButton(on, [set] { set(false); });
  GameObject* off = Element(scene, "Off", row, kCentre, {230.0f, 0.0f}, {220.0f, 110.0f});
  AddImage(off, a.toggleOff, {1, 1, 1, 1}, true);
  AddButton(off, [set] { set(true); });
  // The row shows "on" until the controller's Start applies the stored option.
  off->SetActive(false);
  onButton = on;
  offButton = off;
}

}  // namespace

SettingsPopupAssets SettingsPopupAssets::FromLoaded() {
  SettingsPopupAssets a;
  a.panel = Assets::GetSprite("panel_popup");
  a.close = Assets::GetSprite("button_close");
  a.toggleOn = Assets::GetSprite("toggle_on");
  a.toggleOff = Assets::GetSprite("toggle_off");
  a.music = Assets::GetSprite("icon_music");
  a.sound = Assets::GetSprite("icon_sound");
  a.vibration = Assets::GetSprite("icon_vibration");
  a.colourAid = Assets::GetSprite("icon_colour_aid");
  return a;
}

SettingsUIController* BuildSettingsPopup(Scene& scene, GameObject* canvasRoot, const SettingsPopupAssets& a) {
  Scene::BuildScope scope(scene);
  PopupShell shell =
      PopupShell::Build(scene, canvasRoot, "SettingsPopup", {820.0f, 1000.0f}, "SETTINGS", a.panel, a.close);
  shell.KeepInView(HouseAdNetwork::kBannerHeight);
  GameObject* root = shell.root;
  GameObject* panel = shell.panel;
  auto* settings = root->AddComponent<SettingsUIController>();
  settings->canvasGroup = shell.group;
  settings->rectTransform = shell.panelRect;
  // The callbacks hold this plain pointer, so they must not run after the controller is gone.
  SettingsUIController* s = settings;
  // Rows sit 160 units apart and are 150 high, which leaves 10 between them. A fifth at the same
  // step would land on -410, where the information line is.
  SwitchRow(scene, panel, "Music", "MUSIC", 230.0f, a.music, a, settings->enabledMusicButton,
            settings->disabledMusicButton, [s](bool on) { s->SetMusicEnabled(on); });
  SwitchRow(scene, panel, "Sound", "SOUND", 70.0f, a.sound, a, settings->enabledSoundButton,
            settings->disabledSoundButton, [s](bool on) { s->SetSoundEnabled(on); });
  SwitchRow(scene, panel, "Vibration", "VIBRATION", -90.0f, a.vibration, a, settings->enabledVibrationButton,
            settings->disabledVibrationButton, [s](bool on) { s->SetVibrationEnabled(on); });
  SwitchRow(scene, panel, "ColourAid", "COLOUR AID", -250.0f, a.colourAid, a, settings->enabledColourAidButton,
            settings->disabledColourAidButton, [s](bool on) { s->SetColourAidEnabled(on); });
  // Left empty here; the controller fills it in SetTextInfo.
  settings->textInfo = AddText(Element(scene, "TextInfo", panel, kCentre, {0.0f, -410.0f}, {740.0f, 60.0f}), "", 34.0f,
                               false, kSoftInk);
  shell.close->onClick.AddListener([s] { s->Close(); });

  root->SetActive(false);
  return settings;
}

}  // namespace db
