// The notice: one at a time in the order they came, faded in and out over the game without taking its
// taps, placed inside the screen on every shape, and still there after the scene is built again.
#include <gtest/gtest.h>

#include "screens/toast.h"
#include "screens/ui_factory.h"
#include "screens_fixture.h"

namespace db {
namespace {

class ToastTest : public testing::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Toast::ResetForTests();
    SingletonComponentBase::SetLoadedScene(&scene());
  }
  void TearDown() override {
    Toast::ResetForTests();
    ScreensTest::TearDown();
  }
  static constexpr float kOneNotice = Toast::kShowSeconds + 2.0f * Toast::kFadeSeconds;
  static float Alpha() { return Toast::Instance().strip()->canvas()->GetComponent<CanvasGroup>()->alpha; }
  static bool Drawn() { return Toast::Instance().strip()->gameObject()->activeInHierarchy(); }
};

TEST_F(ToastTest, NoticesComeOneAtATimeInOrderAndFadeInAndOut) {
  Toast& toast = Toast::Instance();
  EXPECT_FALSE(Drawn());
  toast.Show("first");
  toast.Show("first");  // the same text again while it shows: not twice
  toast.Show("second");
  toast.Show("second");
  EXPECT_EQ(toast.shownText(), "first");
  EXPECT_EQ(toast.waitingCount(), 1u);
  ASSERT_TRUE(Drawn());

  Seconds(Toast::kFadeSeconds * 0.5f);
  EXPECT_GT(Alpha(), 0.2f);
  EXPECT_LT(Alpha(), 0.8f);
  Seconds(Toast::kFadeSeconds);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  Seconds(Toast::kShowSeconds);
  EXPECT_EQ(toast.shownText(), "first");
  EXPECT_LT(Alpha(), 0.8f) << "fading out";

  Seconds(Toast::kFadeSeconds);
  EXPECT_EQ(toast.shownText(), "second");
  EXPECT_EQ(toast.waitingCount(), 0u);
  Seconds(kOneNotice + 0.1f);
  EXPECT_EQ(toast.shownText(), "");
  EXPECT_FALSE(Drawn());

  // A burst keeps the latest few: the oldest waiting ones give way.
  for (int i = 0; i < 10; ++i) toast.Show("burst " + std::to_string(i));
  EXPECT_EQ(toast.shownText(), "burst 0");
  EXPECT_EQ(toast.waitingCount(), Toast::kMaxWaiting);
  Seconds(kOneNotice + 0.1f);
  EXPECT_EQ(toast.shownText(), "burst " + std::to_string(10 - Toast::kMaxWaiting));
}

TEST_F(ToastTest, TapsGoThroughTheNoticeToTheButtonBeneath) {
  Toast::Instance().Show("Saved");
  Seconds(1.0f);
  const RectTransform* strip = Toast::Instance().strip();
  ASSERT_TRUE(Drawn());
  // A button exactly under the strip, on the game's canvas.
  GameObject* under = Element(scene(), "Under", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {1080.0f, 1920.0f});
  AddImage(under, nullptr, Hex(0xFFFFFF), true);
  int clicks = 0;
  AddButton(under, [&clicks] { ++clicks; });
  const Vec2 at = strip->ScreenCenter();
  EventSystem::Dispatch({PointerEvent::Type::Down, 0, at});
  EventSystem::Dispatch({PointerEvent::Type::Up, 0, at});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ToastTest, TheStripLiesInsideTheScreenBelowTheTopOnEveryShape) {
  const struct {
    int width, height;
  } shapes[] = {{1080, 1920}, {1536, 2048}, {1920, 1080}, {720, 1600}, {800, 600}};
  Toast::Instance().Show("Progress not saved; the game tries again at the next pause or quit.");
  for (const auto& [w, h] : shapes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Screen::SetResolution(w, h);
    Frames(2);
    const auto corners = Toast::Instance().strip()->ScreenCorners();
    EXPECT_GE(corners[0].x, 0.0f);
    EXPECT_LE(corners[2].x, static_cast<float>(w));
    EXPECT_GE(corners[0].y, 0.0f);
    EXPECT_LT(corners[2].y, static_cast<float>(h) * 0.9f) << "under the top bar";
    EXPECT_GT(corners[2].x - corners[0].x, static_cast<float>(w) * 0.4f) << "wide enough for the text";
  }
}

TEST_F(ToastTest, ANoticeOutlivesTheSceneBeingBuiltAgain) {
  scene().SetBuilder([](Scene&) {});
  Toast::Instance().Show("Saved to pictures");
  scene().RequestReload();
  Frames(2);
  ASSERT_TRUE(Toast::IsInstanceExisting());
  EXPECT_EQ(Toast::Instance().shownText(), "Saved to pictures");
  EXPECT_TRUE(Drawn());
}

}  // namespace
}  // namespace db
