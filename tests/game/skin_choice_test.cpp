// A new pencil through the skin panel, in the real play scene: unlocked by a rewarded advertisement,
// chosen, and tracing with it.
#include "play_fixture.h"

namespace db::testing {
namespace {

class SkinChoice : public PlayTest {};

TEST_F(SkinChoice, AtLevelTenTheSecondSkinIsUnlockedByAnAdvertisementChosenAndTracesTheNextStroke) {
  adScript = RewardingAds();
  Start({Strip(2, 1, 40.0f)}, 10);
  UserData::current->isNotifySkin = true;  // as reaching level ten leaves it
  ASSERT_TRUE(RunScript(json::array({{{"tap", "buttonSkin"}},
                                     {{"until", "skin_popup_shown"}, {"timeout", 3}},
                                     {{"tap", "skin:1"}}})));
  ASSERT_TRUE(RunUntil([] { return UserData::current->unlockSkinIndex == 1; }, 3.0f)) << "the ad is watched to its end";
  EXPECT_EQ(UserData::current->unlockSkinIndex, 1);
  EXPECT_EQ(UserData::current->currentPencil, 0);
  EXPECT_FALSE(UserData::current->isNotifySkin);  // nothing waits any more
  EXPECT_FALSE(hud()->newPenskinNotification->gameObject()->activeSelf());
  EXPECT_EQ(pencil()->gameObject()->name(), "Pencil0");

  ASSERT_TRUE(RunScript(json::array({{{"tap", "skin:1"}}, {{"tap", "skin_close"}}, {{"wait", 0.4}}})));
  EXPECT_EQ(UserData::current->currentPencil, 1);
  ASSERT_EQ(scene().FindAll<PencilController>(true).size(), 1u);
  EXPECT_EQ(pencil()->gameObject()->name(), "Pencil1");
  ASSERT_EQ(AdsUtility::Requests().size(), 1u);
  EXPECT_EQ(AdsUtility::Requests()[0].placement, "rewarded_unlock_skin_pen");

  const float before = outline()->GetDrawLength();
  ASSERT_TRUE(RunScript(json::array({{{"trace", "outline"}}})));
  EXPECT_GT(script()->masterOutlineInstances[0]->GetDrawLength(), before);
  EXPECT_EQ(pencil()->gameObject()->name(), "Pencil1");
}

}  // namespace
}  // namespace db::testing
