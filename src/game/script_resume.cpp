// Resuming a regular level where the player stopped: taking a stored resume point at load, showing what
// it restores (down to the ink of the outline and the strokes of the area being played), and storing a
// new one at every stage boundary, colour choice, pause and quit, and at a throttled rate while drawing.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "colour/color_area.h"
#include "game/current_profile.h"
#include "game/level_controller.h"
#include "game/level_resume.h"
#include "game/script.h"
#include "outline/master_outline.h"
#include "platform/core/log.h"
#include "platform/media/input.h"
#include "profile/user_data.h"

namespace db {

namespace {

// Each number is followed by a comma or semicolon, so neighbouring values can't run together: 1
// then 23 reads differently from 12 then 3.
void Describe(std::ostringstream& out, Vec2 v) { out << v.x << ',' << v.y << ';'; }
void Describe(std::ostringstream& out, Rgba c) { out << c.r << ',' << c.g << ',' << c.b << ',' << c.a << ';'; }

}  // namespace

// An index other than 0 or 1 shows colorC, so -1, the mark for no choice, must not be passed in.
void Script::ShowAreaColoured(ColorArea& area, int colourIndex) {
  area.SetPatternEnabled(false);
  area.SetAsColorDrawMask(false);
  area.chooseRightColor = colourIndex == area.rightColorIndex;
  area.FillWithColor(colourIndex == 0 ? area.colorA : colourIndex == 1 ? area.colorB : area.colorC);
}

// TakeResumePoint turns this text into the level's fingerprint, so changing the fields, their
// order or the separators changes what stored points are compared with. Null entries count in the
// sizes but add no values. An outline from (0,0) to (1,2) adds "0,0;1,2;".
std::string Script::DescribeBuiltLevel() const {
  std::ostringstream out;
  out << (levelInstance ? levelInstance->gameObject()->name() : std::string()) << '|';
  out << masterOutlineInstances.size() << '|';
  for (const auto& o : masterOutlineInstances) {
    if (!o) continue;
    Describe(out, o->startPosition);
    Describe(out, o->endPosition);
  }
  out << '|' << colorAreaInstances.size() << '|';
  for (const auto& a : colorAreaInstances) {
    if (!a) continue;
    Describe(out, a->colorA);
    Describe(out, a->colorB);
    Describe(out, a->colorC);
    out << a->rightColorIndex << ';';
  }
  return out.str();
}

// Only reads the stored point and parks it in the pending members; ApplyResumedOutlines and
// ApplyResumedAreas put it on show later. The level's instances must already be built, since they
// are counted and fingerprinted here. Both outputs stay 0 on a replay, with no stored point, or
// when the point doesn't fit.
void Script::TakeResumePoint(int& startOutline, int& startArea) {
  levelWon_ = false;
  DropPendingResume();
  resumedFrom.reset();
  resumeDropped.clear();
  resumePartsDropped.clear();
  // One slot per area, with -1 for no colour chosen yet. SaveResumePoint indexes this by area, so
  // its size must match colorAreaInstances.
  areaChoices_.assign(colorAreaInstances.size(), -1);
  levelFingerprint_ = LevelResume::Fingerprint(DescribeBuiltLevel());
  startOutline = 0;
  startArea = 0;
  // A replay starts from the beginning, whatever the player's own level holds.
  if (replaying_) return;

  std::optional<LevelResume> point = LevelResume::Load();
  if (!point) return;
  const int outlineCount = static_cast<int>(masterOutlineInstances.size());
  const int areaCount = static_cast<int>(colorAreaInstances.size());
  std::string why;
  if (!point->Fits(CurrentProfile().level, levelFingerprint_, outlineCount, areaCount, why)) {
    Log::Warning("Resume point dropped: " + why);
    resumeDropped = why;
    LevelResume::Clear();
    return;
  }
  // A count of finished items is also the index of the next one: with 3 outlines done, work goes
  // on at index 3. When the count equals the total there is no next item, and the pointers below
  // stay null.
  startOutline = point->outlinesDone;
  startArea = static_cast<int>(point->areaChoices.size());
  // The progress inside the outline or area it stopped in is checked against that outline or area.
  const MasterOutline* outline =
      startOutline < outlineCount ? masterOutlineInstances[static_cast<std::size_t>(startOutline)].get() : nullptr;
  const ColorArea* area = point->stage == LevelResume::kColourStage && startArea < areaCount
                              ? colorAreaInstances[static_cast<std::size_t>(startArea)].get()
                              : nullptr;
  point->TrimProgress(outline ? outline->totalLength : 0.0f, area ? static_cast<int>(area->cachedAreaPoints.size()) : 0,
                      area ? area->ScribbleBounds() : Vec4{}, resumePartsDropped);
  pendingInked_ = point->outlineInked;
  pendingStrokes_ = point->Strokes();
  pendingReached_.assign(point->areaReached.begin(), point->areaReached.end());
  // The count check keeps the index from becoming -1 and back() from being called on an empty
  // list.
  if (point->stage == LevelResume::kColourStage && outlineCount > 0) {
    // As if the line stage had just ended: the sequence steps past the last outline.
    SetCurrentMasterOutlineIndex(outlineCount - 1);
    currentMasterOutline = masterOutlineInstances.back();
  }
  std::string within;
  if (pendingInked_ > 0.0f) {
    char inked[64];
    std::snprintf(inked, sizeof inked, ", the next outline inked %.1f units", static_cast<double>(pendingInked_));
    within = inked;
  }
  // SaveResumePoint stores ink only in the line stage and strokes only in the colour stage, so
  // replacing the text here loses nothing from a point it wrote.
  if (!pendingStrokes_.empty()) {
    within = ", " + std::to_string(pendingStrokes_.size()) + " strokes in the next area with " +
             std::to_string(pendingReached_.size()) + " coverage points reached";
  }
  Log::Info("Resuming level " + std::to_string(point->level) + " in its " + point->stage + " stage: " +
            std::to_string(startOutline) + " outlines and " + std::to_string(startArea) + " areas done" + within);
  // The copy has to be made before the move. From here until the pending point is applied,
  // SaveResumePoint does nothing.
  resumedFrom = point;
  pendingResume_ = std::move(point);
}

void Script::ApplyResumedOutlines(int count) {
  if (!pendingResume_) return;
  const int outlineCount = static_cast<int>(masterOutlineInstances.size());
  for (int i = 0; i < std::min(count, outlineCount); ++i) {
    MasterOutline* o = masterOutlineInstances[static_cast<std::size_t>(i)].get();
    if (!o) continue;
    o->ForceCompleted();
    o->gameObject()->SetActive(true);
    o->SetDotsVisible(true);
  }
  // A line-stage point has no areas to restore, so it is used up here and saving can start again.
  // A colour-stage point stays pending for ApplyResumedAreas.
  if (pendingResume_->stage == LevelResume::kLineStage) pendingResume_.reset();
}

// Besides colouring the finished areas, this copies their choices into areaChoices_, so that the
// next save writes them out again.
void Script::ApplyResumedAreas() {
  if (!pendingResume_) return;
  const auto& choices = pendingResume_->areaChoices;
  for (std::size_t i = 0; i < choices.size() && i < colorAreaInstances.size(); ++i) {
    ColorArea* area = colorAreaInstances[i].get();
    if (!area) continue;
    ShowAreaColoured(*area, choices[i]);
    areaChoices_[i] = choices[i];
  }
  pendingChoice_ = pendingResume_->currentChoice;
  // The area being coloured comes right after the finished ones: with 2 of 5 areas done, its
  // choice goes into slot 2. With all areas done there is no such slot.
  if (choices.size() < areaChoices_.size()) areaChoices_[choices.size()] = pendingChoice_;
  // This comes last because `choices` refers into the pending point.
  pendingResume_.reset();
}

void Script::DropPendingResume() {
  pendingResume_.reset();
  pendingChoice_ = -1;
  pendingInked_ = 0.0f;
  pendingStrokes_.clear();
  pendingReached_.clear();
  progressUnsaved_ = false;
}

// An empty fingerprint switches SaveResumePoint off until TakeResumePoint computes a new one. The
// point already in storage is left alone.
void Script::ForgetLevelResume() {
  DropPendingResume();
  levelFingerprint_.clear();
}

void Script::SaveResumePoint() {
  // Until the point taken at load has been applied, the stored one still says where the player is.
  if (pendingResume_ || levelWon_ || replaying_ || levelFingerprint_.empty() || !levelInstance) return;
  if (drawMode == DrawMode::Gallery) return;
  if (CurrentProfile().isGalleryMode) return;
  const int outlineCount = static_cast<int>(masterOutlineInstances.size());
  const int areaCount = static_cast<int>(colorAreaInstances.size());
  LevelResume point;
  point.level = CurrentProfile().level;
  point.fingerprint = levelFingerprint_;
  if (drawMode == DrawMode::Color) {
    point.stage = LevelResume::kColourStage;
    point.outlinesDone = outlineCount;
    const int current = currentColorAreaIndex();
    // With the current area at index 2, this gives 3 if it is completed and 2 if not. The clamp
    // keeps the loop below inside areaChoices_.
    const int done = std::clamp(current + (colorAreaCompleted ? 1 : 0), 0, areaCount);
    // A finished area without a recorded choice is stored as 0, which ShowAreaColoured can paint.
    for (int i = 0; i < done; ++i) point.areaChoices.push_back(std::max(areaChoices_[static_cast<std::size_t>(i)], 0));
    // Holds only while the current area is unfinished. A negative index fails too, as the clamp
    // has raised `done` to 0.
    if (done == current && current < areaCount) {
      point.currentChoice = areaChoices_[static_cast<std::size_t>(current)];
      const ColorArea* area = currentColorArea.get();
      if (area && point.currentChoice >= 0 && !area->scribbles.empty()) {
        point.SetStrokes(area->scribbles.strokes());
        const std::vector<int> reached = area->ReachedAreaPoints();
        point.areaReached.assign(reached.begin(), reached.end());
      }
    }
  } else {
    const bool traced = currentMasterOutline && currentMasterOutline->IsCompleted();
    point.stage = LevelResume::kLineStage;
    // At index 3, a traced outline gives 4 done and no ink; an untraced one gives 3 done plus the
    // length inked so far.
    point.outlinesDone = std::clamp(currentMasterOutlineIndex() + (traced ? 1 : 0), 0, outlineCount);
    if (!traced && currentMasterOutline && point.outlinesDone < outlineCount)
      point.outlineInked = currentMasterOutline->GetDrawLength();
  }
  point.Store();
  // Whoever asked for the save, the throttle in StoreProgressWhileDrawing starts counting again
  // from here.
  progressUnsaved_ = false;
  progressSavedAt_ = time().unscaledTime;
}

// Called each frame. New drawing marks progress as unsaved, and it stays marked until a save goes
// through, so a save refused by SaveResumePoint's guards is tried again on the next frame.
void Script::StoreProgressWhileDrawing(bool drew) {
  if (drew) progressUnsaved_ = true;
  if (!progressUnsaved_) return;
  const double since = time().unscaledTime - progressSavedAt_;
  const bool held = TouchUtility::TouchCount() >= 1;
  if (since >= (held ? kProgressSaveWhileHeld : kProgressSaveAfterLift)) SaveResumePoint();
}

// A mobile system may end a paused app without a quit call, so progress is stored already at the
// pause.
void Script::OnApplicationPause(bool paused) {
  if (paused) SaveResumePoint();
}

void Script::OnApplicationQuit() { SaveResumePoint(); }

}  // namespace db
