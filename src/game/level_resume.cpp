/*
 * Keeps one half-finished level in the preference store as JSON and decides how much of it can
 * still be used. Load drops text that is too large, too deep or unreadable; Fits judges the point
 * as a whole against the level it is given; TrimProgress judges only the part-done outline and
 * area, dropping what is faulty and keeping the rest. Load leaves the names of fields it could not
 * read in unread, which TrimProgress consults. SetStrokes and Strokes convert between point lists
 * and the flat, rounded coordinates that are stored.
 */
#include "game/level_resume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace db {

std::optional<LevelResume> LevelResume::Load() {
  Prefs& store = Prefs::Shared();
  if (!store.HasKey(kStoreKey)) return std::nullopt;
  const std::string text = store.GetString(kStoreKey);
  // Size and nesting are checked before FromJson, so parsing never has to work through an
  // oversized or very deep text.
  if (text.size() > kMaxStoredBytes || JsonNestingDepth(text) > kMaxNesting) {
    Log::Warning("Resume point under \"" + std::string(kStoreKey) + "\" is " + std::to_string(text.size()) +
                 " bytes nested " + std::to_string(JsonNestingDepth(text)) + " deep, more than a point holds; dropped");
    Clear();
    return std::nullopt;
  }
  std::vector<std::string> unread;
  std::optional<LevelResume> point = FromJson<LevelResume>(text, &unread);
  // A point can load with some fields unread; their names travel with it so that TrimProgress can
  // tell a damaged field from an empty one.
  if (point) point->unread = std::move(unread);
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
  // Without a stored point there is nothing to delete, and the save is spared.
  if (!store.HasKey(kStoreKey)) return;
  store.DeleteKey(kStoreKey);
  if (store.LastSaveError().empty()) store.Save();
}

// The checks run in order and the first that fails gives the reason; why is left untouched when
// the point fits.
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
    // With 5 areas, 0 to 4 done can fit; a point with all 5 done has no area left to resume.
    why = std::to_string(areasDone) + " areas done of " + std::to_string(areaCount);
  } else if (currentChoice < -1 || currentChoice > 2) {
    // -1 means that no colour is chosen yet; 0 to 2 are the buttons.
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

namespace {

bool Unread(const std::vector<std::string>& unread, std::string_view field) {
  // A prefix match, so an entry that goes on after the field's name, such as one for an element
  // inside it, counts as well.
  return std::any_of(unread.begin(), unread.end(), [field](const std::string& f) { return f.starts_with(field); });
}

// Why the strokes cannot be painted into the area, or empty when they can.
std::string StrokesFault(const std::vector<std::vector<float>>& strokes, Vec4 box) {
  constexpr float kRounding = 0.01f;  // coordinates are stored rounded to a hundredth
  std::size_t numbers = 0;
  for (const auto& line : strokes) numbers += line.size();
  if (numbers > LevelResume::kMaxStrokeNumbers) {
    return std::to_string(numbers) + " coordinates, more than the " + std::to_string(LevelResume::kMaxStrokeNumbers) +
           " a point holds";
  }
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const auto& line = strokes[i];
    // Numbers are x, y pairs and a stroke needs two points, so 4 or 6 pass while 2 and 5 do not.
    if (line.size() < 4 || line.size() % 2 != 0)
      return "stroke " + std::to_string(i) + " has " + std::to_string(line.size()) + " coordinates";
    for (std::size_t k = 0; k < line.size(); ++k) {
      // Even positions are x, checked against box.x to box.z; odd ones are y, checked against
      // box.y to box.w.
      const float lo = k % 2 == 0 ? box.x : box.y;
      const float hi = k % 2 == 0 ? box.z : box.w;
      // Written as a negated range test so that NaN fails too. With a right edge of 10, 10.005
      // passes and 10.02 does not.
      if (!(line[k] >= lo - kRounding && line[k] <= hi + kRounding))
        return "stroke " + std::to_string(i) + " leaves the area";
    }
  }
  return {};
}

}  // namespace

// Repairs the point in place instead of refusing it: each part dropped is logged and added to
// dropped, and the finished outlines and areas stay as they are.
void LevelResume::TrimProgress(float outlineLength, int areaPointCount, Vec4 strokeBox,
                               std::vector<std::string>& dropped) {
  auto drop = [&dropped](const std::string& what, const std::string& why) {
    dropped.push_back(what + " dropped: " + why);
    Log::Warning("Resume point: " + dropped.back());
  };
  std::string outlineFault;
  if (Unread(unread, "outlineInked")) {
    outlineFault = "it cannot be read";
  } else if (outlineInked != 0.0f && stage != kLineStage) {
    // Zero means nothing inked and needs no check. On an outline of length 40, 39.9 is kept while
    // 40, a negative value or NaN is dropped.
    outlineFault = "it is kept in the colour stage";
  } else if (outlineInked != 0.0f && !(outlineInked > 0.0f && outlineInked < outlineLength)) {
    char text[96];
    std::snprintf(text, sizeof text, "%g units inked along an outline of %g", static_cast<double>(outlineInked),
                  static_cast<double>(outlineLength));
    outlineFault = text;
  }
  if (!outlineFault.empty()) {
    drop("the outline's progress", outlineFault + "; the outline is traced again from its start");
    outlineInked = 0.0f;
  }

  const bool hasStrokes = !areaStrokes.empty() || Unread(unread, "areaStrokes");
  const bool hasReached = !areaReached.empty() || Unread(unread, "areaReached");
  if (!hasStrokes && !hasReached) return;
  std::string fault;
  if (stage != kColourStage || currentChoice < 0) {
    fault = "no colour is chosen for them";
  } else if (Unread(unread, "areaStrokes")) {
    fault = "they cannot be read";
  } else {
    fault = StrokesFault(areaStrokes, strokeBox);
  }
  // Coverage goes together with the strokes, since points reached without strokes are not accepted
  // below either; the reverse does not hold, and bad coverage leaves the strokes in place.
  if (!fault.empty()) {
    drop("the area's strokes and coverage", fault + "; the area is coloured again from blank");
    areaStrokes.clear();
    areaReached.clear();
    return;
  }
  // Sorting a copy keeps the stored order while the ends show the range and neighbours show
  // duplicates: with 50 points, {3, 7, 3} becomes {3, 3, 7} and is refused as a repeat, and an
  // index of 50 is out of range.
  std::vector<std::int32_t> sorted = areaReached;
  std::sort(sorted.begin(), sorted.end());
  if (Unread(unread, "areaReached")) {
    fault = "it cannot be read";
  } else if (!sorted.empty() && (sorted.front() < 0 || sorted.back() >= areaPointCount)) {
    fault = "a point outside the area's " + std::to_string(areaPointCount);
  } else if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    fault = "a point reached twice";
  } else if (!sorted.empty() && areaStrokes.empty()) {
    fault = "points reached without strokes";
  }
  if (!fault.empty()) {
    drop("the area's coverage", fault + "; its strokes stay, its coverage starts again");
    areaReached.clear();
  }
}

std::vector<std::vector<Vec2>> LevelResume::Strokes() const {
  std::vector<std::vector<Vec2>> out;
  out.reserve(areaStrokes.size());
  for (const auto& line : areaStrokes) {
    std::vector<Vec2>& points = out.emplace_back();
    points.reserve(line.size() / 2);
    // {1, 2, 3, 4} gives the points (1, 2) and (3, 4); an unpaired last number would be skipped
    // rather than read past the end.
    for (std::size_t k = 0; k + 1 < line.size(); k += 2) points.push_back({line[k], line[k + 1]});
  }
  return out;
}

void LevelResume::SetStrokes(const std::vector<std::vector<Vec2>>& strokes) {
  // 12.346 becomes 12.35. Rounding moves a coordinate by about 0.005 at most, which the tolerance
  // in StrokesFault covers, so a stroke on the area's edge still passes after loading.
  auto hundredth = [](float v) { return std::round(v * 100.0f) / 100.0f; };
  // Replaces all stored strokes but leaves areaReached alone, so the caller has to keep the two in
  // step.
  areaStrokes.clear();
  areaStrokes.reserve(strokes.size());
  for (const auto& line : strokes) {
    std::vector<float>& numbers = areaStrokes.emplace_back();
    numbers.reserve(line.size() * 2);
    for (Vec2 p : line) {
      numbers.push_back(hundredth(p.x));
      numbers.push_back(hundredth(p.y));
    }
  }
}

// 64-bit FNV-1a over the bytes, as 16 hex digits. Fits compares this text with the stored one, so
// a change to the hash or its format makes existing points stop fitting.
std::string LevelResume::Fingerprint(std::string_view description) {
  std::uint64_t h = 14695981039346656037ull;
  // Unsigned, so that a byte of 0x80 or more is not sign-extended into the upper bits of the hash.
  for (unsigned char c : description) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // 16 digits and the terminating null.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace db
