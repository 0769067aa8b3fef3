#include "profile/user_data.h"

#include <limits>
#include <optional>
#include <variant>

#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace db {

namespace {

// Counters stop at the top of their range instead of overflowing.
void Increment(std::int32_t& counter) {
  if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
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
      if (text) loaded = FromJson<UserData>(*text);
      // Writing the default profile over unreadable data would wipe the player's progress at the next save.
      if (!loaded) KeepDamaged(*stored);
    }
  }

  current = std::make_shared<UserData>(loaded ? std::move(*loaded) : UserData{});
  if (!loaded) current->CreateDefaultData();
  current->OnAfterDeserialize();
  isLoaded_ = true;
  return true;
}

void UserData::KeepDamaged(const Prefs::Value& damaged) {
  Prefs& store = Prefs::Shared();
  const std::string what = "Stored profile \"" + std::string(kStoreKey) + "\" cannot be read; ";
  for (int index = 1;; ++index) {
    std::string key = BackupKey(index);
    std::optional<Prefs::Value> existing = store.Get(key);
    if (existing && *existing == damaged) {
      Log::Warning(what + "it is already kept under \"" + key + "\"; starting from a new profile");
      return;
    }
    if (!existing) {
      StoreValue(store, key, damaged);
      Log::Warning(what + "kept it under \"" + key + "\" and started from a new profile");
      return;
    }
  }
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
