/*
 * Follows a button click to the sound it plays. ButtonClickSoundEffect holds a clip and, when
 * clicked, passes it to the handler registered as OneShotUIAudioHandler::current, which plays it
 * through its AudioSource. A recording backend stands in for the audio device, so the tests read
 * the started voices instead of listening. Both the current handler and the backend are
 * process-wide, and the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/media/audio.h"
#include "platform/core/frame_loop.h"
#include "platform/render/render.h"
#include "platform/media/ui.h"
#include "profile/button_click_sound_effect.h"
#include "profile/one_shot_ui_audio_handler.h"
#include "profile_fixture.h"

namespace db {
namespace {

// A clip with a name and a length but no samples; the name is what identifies it among the
// recorded voices.
AudioClipPtr Clip(const std::string& name, float length = 0.3f) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->length = length;
  return clip;
}

class ClickSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetProcessState();
    AudioBackend::SetCurrent(&backend_);
    Screen::SetResolution(1080, 1920);
  }
  void TearDown() override {
    // The backend is a member of this fixture, so the global pointer to it has to be cleared
    // before the fixture goes.
    AudioBackend::SetCurrent(nullptr);
    testing::ResetProcessState();
  }

  // Creating the handler is enough to make it the current one. The scene owns it, so the returned
  // pointer is good until its object is destroyed.
  OneShotUIAudioHandler* AddHandler(const std::string& name) {
    GameObject* object = loop_.scene().CreateObject(name);
    AudioSource* source = object->AddComponent<AudioSource>();
    OneShotUIAudioHandler* handler = object->AddComponent<OneShotUIAudioHandler>();
    handler->audioSource = source;
    return handler;
  }

  // Declared before the loop and so destroyed after it: the scene's audio sources go first.
  RecordingAudioBackend backend_;
  FrameLoop loop_;
};

TEST_F(ClickSoundTest, ClicksPlayOverlappingOneShotsOnTheHandlersSource) {
  OneShotUIAudioHandler* handler = AddHandler("ui audio");
  AudioClipPtr tap = Clip("tap"), pop = Clip("pop");
  handler->PlayButtonClick(tap);
  handler->PlayButtonClick(pop);
  // The source's clip shows only the latest click, while the backend lists both voices in the
  // order they started.
  EXPECT_EQ(handler->audioSource->clip, pop);
  ASSERT_EQ(backend_.voices().size(), 2u);
  EXPECT_EQ(backend_.voices()[0].clip, "tap");
  EXPECT_EQ(backend_.voices()[1].clip, "pop");
  EXPECT_FALSE(backend_.voices()[0].loop);
  EXPECT_TRUE(backend_.IsActive(backend_.voices()[0].id));  // the first is not cut off by the second
  EXPECT_TRUE(backend_.IsActive(backend_.voices()[1].id));
}

TEST_F(ClickSoundTest, TheHandlerCreatedLastIsCurrentAndADestroyedOneIsAbsent) {
  EXPECT_FALSE(OneShotUIAudioHandler::current);
  OneShotUIAudioHandler* first = AddHandler("first");
  EXPECT_EQ(OneShotUIAudioHandler::current.get(), first);
  OneShotUIAudioHandler* second = AddHandler("second");
  EXPECT_EQ(OneShotUIAudioHandler::current.get(), second);
  // The first handler is still alive, but current does not fall back to it; it reads as absent
  // until another handler is created.
  loop_.scene().DestroyImmediate(second->gameObject());
  EXPECT_FALSE(OneShotUIAudioHandler::current);
}

// A button that also carries the click sound: a tap on it runs the button's action and plays the clip.
TEST_F(ClickSoundTest, TappingAButtonPlaysItsClipThroughTheCurrentHandler) {
  Scene& scene = loop_.scene();
  scene.CreateObject("events")->AddComponent<EventSystem>();
  GameObject* canvas = scene.CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  GameObject* buttonObject = CreateUIObject(scene, "button", canvas);
  buttonObject->AddComponent<Image>();
  Button* button = buttonObject->AddComponent<Button>();
  ButtonClickSoundEffect* sound = buttonObject->AddComponent<ButtonClickSoundEffect>();
  sound->clip = Clip("click");
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // Added after the sound effect on purpose of the check: no handler existed when the effect was
  // created, so it has to look one up at the time of the tap.
  OneShotUIAudioHandler* handler = AddHandler("ui audio");

  Vec2 at = buttonObject->GetComponent<RectTransform>()->ScreenCenter();
  // Press and release share pointer 0 and the same position, which together make one click.
  EventSystem::Dispatch(PointerEvent{PointerEvent::Type::Down, 0, at});
  EventSystem::Dispatch(PointerEvent{PointerEvent::Type::Up, 0, at});

  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(backend_.voices().size(), 1u);
  EXPECT_EQ(backend_.voices()[0].clip, "click");
  EXPECT_EQ(handler->audioSource->clip, sound->clip);
}

TEST_F(ClickSoundTest, ClickWithoutAnyHandlerPlaysNothing) {
  GameObject* object = loop_.scene().CreateObject("button");
  ButtonClickSoundEffect* sound = object->AddComponent<ButtonClickSoundEffect>();
  sound->clip = Clip("click");
  // Called directly, without an event system: with no current handler the click has to pass
  // quietly.
  sound->OnPointerClick(PointerEventData{});
  EXPECT_TRUE(backend_.voices().empty());
}

// Every button of a scene, shown or hidden, gets one click sound; a button that has one keeps it.
TEST_F(ClickSoundTest, EveryButtonOfTheSceneGetsOneClickSound) {
  Scene& scene = loop_.scene();
  GameObject* canvas = scene.CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  Button* shown = CreateUIObject(scene, "shown", canvas)->AddComponent<Button>();
  GameObject* hiddenObject = CreateUIObject(scene, "hidden", canvas);
  Button* hidden = hiddenObject->AddComponent<Button>();
  hiddenObject->SetActive(false);
  Button* own = CreateUIObject(scene, "own", canvas)->AddComponent<Button>();
  AudioClipPtr mine = Clip("mine"), click = Clip("click");
  own->gameObject()->AddComponent<ButtonClickSoundEffect>()->clip = mine;

  // The result counts the sounds added, not the buttons found: two of three here, since one has
  // its own. A second pass adds none, so the call may be repeated.
  EXPECT_EQ(ButtonClickSoundEffect::AddToEveryButton(scene, click), 2);
  EXPECT_EQ(ButtonClickSoundEffect::AddToEveryButton(scene, click), 0);
  EXPECT_EQ(shown->GetComponent<ButtonClickSoundEffect>()->clip, click);
  // The hidden button's object is inactive, so a search limited to active objects would miss it.
  EXPECT_EQ(hidden->GetComponent<ButtonClickSoundEffect>()->clip, click);
  EXPECT_EQ(own->GetComponent<ButtonClickSoundEffect>()->clip, mine);
}

}  // namespace
}  // namespace db
