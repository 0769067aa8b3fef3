/*
 * Pins down how the player's switches are read from the preferences and written back. Initialize
 * copies the stored keys into static flags once, the rest of the game changes those flags, and
 * Save puts them back into the store as 0 or 1 without writing the file. As the flags outlive a
 * test, cases that need a fresh read reset the process state first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/core/prefs.h"
#include "profile/option_settings.h"
#include "profile_fixture.h"

namespace db {
namespace {

using testing::ProfileTest;

// What one stored key reads as.
struct SwitchCase {
  // Also becomes the end of the test's name, so it has to be unique and made of letters and digits
  // only.
  const char* what;
  std::optional<Prefs::Value> stored;  // nullopt: key absent
  bool on;
};
// Has to stay in the namespace of SwitchCase, where GoogleTest finds it by argument lookup; it
// then prints the case's name instead of raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.what; }

class SwitchReadsFromStore : public ProfileTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchReadsFromStore, EachKeyOnItsOwn) {
  const SwitchCase& c = GetParam();
  for (const char* key : {"music", "sound", "vibrate"}) {
    // Needed for each key: without it Initialize would find the flags already set and read
    // nothing.
    testing::ResetProcessState();
    if (c.stored) {
      if (const int* i = std::get_if<int>(&*c.stored)) Prefs::Shared().SetInt(key, *i);
      if (const std::string* s = std::get_if<std::string>(&*c.stored)) Prefs::Shared().SetString(key, *s);
    }
    OptionSettings::Initialize();
    EXPECT_TRUE(OptionSettings::initialized);
    // Only the key under test may follow the stored value. The other two are absent and must read
    // as on, which would expose a mixed-up key.
    const std::string k = key;
    EXPECT_EQ(OptionSettings::musicEnabled, k == "music" ? c.on : true) << key;
    EXPECT_EQ(OptionSettings::soundEnabled, k == "sound" ? c.on : true) << key;
    EXPECT_EQ(OptionSettings::vibrateEnabled, k == "vibrate" ? c.on : true) << key;
  }
}

// Only 1 means on, so 5 and -1 are off. The text "0" would be off if it were parsed as a number;
// reading as on shows that it is not.
INSTANTIATE_TEST_SUITE_P(
    OptionSettings, SwitchReadsFromStore,
    ::testing::Values(SwitchCase{"AbsentIsOn", std::nullopt, true}, SwitchCase{"OneIsOn", Prefs::Value(1), true},
                      SwitchCase{"ZeroIsOff", Prefs::Value(0), false},
                      SwitchCase{"FiveIsOff", Prefs::Value(5), false},
                      SwitchCase{"MinusOneIsOff", Prefs::Value(-1), false},
                      // Not an integer: the getter falls back to its default, which is on.
                      SwitchCase{"TextIsTheDefault", Prefs::Value(std::string("0")), true}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.what); });

// Before Initialize the flags are off, whereas an absent key reads as on afterwards, so code that
// looks too early sees everything disabled.
TEST_F(ProfileTest, SwitchesAreAllOffUntilInitialized) {
  EXPECT_FALSE(OptionSettings::initialized);
  EXPECT_FALSE(OptionSettings::musicEnabled);
  EXPECT_FALSE(OptionSettings::soundEnabled);
  EXPECT_FALSE(OptionSettings::vibrateEnabled);
}

TEST_F(ProfileTest, InitializeAgainKeepsASwitchChangedSince) {
  Prefs::Shared().SetInt("sound", 1);
  OptionSettings::Initialize();
  // A second Initialize must not undo this change, although the store still holds 1.
  OptionSettings::soundEnabled = false;  // the settings panel
  Prefs::Shared().SetInt("music", 0);    // not read again either
  OptionSettings::Initialize();
  EXPECT_FALSE(OptionSettings::soundEnabled);
  EXPECT_TRUE(OptionSettings::musicEnabled);
}

TEST_F(ProfileTest, SaveWritesOneOrZeroPerSwitchWithoutFlushing) {
  std::shared_ptr<Prefs> store = OpenSharedStore();
  OptionSettings::Initialize();
  OptionSettings::musicEnabled = false;
  OptionSettings::vibrateEnabled = false;
  OptionSettings::Save();
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(store->GetInt("music", -1), 0);
  EXPECT_EQ(store->GetInt("sound", -1), 1);
  EXPECT_EQ(store->GetInt("vibrate", -1), 0);
  EXPECT_EQ(store->TypeOf("music"), Prefs::Type::Int);
  // Save only updates the store in memory; flushing it to the file is left to the caller.
  EXPECT_TRUE(store->HasUnsavedChanges());
}

// The colour-blind aid's switch has a key of its own and, unlike the other three, is off until the
// player turns it on; like them, only a stored 1 is on.
TEST_F(ProfileTest, TheColourAidIsOffUnlessItsOwnKeyHoldsOne) {
  const struct {
    std::optional<int> stored;
    bool on;
  } cases[] = {{std::nullopt, false}, {1, true}, {0, false}, {5, false}};
  for (const auto& c : cases) {
    testing::ResetProcessState();
    if (c.stored) Prefs::Shared().SetInt(OptionSettings::kColourAidKey, *c.stored);
    OptionSettings::Initialize();
    // In a failure message -1 stands for an absent key.
    EXPECT_EQ(OptionSettings::colourAidEnabled, c.on) << (c.stored ? *c.stored : -1);
    EXPECT_TRUE(OptionSettings::musicEnabled);
  }
  std::shared_ptr<Prefs> store = OpenSharedStore();
  OptionSettings::Initialize();
  OptionSettings::colourAidEnabled = true;
  OptionSettings::Save();
  // Looked up by its literal name and not through kColourAidKey, so a changed key, which would
  // lose the players' stored choice, fails here.
  EXPECT_EQ(store->GetInt("colourAid", -1), 1);
  EXPECT_EQ(store->TypeOf("colourAid"), Prefs::Type::Int);
  EXPECT_EQ(store->GetInt("music", -1), 1);  // the other keys as they were
  EXPECT_EQ(store->TypeOf("vibrate"), Prefs::Type::Int);
}

}  // namespace
}  // namespace db
