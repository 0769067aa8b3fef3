// Start-up, level building and clearing, the pencil and the avatar.
#include "game/script.h"

#include "game/current_profile.h"

#include <limits>

#include "colour/color_area.h"
#include "game/color_area_points.h"
#include "game/input_recorder.h"
#include "game/level_collection.h"
#include "game/level_replay.h"
#include "game/level_controller.h"
#include "game/outline_config.h"
#include "outline/game_utility.h"
#include "outline/line_mark.h"
#include "outline/master_outline.h"
#include "outline/pencil_controller.h"
#include "platform/media/assets.h"
#include "platform/media/audio.h"
#include "platform/core/device.h"
#include "platform/spline/spline.h"
#include "platform/media/ui.h"
#include "presentation/camera_motion.h"
#include "presentation/capture_image_ui_controller.h"
#include "profile/option_settings.h"
#include "profile/user_data.h"
#include "screens/play_ui_controller.h"
#include "services/app_event_tracker.h"
#include "services/analytics_service.h"
#include "screens/gallery_popup.h"
#include "presentation/loading_controller.h"
#include "services/remote_config_control.h"
#include "services/tracker.h"
#include "services/vibration_service.h"
#include "profile/serialize_event_handler.h"

namespace db {

namespace {

// Grows the bound by the rectangle's two opposite corners: centre (10, 4) with size (6, 2) adds
// (7, 3) and (13, 5).
void MergeRect(Vec4& bound, Vec2 center, Vec2 size) {
  GrowBounds(bound, center - size * 0.5f);
  GrowBounds(bound, center + size * 0.5f);
}

}  // namespace

Script::Script() : shaderId_Color(Shader::PropertyToID("_Color")) {}

// Loads the profile first, since the pen notice and the level choice read it, and connects the
// panels' callbacks before LoadLevel builds anything. Panels that are not assigned are skipped.
// The callbacks capture this Script, so they must not be called after it is gone.
void Script::Start() {
  UserData::Load(false);
  if (loadingController) loadingController->Play();
  if (cameraMotion) cameraMotion->Initialize();
  levelGallery = 0;
  if (playUIController) {
    playUIController->OnColorChoosen = [this](Rgba c, int i) { OnColorChoosen(c, i); };
    playUIController->OnColorDrawDone = [this] { OnDrawColorDone(); };
    playUIController->OnNextLevel = [this] { NextLevel(); };
    playUIController->OnReplayLevel = [this] { ReplayLevel(); };
    playUIController->OnWatchLevel = [this] {
      std::string why;
      if (!WatchLevel(LevelReplay::kDefaultSpeed, why)) Log::Warning("Time-lapse: " + why);
    };
  }
  if (galleryPopup) {
    galleryPopup->OnPlayGallery = [this](int level, int step) { LoadLevelGallery(level, step); };
    galleryPopup->OnReloadNomalLevel = [this] { ReloadLevel(); };
  }
  if (playUIController) playUIController->SetNotificationSkinPen(CurrentProfile().isNotifySkin);
  if (musicSFX) musicSFX->Play();
  LoadLevel();
  if (Tracker::IsReady()) {
    OnAnalyticsReady();
  } else {
    Tracker::SubscribeTrackerReady(&Script::OnAnalyticsReady);
  }
  scene().time().targetFrameRate = Screen::currentRefreshRate();
  VibrationService::Init();
  SerializeEventHandler::cancelVibration = &VibrationService::Cancel;
}

// Looks up the loaded scene at call time, because the tracker may become ready well after Start.
// The two starting properties are sent only while the profile is in session 1.
void Script::OnAnalyticsReady() {
  if (Scene* scene = SingletonComponentBase::LoadedScene()) RemoteConfigControl::Instance(*scene).Initialize();
  if (UserData::current && UserData::current->session == 1) {
    AppEventTracker::PushEventProperty_Level(1);
    AppEventTracker::PushEventProperty_RemoveAds(false);
  }
}

// Builds the regular level, or the one a pending replay asks for, then starts its sequence. The
// instance and bounds lists are appended to, not emptied here, so an earlier level has to go
// through ClearLevel first.
void Script::LoadLevel() {
  // A level left before its win keeps no recording.
  if (inputRecorder) inputRecorder->Abandon();
  const InputRecording* replay = levelReplay ? levelReplay->pending() : nullptr;
  if (replay && replay->gallery) {
    LoadLevelGallery(replay->level, 0);
    return;
  }
  // Must precede the avatar and the pencil: SetAvatarPlayer may draw from the random generator,
  // and GetPencilInstance reads replaying_ and replaySkin_, which are set here.
  SeedLevel();
  SetAvatarPlayer(replay ? replay->avatar : std::string());
  UserData& profile = CurrentProfile();
  profile.isGalleryMode = false;
  SetCurrentMasterOutlineIndex(0);
  SetCurrentColorAreaIndex(0);
  levelInstance = replay ? GetNamedLevelInstance(replay->picture) : GetLevelInstance(0, false);
  GetPencilInstance();
  if (!levelInstance) {
    // An empty level table: nothing to play; a recorded picture the table no longer has: nothing to replay.
    if (replay) levelReplay->Refuse(LevelReplay::kOtherVersionText);
    return;
  }

  // One bound runs through both loops, and each stored copy covers everything up to then: with
  // three outlines, masterOutlineBounds[1] spans the first two, and colorAreaBounds[0] spans all
  // three plus the first area. Decorations do not widen it.
  Vec4 bound = EmptyBounds();
  for (const Ref<Spline>& ref : levelInstance->outlineSplines) {
    Spline* spline = ref.get();
    if (!spline) continue;
    spline->RebuildImmediate();
    GameObject* obj = scene().Instantiate(masterOutlineTemplate);
    auto* outline = obj->GetComponent<MasterOutline>();
    bool inverse = OutlineConfig::InverseOf(*spline->gameObject());
    std::vector<SplineCurve> curves = GameUtility::ToMultiCurves(*spline, inverse);
    outline->Initialize(curves);
    obj->SetActive(false);
    masterOutlineInstances.push_back(outline);
    MergeRect(bound, outline->center, outline->size);
    masterOutlineBounds.push_back(bound);
  }

  BuildDecorations();

  for (const Ref<Spline>& ref : levelInstance->colorSplines) {
    Spline* spline = ref.get();
    if (!spline) continue;
    ColorArea* area = BuildColorArea(*spline);
    MergeRect(bound, area->center, area->size);
    colorAreaBounds.push_back(bound);
  }

  currentMasterOutline = masterOutlineInstances.empty() ? nullptr : masterOutlineInstances[0].get();
  cameraFitInstantly = true;
  int startOutline = 0;
  int startArea = 0;
  // Runs after the outlines and areas are built, because a resume point is checked against their
  // counts and content. The start indexes remain 0 unless this call changes them.
  TakeResumePoint(startOutline, startArea);
  if (replay && levelFingerprint_ != replay->fingerprint) {
    levelReplay->Refuse(LevelReplay::kOtherVersionText);
    return;
  }
  StartRoutine(PlaySequence(startOutline, startArea, false, false));
  if (playUIController) {
    playUIController->SetLevelStart(levelInstance->icon, currentAvatar);
    playUIController->SetLevel(replay ? replay->level : profile.level);
  }
  timeFromLevelStart = static_cast<float>(scene().time().unscaledTime);
  if (captureImageUIController) captureImageUIController->Stop();
  // Watching a replay ends here, so it is not logged as a level start.
  if (replaying_) return;
  AppEventTracker::PushEvent_LevelStatus(profile.level, true, 0.0f);
  AnalyticsService::LogEvent("LevelStatus_Start_" + std::to_string(profile.level));
}

// Clears playBegun_ so that BeginPlay can act once per load, and settles replaying_ and
// replaySkin_ for the rest of it. Without a replay, the running generator supplies the new seed
// before being restarted with that same seed.
void Script::SeedLevel() {
  const InputRecording* replay = levelReplay ? levelReplay->pending() : nullptr;
  replaying_ = replay != nullptr;
  playBegun_ = false;
  replaySkin_ = replay ? replay->skin : 0;
  // The level's own seed, drawn from the run's (or the recorded one): a recording needs only this number
  // to make every random choice of the level again.
  levelSeed_ = replay ? replay->seed : Random::Next();
  Random::Seed(levelSeed_);
}

// Gallery pictures are turned away here, so this path handles regular levels. A level with
// restored progress still reaches BeginPlay, which seeds the generator but then records nothing.
void Script::BeginLevelPlay() {
  if (playBegun_ || drawMode == DrawMode::Gallery) return;
  // A level resumed from an earlier sitting with something done is not recorded: its first part was never
  // seen. A point taken before anything was done (the next level, quit at once) restores nothing.
  const bool restored = resumedFrom && (resumedFrom->outlinesDone > 0 || resumedFrom->outlineInked > 0.0f ||
                                        resumedFrom->stage == LevelResume::kColourStage);
  BeginPlay(false, CurrentProfile().level, restored);
}

// Reseeds the generator for play, then either hands over to the pending replay or opens a new
// recording. Later calls in the same load do nothing, so the generator is not restarted halfway
// through play.
void Script::BeginPlay(bool gallery, std::int32_t index, bool resumed) {
  if (playBegun_) return;
  playBegun_ = true;
  const InputRecording* replay = levelReplay ? levelReplay->pending() : nullptr;
  // Seeded again, as what ran between the level's load and here (a loading screen, or nothing) differs.
  Random::Seed(levelSeed_ ^ kPlaySeedSalt);
  if (replaying_ && replay) {
    levelReplay->BeginPlay();
    return;
  }
  if (!inputRecorder || resumed || !levelInstance) return;
  InputRecording header;
  header.level = index;
  header.gallery = gallery;
  header.picture = levelInstance->gameObject()->name();
  // A gallery picture keeps no resume point, so no fingerprint of its own yet.
  header.fingerprint = gallery ? LevelResume::Fingerprint(DescribeBuiltLevel()) : levelFingerprint_;
  header.avatar = currentPlayerName;
  header.skin = CurrentProfile().currentPencil;
  header.seed = levelSeed_;
  header.screenWidth = static_cast<std::uint32_t>(std::max(1, Screen::width()));
  header.screenHeight = static_cast<std::uint32_t>(std::max(1, Screen::height()));
  inputRecorder->Begin(std::move(header));
}

// Decoration lines reuse the outline template but are completed at once instead of traced, with
// their own material, and stay inactive after building. The sprites are not copied: the list
// refers to renderers the level instance already has.
void Script::BuildDecorations() {
  for (const Ref<Spline>& ref : levelInstance->decorOutlineSplines) {
    Spline* spline = ref.get();
    if (!spline) continue;
    spline->RebuildImmediate();
    GameObject* obj = scene().Instantiate(masterOutlineTemplate);
    auto* outline = obj->GetComponent<MasterOutline>();
    std::vector<SplineCurve> curves = GameUtility::ToMultiCurves(*spline, false);
    outline->Initialize(curves);
    outline->SetLineMaterial(decorOutlineMaterial);
    obj->SetActive(false);
    outline->ForceCompleted();
    decorOutlines.push_back(outline);
  }
  for (const Ref<SpriteRenderer>& ref : levelInstance->decorSpriteRenderers) {
    SpriteRenderer* sprite = ref.get();
    if (!sprite) continue;
    sprite->SetSharedMaterial(decorSpriteMaterial);
    sprite->gameObject()->SetActive(false);
    decorSpriteRenderers.push_back(sprite);
  }
}

void Script::ApplyAreaPoints(ColorArea& area, const GameObject& splineObject) {
  const auto* p = splineObject.GetComponent<ColorAreaPoints>();
  if (!p) return;
  area.startPos = p->startPoint;
  area.SetAreaPoints(p->points);
  area.colorA = p->colorA;
  area.colorB = p->colorB;
  area.colorC = p->colorC;
  // Orders are spread three layers apart: order 0 gives -100 and order 1 gives -97, leaving two
  // layers free between neighbouring areas.
  area.SetLayerOrder(p->order * 3 - 100);
  area.rightColorIndex = p->accurateColorIndex;
}

ColorArea* Script::BuildColorArea(Spline& spline) {
  spline.RebuildImmediate();
  GameObject* obj = scene().Instantiate(colorAreaTemplate);
  auto* area = obj->GetComponent<ColorArea>();
  GameObject* splineObject = spline.gameObject();
  if (splineObject->transform().childCount() > 0) {
    std::vector<std::vector<Vec2>> polygons;
    polygons.push_back(GameUtility::GetSampleVector2Positions(spline, false));
    for (GameObject* child : splineObject->transform().children()) {
      auto* childSpline = child->GetComponent<Spline>();
      if (!childSpline) continue;
      childSpline->RebuildImmediate();
      polygons.push_back(GameUtility::GetSampleVector2Positions(*childSpline, false));
    }
    area->Initialize(polygons, levelInstance->useColorBound);
  } else {
    area->Initialize(GameUtility::GetSampleVector2Positions(spline, false), levelInstance->useColorBound);
  }
  // Only an area with ColorAreaPoints becomes playable; the others are disabled but still listed,
  // so ClearLevel can destroy them.
  if (splineObject->GetComponent<ColorAreaPoints>()) {
    ApplyAreaPoints(*area, *splineObject);
    colorAreaInstances.push_back(area);
  } else {
    area->SetEnabled(false);
    unusedColorAreaInstances.push_back(area);
  }
  obj->SetActive(false);
  return area;
}

// Tears down the level and the objects built from it, but not the pencil, which GetPencilInstance
// replaces itself. A second call finds no level and empty lists and does nothing.
void Script::ClearLevel() {
  if (levelInstance) {
    scene().DestroyImmediate(levelInstance->gameObject());
    levelInstance.reset();
  }
  auto destroyAll = [this](auto& list) {
    for (auto& ref : list)
      if (ref) scene().Destroy(ref->gameObject());
    list.clear();
  };
  destroyAll(masterOutlineInstances);
  destroyAll(colorAreaInstances);
  destroyAll(unusedColorAreaInstances);
  destroyAll(decorOutlines);
  // These renderers came from the level instance destroyed above, so the references are just
  // forgotten.
  decorSpriteRenderers.clear();
  colorAreaBounds.clear();
  masterOutlineBounds.clear();
}

// Returns the first template with exactly this name, instantiated, or null when there is none;
// LoadLevel answers null by refusing the replay.
LevelController* Script::GetNamedLevelInstance(const std::string& picture) {
  if (!levelCollection) return nullptr;
  for (const Prefab& prefab : levelCollection->levelTemplates) {
    if (prefab.name != picture) continue;
    GameObject* obj = scene().Instantiate(prefab);
    return obj ? obj->GetComponent<LevelController>() : nullptr;
  }
  return nullptr;
}

// The gallery argument counts only when isChoosenGallery is true; otherwise the profile's level
// number picks the template. Null means no collection, no template, or an object without a
// LevelController.
LevelController* Script::GetLevelInstance(int gallery, bool isChoosenGallery) {
  if (!levelCollection) return nullptr;
  const Prefab* prefab = nullptr;
  if (isChoosenGallery) {
    prefab = levelCollection->GetLevelTemplate(gallery, true);
  } else {
    prefab = levelCollection->GetLevelTemplate(CurrentProfile().level, false);
    // A level number below 1 has no template (only the developer field can make one): play level 1.
    if (!prefab) prefab = levelCollection->GetLevelTemplate(1, false);
  }
  if (!prefab) return nullptr;
  GameObject* obj = scene().Instantiate(*prefab);
  return obj ? obj->GetComponent<LevelController>() : nullptr;
}

// The old pencil is destroyed and the reference reset before the templates are checked, so with no
// templates pencilInstance ends up null rather than referring to the old pencil.
void Script::GetPencilInstance() {
  if (PencilController* existing = scene().FindFirst<PencilController>(true)) {
    scene().DestroyImmediate(existing->gameObject());
  }
  pencilInstance.reset();
  if (pencilTemplates.empty()) return;
  int skin = replaying_ ? replaySkin_ : CurrentProfile().currentPencil;
  // A stored skin index the build no longer has falls back to the first skin.
  if (skin < 0 || skin >= static_cast<int>(pencilTemplates.size())) skin = 0;
  GameObject* obj = scene().Instantiate(pencilTemplates[static_cast<std::size_t>(skin)]);
  pencilInstance = obj ? obj->GetComponent<PencilController>() : nullptr;
}

// Passes the chosen button to the pencil, or -1 while the option is off. The values are read at
// the time of the call, so a change of colour, button or option needs another call.
void Script::ApplyColourAid() {
  if (!pencilInstance) return;
  const int button = OptionSettings::colourAidEnabled ? pencilButton_ : -1;
  pencilInstance->SetSymbol(button, currentColor, PlayUIController::InkOn(currentColor));
}

// A fresh pencil knows nothing of the old one's state, so mode, colour and colour aid are applied
// again, and it is placed at the current outline's position.
void Script::ReloadPencilInstance() {
  GetPencilInstance();
  if (pencilInstance) {
    pencilInstance->SetMode(drawMode);
    pencilInstance->SetColor(currentColor);
    ApplyColourAid();
    if (currentMasterOutline) pencilInstance->SetPosition(currentMasterOutline->GetCurrentPosition());
  }
  if (playUIController) playUIController->SetNotificationSkinPen(CurrentProfile().isNotifySkin);
}

// Uses the named avatar when the folder has it; an empty or unknown name gets a random one. A
// found name takes no random draw, so the generator then stands differently than after a random
// pick, until BeginPlay seeds it again.
void Script::SetAvatarPlayer(const std::string& name) {
  std::vector<ResourceFolders::File> files = ResourceFolders::List("Avatar", ".svg");
  if (files.empty()) return;
  auto named = std::find_if(files.begin(), files.end(), [&](const ResourceFolders::File& f) { return f.name == name; });
  int pick = named != files.end() && !name.empty() ? static_cast<int>(named - files.begin())
                                                  : Random::Range(0, static_cast<int>(files.size()));
  const ResourceFolders::File& file = files[static_cast<std::size_t>(pick)];
  std::string error;
  SpritePtr sprite = Assets::LoadSpriteFile(file.path, 100.0f, {0.5f, 0.5f}, error);
  // On failure the previous avatar and its name both stay, so currentPlayerName, which goes into a
  // recording's header, still matches currentAvatar.
  if (!sprite) {
    Log::Warning("Avatar " + file.path.string() + ": " + error);
    return;
  }
  sprite->name = file.name;
  currentPlayerName = file.name;
  currentAvatar = sprite;
}

}  // namespace db
