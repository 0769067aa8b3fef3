// The player's profile: level reached, day and session counts, skins, gallery progress and ad counters.
// One shared record per process (UserData::current) that game code reads and changes in place; it is
// stored as compact JSON under one key of the preferences store and written back on pause and quit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/prefs.h"
#include "profile/ads_data.h"
#include "profile/temp_data.h"

namespace db {

class UserData {
 public:
  // The preferences key holding the profile's JSON text.
  static constexpr std::string_view kStoreKey = "user_data";
  // Where stored text that cannot be read as a profile is kept instead of being written over. The first
  // damaged text goes under this key, a later different one under kCorruptKey + "_2", "_3", ...
  static constexpr std::string_view kCorruptKey = "user_data_corrupt";

  std::string name = "Me";
  std::int32_t level = 1;
  std::int32_t dayActive = 0;
  std::int32_t session = 0;
  bool rated = false;
  std::string lastActiveTime;
  std::int32_t currentPencil = 0;
  std::int32_t unlockSkinIndex = 0;
  bool isNotifySkin = false;
  std::vector<std::int32_t> unlockGalleryList;
  std::vector<std::int32_t> completedGalleryList;
  std::vector<std::int32_t> stepBeginGallery;
  bool isGalleryMode = false;
  std::int32_t currentLevelGallery = 0;
  std::int32_t currentStepGallery = 0;
  AdsData adsData;
  TempData tempData;

  // Not stored: set by the load when it counted a new active day.
  bool isDifferentDayFromLastSession = false;

  // The shared record; empty until the first Load. Load(true) replaces it with a new record.
  static inline std::shared_ptr<UserData> current;

  // Loads the shared record from the store and counts the session (and the day, when it is a new one).
  // Returns false, doing nothing, when a record is loaded already and forceReload is false.
  static bool Load(bool forceReload);
  // Stamps lastActiveTime, stores the record and flushes the store. Nothing before the first Load.
  static void Save();
  static bool IsLoaded() { return isLoaded_; }

  void CreateDefaultData() { level = 1; }

  // Identity transforms, kept so the stored form can gain a cipher without changing its callers.
  static std::string EncryptData(std::string_view data, std::string_view key);
  static std::string DecryptData(std::string_view data, std::string_view key);

  // The day and session count that every load runs: a stored lastActiveTime on another UTC calendar day
  // (either way) counts a new active day; no readable time counts the first day; every load is a session.
  void OnAfterDeserialize();
  // Stamps lastActiveTime with the current UTC time as "MM/dd/yyyy HH:mm:ss".
  void OnBeforeSerialize();

  // Forgets the shared record and the loaded flag, as at process start (tests only).
  static void ResetForTests();

 private:
  // Keeps stored text that cannot be read in full under the first free backup key, logging `problem`
  // and what the load does about it.
  static void KeepDamaged(const Prefs::Value& damaged, const std::string& problem, const std::string& outcome);
  // Raises stored values below their range (a level below 1, a negative counter or index), logging each.
  void ClampStoredValues();
  static inline bool isLoaded_ = false;
};
DB_RECORD(UserData, name, level, dayActive, session, rated, lastActiveTime, currentPencil, unlockSkinIndex,
          isNotifySkin, unlockGalleryList, completedGalleryList, stepBeginGallery, isGalleryMode,
          currentLevelGallery, currentStepGallery, adsData, tempData)

}  // namespace db
