#include "game/level_resume.h"

#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace db {

std::optional<LevelResume> LevelResume::Load() {
  Prefs& store = Prefs::Shared();
  if (!store.HasKey(kStoreKey)) return std::nullopt;
  std::optional<LevelResume> point = FromJson<LevelResume>(store.GetString(kStoreKey));
  if (!point) {
    Log::Warning("Resume point under \"" + std::string(kStoreKey) + "\" cannot be read; dropped");
    Clear();
  }
  return point;
}

void LevelResume::Store() const {
  Prefs& store = Prefs::Shared();
  store.SetString(kStoreKey, ToJson(*this));
  // While the store's saves fail (a full disk), the point waits in memory for the save at the next
  // pause or quit, which the game retries and reports, instead of failing once more at every stage.
  if (store.LastSaveError().empty()) store.Save();
}

void LevelResume::Clear() {
  Prefs& store = Prefs::Shared();
  if (!store.HasKey(kStoreKey)) return;
  store.DeleteKey(kStoreKey);
  if (store.LastSaveError().empty()) store.Save();
}

bool LevelResume::Fits(std::int32_t lvl, std::string_view print, int outlineCount, int areaCount,
                       std::string& why) const {
  const int areasDone = static_cast<int>(areaChoices.size());
  if (level != lvl) {
    why = "it was taken in level " + std::to_string(level) + ", not level " + std::to_string(lvl);
  } else if (fingerprint != print) {
    why = "the level's content has changed since";
  } else if (stage != kLineStage && stage != kColourStage) {
    why = "its stage \"" + stage + "\" is unknown";
  } else if (outlinesDone < 0 || outlinesDone > outlineCount) {
    why = std::to_string(outlinesDone) + " outlines done of " + std::to_string(outlineCount);
  } else if (stage == kLineStage && (areasDone > 0 || currentChoice >= 0)) {
    why = "it holds colours in the line stage";
  } else if (stage == kColourStage && outlinesDone != outlineCount) {
    why = "the colour stage begins before every outline is traced";
  } else if (areasDone >= areaCount && areaCount > 0) {
    why = std::to_string(areasDone) + " areas done of " + std::to_string(areaCount);
  } else if (currentChoice < -1 || currentChoice > 2) {
    why = "its current colour " + std::to_string(currentChoice) + " is not a button";
  } else {
    for (std::int32_t c : areaChoices) {
      if (c >= 0 && c <= 2) continue;
      why = "an area's colour " + std::to_string(c) + " is not a button";
      return false;
    }
    return true;
  }
  return false;
}

std::string LevelResume::Fingerprint(std::string_view description) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : description) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace db
