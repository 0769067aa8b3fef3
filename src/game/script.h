// The game controller: the one component of the play scene that owns the current level. It starts the
// scene (profile, loading screen, camera, HUD wiring, music), builds a level from its template (outlines,
// colour areas, decorations, camera bounds), runs the staged play sequence (trace every outline, then
// colour every area), turns touches into ink and paint every frame, and wins and moves between levels.
// The HUD and panels never call it directly: they expose callbacks that it sets at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/level_resume.h"
#include "platform/render/render.h"
#include "platform/core/routines.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class AudioSource;
class CameraMotion;
class CaptureImageUIController;
class ColorArea;
class CoolEffect;
class GalleryPopup;
class InputField;
class InputRecorder;
class LevelReplay;
class LevelCollection;
class LevelController;
class LineMark;
class LoadingController;
class MasterOutline;
class PencilController;
class PlayUIController;
class RatePopup;
class Spline;

class Script : public Component {
 public:
  // ---- set in the scene ----
  Ref<CaptureImageUIController> captureImageUIController;
  Ref<CameraMotion> cameraMotion;
  Ref<Camera> mainCamera;
  MaterialPtr dotMaterial;
  MaterialPtr colorDrawMaterial;
  MaterialPtr textureDrawMaterial;
  MaterialPtr decorOutlineMaterial;
  MaterialPtr decorSpriteMaterial;
  Ref<PencilController> pencilInstance;  // code
  Ref<CoolEffect> coolEffect;
  std::shared_ptr<const LevelCollection> levelCollection;
  Ref<LevelController> levelInstance;  // code
  Ref<LineMark> startLineMark;
  Ref<LineMark> endLineMark;
  Prefab masterOutlineTemplate;
  Prefab colorAreaTemplate;
  Ref<AudioSource> musicSFX;
  Ref<AudioSource> popSFX;
  Ref<PlayUIController> playUIController;
  Ref<RatePopup> ratePopup;
  Ref<LoadingController> loadingController;
  std::vector<Prefab> pencilTemplates;  // one per skin, indexed by the profile's currentPencil
  Ref<GalleryPopup> galleryPopup;
  Ref<InputField> chooseLevelInput;  // developer builds only
  Ref<InputRecorder> inputRecorder;  // records each regular level for its time-lapse
  Ref<LevelReplay> levelReplay;      // plays a recorded level instead of the player's touches

  // ---- maintained by code ----
  Ref<MasterOutline> currentMasterOutline;
  Ref<ColorArea> currentColorArea;
  std::int32_t _currentMasterOutlineIndex = 0;
  std::int32_t _currentColorAreaIndex = 0;
  SpritePtr currentAvatar;
  std::string currentPlayerName;
  std::vector<Ref<MasterOutline>> masterOutlineInstances;
  std::vector<Vec4> masterOutlineBounds;
  std::vector<Ref<ColorArea>> colorAreaInstances;
  std::vector<Vec4> colorAreaBounds;
  std::vector<Ref<ColorArea>> unusedColorAreaInstances;
  std::vector<Ref<MasterOutline>> decorOutlines;
  std::vector<Ref<SpriteRenderer>> decorSpriteRenderers;
  DrawMode drawMode = DrawMode::Line;
  Vec4 currentBound;
  float timeFromLevelStart = 0.0f;
  bool showRate = false;
  Rgba currentColor{0.0f, 0.0f, 0.0f, 0.0f};
  std::int32_t levelGallery = 0;
  bool isSetPattern = false;
  std::int32_t shaderId_Color;
  bool canDraw = false;
  bool outlineCompleted = false;
  bool colorAreaCompleted = false;
  float currentLineDrawDistance = 0.0f;
  bool endMarkShown = false;
  bool checkOutlineDrawMatch = false;
  float drawSpeed = 0.0f;
  Vec2 pencilTargetPosition;
  Vec2 previousTouchPosition;
  std::int32_t touchFrameIndex = 0;
  bool cameraFitInstantly = false;
  bool vibrateOnPecilContact = true;
  bool vibrateOnLineCompleted = true;
  // The stored resume point applied at this level's start, and why one was dropped instead (empty when
  // none was or when it fitted).
  std::optional<LevelResume> resumedFrom;
  std::string resumeDropped;
  std::vector<std::string> resumePartsDropped;  // the parts of a fitting point dropped, and why
  // The album entry (profile/album.h) recorded by the last win; 0 before one. Its thumbnail is drawn by
  // the app after the win's frame; a recording of the level is attached to it by this id.
  std::int64_t albumEntryId = 0;

  // ---- constants of the touch loop and the sequence ----
  static constexpr float kColorDragGain = 1.25f;
  static constexpr float kColorFollowRate = 10.0f;
  static constexpr float kColorDabLength = 0.1f;
  static constexpr float kLineReleaseSpeed = 15.0f;
  static constexpr float kLineAcceleration = 300.0f;
  static constexpr float kLineMaxSpeed = 60.0f;
  static constexpr float kEndMarkDistance = 7.0f;
  static constexpr float kEndMarkDelay = 0.3f;
  static constexpr float kFinishRadius = 8.0f;
  static constexpr float kFinishMinLength = 8.0f;
  static constexpr float kCameraFitDuration = 0.5f;
  static constexpr float kDrawEnableDelay = 0.6f;
  static constexpr float kColorPencilScale = 1.35f;
  // While the player inks or scribbles, the resume point is written once the finger lifts, at most
  // this often, and every kProgressSaveWhileHeld seconds while the finger stays down.
  static constexpr float kProgressSaveAfterLift = 1.0f;
  static constexpr float kProgressSaveWhileHeld = 5.0f;

  Script();

  std::int32_t currentMasterOutlineIndex() const { return _currentMasterOutlineIndex; }
  void SetCurrentMasterOutlineIndex(std::int32_t v) { _currentMasterOutlineIndex = v; }
  std::int32_t currentColorAreaIndex() const { return _currentColorAreaIndex; }
  void SetCurrentColorAreaIndex(std::int32_t v) { _currentColorAreaIndex = v; }

  // ---- start-up and level building ----
  void Start() override;
  static void OnAnalyticsReady();
  void LoadLevel();
  void ClearLevel();
  LevelController* GetLevelInstance(int levelGallery, bool isChoosenGallery);
  // The regular level whose template is named `picture` (a recorded level), or nullptr.
  LevelController* GetNamedLevelInstance(const std::string& picture);
  void GetPencilInstance();
  void ReloadPencilInstance();
  // Puts the chosen button's shape on the pencil while the colour-blind aid is on, and takes it off
  // otherwise (and while tracing).
  void ApplyColourAid();
  // A random avatar, or the one named `name` when the avatars have it.
  void SetAvatarPlayer(const std::string& name = {});

  // ---- the staged play sequence ----
  Routine PlaySequence(int startOutlineIndex, int startColorAreaIndex, bool callFromReset, bool isBackPreviewStage);
  void OnColorChoosen(Rgba color, int index);
  Routine ActiveDrawDelayed(float delayed);
  void OnDrawColorDone();
  void BackToPreviewStage();
  // Stores where the player is in a regular level (nothing in the gallery, once the level is won, or in
  // a replay).
  void SaveResumePoint();
  // The level on screen is a recorded one being replayed: nothing it does is kept, no ads, no prompts.
  bool replaying() const;
  // The built level's content fingerprint (see LevelResume::Fingerprint).
  const std::string& levelFingerprint() const { return levelFingerprint_; }
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // ---- gallery play ----
  void LoadLevelGallery(int levelGallery, int stepBegin);
  Routine PlaySequenceGallery(int startOutlineIndex, int startColorAreaIndex, bool callFromReset,
                              bool isBackPreviewStage);
  void FitCameraGallery(Vec2 position, int targetOrthographicSize);

  // ---- the touch loop ----
  void Update() override;
  void Vibrate();
  void FitCamera(Vec4 bound, bool playState, bool isGallery);

  // ---- completion and navigation ----
  void OnWin();
  // Adds the win to the album and keeps its id in albumEntryId.
  void RecordWinInAlbum(float accuracy);
  void NextLevel();
  void ReplayLevel();
  void SkipLevel();
  void ChooseLevel();
  void ReloadLevel();
  // Watches the time-lapse of the level just won, from its win card, at `speed` (1, 4 or 16). False with
  // `why` when there is none to watch.
  bool WatchLevel(int speed, std::string& why);
  // Watches the time-lapse kept with album entry `id`; the game loads again as it is now once it ends.
  // False with `why` (and a line on the screen when its bytes cannot be read) when it cannot start.
  bool WatchAlbumEntry(std::int64_t id, int speed, std::string& why);

  // The win card's accuracy: the share of `right` among `total` areas, clamped to 0..1 (0 without areas),
  // and its text, the share in percent rounded up and followed by " % ".
  static float Accuracy(int right, int total);
  static std::string AccuracyText(float accuracy);

  // The level the developer field asks for: its decimal integer, at least 1; false when it is not one.
  static bool ParseLevelField(const std::string& text, int& level);

 private:
  // Copies the area data of a colour spline into its area, as at level load.
  static void ApplyAreaPoints(ColorArea& area, const GameObject& splineObject);
  // Builds one area from a colour spline (and its child polygons) and files it as used or unused.
  ColorArea* BuildColorArea(Spline& spline);
  void BuildDecorations();
  // Makes area `index` the current one, drawing off and not confirmed; nullptr when it is gone.
  ColorArea* SelectArea(int index);
  // Colours the current area, in a level or in the gallery: masks it for painting, sends the pencil
  // away, frames it and offers its colours (the buttons in a level; in the gallery colour A is chosen
  // for the player), asks for an interstitial at `interstitialPlacement` unless it is empty, then waits
  // for the scribbles to cover the area, shows the done button and waits for the player to confirm.
  Routine ColourSelectedArea(bool callFromReset, std::string_view interstitialPlacement);
  // Shows an area finished in the colour of button `colourIndex` (0..2): filled, no pattern, not masked,
  // and counted right or wrong for the card.
  static void ShowAreaColoured(ColorArea& area, int colourIndex);
  // The text the level's content fingerprint is taken of: its outlines' ends and its areas' colours.
  std::string DescribeBuiltLevel() const;
  // Reads the stored resume point and keeps it for the play sequence when it fits the built level;
  // drops it with a log line when it does not. Returns the outline and area the sequence starts at.
  void TakeResumePoint(int& startOutline, int& startArea);
  // Shows the restored outlines traced and, in the colour stage, the restored areas coloured.
  void ApplyResumedOutlines(int count);
  void ApplyResumedAreas();
  // Leaves the regular level's resume point as stored: nothing played from here on writes over it.
  void ForgetLevelResume();
  // Lets go of the resume point waiting to be applied and of the progress not yet stored.
  void DropPendingResume();
  // The level's play begins (the loading screen has gone): the random source is seeded again from the
  // level's seed, and the recorder (or the replay) counts frames from here.
  void BeginLevelPlay();
  // The same for a level or gallery picture `index`: a `resumed` one, with something already done, is
  // not recorded.
  void BeginPlay(bool gallery, std::int32_t index, bool resumed);
  // Takes up the recording being replayed, if any, and seeds the random source for the level to load.
  void SeedLevel();
  // Shows the decoration outlines and sprites, the sprites fading in, as the colour stage begins.
  void FadeInDecorations();
  // Shows every area of the level, used and unused, as the colouring begins.
  void ShowAreas();
  void RestartAction();
  void UpdateColorStage();
  void UpdateLineStage();
  // Writes the resume point when the player has inked or scribbled since it was last written, at the
  // throttled rate above.
  void StoreProgressWhileDrawing(bool drew);

  std::vector<int> areaChoices_;  // the button chosen for each area of the level; -1 none yet
  int pencilButton_ = -1;         // the colour button whose colour the pencil carries; -1 while tracing
  std::optional<LevelResume> pendingResume_;  // taken at load, applied as the sequence reaches it
  int pendingChoice_ = -1;        // a restored colour choice for the first area coloured
  float pendingInked_ = 0.0f;     // the restored inked length of the first outline traced
  std::vector<std::vector<Vec2>> pendingStrokes_;  // the restored strokes of the first area coloured
  std::vector<int> pendingReached_;                // and its coverage points reached
  bool progressUnsaved_ = false;  // inked or scribbled since the resume point was last written
  double progressSavedAt_ = 0.0;  // game time of that write
  std::string levelFingerprint_;
  bool levelWon_ = false;
  bool replaying_ = false;
  bool playBegun_ = false;
  int replaySkin_ = 0;
  std::uint32_t levelSeed_ = 0;
  static constexpr std::uint32_t kPlaySeedSalt = 0x5BD1E995u;
};

}  // namespace db
