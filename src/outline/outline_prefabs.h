// The named templates of outline drawing that the play-scene builder registers: the stroke with its
// guide child, one pencil per skin, and the start and end marks. Art, materials and sounds are passed in.
#pragma once

#include <array>

#include <string>
#include <vector>

#include "platform/media/audio.h"
#include "platform/core/ease.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"

namespace db {

// Template names.
inline constexpr const char* kMasterOutlinePrefab = "MasterOutline";  // an outline, its stroke template set
inline constexpr const char* kSubOutlinePrefab = "SubOutline";
inline constexpr const char* kStartLineMarkPrefab = "StartLineMark";
inline constexpr const char* kEndLineMarkPrefab = "EndLineMark";
// "Pencil0", "Pencil1", ... in skin order.
std::string PencilPrefabName(int skinIndex);

// Sorting orders above the colour areas (which use -100 and up, three per area).
inline constexpr int kGuideDotsOrder = 100;
inline constexpr int kInkOrder = 101;
inline constexpr int kStrokeDotsOrder = 102;
// The guide's dots are drawn in a quad of twice this half-side (the dot art fills about 15/16 of it), and
// the ink is as wide as the dots, so it covers them.
inline constexpr float kGuideDotRadius = 1.5f;
inline constexpr float kInkWidth = 3.0f;
inline constexpr int kLineMarkOrder = 110;
inline constexpr int kPencilOrder = 120;

struct PencilSkinAssets {
  SpritePtr body;  // drawn with its pivot on the point of the pencil, leaning up and right
  SpritePtr tip;   // the coloured tip over the body, same pivot
};

struct OutlineAssets {
  MaterialPtr inkMaterial;      // InkLine; every stroke draws with its own copy
  MaterialPtr guideMaterial;    // the guide dots' shared material (the game fades its "_Color")
  SpritePtr strokeDotSprite;    // the start and end dots of a stroke
  SpritePtr startMarkSprite;    // outer (scaled) and inner (faded) sprites of the marks
  SpritePtr startMarkInnerSprite;
  SpritePtr endMarkSprite;
  SpritePtr endMarkInnerSprite;
  AnimationCurve showScaleCurve = DefaultShowScaleCurve();
  AnimationCurve hideScaleCurve = DefaultHideScaleCurve();
  std::vector<PencilSkinAssets> pencilSkins;  // one pencil template per entry
  // The colour-blind aid's badge on the pencil: a disc ("symbol_circle") with its outline
  // ("symbol_circle_edge"), and the shapes of the three colour buttons.
  SpritePtr badgeDisc, badgeEdge;
  std::array<SpritePtr, 3> colourSymbols;
  AudioClipPtr lineSound;                      // looped while the pencil is on the paper tracing
  AudioClipPtr colorSound;                     // looped while it scribbles colour
  AudioMixerGroup* effectGroup = nullptr;      // the mixer group of both sounds
  // Off the picture and out of every view the camera takes, the zoomed-out win card included.
  Vec3 pencilHidePoint{420.0f, -620.0f, 0.0f};  // relative to the pencil object

  // Grows past full size and settles back.
  static AnimationCurve DefaultShowScaleCurve();
  // Swells a little, then shrinks away.
  static AnimationCurve DefaultHideScaleCurve();
};

// The game's art and sounds from the asset store (sprites "ink_dot", "guide_dot", "mark_start",
// "mark_start_inner", "mark_end", "mark_end_inner", "pencil_tip", one "pencil_skin_<name>" per entry
// of `skinNames` and the colour-blind aid's shapes; sounds "pencil_line" and "colour_scribble"), with a near-black ink material. Without
// `guideMaterial` a grey guide material showing "guide_dot" is made; pass the scene's shared dot material
// when the game fades it.
OutlineAssets OutlineAssetsFromStore(const std::vector<std::string>& skinNames, MaterialPtr guideMaterial = nullptr,
                                     AudioMixerGroup* effectGroup = nullptr);

// Registers every template above with `scene`. Missing art leaves the renderer without a sprite (or on
// its kind's default material); the objects and components are built all the same.
void RegisterOutlinePrefabs(Scene& scene, const OutlineAssets& assets);

}  // namespace db
