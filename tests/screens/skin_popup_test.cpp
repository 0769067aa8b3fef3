/*
 * Checks how the skin popup turns the profile's level, unlock index and chosen pencil into the
 * look of each entry, and what a tap on an entry changes. The fixture puts an ad manager over a
 * scripted network, so a tap on a waiting skin runs through a real request whose result the test
 * controls. Open writes the profile before it builds and shows the popup, then waits until the
 * popup has settled. Results are read from the profile, the request list and the count of
 * skin-change callbacks.
 */
#include "screens/skin_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/user_data.h"
#include "screens/skin_popup_builder.h"
#include "screens_fixture.h"
#include "platform/services/scripted_ad_network.h"
#include "services/ad_manager.h"
#include "services/ads_utility.h"

namespace db {
namespace {

// The three looks exclude each other: Waiting has the level but still needs an advertisement,
// while LevelLocked has not reached its level.
enum class Look { Unlocked, Waiting, LevelLocked };

// What one entry should show. Only the waiting skin next in turn has both the icon and a clickable
// button; later waiting skins have neither.
struct Expect {
  Look look;
  bool adIcon;     // the advertisement icon shows (on the waiting lock)
  bool clickable;
  bool selected;
};

class SkinPanel : public testing::ScreensTest {
 protected:
  // The ad manager over a scripted network: no ad fills unless a test gives `ads` a script before Open.
  void SetUp() override {
    ScreensTest::SetUp();
    AdsUtility::ResetForTests();
    AdManager::ResetForTests();
    // Done before the AdManager component is added, and the network is assigned before any frame
    // runs.
    SingletonComponentBase::SetLoadedScene(&scene());
    ads = scene().CreateObject("AdNetwork")->AddComponent<ScriptedAdNetwork>();
    scene().CreateObject("AdManager")->AddComponent<AdManager>()->network = ads;
    UserData::Load(false);
  }
  void TearDown() override {
    AdsUtility::ResetForTests();
    AdManager::ResetForTests();
    ScreensTest::TearDown();
  }
  ScriptedAdNetwork* ads = nullptr;

  // Five skins, as the Part's cases count them, with the profile at `level`.
  void Open(int level, int unlockSkinIndex, int currentPencil, int skins = 5) {
    UserData& p = *UserData::current;
    p.level = level;
    p.unlockSkinIndex = unlockSkinIndex;
    p.currentPencil = currentPencil;
    SkinPopupAssets assets;
    assets.pencilBodies.resize(static_cast<std::size_t>(skins));
    popup = BuildSkinPopup(scene(), canvas, assets);
    popup->OnSkinChanged = [this] { ++changes; };
    popup->Show();
    // Longer than the 0.7 s the popup takes to become closable, so taps meet a panel at rest.
    Seconds(0.8f);
  }

  static bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

  void ExpectEntries(const std::vector<Expect>& want) {
    // An assertion, because the loop below indexes the pencils by the size of the expected list.
    ASSERT_EQ(popup->pencils.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE("skin " + std::to_string(i));
      const PencilSkin& e = *popup->pencils[i];
      EXPECT_EQ(e.indexPencil, static_cast<int>(i));
      EXPECT_EQ(Shown(e.unlockLevel), want[i].look == Look::LevelLocked);
      EXPECT_EQ(Shown(e.unlockAds), want[i].look == Look::Waiting);
      EXPECT_EQ(Shown(e.adsImange), want[i].adIcon);
      EXPECT_EQ(e.button->interactable, want[i].clickable);
      EXPECT_EQ(Shown(e.selectedImage), want[i].selected);
      EXPECT_EQ(Shown(e.selectedIcon), want[i].selected);
    }
  }

  void TapSkin(int i) { Tap(popup->pencils[static_cast<std::size_t>(i)]->button->gameObject()); }

  SkinPopup* popup = nullptr;
  int changes = 0;
};

TEST_F(SkinPanel, TiersOfTenLevelsAndOneAdvertisementAtATimeDecideEachEntry) {
  struct Case {
    int level, unlock, current;
    std::vector<Expect> entries;
    bool notify;
  };
  // Each ten levels open one more skin after the first. Level 25 gives two, so skin 2 waits and 3
  // and 4 are level-locked. Level 45 gives four, so 2, 3 and 4 all wait, but only 2, one past
  // unlock index 1, is clickable. Level 9 gives none.
  const Case cases[] = {
      {25, 1, 1,
       {{Look::Unlocked, false, true, false},
        {Look::Unlocked, false, true, true},
        {Look::Waiting, true, true, false},
        {Look::LevelLocked, false, false, false},
        {Look::LevelLocked, false, false, false}},
       true},
      {45, 1, 0,
       {{Look::Unlocked, false, true, true},
        {Look::Unlocked, false, true, false},
        {Look::Waiting, true, true, false},
        {Look::Waiting, false, false, false},
        {Look::Waiting, false, false, false}},
       true},
      {9, 0, 0,
       {{Look::Unlocked, false, true, true},
        {Look::LevelLocked, false, false, false},
        {Look::LevelLocked, false, false, false},
        {Look::LevelLocked, false, false, false},
        {Look::LevelLocked, false, false, false}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    // Starts as the opposite of the expected value, so a match proves that opening the popup wrote
    // the flag, both when a skin can be unlocked and when none can.
    UserData::current->isNotifySkin = !c.notify;
    Open(c.level, c.unlock, c.current);
    ExpectEntries(c.entries);
    EXPECT_EQ(UserData::current->isNotifySkin, c.notify);
    // The next case builds its own popup on the same canvas, so this one has to go first.
    scene().DestroyImmediate(popup->gameObject());
  }
}

TEST_F(SkinPanel, AWatchedAdvertisementUnlocksTheWaitingSkinAndTheNextOneBecomesTheClickableOne) {
  ads->script.rewarded = {ScriptedAd{}};  // fills, watched for a second, rewards
  Open(45, 1, 1);
  TapSkin(2);
  Seconds(1.5f);  // watched, and the reward is handed over a quarter of a second later
  ASSERT_EQ(AdsUtility::Requests().size(), 1u);
  EXPECT_EQ(AdsUtility::Requests()[0].placement, "rewarded_unlock_skin_pen");
  EXPECT_EQ(UserData::current->unlockSkinIndex, 2);
  EXPECT_EQ(UserData::current->currentPencil, 1);  // unlocking does not choose it
  // The callback fires for an unlock as well, although the chosen pencil stays the same.
  EXPECT_EQ(changes, 1);
  ExpectEntries({{Look::Unlocked, false, true, false},
                 {Look::Unlocked, false, true, true},
                 {Look::Unlocked, false, true, false},
                 {Look::Waiting, true, true, false},
                 {Look::Waiting, false, false, false}});
}

TEST_F(SkinPanel, ADeclinedAdvertisementLeavesTheSkinLocked) {
  Open(25, 1, 1);
  TapSkin(2);  // no ad fills: there is nothing to watch
  // The request is recorded even though nothing fills, which lets the last check tell a refused
  // advertisement from a button that never asked.
  EXPECT_EQ(AdsUtility::Requests().size(), 1u);
  EXPECT_EQ(UserData::current->unlockSkinIndex, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(Shown(popup->pencils[2]->unlockAds));
  TapSkin(3);  // level-locked: the button takes no click
  EXPECT_EQ(AdsUtility::Requests().size(), 1u);
}

TEST_F(SkinPanel, ChoosingAnUnlockedSkinMovesTheMarksAndAsksForThePencilReload) {
  Open(25, 1, 1);
  TapSkin(0);
  EXPECT_EQ(UserData::current->currentPencil, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(Shown(popup->pencils[0]->selectedImage));
  EXPECT_FALSE(Shown(popup->pencils[1]->selectedImage));
  EXPECT_FALSE(Shown(popup->pencils[1]->selectedIcon));
  EXPECT_TRUE(AdsUtility::Requests().empty());
}

TEST_F(SkinPanel, CloseIsIgnoredUntilTheSlideInHasEndedThenFadesThePanelAway) {
  // Builds the popup by hand, since Open would wait past the slide-in that this test has to
  // interrupt.
  UserData::current->level = 1;
  SkinPopupAssets assets;
  assets.pencilBodies.resize(3);
  popup = BuildSkinPopup(scene(), canvas, assets);
  const Vec2 rest = popup->rectTransform->anchoredPosition();
  popup->Show();
  EXPECT_FLOAT_EQ(popup->rectTransform->anchoredPosition().y, rest.y - 220.0f);
  EXPECT_FLOAT_EQ(popup->penSetCanvasGroup->alpha, 0.0f);
  Seconds(0.5f);
  popup->Close();
  // At 0.5 s the slide still has 0.2 s to run, so the close above is dropped, not remembered.
  EXPECT_TRUE(popup->isShown());
  const float closable = TimeUntil([&] { return popup->canClose; }, 1.0f);
  EXPECT_NEAR(closable, 0.2f, 0.02f);  // 0.7 s after Show
  EXPECT_FLOAT_EQ(popup->rectTransform->anchoredPosition().y, rest.y);
  EXPECT_FLOAT_EQ(popup->penSetCanvasGroup->alpha, 1.0f);
  popup->Close();
  const float gone = TimeUntil([&] { return !popup->isShown(); }, 1.0f);
  EXPECT_NEAR(gone, 0.25f, 0.02f);
}

}  // namespace
}  // namespace db
