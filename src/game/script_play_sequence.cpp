// The staged play sequence (trace every outline, then colour every area), the colour-choice and
// area-done handlers, and going back one step.
#include <algorithm>
#include <utility>

#include "colour/color_area.h"
#include "game/color_area_points.h"
#include "game/current_profile.h"
#include "game/level_controller.h"
#include "game/script.h"
#include "outline/line_mark.h"
#include "outline/master_outline.h"
#include "outline/pencil_controller.h"
#include "platform/media/audio.h"
#include "platform/core/device.h"
#include "platform/core/saturating.h"
#include "platform/core/tween.h"
#include "presentation/cool_effect.h"
#include "profile/stat_extension.h"
#include "profile/user_data.h"
#include "screens/play_ui_controller.h"
#include "services/ads_utility.h"
#include "presentation/loading_controller.h"
#include "screens/rate_popup.h"
#include "services/remote_config_control.h"

namespace db {

namespace {

// A scene without a loading controller counts as loaded, so the sequence does not wait for one.
bool LoadingActive(const Ref<LoadingController>& loading) {
  return loading && loading->gameObject()->activeInHierarchy();
}

// Tweens a material's colour property from what it holds when the tween starts; the material is the
// tween's target, so "stop every tween on the material" finds it.
TweenHandle TweenMaterialColor(Scene& scene, const MaterialPtr& material, int propertyId, Rgba to, float duration) {
  // The closures hold the material weakly, so a running tween does not keep it alive; once it has
  // gone, reads give a default colour and writes do nothing. `material` itself must not be null,
  // because its guard is taken below.
  std::weak_ptr<Material> weak = material;
  return scene.tweens()
      .To(
          [weak, propertyId] {
            auto m = weak.lock();
            return m ? m->GetColor(propertyId) : Rgba{};
          },
          [weak, propertyId](Rgba c) {
            if (auto m = weak.lock()) m->SetColor(propertyId, c);
          },
          to, duration)
      .SetTarget(material.get())
      .SetGuard(material->Guard());
}

}  // namespace

// Used by levels and by the gallery. The outlines appear at once, while the sprites fade in
// through the one material property.
void Script::FadeInDecorations() {
  for (auto& o : decorOutlines)
    if (o) o->gameObject()->SetActive(true);
  for (auto& s : decorSpriteRenderers)
    if (s) s->gameObject()->SetActive(true);
  if (decorSpriteMaterial) {
    // A fade-out started by going back may still be running on this material and would pull the
    // alpha the other way.
    scene().tweens().KillAll(decorSpriteMaterial.get());
    decorSpriteMaterial->SetColor(shaderId_Color, {1.0f, 1.0f, 1.0f, 0.0f});
    TweenMaterialColor(scene(), decorSpriteMaterial, shaderId_Color, {1.0f, 1.0f, 1.0f, 1.0f}, 0.4f);
  }
}

// Unused areas are shown as well, although the colour stage walks only colorAreaInstances.
void Script::ShowAreas() {
  for (auto& a : colorAreaInstances)
    if (a) a->gameObject()->SetActive(true);
  for (auto& a : unusedColorAreaInstances)
    if (a) a->gameObject()->SetActive(true);
}

// Runs as a routine from the given outline and area to the end, waiting on flags that the touch
// loop and the done button set. With three outlines, a start of (2, 0) traces the last one and
// then colours every area; (3, 1) traces nothing and starts at the second area.
Routine Script::PlaySequence(int startOutlineIndex, int startColorAreaIndex, bool callFromReset,
                             bool isBackPreviewStage) {
  while (LoadingActive(loadingController)) co_await NextFrame();
  // Comes after the wait, so that frames spent behind the loading screen are not counted as play.
  BeginLevelPlay();

  const int outlineCount = static_cast<int>(masterOutlineInstances.size());
  // With three outlines this holds for a start at outline 2 and area 0.
  if (callFromReset && startOutlineIndex + 1 == outlineCount && startColorAreaIndex == 0) {
    // Back from the first area to the last outline: the decorations leave again.
    if (decorSpriteMaterial) {
      scene().tweens().KillAll(decorSpriteMaterial.get());
      decorSpriteMaterial->SetColor(shaderId_Color, {1.0f, 1.0f, 1.0f, 1.0f});
      // The lists are copied into the callback, so it does not depend on this component or on
      // lists that change before the fade ends.
      std::vector<Ref<MasterOutline>> outlines = decorOutlines;
      std::vector<Ref<SpriteRenderer>> sprites = decorSpriteRenderers;
      TweenMaterialColor(scene(), decorSpriteMaterial, shaderId_Color, {1.0f, 1.0f, 1.0f, 0.0f}, 0.7f)
          .OnComplete([outlines, sprites] {
            // Objects are switched off only once the fade has ended; doing it earlier would make
            // them vanish at once.
            for (const auto& o : outlines)
              if (o) o->gameObject()->SetActive(false);
            for (const auto& s : sprites)
              if (s) s->gameObject()->SetActive(false);
          });
    }
    if (playUIController) playUIController->HideColorButtons();
  }
  if (playUIController) playUIController->SetColorDrawDoneButtonEnabled(false);
  drawMode = DrawMode::Line;
  if (pencilInstance) pencilInstance->SetMode(DrawMode::Line);

  // The dots keep their own red, green and blue; the two variants differ only in alpha and are the
  // ends of each outline's fade-in.
  Rgba c = dotMaterial ? dotMaterial->GetColor(shaderId_Color) : Rgba{};
  const Rgba dotGrayColor{c.r, c.g, c.b, 1.0f};
  const Rgba dotGrayColorZeroAlpha{c.r, c.g, c.b, 0.0f};

  // Marks, dots and patterns left by an earlier run are put away before the loop shows those of
  // the outline being traced.
  if (startLineMark) startLineMark->gameObject()->SetActive(false);
  if (endLineMark) endLineMark->gameObject()->SetActive(false);
  for (auto& o : masterOutlineInstances)
    if (o) o->SetDotsVisible(false);
  for (auto& a : colorAreaInstances)
    if (a) a->SetPatternEnabled(false);
  for (auto& a : unusedColorAreaInstances)
    if (a) a->SetPatternEnabled(false);

  // The loop below skips the outlines before the start index, so restored ones have to be shown as
  // traced here.
  ApplyResumedOutlines(startOutlineIndex);

  // ---- line stage ----
  for (int i = 0; i < outlineCount; ++i) {
    // A start index at or past the count skips the whole stage, which is how a restart in the
    // colour stage avoids retracing.
    if (i < startOutlineIndex) continue;
    // Both flags are cleared for each outline; a stale outlineCompleted would let the wait below
    // fall through.
    canDraw = false;
    outlineCompleted = false;
    vibrateOnPecilContact = true;
    vibrateOnLineCompleted = true;
    SetCurrentMasterOutlineIndex(i);
    currentMasterOutline = masterOutlineInstances[static_cast<std::size_t>(i)];
    MasterOutline* outline = currentMasterOutline.get();
    // The outline has gone, so the sequence ends here; the same test follows the waits.
    if (!outline) co_return;
    if (callFromReset) outline->ResetState();
    outline->gameObject()->SetActive(true);
    // A level resumed mid-outline inks it as far as the player had, and the pencil waits there.
    const float resumedInk = std::exchange(pendingInked_, 0.0f);
    if (resumedInk > 0.0f) outline->InkTo(resumedInk);
    if (pencilInstance) {
      pencilInstance->SetColor({0.0f, 0.0f, 0.0f, 1.0f});
      currentColor = {0.0f, 0.0f, 0.0f, 1.0f};
      // No colour button applies while tracing, and this must be set before ApplyColourAid so that
      // the button's shape comes off.
      pencilButton_ = -1;
      ApplyColourAid();
      pencilInstance->SetStartPositionAndRotation(resumedInk > 0.0f ? outline->GetCurrentPosition() : outline->startPosition,
                                                  0.0f, 0.4f, true);
    }
    canDraw = true;
    outline->SetDotsVisible(true);
    if (dotMaterial) {
      // The previous outline's fade may still be running on this shared material.
      scene().tweens().KillAll(dotMaterial.get());
      dotMaterial->SetColor(shaderId_Color, dotGrayColorZeroAlpha);
      TweenMaterialColor(scene(), dotMaterial, shaderId_Color, dotGrayColor, 0.6f);
    }
    if (startLineMark) startLineMark->transform().localPosition = Vec3(outline->startPosition, 0.0f);
    if (endLineMark) endLineMark->transform().localPosition = Vec3(outline->endPosition, 0.0f);
    if (startLineMark) startLineMark->Show(0.0f);
    if (endLineMark) endLineMark->Hide(true);
    // Starts from the restored ink, so that the distance agrees with the line already on screen;
    // it is 0 for a fresh outline.
    currentLineDrawDistance = resumedInk;
    endMarkShown = false;
    // Bounds are stored in the same order as the outlines, so one index serves both.
    currentBound = masterOutlineBounds[static_cast<std::size_t>(currentMasterOutlineIndex())];
    FitCamera(currentBound, true, false);

    while (currentMasterOutline && !currentMasterOutline->IsCompleted()) co_await NextFrame();
    if (!currentMasterOutline) co_return;
    // The line is complete, but the sequence still waits for outlineCompleted before it moves to
    // the next outline.
    if (endLineMark) endLineMark->Hide(true);
    if (popSFX) popSFX->Play();
    while (!outlineCompleted) co_await NextFrame();
    if (currentMasterOutline) currentMasterOutline->SetDotsVisible(true);
    SaveResumePoint();
  }

  // Moves past the outline just traced: after the last of three, 2 becomes 3. RestartAction passes
  // this index on, and the line stage is then skipped.
  SetCurrentMasterOutlineIndex(currentMasterOutlineIndex() + 1);
  if (startLineMark) startLineMark->Hide(false);
  if (endLineMark) endLineMark->Hide(true);

  FadeInDecorations();

  // Set before any area is offered, because ColourSelectedArea and OnColorChoosen both branch on
  // it.
  drawMode = DrawMode::Color;
  ShowAreas();
  ApplyResumedAreas();
  SaveResumePoint();

  // ---- colour stage ----
  const int areaCount = static_cast<int>(colorAreaInstances.size());
  for (int i = 0; i < areaCount; ++i) {
    if (i < startColorAreaIndex) continue;
    ColorArea* area = SelectArea(i);
    if (!area) co_return;
    // After going back, the area's points are copied again from its spline. Areas and splines are
    // matched by index.
    if (isBackPreviewStage && levelInstance) {
      const auto& splines = levelInstance->colorSplines;
      if (i < static_cast<int>(splines.size())) {
        if (Spline* s = splines[static_cast<std::size_t>(i)].get()) ApplyAreaPoints(*area, *s->gameObject());
      }
    }
    // Only the first area can ask for this ad. With thresholds of 5 and 3, levels from 8 on do;
    // otherwise the placement is empty and no ad is requested.
    const bool interstitial =
        i == 0 && !replaying_ && CurrentProfile().level >= SaturatingAdd(RemoteConfigControl::minLevelShowForceAds,
                                                          RemoteConfigControl::levelShowAdsPlus);
    co_await ColourSelectedArea(callFromReset, interstitial ? "draw_line_done" : "");
    if (!currentColorArea) co_return;
  }
  SetCurrentColorAreaIndex(currentColorAreaIndex() + 1);
}

// `index` must be within colorAreaInstances. Clearing colorAreaCompleted matters most: left over
// from the previous area, it would confirm this one without the player.
ColorArea* Script::SelectArea(int index) {
  canDraw = false;
  colorAreaCompleted = false;
  SetCurrentColorAreaIndex(index);
  currentColorArea = colorAreaInstances[static_cast<std::size_t>(index)];
  return currentColorArea.get();
}

// SelectArea must have run first, since this works on the current area and index. It then waits
// twice: for the scribbles to cover the area, and for OnDrawColorDone to confirm it.
Routine Script::ColourSelectedArea(bool callFromReset, std::string_view interstitialPlacement) {
  ColorArea* area = currentColorArea.get();
  if (!area) co_return;
  const bool gallery = drawMode == DrawMode::Gallery;
  if (callFromReset) area->ResetState();
  area->SetPatternEnabled(true);
  // Stays on while the area is painted and is taken off after the player confirms.
  area->SetAsColorDrawMask(true);
  if (pencilInstance) pencilInstance->Hide(0.6f);
  currentBound = colorAreaBounds[static_cast<std::size_t>(currentColorAreaIndex())];
  FitCamera(currentBound, true, gallery);
  if (gallery) FitCameraGallery(area->galleryCamPosition, area->targetOrthographicSize);
  if (playUIController) {
    if (!gallery) playUIController->ShowColorButtons();
    playUIController->SetColors(area->colorA, area->colorB, area->colorC);
    // The gallery offers no choice: colour A is taken for the player and the hint stays on until the
    // first touch.
    if (gallery) playUIController->ChooseColor(0);
    // A level resumed mid-area takes the colour the player had chosen before quitting, with the strokes
    // painted before it (so that the point written at the choice keeps them).
    if (!gallery && pendingChoice_ >= 0) {
      // The strokes go back before the colour is chosen, so that OnColorChoosen can find where the
      // last one ends.
      if (!pendingStrokes_.empty()) area->RestoreScribbles(std::move(pendingStrokes_), pendingReached_);
      playUIController->ChooseColor(pendingChoice_);
    }
  }
  // Dropped even when they were not used, so that a later area cannot inherit them.
  pendingChoice_ = -1;
  pendingStrokes_.clear();
  pendingReached_.clear();
  if (gallery) {
    isSetPattern = true;
    // OnDrawColorDone stores this number as the picture's saved step.
    StatExtension::stepGallery = currentColorAreaIndex();
  }
  if (!interstitialPlacement.empty()) AdsUtility::ShowInterstitial(interstitialPlacement);

  // The hand-offs of one area: the touch loop's scribbles cover it, then the player confirms it.
  co_await WaitUntil([this] { return !currentColorArea || currentColorArea->isCompleted; });
  // The wait also ends when the area has gone, and there is then nothing to confirm.
  if (!currentColorArea) co_return;
  // The button becomes available only once the area is covered; OnDrawColorDone disables it again.
  if (playUIController) playUIController->SetColorDrawDoneButtonEnabled(true);
  co_await WaitUntil([this] { return colorAreaCompleted; });
  if (currentColorArea) currentColorArea->SetAsColorDrawMask(false);
  canDraw = false;
}

// Gives the chosen colour to the pencil and both paint materials, notes the choice for scoring and
// resuming, and enables drawing after a delay. canDraw is not cleared here, so changing colour
// midway does not interrupt painting.
void Script::OnColorChoosen(Rgba color, int index) {
  ColorArea* area = currentColorArea.get();
  pencilButton_ = index;
  if (pencilInstance) {
    pencilInstance->SetColor(color);
    currentColor = color;
    ApplyColourAid();
    // An area painted before (a resumed one) has the pencil back where its strokes end.
    if (area) {
      // The last point of the last stroke: a stroke from (0, 0) to (4, 2) puts the pencil at (4,
      // 2). An unpainted area uses its start position.
      const Vec2 at = area->scribbles.empty() ? area->startPos : area->scribbles.strokes().back().back();
      pencilInstance->SetStartPositionAndRotation(at, 0.0f, 0.6f, false);
    }
    if (pencilInstance->translationPivot) {
      pencilInstance->translationPivot->transform().localScale = {kColorPencilScale, kColorPencilScale,
                                                                  kColorPencilScale};
    }
  } else {
    currentColor = color;
  }
  // In a level the pattern goes once a colour is chosen; the gallery keeps it.
  if (drawMode != DrawMode::Gallery && area) area->SetPatternEnabled(false);
  if (colorDrawMaterial) colorDrawMaterial->SetColor(shaderId_Color, color);
  if (textureDrawMaterial) textureDrawMaterial->SetColor(shaderId_Color, color);
  // Judged afresh on each choice, so the last one counts: with right index 1, choosing 0 and then
  // 1 is scored as right.
  if (area) area->chooseRightColor = index == area->rightColorIndex;
  // Gallery choices are not kept, and the bound protects the write when the list is shorter than
  // the areas.
  if (drawMode == DrawMode::Color && currentColorAreaIndex() < static_cast<int>(areaChoices_.size())) {
    areaChoices_[static_cast<std::size_t>(currentColorAreaIndex())] = std::clamp(index, 0, 2);
    SaveResumePoint();
  }
  StartRoutine(ActiveDrawDelayed(kDrawEnableDelay));
}

Routine Script::ActiveDrawDelayed(float delayed) {
  co_await WaitSeconds(delayed);
  canDraw = true;
  // The target starts at the pencil's own position; an old target would pull it away before the
  // player touches.
  if (pencilInstance) pencilTargetPosition = pencilInstance->GetPosition();
}

// Setting the flag releases the wait in ColourSelectedArea. The index used below still names the
// area just confirmed.
void Script::OnDrawColorDone() {
  colorAreaCompleted = true;
  if (playUIController) playUIController->SetColorDrawDoneButtonEnabled(false);
  ColorArea* area = currentColorArea.get();
  if (area) area->Fill();
  const int areaCount = static_cast<int>(colorAreaInstances.size());
  // With four areas, indices 0 to 2 carry on and index 3 wins the level.
  if (currentColorAreaIndex() < areaCount - 1) {
    // A random point can only be picked from a list that is not empty.
    if (area && coolEffect && !area->cachedAreaPoints.empty()) {
      Vec2 point = area->GetRandomAreaPoint();
      coolEffect->Play(Vec3(point, 0.0f), false);
    }
    UserData& profile = CurrentProfile();
    const auto& rateLevels = RemoteConfigControl::rateLevels;
    if (replaying_) {
      // A replay shows neither prompts nor ads, and keeps nothing.
    } else if (!showRate && currentColorAreaIndex() == 0 &&
        std::find(rateLevels.begin(), rateLevels.end(), profile.level) != rateLevels.end()) {
      if (ratePopup) ratePopup->Show(1.2f);
      showRate = true;
    } else if (profile.level >= SaturatingAdd(RemoteConfigControl::minLevelShowForceAds,
                                              RemoteConfigControl::levelShowAdsPlus)) {
      AdsUtility::ShowInterstitial("draw_color_done");
    }
    if (replaying_) {
    } else if (drawMode == DrawMode::Gallery) {
      auto& steps = profile.stepBeginGallery;
      while (static_cast<int>(steps.size()) <= levelGallery) steps.push_back(0);
      // The list was first grown with zeros up to this index: for picture 3 it has at least four
      // entries.
      steps[static_cast<std::size_t>(levelGallery)] = StatExtension::stepGallery;
      UserData::Save();
    } else {
      SaveResumePoint();
    }
  } else {
    OnWin();
  }
  if (pencilInstance) pencilInstance->Hide(0.6f);
}

// Low levels step back at once; from the threshold on, the step back is left to the interstitial's
// callback.
void Script::BackToPreviewStage() {
  if (CurrentProfile().level < RemoteConfigControl::minLevelShowForceAds) {
    RestartAction();
  } else {
    Ref<Script> self = this;
    AdsUtility::ShowInterstitial("back_stage", [self] {
      if (self) self->RestartAction();
    });
  }
}

void Script::RestartAction() {
  // The old sequence must stop first, or two would drive the same flags. This also cancels a
  // pending ActiveDrawDelayed.
  StopAllRoutines();
  const int outlineCount = static_cast<int>(masterOutlineInstances.size());
  if (drawMode == DrawMode::Color) {
    int s = currentColorAreaIndex();
    int outline = currentMasterOutlineIndex();
    int areaIndex = s;
    ColorArea* area = currentColorArea.get();
    // A painted area is restarted itself, while an untouched one steps back: from area 2 to area
    // 1, or from area 0 to the last outline.
    if (!area || area->drawLength <= 0.0f) {
      if (s == 0) {
        SetCurrentColorAreaIndex(0);
        SetCurrentMasterOutlineIndex(outlineCount - 1);
        outline = outlineCount - 1;
        areaIndex = 0;
      } else {
        SetCurrentColorAreaIndex(s - 1);
        areaIndex = s - 1;
      }
    }
    StartRoutine(PlaySequence(outline, areaIndex, true, true));
  } else if (drawMode == DrawMode::Line) {
    // Same rule for tracing: an outline with ink is restarted, one without ink gives way to the
    // previous, and the first stays at index 0.
    if (!currentMasterOutline || currentMasterOutline->GetDrawLength() <= 0.0f) {
      SetCurrentMasterOutlineIndex(std::max(currentMasterOutlineIndex() - 1, 0));
    }
    StartRoutine(PlaySequence(currentMasterOutlineIndex(), currentColorAreaIndex(), true, false));
  }
}

}  // namespace db
