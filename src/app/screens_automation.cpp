/*
 * Lets scripts and state dumps see the settings, skin and rate panels by looking them up in the
 * scene at the moment of asking. Register() stores the scene pointer first, then registers
 * conditions and widgets whose callbacks search through it, so a panel may appear or vanish
 * between calls. The section functions take the scene as an argument and return ordered JSON; each
 * stops early when its panel is absent, leaving out the panel's keys but keeping those already
 * written.
 */
#include "app/screens_automation.h"

#include <string>

#include "app/automation.h"
#include "app/state_dump.h"
#include "platform/media/audio.h"
#include "platform/media/ui.h"
#include "profile/option_settings.h"
#include "platform/core/device.h"
#include "screens/play_ui_controller.h"
#include "screens/rate_popup.h"
#include "screens/settings_ui_controller.h"
#include "screens/skin_popup.h"
#include "outline/pencil_controller.h"
#include "profile/user_data.h"

namespace db::screens_automation {

using automation::Registry;
using ojson = nlohmann::ordered_json;

namespace {

// Borrowed, not owned: the scene must outlive every registered callback. Null until Register()
// runs, and lookups then find nothing.
Scene* g_scene = nullptr;
// Entry widgets "skin:0" ... registered up front; an index the panel lacks reads as no widget.
constexpr int kSkinWidgets = 32;

template <class T>
T* Find() {
  // Passing true includes objects that are switched off, so finding a panel does not mean it is
  // showing; PanelUp() tests that separately.
  return g_scene ? g_scene->FindFirst<T>(true) : nullptr;
}

RectTransform* RectOf(const GameObject* obj) { return obj ? obj->GetComponent<RectTransform>() : nullptr; }

// A panel is up once it is active and has finished appearing (it may be closed from then on).
template <class Panel>
bool PanelUp() {
  Panel* p = Find<Panel>();
  // Both tests are needed: an active panel that is still appearing has canClose false, so a script
  // waiting on the condition does not tap too early.
  return p && p->gameObject()->activeInHierarchy() && p->canClose;
}

// A button of the settings panel by the field that holds its object.
void SettingsWidget(const char* name, Ref<GameObject> SettingsUIController::*field) {
  // The lambda keeps the member pointer, not the button, so each lookup reads the field from
  // whichever panel the scene holds then.
  Registry::RegisterWidget(name, [field]() -> RectTransform* {
    SettingsUIController* s = Find<SettingsUIController>();
    return s ? RectOf((s->*field).get()) : nullptr;
  });
}

// A widget found by its object's name under a panel.
template <class Panel>
void ChildWidget(const char* name, const char* objectName) {
  // The lambda keeps the bare objectName pointer, so the text must live as long as the
  // registration; the string literals passed in Register() do.
  Registry::RegisterWidget(name, [objectName]() -> RectTransform* {
    Panel* p = Find<Panel>();
    if (!p) return nullptr;
    return RectOf(p->gameObject()->transform().Find(objectName));
  });
}

float MixerDb(const char* name) {
  // Starts at 0, which is what gets reported if GetFloat writes nothing.
  float db = 0.0f;
  AudioMixer::Main().GetFloat(name, db);
  return db;
}

// Shown() also depends on the parents being active, while On() below reads only the object's own
// switch. An icon switched on inside a closed panel is On but not Shown.
bool Shown(const GameObject* obj) { return obj && obj->activeInHierarchy(); }
bool On(const Ref<GameObject>& obj) { return obj && obj->activeSelf(); }

}  // namespace

ojson SkinsSection(Scene& scene) {
  // Starts as an empty object, so a section with nothing to report is {} and not null.
  ojson out = ojson::object();
  // Without a current profile these four keys are left out, not filled with defaults.
  if (const UserData* p = UserData::current.get()) {
    out["level"] = p->level;
    out["currentPencil"] = p->currentPencil;
    out["unlockSkinIndex"] = p->unlockSkinIndex;
    out["isNotifySkin"] = p->isNotifySkin;
  }
  // The pencil that draws now: its template's name ("Pencil1" is skin 1).
  PencilController* pencil = scene.FindFirst<PencilController>(true);
  out["pencil"] = pencil ? pencil->gameObject()->name() : std::string();
  SkinPopup* popup = scene.FindFirst<SkinPopup>(true);
  // The pencil name is already written, so a missing "shown" key tells a reader that the popup
  // does not exist, as opposed to being closed.
  if (!popup) return out;
  out["shown"] = Shown(popup->gameObject());
  out["canClose"] = popup->canClose;
  ojson entries = ojson::array();
  for (const Ref<PencilSkin>& e : popup->pencils) {
    if (!e) continue;
    // What the entry shows: locked by level, waiting for an advertisement, or unlocked.
    // (by the entry's own switches, so it reads the same while the panel is closed)
    const char* state = On(e->unlockLevel) ? "level_locked" : On(e->unlockAds) ? "waiting" : "unlocked";
    // "index" is the entry's own indexPencil, whereas the widget "skin:N" counts positions in the
    // pencils list, so the two need not match. The level lock wins in "state": with both
    // unlockLevel and unlockAds on, it reads "level_locked", yet "adIcon" can still be true.
    entries.push_back({{"index", e->indexPencil},
                       {"state", state},
                       {"adIcon", On(e->unlockAds) && On(e->adsImange)},
                       {"clickable", e->button && e->button->interactable},
                       {"selected", On(e->selectedImage) && On(e->selectedIcon)}});
  }
  out["entries"] = entries;
  return out;
}

ojson RateSection(Scene& scene) {
  ojson out = ojson::object();
  // Reads false both for an unrated profile and for no profile at all.
  out["rated"] = UserData::current && UserData::current->rated;
  out["lastOpenedURL"] = Device::LastOpenedURL();
  RatePopup* rate = scene.FindFirst<RatePopup>(true);
  if (!rate) return out;
  out["shown"] = Shown(rate->gameObject());
  out["canClose"] = rate->canClose;
  // Zero can mean fully transparent or that the popup has no canvas group.
  out["alpha"] = rate->canvasGroup ? rate->canvasGroup->alpha : 0.0f;
  out["starScore"] = rate->starScore;
  out["storeUrl"] = rate->storeUrl;
  return out;
}

ojson SettingsSection(Scene& scene) {
  ojson out = ojson::object();
  out["musicEnabled"] = OptionSettings::musicEnabled;
  out["soundEnabled"] = OptionSettings::soundEnabled;
  out["vibrateEnabled"] = OptionSettings::vibrateEnabled;
  out["colourAidEnabled"] = OptionSettings::colourAidEnabled;
  // The mixer's levels stand beside the switches so that a dump shows both the chosen options and
  // the volumes in force.
  out["mixer"] = {{"MasterVolume", MixerDb("MasterVolume")},
                  {"MusicVolume", MixerDb("MusicVolume")},
                  {"EffectVolume", MixerDb("EffectVolume")}};
  SettingsUIController* s = scene.FindFirst<SettingsUIController>(true);
  if (!s) return out;
  out["shown"] = Shown(s->gameObject());
  out["canClose"] = s->canClose;
  out["textInfo"] = s->textInfo ? s->textInfo->text : std::string();
  return out;
}

// Registers callbacks only; no panel has to exist yet, since each is searched for when its entry
// is used.
void Register(Scene& scene) {
  g_scene = &scene;

  Registry::RegisterCondition("settings_shown", PanelUp<SettingsUIController>);
  Registry::RegisterCondition("skin_popup_shown", PanelUp<SkinPopup>);
  ChildWidget<PlayUIController>("buttonSkin", "PlayTop/SkinButton");
  Registry::RegisterCondition("rate_shown", PanelUp<RatePopup>);
  ChildWidget<RatePopup>("rate_close", "Panel/Close");
  ChildWidget<RatePopup>("rate_submit", "Panel/Submit");
  ChildWidget<RatePopup>("rate_star:1", "Panel/Stars/Star1");
  ChildWidget<RatePopup>("rate_star:2", "Panel/Stars/Star2");
  ChildWidget<RatePopup>("rate_star:3", "Panel/Stars/Star3");
  ChildWidget<RatePopup>("rate_star:4", "Panel/Stars/Star4");
  ChildWidget<RatePopup>("rate_star:5", "Panel/Stars/Star5");
  ChildWidget<SkinPopup>("skin_close", "Panel/Close");
  for (int i = 0; i < kSkinWidgets; ++i) {
    Registry::RegisterWidget("skin:" + std::to_string(i), [i]() -> RectTransform* {
      SkinPopup* p = Find<SkinPopup>();
      // The bounds test must come before the indexing. With 5 pencils, "skin:4" reaches the last
      // entry and "skin:5" gives null; an empty slot within range gives null too.
      if (!p || i >= static_cast<int>(p->pencils.size()) || !p->pencils[static_cast<std::size_t>(i)]) return nullptr;
      const Ref<Button>& b = p->pencils[static_cast<std::size_t>(i)]->button;
      return b ? b->GetComponent<RectTransform>() : nullptr;
    });
  }
  ChildWidget<SettingsUIController>("settings_close", "Panel/Close");
  ChildWidget<PlayUIController>("buttonSettings", "PlayTop/SettingsButton");
  // By what a tap does: "settings_music_off" is the button that switches music off (shown while it is on).
  SettingsWidget("settings_music_off", &SettingsUIController::enabledMusicButton);
  SettingsWidget("settings_music_on", &SettingsUIController::disabledMusicButton);
  SettingsWidget("settings_sound_off", &SettingsUIController::enabledSoundButton);
  SettingsWidget("settings_sound_on", &SettingsUIController::disabledSoundButton);
  SettingsWidget("settings_vibration_off", &SettingsUIController::enabledVibrationButton);
  SettingsWidget("settings_vibration_on", &SettingsUIController::disabledVibrationButton);
  SettingsWidget("settings_colour_aid_off", &SettingsUIController::enabledColourAidButton);
  SettingsWidget("settings_colour_aid_on", &SettingsUIController::disabledColourAidButton);

  // The dump sections capture this pointer directly instead of going through g_scene, so they rely
  // on the same scene staying alive.
  Scene* sp = &scene;
  StateDump::Register("settings", [sp] { return SettingsSection(*sp); });
  StateDump::Register("skins", [sp] { return SkinsSection(*sp); });
  StateDump::Register("rate", [sp] { return RateSection(*sp); });
}

}  // namespace db::screens_automation
