/*
 * Drives the rating popup through taps and direct calls, and watches the two places where a rating
 * leaves a mark: the list of addresses caught by the URL hook, and the rated flag in the profile.
 * The popup is built once for each test and must be shown before its stars mean anything. Timing
 * is counted in simulated frames, so each test chooses whether it acts before or after the popup
 * has become closable.
 */
#include "screens/rate_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/device.h"
#include "profile/user_data.h"
#include "screens/rate_popup_builder.h"
#include "screens_fixture.h"

namespace db {
namespace {

class RatePrompt : public testing::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Device::Reset();
    Device::SetOpenURLHook([this](const std::string& url) { opened.push_back(url); });
    UserData::Load(false);
    rate = BuildRatePopup(scene(), canvas, RatePopupAssets{}, "https://store.example/doodlebloom");
  }
  void TearDown() override {
    Device::Reset();
    ScreensTest::TearDown();
  }

  // Shown and finished appearing.
  void Up() {
    rate->Show(0.0f);
    Seconds(0.3f);
    ASSERT_TRUE(rate->canClose);
  }
  // Stars count from 1 and the images from 0, so TapStar(2) takes element 1. The tap aims at the
  // grey image's parent because the grey image itself is switched off once its star is gold.
  void TapStar(int count) { Tap(rate->imagesStarGray[static_cast<std::size_t>(count - 1)]->gameObject()->transform().parent()); }
  std::vector<bool> Gold() const {
    std::vector<bool> out;
    for (const auto& g : rate->imagesStarGold) out.push_back(g->gameObject()->activeSelf());
    return out;
  }
  bool Rated() const { return UserData::current->rated; }

  RatePopup* rate = nullptr;
  std::vector<std::string> opened;
};

TEST_F(RatePrompt, FourOrFiveStarsRateOpenTheStorePageAndCloseAtOnce) {
  for (int stars : {4, 5}) {
    SCOPED_TRACE(stars);
    // Both passes use the same popup and profile, so without this reset and the clear below the
    // five-star pass could succeed on what four stars left behind.
    UserData::current->rated = false;
    opened.clear();
    Up();
    TapStar(stars);
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/doodlebloom"});
    EXPECT_TRUE(Rated());
    EXPECT_FALSE(rate->canClose);  // closing
    Seconds(0.3f);
    EXPECT_FALSE(rate->isShown());
  }
}

TEST_F(RatePrompt, ALowRatingOnlyFillsTheStarsAndSubmitClosesWithoutOpeningAnything) {
  Up();
  TapStar(2);
  EXPECT_EQ(Gold(), (std::vector<bool>{true, true, false, false, false}));
  EXPECT_FALSE(rate->imagesStarGray[1]->gameObject()->activeSelf());
  EXPECT_TRUE(rate->imagesStarGray[2]->gameObject()->activeSelf());
  EXPECT_TRUE(rate->isShown());
  rate->Submit();
  Seconds(0.3f);
  EXPECT_FALSE(rate->isShown());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(Rated());
}

TEST_F(RatePrompt, ThreeStarsThenFiveSubmitsAtTheSecondChoice) {
  Up();
  TapStar(3);
  EXPECT_TRUE(opened.empty());
  TapStar(5);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(Rated());
}

TEST_F(RatePrompt, WhileAppearingCloseAndSubmitLeaveItOpenButAGoodRatingStillCounts) {
  rate->Show(0.0f);
  // Six frames in, the popup is not yet closable.
  Seconds(0.1f);
  rate->Close();
  rate->Submit();
  EXPECT_TRUE(rate->isShown());
  rate->SelectStar(5);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(Rated());
  Seconds(0.5f);
  // The early rating opened the page but could not close the popup, and that close is not made up
  // for later.
  EXPECT_TRUE(rate->isShown());
  EXPECT_TRUE(rate->canClose);
}

TEST_F(RatePrompt, ShowWithADelayStaysTransparentThenFadesInAndEmptiesTheRating) {
  // A leftover score, so that the zero checked after Show proves a reset.
  rate->starScore = 4;
  const Vec2 rest = rate->startAnchoredPosition;
  rate->Show(1.2f);
  EXPECT_TRUE(rate->isShown());
  EXPECT_EQ(rate->starScore, 0);
  EXPECT_EQ(Gold(), std::vector<bool>(5, false));
  EXPECT_FLOAT_EQ(rate->rectTransform->anchoredPosition().y, rest.y + 100.0f);
  Seconds(1.15f);
  EXPECT_FLOAT_EQ(rate->canvasGroup->alpha, 0.0f);
  EXPECT_FLOAT_EQ(rate->rectTransform->anchoredPosition().y, rest.y);  // the slide does not wait
  const float closable = TimeUntil([&] { return rate->canClose; }, 1.0f);
  // The 1.2 s delay plus a 0.25 s fade gives 1.45 s; the 1.15 s already run are added back.
  EXPECT_NEAR(closable + 1.15f, 1.45f, 0.02f);
  EXPECT_FLOAT_EQ(rate->canvasGroup->alpha, 1.0f);
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace db
