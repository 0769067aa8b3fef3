// The gallery panel in the real play scene: entries derived from the profile, what a tap on an entry
// does (already done first, then the unlock, then play), the guards on closing while something still
// moves, the resume step kept on the way back, and a picture played from the list to its win and back.
#include <algorithm>

#include "game/gallery_thumbnails.h"
#include "game/play_fixture.h"
#include "profile/stat_extension.h"
#include "screens/gallery_popup.h"

namespace db::testing {
namespace {

// These tests drive the gallery both through tap scripts, as a player would, and by direct calls
// on the popup where a guard or a stored value is the point. StartGallery loads the pictures and
// writes the unlock and completion lists into the live profile, and Open then brings the panel up,
// so the entries reflect those lists. From there a test taps entries, steps time and reads back
// the popup, the play script and UserData::current, which all share the state under test.
class GalleryPopupTest : public PlayTest {
 protected:
  // Four pictures; the gallery lists the same four.
  void StartGallery(std::vector<std::int32_t> unlocked = {}, std::vector<std::int32_t> completed = {}) {
    // The second picture needs three areas: the resume test colours one before leaving and two
    // after coming back.
    Start({Strip(1, 1), Strip(0, 3), Strip(0, 2), Strip(0, 2)});
    UserData::current->unlockGalleryList = std::move(unlocked);
    UserData::current->completedGalleryList = std::move(completed);
  }
  // Looked up on each call because closing after a played picture reloads the scene; a pointer
  // kept from before the reload would belong to the old scene.
  GalleryPopup* popup() { return script()->galleryPopup.get(); }
  GalleryItem* item(int i) { return popup()->galleryItems[static_cast<std::size_t>(i)].get(); }
  // Waits for gallery_shown, so on return the panel has finished appearing. A failed ASSERT leaves
  // only this helper; the test body carries on with the failure recorded.
  void Open() { ASSERT_TRUE(RunScript(json::array({{{"tap", "rectTransformGallery"}}, {{"until", "gallery_shown"}}}))); }
  void Tap(const std::string& widget) { ASSERT_TRUE(RunScript(json::array({{{"tap", widget}}}))); }
  // Returns right after the Done tap without waiting for the next area. A following call covers
  // that with its own wait for canDraw.
  void ColourArea() {
    ASSERT_TRUE(RunUntil([this] { return script()->canDraw; }, 3.0f));
    ASSERT_TRUE(RunScript(json::array({{{"scribble", "area"}}, {{"until", "done_button_shown"}}, {{"tap", "buttonDone"}}})));
  }
  // Uses activeInHierarchy, so a group under an inactive parent counts as hidden, as does an empty
  // reference.
  bool Shown(const Ref<CanvasGroup>& group) { return group && group->gameObject()->activeInHierarchy(); }
};

TEST_F(GalleryPopupTest, EntriesShowLockAndCompletionFromTheProfileAndTheFirstIsNeverLocked) {
  StartGallery({2}, {0});
  Open();
  struct Expect {
    bool locked, completed;
  };
  // With unlocked {2} and completed {0}, entry 0 is open although it is not in the unlock list,
  // entry 2 is open because it is listed, and 1 and 3 stay locked.
  const Expect expected[] = {{false, true}, {true, false}, {false, false}, {true, false}};
  for (int i = 0; i < 4; ++i) {
    GalleryItem* e = item(i);
    EXPECT_EQ(e->indexGallery, i);
    EXPECT_EQ(e->isLocked(), expected[i].locked) << "entry " << i;
    EXPECT_EQ(e->isCompleted(), expected[i].completed) << "entry " << i;
    EXPECT_EQ(e->checkDoneImage->activeSelf(), expected[i].completed) << "entry " << i;
    EXPECT_EQ(e->mainPicture->activeSelf(), !expected[i].completed) << "entry " << i;
    // The named conditions that tap scripts wait on must agree with the entry's own state.
    EXPECT_EQ((*automation::Registry::FindCondition("gallery_item_locked:" + std::to_string(i)))(), expected[i].locked);
    EXPECT_EQ((*automation::Registry::FindCondition("gallery_item_completed:" + std::to_string(i)))(),
              expected[i].completed);
  }
  // Both thumbnails of every picture were rendered and shown on its entry.
  GalleryThumbnails* thumbnails = scene().FindFirst<GalleryThumbnails>(true);
  ASSERT_NE(thumbnails, nullptr);
  EXPECT_EQ(thumbnails->bakedCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const GalleryThumbnails::Thumbnail* t = thumbnails->Find(i);
    ASSERT_NE(t, nullptr);
    // Compares sprite identity, so the entry has to show the very sprite held for its own index,
    // not just a similar one.
    EXPECT_EQ(item(i)->mainPicture->GetComponent<Image>()->sprite, t->lineArt);
    EXPECT_EQ(item(i)->completedPicture->GetComponent<Image>()->sprite, t->finished);
    EXPECT_NE(t->lineArt, t->finished);
  }
}

TEST_F(GalleryPopupTest, ATapOpensDoneFirstThenAsksToUnlockThenPlays) {
  // The first rewarded ad is closed before its reward, the second one is watched to the end.
  adScript = {{"rewarded", json::array({{{"reward", false}, {"watch_seconds", 0.5}}, {{"reward", true}}})}};
  StartGallery({}, {1});  // entry 1 is completed and still locked
  Open();
  Tap("gallery_item:1");
  EXPECT_TRUE(popup()->isAlreadyDoneShown()) << "completion comes before the lock";
  EXPECT_TRUE(AdsUtility::Requests().empty());
  EXPECT_EQ(popup()->imageAlreadyDone->sprite, item(1)->completedPicture->GetComponent<Image>()->sprite);
  popup()->CloseDone();  // still zooming in: ignored
  Step(2);
  EXPECT_TRUE(popup()->isAlreadyDoneShown());
  // Waiting for the condition lets the zoom finish; until then closing is ignored, as just
  // checked.
  ASSERT_TRUE(RunScript(json::array({{{"until", "gallery_already_done_shown"}}, {{"tap", "buttonDoneGallery"}}})));
  StepSeconds(0.3f);
  EXPECT_FALSE(popup()->isAlreadyDoneShown());

  Tap("gallery_item:2");  // locked, and the ad is closed early: nothing changes
  // Fatal on purpose, since the next lines index the first request.
  ASSERT_EQ(AdsUtility::Requests().size(), 1u);
  EXPECT_EQ(AdsUtility::Requests()[0].format, "rewarded");
  EXPECT_EQ(AdsUtility::Requests()[0].placement, "unlock_rewarded_gallery");
  EXPECT_TRUE(item(2)->isLocked());
  EXPECT_TRUE(UserData::current->unlockGalleryList.empty());
  EXPECT_TRUE(popup()->isShown());
  EXPECT_EQ(script()->drawMode, DrawMode::Line);

  // One second outlasts the 0.5 s watch time of the first ad and leaves room for the next to load.
  StepSeconds(1.0f);  // the first ad closes without a reward, the next one loads
  Tap("gallery_item:2");
  ASSERT_TRUE(RunUntil([this] { return !item(2)->isLocked(); }, 3.0f)) << "watched to the end, it rewards";
  EXPECT_EQ(AdsUtility::Requests()[1].outcome, "rewarded");
  EXPECT_EQ(UserData::current->unlockGalleryList, (std::vector<std::int32_t>{2}));
  Tap("gallery_item:2");  // now open: it plays
  // Still two requests: playing an unlocked entry shows no further ad.
  EXPECT_EQ(AdsUtility::Requests().size(), 2u);
  EXPECT_TRUE(popup()->isDrawGallery);
  EXPECT_EQ(popup()->galleryLevel, 2);
  EXPECT_EQ(script()->levelGallery, 2);
  EXPECT_FALSE(Shown(popup()->canvasUIMain)) << "the regular levels' top bar is put away at once";
  StepSeconds(0.3f);
  EXPECT_FALSE(Shown(popup()->canvasUIGallery));
  EXPECT_TRUE(Shown(popup()->canvasGameplayGallery));
  // Both conditions are needed, because canDraw alone does not tell whether the gallery picture or
  // the regular level is ready.
  ASSERT_TRUE(RunUntil([this] { return script()->drawMode == DrawMode::Gallery && script()->canDraw; }, 3.0f));
}

TEST_F(GalleryPopupTest, CloseWaitsForTheSlideInAndPutsTheListAway) {
  StartGallery();
  // Open is not used here because it waits until the panel is shown, which could use up the time
  // in which Close is ignored.
  ASSERT_TRUE(RunScript(json::array({{{"tap", "rectTransformGallery"}}})));
  EXPECT_TRUE(popup()->isShown());
  StepSeconds(0.6f);
  popup()->Close();  // within 0.7 s of Show: ignored
  // 0.6 s plus 0.3 s passes the 0.7 s limit, so the slide is over and closing is allowed.
  StepSeconds(0.3f);
  EXPECT_TRUE(popup()->isShown());
  EXPECT_TRUE(popup()->canClose);
  EXPECT_EQ(popup()->rectTransform->anchoredPosition(), popup()->startAnchoredPosition);
  Tap("buttonCloseGallery");
  StepSeconds(0.3f);
  EXPECT_FALSE(popup()->isShown());
  EXPECT_TRUE(Shown(popup()->canvasUIMain));
  EXPECT_EQ(scene().loadCount(), 1) << "nothing was played: no reload";
}

TEST_F(GalleryPopupTest, TheStartStepComesFromTheStoredStepsAndGoingBackStoresTheCurrentOne) {
  struct Case {
    std::vector<std::int32_t> steps;
    int index, start;
  };
  // In order: an empty list gives 0, an index past the end gives 0, and an index inside the list
  // gives its stored step.
  const Case cases[] = {{{}, 0, 0}, {{1, 2, 3}, 5, 0}, {{0, 0, 0, 0, 0, 4}, 5, 4}, {{7}, 0, 7}};
  for (const Case& c : cases) EXPECT_EQ(GalleryPopup::StartStepOf(c.steps, c.index), c.start);

  StartGallery();
  GalleryPopup* p = popup();
  UserData::current->stepBeginGallery = {3, 1};
  StatExtension::stepGallery = 6;
  p->galleryLevel = 5;
  p->BackToMain();
  // Storing step 6 for picture 5 grows the two-entry list to six, filling indices 2 to 4 with 0
  // and keeping 3 and 1.
  EXPECT_EQ(UserData::current->stepBeginGallery, (std::vector<std::int32_t>{3, 1, 0, 0, 0, 6}));
  EXPECT_NE(Prefs::Shared().GetString(UserData::kStoreKey).find("\"stepBeginGallery\":[3,1,0,0,0,6]"),
            std::string::npos)
      << "saved at once";

  // A list different from the one saved above, so finding it in the store proves a second save
  // took place. stepGallery is still 6 and must not appear.
  UserData::current->stepBeginGallery = {2};
  p->galleryLevel = -1;
  p->BackToMain();
  EXPECT_EQ(UserData::current->stepBeginGallery, (std::vector<std::int32_t>{2})) << "no picture chosen: no step";
  EXPECT_NE(Prefs::Shared().GetString(UserData::kStoreKey).find("\"stepBeginGallery\":[2]"), std::string::npos)
      << "and still saved";
}

TEST_F(GalleryPopupTest, APictureLeftMidwayResumesThereAndOnceWonOpensTheDonePanel) {
  StartGallery({1});
  Open();
  Tap("gallery_item:1");
  ColourArea();
  // Leaving only once area 1 is current makes the stored step 1 rather than 0.
  ASSERT_TRUE(RunUntil([this] { return script()->currentColorAreaIndex() == 1 && script()->canDraw; }, 3.0f));
  ASSERT_TRUE(RunScript(json::array({{{"until", "gallery_play_shown"}}, {{"tap", "buttonBackGallery"}}})));
  EXPECT_TRUE(popup()->isShown());
  EXPECT_FALSE(Shown(popup()->canvasGameplayGallery));
  // Index 0 is padding for the picture never played; index 1 holds the area to resume at.
  EXPECT_EQ(UserData::current->stepBeginGallery, (std::vector<std::int32_t>{0, 1}));

  Tap("gallery_item:1");  // resumes at area 1, area 0 shown done
  ASSERT_TRUE(RunUntil([this] { return script()->canDraw; }, 3.0f));
  EXPECT_EQ(script()->currentColorAreaIndex(), 1);
  EXPECT_TRUE(script()->colorAreaInstances[0]->isFilled);
  // Areas 1 and 2 remain, so two rounds finish the picture.
  ColourArea();
  ColourArea();
  ASSERT_TRUE(RunScript(json::array({{{"until", "win_shown"}}, {{"tap", "buttonGalleryDone"}}, {{"until", "gallery_shown"}}})));
  EXPECT_EQ(script()->drawMode, DrawMode::Line) << "the regular level is back behind the list";
  EXPECT_TRUE(item(1)->isCompleted());
  Tap("gallery_item:1");
  EXPECT_TRUE(popup()->isAlreadyDoneShown());
  ASSERT_TRUE(RunScript(json::array({{{"until", "gallery_already_done_shown"}}, {{"tap", "buttonDoneGallery"}}})));
  StepSeconds(0.3f);

  const int loads = scene().loadCount();
  Tap("buttonCloseGallery");  // a picture was played: the scene reloads
  Step(2);
  EXPECT_GT(scene().loadCount(), loads);
  // script() is tested first because it may be null while the scene reloads.
  ASSERT_TRUE(RunUntil([this] { return script() && script()->canDraw; }, 5.0f));
  EXPECT_FALSE(popup()->isShown());
  EXPECT_FALSE(popup()->isDrawGallery);
}

TEST_F(GalleryPopupTest, AListLongerThanThePanelScrollsAndEntriesOutOfViewCannotBeTapped) {
  std::vector<PictureSpec> pictures;
  for (int i = 0; i < 16; ++i) pictures.push_back(Strip(i == 0 ? 1 : 0, 1 + i % 3));
  Start(pictures);
  // Entry 15 is unlocked so that the final tap starts it instead of asking for an ad.
  UserData::current->unlockGalleryList = {15};
  Open();
  ScrollRect* list = scene().FindFirst<ScrollRect>();
  ASSERT_NE(list, nullptr);
  EXPECT_GT(list->maxOffset(), 0.0f);
  // Runs no steps; it only serves to ask where a widget is and to read the error.
  automation::Runner probe(*loop_, json::array());
  std::string error;
  EXPECT_FALSE(probe.WidgetCenter("gallery_item:15", error));
  EXPECT_NE(error.find("scrolled out of view"), std::string::npos) << error;
  ASSERT_TRUE(RunScript(json::array({{{"scroll_to", "gallery_item:15"}}, {{"tap", "gallery_item:15"}}})));
  EXPECT_GT(list->offset(), 0.0f);
  // The chosen level shows that the tap landed on the last entry after scrolling.
  EXPECT_EQ(popup()->galleryLevel, 15);
}

}  // namespace
}  // namespace db::testing
