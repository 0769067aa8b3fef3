#include "profile/user_data.h"

#include <limits>
#include <optional>
#include <variant>

#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/saturating.h"

namespace db {

namespace {

// Counters stop at the top of their range instead of overflowing.
void Increment(std::int32_t& counter) { counter = SaturatingAdd(counter, 1); }

// A stored value below its range (a hand-edited or damaged store) is raised to its lowest valid value,
// so no game arithmetic ever starts from it.
void ClampToAtLeast(std::int32_t& value, std::int32_t lowest, std::string_view field) {
  if (value >= lowest) return;
  Log::Warning("Stored profile field \"" + std::string(field) + "\" was " + std::to_string(value) + ", below " +
               std::to_string(lowest) + "; using " + std::to_string(lowest));
  value = lowest;
}

std::string BackupKey(int index) {
  std::string key(UserData::kCorruptKey);
  // Appended piece by piece: GCC 12 warns (-Wrestrict, a known false positive) on "_" + to_string().
  if (index > 1) key.append("_").append(std::to_string(index));
  return key;
}

void StoreValue(Prefs& store, std::string_view key, const Prefs::Value& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, int>) {
          store.SetInt(key, v);
        } else if constexpr (std::is_same_v<V, float>) {
          store.SetFloat(key, v);
        } else {
          store.SetString(key, v);
        }
      },
      value);
}

}  // namespace

bool UserData::Load(bool forceReload) {
  if (isLoaded_ && !forceReload) return false;

  std::optional<UserData> loaded;
  if (std::optional<Prefs::Value> stored = Prefs::Shared().Get(kStoreKey)) {
    const std::string* text = std::get_if<std::string>(&*stored);
    // An empty text holds no progress and reads as no profile at all.
    if (!text || !text->empty()) {
      std::vector<std::string> unread;
      if (text) loaded = FromJson<UserData>(*text, &unread);
      // Writing the default profile (or a default field) over unreadable data would wipe that part of
      // the player's progress at the next save; the text is kept as it was.
      if (!loaded) {
        KeepDamaged(*stored, "cannot be read", "started from a new profile");
      } else if (!unread.empty()) {
        std::string fields;
        for (const std::string& f : unread) fields += (fields.empty() ? "\"" : ", \"") + f + "\"";
        const bool one = unread.size() == 1;
        KeepDamaged(*stored, std::string(one ? "has a field" : "has fields") + " of the wrong type: " + fields,
                    one ? "that field starts from its default" : "those fields start from their defaults");
      }
    }
  }

  current = std::make_shared<UserData>(loaded ? std::move(*loaded) : UserData{});
  if (!loaded) current->CreateDefaultData();
  current->ClampStoredValues();
  current->OnAfterDeserialize();
  isLoaded_ = true;
  return true;
}

void UserData::KeepDamaged(const Prefs::Value& damaged, const std::string& problem, const std::string& outcome) {
  Prefs& store = Prefs::Shared();
  const std::string what = "Stored profile \"" + std::string(kStoreKey) + "\" " + problem + "; ";
  for (int index = 1;; ++index) {
    std::string key = BackupKey(index);
    std::optional<Prefs::Value> existing = store.Get(key);
    if (existing && *existing == damaged) {
      Log::Warning(what + "it is already kept under \"" + key + "\"; " + outcome);
      return;
    }
    if (!existing) {
      StoreValue(store, key, damaged);
      Log::Warning(what + "kept it under \"" + key + "\"; " + outcome);
      return;
    }
  }
}

void UserData::ClampStoredValues() {
  ClampToAtLeast(level, 1, "level");
  ClampToAtLeast(dayActive, 0, "dayActive");
  ClampToAtLeast(session, 0, "session");
  ClampToAtLeast(currentPencil, 0, "currentPencil");
  ClampToAtLeast(unlockSkinIndex, 0, "unlockSkinIndex");
  ClampToAtLeast(currentLevelGallery, 0, "currentLevelGallery");
  ClampToAtLeast(currentStepGallery, 0, "currentStepGallery");
  ClampToAtLeast(adsData.interstitialImpression, 0, "adsData.interstitialImpression");
  ClampToAtLeast(adsData.rewardedImpression, 0, "adsData.rewardedImpression");
}

void UserData::Save() {
  if (!current || !isLoaded_) return;
  current->OnBeforeSerialize();
  Prefs& store = Prefs::Shared();
  store.SetString(kStoreKey, ToJson(*current));
  store.Save();
}

std::string UserData::EncryptData(std::string_view data, std::string_view) { return std::string(data); }
std::string UserData::DecryptData(std::string_view data, std::string_view) { return std::string(data); }

void UserData::OnAfterDeserialize() {
  isDifferentDayFromLastSession = false;
  if (std::optional<DateTime> last = DateTime::ParseInvariant(lastActiveTime)) {
    if (!DateTime::UtcNow().SameDate(*last)) {
      isDifferentDayFromLastSession = true;
      Increment(dayActive);
    }
  } else if (dayActive == 0) {
    dayActive = 1;
  }
  Increment(session);
}

void UserData::OnBeforeSerialize() { lastActiveTime = DateTime::UtcNow().ToInvariantString(); }

void UserData::ResetForTests() {
  current.reset();
  isLoaded_ = false;
}

}  // namespace db
