// Where the player stopped in a regular level: the stage, the outlines traced, the colour chosen for
// every area confirmed so far and the colour chosen for the area being coloured, and the progress inside
// the outline or area being played: how far the outline is inked, the strokes scribbled into the area
// and the area's coverage points they reached. It is kept as compact
// JSON under its own key of the preferences store (the profile's record keeps its shape), rewritten at
// every stage boundary, colour choice, pause and quit, and deleted when the level is won or left.
//
// A point is applied only to the level it was taken in: the same level number and the same content
// fingerprint (the outlines' ends and the areas' colours of the built level), with counts that fit.
// Anything else is dropped with a log line, so another picture or another content version never
// inherits a stranger's progress. The progress inside the current outline or area is checked on its
// own (TrimProgress): a part that does not fit that outline or area is dropped alone, with a log line,
// and the rest resumes. Points stored before that progress was kept have none of its fields and resume
// as they always did: that outline traced again from its start, that area coloured again from blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/types.h"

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
  float outlineInked = 0.0f;  // line stage: the length inked along the outline being traced
  // Colour stage: the strokes scribbled into the area being coloured, each a polyline [x0, y0, x1, y1,
  // ...] in picture coordinates (two points or more), and the indices of its coverage points reached.
  std::vector<std::vector<float>> areaStrokes;
  std::vector<std::int32_t> areaReached;

  // Not stored: the fields of the stored text that were there but could not be read.
  std::vector<std::string> unread;

  // Stored text longer than this, or nested deeper than kMaxNesting, is refused whole.
  static constexpr std::size_t kMaxStoredBytes = 512 * 1024;
  static constexpr std::size_t kMaxNesting = 3;
  // The stroke coordinates a point may hold (x and y counted apart).
  static constexpr std::size_t kMaxStrokeNumbers = 2 * 8192;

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

  // Checks the progress inside the outline or area being played against it: `outlineLength` of the
  // outline being traced (0 when there is none), `areaPointCount` coverage points and `strokeBox` (x, y
  // min, z, w max) for the area being coloured. A part that does not fit is cleared, and what was dropped
  // and why is appended to `dropped`, one line each.
  void TrimProgress(float outlineLength, int areaPointCount, Vec4 strokeBox, std::vector<std::string>& dropped);

  // The strokes as polylines, and back (coordinates kept to a hundredth of a unit).
  std::vector<std::vector<Vec2>> Strokes() const;
  void SetStrokes(const std::vector<std::vector<Vec2>>& strokes);

  // A short stable digest of a level's description text (64-bit FNV-1a, 16 hex digits).
  static std::string Fingerprint(std::string_view description);
};
DB_RECORD(LevelResume, level, fingerprint, stage, outlinesDone, areaChoices, currentChoice, outlineInked, areaStrokes,
          areaReached)

}  // namespace db
