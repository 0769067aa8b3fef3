/*
 * Runs the settings panel on the simulated clock and compares three things after each action: the
 * stored option, which button of a pair is visible, and the level of the mixer group. Tests that
 * need stored preferences write them before Build, and Open then runs one frame so that the panel
 * can take them up. Show and Close are timed against canClose and isShown, since calls made during
 * an animation are treated differently from calls made at rest.
 */
#include "screens/settings_ui_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/device.h"
#include "platform/core/prefs.h"
#include "profile/option_settings.h"
#include "screens/settings_popup_builder.h"
#include "screens_fixture.h"

namespace db {
namespace {

class SettingsPanel : public testing::ScreensTest {
 protected:
  void Build() {
    panel = BuildSettingsPopup(scene(), canvas, SettingsPopupAssets{});
    // Taken before Show, which lifts the panel by 100 units; read any later, it would no longer be
    // the place where the panel comes to rest.
    rest = panel->rectTransform->anchoredPosition();
  }
  void Open() {
    panel->Show();
    Frames(1);  // the panel's scene start runs before its first frame
  }
  // A null reference counts as not shown, so a true result also proves that the builder filled the
  // field in.
  bool Shown(const Ref<GameObject>& o) const { return o && o->activeInHierarchy(); }

  SettingsUIController* panel = nullptr;
  Vec2 rest;
};

TEST_F(SettingsPanel, ShowSlidesDownFromAHundredUnitsAboveAndFadesInAndOnlyThenMayClose) {
  Build();
  panel->Show();
  EXPECT_TRUE(panel->isShown());
  EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 0.0f);
  EXPECT_FLOAT_EQ(panel->rectTransform->anchoredPosition().y, rest.y + 100.0f);
  EXPECT_EQ(panel->hiddenAnchoredPosition.y, rest.y + 100.0f);

  Seconds(0.1f);
  panel->Close();  // still appearing: ignored
  EXPECT_FALSE(panel->canClose);
  // Counting starts 0.1 s after Show, so 0.15 s more makes 0.25 s. The tolerance of 0.02 s is a
  // little over one frame of 1/60 s.
  const float appeared = TimeUntil([&] { return panel->canClose; }, 1.0f);
  EXPECT_NEAR(appeared, 0.15f, 0.02f);  // 0.25 s after Show
  EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 1.0f);
  EXPECT_FLOAT_EQ(panel->rectTransform->anchoredPosition().y, rest.y);

  panel->Close();
  EXPECT_FALSE(panel->canClose);
  Seconds(0.1f);
  EXPECT_GT(panel->rectTransform->anchoredPosition().y, rest.y);  // leaving upwards
  const float gone = TimeUntil([&] { return !panel->isShown(); }, 1.0f);
  EXPECT_NEAR(gone, 0.15f, 0.02f);
  EXPECT_FLOAT_EQ(panel->rectTransform->anchoredPosition().y, rest.y + 100.0f);
}

TEST_F(SettingsPanel, ShowingAgainWhileClosingKeepsThePanelUp) {
  Build();
  Open();
  Seconds(0.3f);
  panel->Close();
  Seconds(0.1f);
  // Comes 0.1 s into a close that takes 0.25 s. The half second that follows outlasts both
  // animations, so a close still running underneath would have hidden the panel by the checks.
  panel->Show();
  Seconds(0.5f);
  EXPECT_TRUE(panel->isShown());
  EXPECT_TRUE(panel->canClose);
  EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 1.0f);
}

// Each switch, tapped through its buttons: the option, which button of the pair shows, and the mixer.
TEST_F(SettingsPanel, EachSwitchActsAtOnceOnItsOptionItsButtonsAndItsMixerGroup) {
  struct Case {
    const char* name;
    Ref<GameObject> SettingsUIController::*on;
    Ref<GameObject> SettingsUIController::*off;
    bool* option;
    const char* parameter;  // nullptr: no audio change
  };
  // Pointers to members let one loop serve all the pairs, while the options are static and need
  // only plain pointers.
  const Case cases[] = {
      {"music", &SettingsUIController::enabledMusicButton, &SettingsUIController::disabledMusicButton,
       &OptionSettings::musicEnabled, "MusicVolume"},
      {"sound", &SettingsUIController::enabledSoundButton, &SettingsUIController::disabledSoundButton,
       &OptionSettings::soundEnabled, "EffectVolume"},
      {"vibration", &SettingsUIController::enabledVibrationButton, &SettingsUIController::disabledVibrationButton,
       &OptionSettings::vibrateEnabled, nullptr},
  };
  Build();
  Open();
  Seconds(0.3f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(*c.option);
    ASSERT_TRUE(Shown(panel->*c.on));
    // Read before the tap, because the vibration case has no level of its own to expect and can
    // only show that neither group moved.
    const float musicBefore = mixer.Db("MusicVolume"), effectBefore = mixer.Db("EffectVolume");
    // Tapping the visible button turns the switch off and brings up its partner, which the second
    // tap then uses to turn it on again.
    Tap((panel->*c.on).get());
    EXPECT_FALSE(*c.option);
    EXPECT_FALSE(Shown(panel->*c.on));
    EXPECT_TRUE(Shown(panel->*c.off));
    if (c.parameter) {
      // Off is -80 dB and on is 0 dB, set on the group directly by the tap with no frame run in
      // between.
      EXPECT_FLOAT_EQ(mixer.Db(c.parameter), -80.0f);
    } else {
      EXPECT_FLOAT_EQ(mixer.Db("MusicVolume"), musicBefore);
      EXPECT_FLOAT_EQ(mixer.Db("EffectVolume"), effectBefore);
    }
    Tap((panel->*c.off).get());
    EXPECT_TRUE(*c.option);
    EXPECT_TRUE(Shown(panel->*c.on));
    EXPECT_FALSE(Shown(panel->*c.off));
    if (c.parameter) {
      EXPECT_FLOAT_EQ(mixer.Db(c.parameter), 0.0f);
    }
  }
  EXPECT_FLOAT_EQ(mixer.Db("MasterVolume"), -12.0f);  // never touched
}

// The colour-blind aid's switch changes its option and buttons at once, tells the screen once per
// change (not when the panel starts with the stored value), and leaves the mixer alone.
TEST_F(SettingsPanel, TheColourAidSwitchTellsTheScreenOfEachChange) {
  // Stored as on, so a panel that reported its starting value would leave an entry in the list
  // before the first tap.
  Prefs::Shared().SetInt(OptionSettings::kColourAidKey, 1);
  Build();
  std::vector<bool> told;
  panel->OnColourAidChanged = [&](bool on) { told.push_back(on); };
  Open();
  Seconds(0.3f);
  EXPECT_TRUE(OptionSettings::colourAidEnabled);
  EXPECT_TRUE(Shown(panel->enabledColourAidButton));
  EXPECT_FALSE(Shown(panel->disabledColourAidButton));
  EXPECT_TRUE(told.empty());
  Tap(panel->enabledColourAidButton.get());
  EXPECT_FALSE(OptionSettings::colourAidEnabled);
  EXPECT_TRUE(Shown(panel->disabledColourAidButton));
  Tap(panel->disabledColourAidButton.get());
  EXPECT_TRUE(OptionSettings::colourAidEnabled);
  // The aid is already on, so this call must add nothing: the list holds only false from the first
  // tap and true from the second.
  panel->SetColourAidEnabled(true);
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
  EXPECT_FLOAT_EQ(mixer.Db("MusicVolume"), 0.0f);
  EXPECT_FLOAT_EQ(mixer.Db("EffectVolume"), 0.0f);
}

TEST_F(SettingsPanel, StartShowsTheStoredSwitchesAndTheBuildLine) {
  Prefs::Shared().SetInt(OptionSettings::kMusicKey, 0);
  Prefs::Shared().SetInt(OptionSettings::kVibrateKey, 5);  // anything but 1 is off
  Device::SetGraphicsDeviceName("opengl");
  Build();
  Open();
  EXPECT_TRUE(Shown(panel->disabledMusicButton));
  EXPECT_FALSE(Shown(panel->enabledMusicButton));
  EXPECT_TRUE(Shown(panel->enabledSoundButton));
  EXPECT_TRUE(Shown(panel->disabledVibrationButton));
  // The stored value has to reach the mixer too, not just the buttons: music starts muted without
  // any tap.
  EXPECT_FLOAT_EQ(mixer.Db("MusicVolume"), -80.0f);
  EXPECT_FLOAT_EQ(mixer.Db("EffectVolume"), 0.0f);
  EXPECT_EQ(panel->textInfo->text, "v" + std::string(Device::AppVersion()) + "-opengl");
  // The line's format is checked with fixed values as well, including a device name with a space,
  // which is kept as it is.
  EXPECT_EQ(SettingsUIController::InfoText("2.3.1", "Mali G78"), "v2.3.1-Mali G78");
  Device::Reset();
}

}  // namespace
}  // namespace db
