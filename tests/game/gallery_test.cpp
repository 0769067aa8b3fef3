// Gallery play as the gallery panel starts it: no tracing, the first colour chosen for the player, areas
// before the resume step shown done, the resume point stored, the picture won once.
#include <algorithm>

#include "play_fixture.h"
#include "screens/gallery_popup.h"

namespace db::testing {
namespace {

class GalleryPlay : public PlayTest {
 protected:
  void ColourCurrentArea() {
    ASSERT_TRUE(RunUntil([this] { return script()->canDraw; }, 3.0f));
    ASSERT_TRUE(RunScript(json::array({{{"scribble", "area"}}, {{"until", "done_button_shown"}}, {{"tap", "buttonDone"}}})));
  }
  std::vector<std::string> Placements() {
    std::vector<std::string> out;
    for (const AdRequest& r : AdsUtility::Requests()) out.push_back(r.placement);
    return out;
  }
};

TEST_F(GalleryPlay, ResumingShowsEarlierAreasDoneAndPlaysOnWithTheFirstColour) {
  Start({Strip(1, 1), Strip(0, 4)});
  script()->galleryPopup->OnPlayGallery(1, 2);  // what the panel does when a picture is chosen
  ASSERT_TRUE(RunUntil([this] { return script()->drawMode == DrawMode::Gallery && script()->canDraw; }, 3.0f));
  EXPECT_EQ(UserData::current->currentLevelGallery, 1);
  EXPECT_EQ(UserData::current->currentStepGallery, 2);
  EXPECT_TRUE(script()->masterOutlineInstances.empty()) << "no tracing stage";
  ASSERT_EQ(script()->colorAreaInstances.size(), 4u);
  EXPECT_TRUE(script()->colorAreaInstances[0]->isFilled);
  EXPECT_TRUE(script()->colorAreaInstances[1]->isFilled);
  EXPECT_FALSE(script()->colorAreaInstances[2]->isFilled);
  EXPECT_EQ(script()->currentColorAreaIndex(), 2);
  EXPECT_EQ(pencil()->color, area()->colorA) << "colour A is chosen for the player";
  EXPECT_FALSE(hud()->colorButtonsCanvasGroup->gameObject()->activeSelf()) << "the buttons are never offered";
  EXPECT_TRUE(script()->isSetPattern);
  EXPECT_TRUE(area()->patternRenderer->gameObject()->activeSelf());

  Down(FreeScreenPoint());
  Step();
  EXPECT_FALSE(script()->isSetPattern) << "the first touch switches the hint off";
  EXPECT_FALSE(area()->patternRenderer->gameObject()->activeSelf());
  Up(FreeScreenPoint());
  Step(2);

  ColourCurrentArea();
  EXPECT_EQ(UserData::current->stepBeginGallery, (std::vector<std::int32_t>{0, 2})) << "padded up to the picture";
  ColourCurrentArea();
  ASSERT_TRUE(RunScript(json::array({{{"until", "win_shown"}}})));
  EXPECT_EQ(UserData::current->completedGalleryList, (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(hud()->buttonGalleryWin->activeSelf());
  EXPECT_FALSE(hud()->buttonNormalWin->activeSelf());
  EXPECT_FALSE(script()->captureImageUIController->gameObject()->activeSelf()) << "no photo card in the gallery";
  for (const AnalyticsEvent& e : AnalyticsService::Events())
    EXPECT_NE(e.name.rfind("LevelStatus_End_", 0), 0u) << "a gallery win reports no level end";
}

TEST_F(GalleryPlay, TheFifthAreaPlayedInOneVisitOnAsksForAnInterstitial) {
  Start({Strip(1, 1), Strip(0, 7)});
  script()->galleryPopup->OnPlayGallery(1, 1);
  for (int i = 1; i < 7; ++i) ColourCurrentArea();
  ASSERT_TRUE(RunScript(json::array({{{"until", "win_shown"}}})));
  // Areas 1 to 6 played; from i - 1 = 4 on: areas 5 and 6.
  const std::vector<std::string> placements = Placements();
  EXPECT_EQ(std::count(placements.begin(), placements.end(), std::string("draw_gallery_color_done")), 2);
  // Winning the same picture again adds no second entry: back to the panel (the gallery win button),
  // which starts the picture again at the last area it stored, the one before the last.
  hud()->DoneGalleryLevel();
  ASSERT_TRUE(RunScript(json::array({{{"until", "gallery_shown"}}})));
  script()->galleryPopup->ChooseGallery(1);
  EXPECT_EQ(script()->currentColorAreaIndex(), 5);
  ColourCurrentArea();
  ColourCurrentArea();
  ASSERT_TRUE(RunScript(json::array({{{"until", "win_shown"}}})));
  EXPECT_EQ(UserData::current->completedGalleryList, (std::vector<std::int32_t>{1}));
}

}  // namespace
}  // namespace db::testing
