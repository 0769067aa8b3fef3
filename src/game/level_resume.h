// Where the player stopped in a regular level: the stage, the outlines traced, the colour chosen for
// every area confirmed so far and the colour chosen for the area being coloured. It is kept as compact
// JSON under its own key of the preferences store (the profile's record keeps its shape), rewritten at
// every stage boundary, colour choice, pause and quit, and deleted when the level is won or left.
//
// A point is applied only to the level it was taken in: the same level number and the same content
// fingerprint (the outlines' ends and the areas' colours of the built level), with counts that fit.
// Anything else is dropped with a log line, so another picture or another content version never
// inherits a stranger's progress.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"

namespace db {

class LevelResume {
 public:
  static constexpr std::string_view kStoreKey = "level_resume";
  static constexpr std::string_view kLineStage = "line";
  static constexpr std::string_view kColourStage = "colour";

  std::int32_t level = 0;
  std::string fingerprint;
  std::string stage{kLineStage};
  std::int32_t outlinesDone = 0;
  std::vector<std::int32_t> areaChoices;  // the button chosen (0..2) for each confirmed area, in play order
  std::int32_t currentChoice = -1;        // the button chosen for the area being coloured; -1 none yet

  // The stored point; nothing when there is none. Text that cannot be read is deleted with a log line.
  static std::optional<LevelResume> Load();
  // Writes the point under kStoreKey and flushes the store (unless its last save failed: then the
  // point waits for the save at the next pause or quit).
  void Store() const;
  // Deletes the stored point (a won or left level) and flushes the store likewise when there was one.
  static void Clear();

  // Whether the point belongs to the built level: `level`, `fingerprint`, `outlineCount` outlines and
  // `areaCount` areas. When it does not, `why` says what differs.
  bool Fits(std::int32_t level, std::string_view fingerprint, int outlineCount, int areaCount,
            std::string& why) const;

  // A short stable digest of a level's description text (64-bit FNV-1a, 16 hex digits).
  static std::string Fingerprint(std::string_view description);
};
DB_RECORD(LevelResume, level, fingerprint, stage, outlinesDone, areaChoices, currentChoice)

}  // namespace db
