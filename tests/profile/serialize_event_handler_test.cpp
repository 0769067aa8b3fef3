/*
 * Drives the component that joins the profile and the option switches to scene and app events, in
 * a frame loop that belongs to the test. Its creation step loads both into process-wide state and
 * sets the mixer from the switches; pause, resume and quit broadcasts then decide what reaches the
 * store. Tests that look at the disk open the store file before adding the component, because the
 * fixture starts with an in-memory store. They read back through a second store over the same
 * file, so data that was never flushed does not show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/frame_loop.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "profile/option_settings.h"
#include "profile/serialize_event_handler.h"
#include "profile/user_data.h"
#include "profile_fixture.h"

namespace db {
namespace {

class SerializeEventHandlerTest : public testing::ProfileTest {
 protected:
  // The scope closes as the function returns, and Awake runs at that point. A duplicate is
  // therefore already destroyed when the caller receives the pointer, so hold it in a Ref if that
  // can happen.
  SerializeEventHandler* AddHandler(const std::string& objectName, bool keep = false) {
    GameObject* object = loop_.scene().CreateObject(objectName);
    Scene::BuildScope scope(loop_.scene());  // so the flag is set before Awake, as by the scene builder
    SerializeEventHandler* handler = object->AddComponent<SerializeEventHandler>();
    handler->keepAcrossScenes = keep;
    return handler;
  }

  // What another process would read from the store file now.
  std::optional<UserData> ProfileOnDisk() {
    // Empty when the key is absent from the file, which is how the Resume case sees that nothing
    // was saved.
    return FromJson<UserData>(Prefs::Open(StoreFile())->GetString("user_data"));
  }
  // Switches are stored as 0 or 1, so -1 can stand for a key that was never written.
  int IntOnDisk(const char* key) { return Prefs::Open(StoreFile())->GetInt(key, -1); }

  // Still alive during TearDown, which resets the process state first; the loop then goes before
  // the mixer in the base class.
  FrameLoop loop_;
};

TEST_F(SerializeEventHandlerTest, CreationLoadsProfileAndSwitchesAndAppliesThemToTheMixer) {
  // The store must be filled before the handler exists, because its creation step does the
  // reading.
  Prefs::Shared().SetInt("music", 0);
  Prefs::Shared().SetInt("sound", 1);
  Prefs::Shared().SetString("user_data", R"({"level":8,"session":3,"dayActive":2})");

  SerializeEventHandler* handler = AddHandler("handler");
  ASSERT_TRUE(UserData::IsLoaded());
  EXPECT_EQ(handler->userData, UserData::current);
  EXPECT_EQ(UserData::current->level, 8);
  // The stored 3 plus the session this load counts.
  EXPECT_EQ(UserData::current->session, 4);
  EXPECT_TRUE(OptionSettings::initialized);
  EXPECT_FALSE(OptionSettings::musicEnabled);
  // A switch that is off puts its parameter at -80 dB, and one that is on gives 0 dB.
  EXPECT_FLOAT_EQ(mixer_.Db("MusicVolume"), -80.0f);
  EXPECT_FLOAT_EQ(mixer_.Db("EffectVolume"), 0.0f);
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(SerializeEventHandlerTest, ProfileLoadedEarlierIsNotCountedAgain) {
  ASSERT_TRUE(UserData::Load(false));  // e.g. by the ad manager, created first
  std::shared_ptr<UserData> first = UserData::current;
  // The handler's own load finds the profile present and adopts that record, so the session stays
  // at 1 instead of becoming 2.
  SerializeEventHandler* handler = AddHandler("handler");
  EXPECT_EQ(handler->userData, first);
  EXPECT_EQ(first->session, 1);
}

TEST_F(SerializeEventHandlerTest, SecondHandlerDestroysItsOwnObjectAtOnceAndLoadsNothing) {
  AddHandler("first");
  // Three values that a second load would disturb: a level that was never saved, a switch that
  // differs from the store, and a mixer level of -3 dB, which neither switch state produces.
  UserData::current->level = 5;
  OptionSettings::soundEnabled = false;
  mixer_.mixer.SetFloat("EffectVolume", -3.0f);
  Log::Clear();

  // A Ref turns false once its target is destroyed, so it can be tested where a raw pointer could
  // not.
  Ref<SerializeEventHandler> second = AddHandler("second copy");
  EXPECT_FALSE(second);
  EXPECT_EQ(loop_.scene().Find("second copy"), nullptr);
  EXPECT_NE(loop_.scene().Find("first"), nullptr);
  EXPECT_EQ(Log::Lines(), std::vector<std::string>{"Duplicate Singleton: Destroy second copy"});
  EXPECT_EQ(UserData::current->level, 5);
  EXPECT_EQ(UserData::current->session, 1);
  EXPECT_FLOAT_EQ(mixer_.Db("EffectVolume"), -3.0f);  // the mixer was not set again
  loop_.Step();
}

TEST_F(SerializeEventHandlerTest, KeptHandlerSurvivesReloadAndTheReloadedCopyGoes) {
  Scene& scene = loop_.scene();
  Ref<SerializeEventHandler> kept;
  // The builder runs again on reload; storing just the first handler lets the Ref show whether
  // that one survives.
  scene.SetBuilder([&](Scene& s) {
    SerializeEventHandler* h = s.CreateObject("SerializeEventHandler")->AddComponent<SerializeEventHandler>();
    h->keepAcrossScenes = true;
    if (!kept) kept = h;
  });
  scene.Load();
  ASSERT_TRUE(kept);
  Log::Clear();

  // This asks for the reload, which has been carried out by the time Step returns.
  scene.RequestReload();
  loop_.Step();
  EXPECT_TRUE(kept);
  EXPECT_EQ(scene.FindAll<SerializeEventHandler>().size(), 1u);
  EXPECT_EQ(Log::Lines(), std::vector<std::string>{"Duplicate Singleton: Destroy SerializeEventHandler"});
  EXPECT_EQ(UserData::current->session, 1);
}

TEST_F(SerializeEventHandlerTest, HandlerNotKeptGoesWithTheSceneButTheProfileStays) {
  Scene& scene = loop_.scene();
  scene.SetBuilder([](Scene& s) { s.CreateObject("handler")->AddComponent<SerializeEventHandler>(); });
  scene.Load();
  std::shared_ptr<UserData> profile = UserData::current;
  profile->level = 3;
  scene.RequestReload();
  loop_.Step();
  // No duplicate line: the old handler was gone before the new one's creation step ran.
  EXPECT_TRUE(Log::Lines().empty());
  EXPECT_EQ(UserData::current, profile);
  EXPECT_EQ(UserData::current->level, 3);
  // The profile belongs to the process and not to the handler, so the new handler finds it loaded
  // and counts no session.
  EXPECT_EQ(UserData::current->session, 1);
}

// Which app notifications write the switches and the profile to disk, and which cancel vibration.
struct LifecycleCase {
  // Also the suffix of the generated test name, so it may hold just letters, digits and
  // underscores.
  const char* what;
  enum Event { Pause, Resume, Quit } event;
  bool saves;
  bool cancelsVibration;
};
// Makes gtest print the case name in place of the struct's raw bytes; it has to stay in the
// struct's namespace to be found.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.what; }

class HandlerLifecycle : public SerializeEventHandlerTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(HandlerLifecycle, SavesOnPauseAndQuitOnly) {
  const LifecycleCase& c = GetParam();
  OpenSharedStore();
  int cancels = 0;
  AddHandler("handler");
  // Fixed after the load, so this time can reach the record through a save alone.
  DateTime::SetFixedUtcNow(DateTime{2024, 6, 1, 10, 0, 0});
  UserData::current->level = 14;
  OptionSettings::musicEnabled = false;
  SerializeEventHandler::cancelVibration = [&] { ++cancels; };

  switch (c.event) {
    case LifecycleCase::Pause: loop_.scene().BroadcastPause(true); break;
    case LifecycleCase::Resume: loop_.scene().BroadcastPause(false); break;
    case LifecycleCase::Quit: loop_.scene().BroadcastQuit(); break;
  }

  std::optional<UserData> onDisk = ProfileOnDisk();
  if (c.saves) {
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->level, 14);
    EXPECT_EQ(onDisk->lastActiveTime, "06/01/2024 10:00:00");
    EXPECT_EQ(IntOnDisk("music"), 0);
    // Sound and vibrate were not touched, yet their keys appear: a save writes the switches that
    // still have their defaults too.
    EXPECT_EQ(IntOnDisk("sound"), 1);
    EXPECT_EQ(IntOnDisk("vibrate"), 1);
    EXPECT_FALSE(Prefs::Shared().HasUnsavedChanges());
  } else {
    EXPECT_FALSE(onDisk);
    EXPECT_EQ(IntOnDisk("music"), -1);
  }
  EXPECT_EQ(cancels, c.cancelsVibration ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(SerializeEventHandler, HandlerLifecycle,
                         ::testing::Values(LifecycleCase{"Pause", LifecycleCase::Pause, true, true},
                                           LifecycleCase{"Resume", LifecycleCase::Resume, false, false},
                                           LifecycleCase{"Quit", LifecycleCase::Quit, true, false}),
                         [](const ::testing::TestParamInfo<LifecycleCase>& info) {
                           return std::string(info.param.what);
                         });

// The fixture leaves cancelVibration empty, so the pause path has to check it before the call and
// still go on to save.
TEST_F(SerializeEventHandlerTest, PauseWithoutAVibrationServiceStillSaves) {
  OpenSharedStore();
  AddHandler("handler");
  loop_.scene().BroadcastPause(true);
  EXPECT_TRUE(ProfileOnDisk());
}

// A switch turned off in the settings panel is still off after a pause and a restart.
TEST_F(SerializeEventHandlerTest, SwitchTurnedOffStaysOffAfterPauseAndRestart) {
  OpenSharedStore();
  {
    FrameLoop run1;
    run1.scene().CreateObject("handler")->AddComponent<SerializeEventHandler>();
    OptionSettings::soundEnabled = false;  // the settings panel
    run1.scene().BroadcastPause(true);
  }
  // Stands for the end of the process: memory is cleared, but the store file stays and StoreFile
  // returns the same path again.
  testing::ResetProcessState();
  // The reset also covered the audio settings, so the loader is installed again as in SetUp.
  mixer_.UseForAudioSettings();
  // Starts from the audible level, so the -80 dB below can come from the stored switch.
  mixer_.mixer.SetFloat("EffectVolume", 0.0f);

  OpenSharedStore();
  FrameLoop run2;
  run2.scene().CreateObject("handler")->AddComponent<SerializeEventHandler>();
  EXPECT_FALSE(OptionSettings::soundEnabled);
  EXPECT_TRUE(OptionSettings::musicEnabled);
  EXPECT_FLOAT_EQ(mixer_.Db("EffectVolume"), -80.0f);
  EXPECT_EQ(UserData::current->session, 2);
}

}  // namespace
}  // namespace db
