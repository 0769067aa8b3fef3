// The house ad cards are built the first time an ad or the banner is needed, after the scene was built;
// their buttons click like every other.
#include <gtest/gtest.h>

#include "profile/button_click_sound_effect.h"
#include "profile/one_shot_ui_audio_handler.h"
#include "screens/house_ad_network.h"
#include "screens_fixture.h"

namespace db {
namespace {

class HouseAdClicks : public testing::ScreensTest {};

TEST_F(HouseAdClicks, TheCardsButtonsGetTheClickSoundWhenTheyAreBuilt) {
  GameObject* ui = scene().CreateObject("UIAudio");
  auto* clicks = ui->AddComponent<OneShotUIAudioHandler>();
  clicks->audioSource = ui->AddComponent<AudioSource>();
  clicks->audioSource->clip = std::make_shared<AudioClip>();
  auto* house = scene().CreateObject("AdNetwork")->AddComponent<HouseAdNetwork>();
  EXPECT_TRUE(scene().FindAll<Button>(true).empty());
  house->CreateBanner("banner", BannerPosition::BottomCenter);
  const auto buttons = scene().FindAll<Button>(true);
  ASSERT_FALSE(buttons.empty());
  for (Button* b : buttons) {
    const auto* sound = b->GetComponent<ButtonClickSoundEffect>();
    ASSERT_TRUE(sound) << b->gameObject()->name();
    EXPECT_EQ(sound->clip, clicks->audioSource->clip);
  }
}

}  // namespace
}  // namespace db
