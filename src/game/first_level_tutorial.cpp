/*
 * Walks the player through two hints in order, Hold then Scribble, and ends at Done. Start decides
 * whether the walk happens at all; Update then moves step_ forward by polling the script and the
 * touches. Both hints are placed through the main camera, so neither shows without one.
 */
#include "game/first_level_tutorial.h"

#include "colour/color_area.h"
#include "outline/master_outline.h"
#include "platform/core/prefs.h"
#include "platform/media/input.h"
#include "platform/render/render.h"
#include "profile/user_data.h"

namespace db {

void FirstLevelTutorial::Start() {
  const bool firstLevel = UserData::current && UserData::current->level == 1 && !UserData::current->isGalleryMode;
  // Going to Done here leaves the key unwritten, so opening another level first does not use up
  // the tutorial.
  if (!firstLevel || Prefs::Shared().GetInt(kDoneKey, 0) != 0) step_ = Step::Done;
}

void FirstLevelTutorial::Finish() {
  step_ = Step::Done;
  if (hint) hint->Hide();
  Prefs::Shared().SetInt(kDoneKey, 1);
}

void FirstLevelTutorial::Update() {
  if (step_ == Step::Done || !script || !hint) return;
  if (hint->skipped) {
    Finish();
    return;
  }
  Camera* camera = script->mainCamera.get();
  const bool touched = TouchUtility::TouchCount() > 0 && !TouchUtility::TouchedUI();
  if (step_ == Step::Hold) {
    if (script->drawMode != DrawMode::Line) {
      step_ = Step::Scribble;  // the line stage went by (a picture without outlines)
      hint->Hide();
      return;
    }
    if (touched) {
      hint->Hide();
      step_ = Step::Scribble;
      return;
    }
    MasterOutline* outline = script->currentMasterOutline.get();
    if (script->canDraw && outline && camera && script->currentMasterOutlineIndex() == 0) {
      hint->Show(kHoldText, camera->WorldToScreenPoint(Vec3(outline->GetCurrentPosition(), 0.0f)).xy());
    }
    return;
  }
  // Colouring: once a colour is picked and drawing is on, point at the area until the first scribble.
  if (script->drawMode != DrawMode::Color) return;
  if (script->currentColorAreaIndex() > 0) {
    Finish();
    return;
  }
  ColorArea* area = script->currentColorArea.get();
  if (!script->canDraw || !area || !camera) return;
  // A touch counts only once the hint is up: a finger already down first gets the hint shown, and
  // ends the tutorial if still there at the next update.
  if (touched && hint->shown()) {
    Finish();
    return;
  }
  hint->Show(kScribbleText, camera->WorldToScreenPoint(Vec3(area->center, 0.0f)).xy());
}

}  // namespace db
