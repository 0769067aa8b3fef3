// Gallery play: a picture without a tracing stage, coloured area by area with its first colour chosen
// for the player, resumable at the area where the player stopped.
#include "colour/color_area.h"
#include "game/color_area_points.h"
#include "game/current_profile.h"
#include "game/gallery_area_extension.h"
#include "game/level_controller.h"
#include "game/outline_config.h"
#include "game/input_recorder.h"
#include "game/level_replay.h"
#include "game/level_resume.h"
#include "game/script.h"
#include "outline/game_utility.h"
#include "outline/line_mark.h"
#include "outline/master_outline.h"
#include "outline/pencil_controller.h"
#include "platform/spline/spline.h"
#include "platform/core/tween.h"
#include "profile/stat_extension.h"
#include "screens/gallery_popup.h"
#include "screens/play_ui_controller.h"
#include "services/ads_utility.h"
#include "presentation/loading_controller.h"

namespace db {

void Script::LoadLevelGallery(int gallery, int stepBegin) {
  // A regular level left for the gallery keeps no recording.
  if (inputRecorder) inputRecorder->Abandon();
  SeedLevel();
  const InputRecording* replay = levelReplay ? levelReplay->pending() : nullptr;
  if (!replaying_) {
    UserData& profile = CurrentProfile();
    profile.currentLevelGallery = gallery;
    profile.currentStepGallery = stepBegin;
  }
  if (playUIController) playUIController->HidenButtonDone();
  ClearLevel();
  ForgetLevelResume();
  SetCurrentMasterOutlineIndex(0);
  SetCurrentColorAreaIndex(0);
  levelInstance = GetLevelInstance(gallery + 1, true);
  if (!levelInstance || (replay && levelInstance->gameObject()->name() != replay->picture)) {
    // A recorded picture the table no longer has (or has another one in its place): nothing to replay.
    if (replay) levelReplay->Refuse(LevelReplay::kOtherVersionText);
    return;
  }
  if (replay && galleryPopup) galleryPopup->ShowPlaying();
  levelGallery = gallery;
  GetPencilInstance();
  BuildDecorations();

  Vec4 bound = EmptyBounds();
  for (const Ref<Spline>& ref : levelInstance->colorSplines) {
    Spline* spline = ref.get();
    if (!spline) continue;
    spline->RebuildImmediate();
    GameObject* measureObject = scene().Instantiate(masterOutlineTemplate);
    auto* measure = measureObject->GetComponent<MasterOutline>();
    const bool inverse = OutlineConfig::InverseOf(*spline->gameObject());
    BuildColorArea(*spline);
    std::vector<SplineCurve> curves = GameUtility::ToMultiCurves(*spline, inverse);
    measure->Initialize(curves);
    measureObject->SetActive(false);
    GrowBounds(bound, measure->center - measure->size * 0.5f);
    GrowBounds(bound, measure->center + measure->size * 0.5f);
    colorAreaBounds.push_back(bound);
    // The measuring outline has served its purpose; nothing else refers to it.
    scene().Destroy(measureObject);
  }
  cameraFitInstantly = true;
  if (replay && LevelResume::Fingerprint(DescribeBuiltLevel()) != replay->fingerprint) {
    levelReplay->Refuse(LevelReplay::kOtherVersionText);
    return;
  }
  StartRoutine(PlaySequenceGallery(0, stepBegin, false, false));
}

Routine Script::PlaySequenceGallery(int /*startOutlineIndex*/, int startColorAreaIndex, bool callFromReset,
                                    bool /*isBackPreviewStage*/) {
  StatExtension::stepGallery = 0;
  while (loadingController && loadingController->gameObject()->activeInHierarchy()) co_await NextFrame();
  // A picture taken up where the player stopped is not recorded, as a resumed level is not.
  BeginPlay(true, levelGallery, startColorAreaIndex > 0);
  if (startLineMark) startLineMark->Hide(false);
  if (endLineMark) endLineMark->Hide(false);
  FadeInDecorations();
  drawMode = DrawMode::Gallery;
  ShowAreas();

  const int areaCount = static_cast<int>(colorAreaInstances.size());
  for (int i = 0; i < areaCount; ++i) {
    ColorArea* area = SelectArea(i);
    if (!area) co_return;
    if (i < startColorAreaIndex) {
      // Coloured on an earlier visit: shown done at once.
      if (callFromReset) area->ResetState();
      if (pencilInstance) pencilInstance->Hide(0.6f);
      if (playUIController) {
        playUIController->SetColors(area->colorA, area->colorB, area->colorC);
        playUIController->ChooseColor(0);
      }
      ShowAreaColoured(*area, 0);
      continue;
    }
    if (levelInstance && i < static_cast<int>(levelInstance->colorSplines.size())) {
      if (Spline* s = levelInstance->colorSplines[static_cast<std::size_t>(i)].get()) {
        GameObject& object = *s->gameObject();
        if (object.GetComponent<ColorAreaPoints>()) {
          ApplyAreaPoints(*area, object);
          area->galleryCamPosition = GalleryAreaExtension::PositionOf(object);
          area->targetOrthographicSize = GalleryAreaExtension::OrthographicSizeOf(object);
        }
      }
    }
    co_await ColourSelectedArea(callFromReset, i - startColorAreaIndex >= 4 ? "draw_gallery_color_done" : "");
    if (!currentColorArea) co_return;
  }
  SetCurrentColorAreaIndex(currentColorAreaIndex() + 1);
}

}  // namespace db
