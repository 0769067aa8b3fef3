/*
 * Exercises a UI card that is filled with texts and sprites, shown by Play and hidden by Stop.
 * Build makes a hidden card and a camera, and has to run before a test touches either; the tests
 * then advance time to catch the fade and the growth of the body part way and at the end. Card and
 * camera are linked: Play switches the camera's clear flags to DepthOnly and Stop to SolidColor,
 * but a call that would not change whether the card is shown leaves them alone.
 */
#include "presentation/capture_image_ui_controller.h"

#include <gtest/gtest.h>

#include "presentation_fixture.h"

namespace db {
namespace {

class CaptureImageTest : public testing::SceneTest {
 protected:
  void Build() {
    GameObject* canvas = MakeCanvas();
    camera = scene().CreateObject("Main Camera")->AddComponent<Camera>();
    GameObject* cardObj = CreateUIObject(scene(), "Card", canvas);
    card = cardObj->AddComponent<CaptureImageUIController>();
    card->canvasGroup = cardObj->AddComponent<CanvasGroup>();
    auto text = [&](const char* name) { return CreateUIObject(scene(), name, cardObj)->AddComponent<Text>(); };
    auto image = [&](const char* name) { return CreateUIObject(scene(), name, cardObj)->AddComponent<Image>(); };
    card->textName = text("Name");
    card->textComment = text("Comment");
    card->textAccuracy = text("Accuracy");
    card->iconImage = image("Icon");
    card->avatarImage = image("Avatar");
    card->accuracyImage = image("Bar");
    card->mainCamera = camera;
    card->mainObject = MakeRect(cardObj, {0.5f, 0.5f}, {0.0f, 0.0f}, {800, 600});
    // Starts below both final scales, 0.8 and 0.9, so that growth can be told from a scale that
    // was simply set.
    card->mainObject->transform().localScale = {0.5f, 0.5f, 0.5f};
    // Play ignores a card that is already shown, so the card has to start inactive.
    cardObj->SetActive(false);
  }
  bool Shown() const { return card->gameObject()->activeSelf(); }
  float BodyScale() const { return card->mainObject->transform().localScale.x; }

  Camera* camera = nullptr;
  CaptureImageUIController* card = nullptr;
};

TEST_F(CaptureImageTest, SetDataFillsTheCard) {
  Build();
  auto avatar = Sprite::Create("Mia", "Mia.svg", 64, 64);
  auto icon = Sprite::Create("icon_sun", "icon_sun.svg", 64, 64);
  card->SetData(avatar, "Mia", "WOW!", "50 % ", icon, 0.5f);
  EXPECT_EQ(card->textName->text, "Mia");
  EXPECT_EQ(card->textComment->text, "WOW!");
  EXPECT_EQ(card->textAccuracy->text, "50 % ");
  EXPECT_EQ(card->avatarImage->sprite, avatar);
  EXPECT_EQ(card->iconImage->sprite, icon);
  EXPECT_EQ(card->accuracyImage->fillAmount, 0.5f);
}

struct ScaleCase {
  int width, height;
  float expected;
};

TEST_F(CaptureImageTest, PlayScalesTheBodyByScreenShapeAndFadesTheCardIn) {
  // The ratio of longer to shorter side decides, whichever way the screen is held: 1920 / 1080 =
  // 1.78 gives 0.9, while 2048 / 1536 = 1.33 and exactly 1920 / 1200 = 1.6 give 0.8.
  const ScaleCase cases[] = {
      {1080, 2340, 0.9f}, {1080, 1920, 0.9f}, {1536, 2048, 0.8f}, {2048, 1536, 0.8f}, {1200, 1920, 0.8f},
  };
  Build();
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Screen::SetResolution(c.width, c.height);
    // The previous case leaves the card shown, and Play would then do nothing.
    card->Stop();
    card->mainObject->transform().localScale = {0.5f, 0.5f, 0.5f};
    card->Play();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::DepthOnly);
    EXPECT_EQ(card->canvasGroup->alpha, 0.0f);
    Seconds(0.25f);
    EXPECT_GT(BodyScale(), 0.5f);
    EXPECT_LT(BodyScale(), c.expected);
    EXPECT_GT(card->canvasGroup->alpha, 0.5f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(BodyScale(), c.expected);
    EXPECT_FLOAT_EQ(card->canvasGroup->alpha, 1.0f);
  }
}

TEST_F(CaptureImageTest, PlayWhileShownAndStopWhileHiddenChangeNothing) {
  Build();
  camera->clearFlags = CameraClearFlags::SolidColor;
  card->Stop();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);

  card->Play();
  Seconds(0.25f);
  const float alpha = card->canvasGroup->alpha;
  // Someone else changed the clear mode meanwhile: a second Play must not touch it, nor restart the fade.
  camera->clearFlags = CameraClearFlags::SolidColor;
  card->Play();
  // A restarted fade would have put alpha back to 0.
  EXPECT_EQ(card->canvasGroup->alpha, alpha);
  EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(card->canvasGroup->alpha, 1.0f);

  camera->clearFlags = CameraClearFlags::DepthOnly;
  card->Stop();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
}

}  // namespace
}  // namespace db
