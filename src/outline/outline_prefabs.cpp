#include "outline/outline_prefabs.h"

#include "outline/colour_symbol.h"
#include "outline/dot_line_generator.h"
#include "outline/line_mark.h"
#include "outline/master_outline.h"
#include "outline/pencil_controller.h"
#include "outline/sub_outline.h"
#include "platform/media/assets.h"

namespace db {

std::string PencilPrefabName(int skinIndex) { return "Pencil" + std::to_string(skinIndex); }

AnimationCurve OutlineAssets::DefaultShowScaleCurve() {
  return AnimationCurve({{0.0f, 0.0f, 0.0f, 3.0f}, {0.6f, 1.15f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
}

AnimationCurve OutlineAssets::DefaultHideScaleCurve() {
  return AnimationCurve({{0.0f, 0.0f, 0.0f, -0.8f}, {0.3f, -0.12f, 0.0f, 0.0f}, {1.0f, 1.0f, 2.5f, 0.0f}});
}

namespace {

// The colour-blind aid's badge on the pencil: its disc's width, and how far up the pencil from the tip
// its centre sits, in the pencil's units (the skins are 40 × 50 units, their wood 9 units wide).
constexpr float kBadgeSize = 9.0f;
constexpr float kBadgeAlongAxis = 15.0f;
constexpr Rgba kBadgeEdge{0.17f, 0.11f, 0.24f, 1.0f};

SpriteRenderer* AddSprite(GameObject* obj, const SpritePtr& sprite, int order) {
  auto* r = obj->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  return r;
}

// Stroke object at the origin (its points are world coordinates), child 0 the guide, then the two dots.
// The ink is as wide as the guide's dots, so it covers them instead of running beaded between them, and
// the two dots are round caps of the ink's width and colour, so strokes meet without a seam or a ring.
GameObject* BuildSubOutline(Scene& scene, GameObject* parent, const OutlineAssets& a) {
  GameObject* root = scene.CreateObject(kSubOutlinePrefab, parent);
  auto* line = root->AddComponent<LineRenderer>();
  line->SetSharedMaterial(a.inkMaterial);
  line->sortingOrder = kInkOrder;

  GameObject* guide = scene.CreateObject("DotLine", root);
  guide->AddComponent<MeshFilter>();
  auto* guideRenderer = guide->AddComponent<MeshRenderer>();
  guideRenderer->SetSharedMaterial(a.guideMaterial);
  guideRenderer->sortingOrder = kGuideDotsOrder;
  guide->AddComponent<DotLineGenerator>()->radius = kGuideDotRadius;

  GameObject* start = scene.CreateObject("StartDot", root);
  GameObject* end = scene.CreateObject("EndDot", root);
  GameObject* ribbon = scene.CreateObject("InkRibbon", root);
  ribbon->AddComponent<MeshFilter>();
  auto* stroke = root->AddComponent<SubOutline>();
  stroke->radius = kInkWidth;
  stroke->inkRibbon = ribbon->AddComponent<MeshRenderer>();
  stroke->startDot = AddSprite(start, a.strokeDotSprite, kStrokeDotsOrder);
  stroke->endDot = AddSprite(end, a.strokeDotSprite, kStrokeDotsOrder);
  const float cap = a.strokeDotSprite ? kInkWidth / a.strokeDotSprite->worldSize().x : 1.0f;
  for (SpriteRenderer* dot : {stroke->startDot.get(), stroke->endDot.get()}) {
    dot->SetSharedMaterial(a.inkMaterial);
    dot->transform().localScale = {cap, cap, 1.0f};
  }
  return root;
}

GameObject* BuildLineMark(Scene& scene, GameObject* parent, const char* name, const SpritePtr& outer,
                          const SpritePtr& inner, const OutlineAssets& a) {
  GameObject* root = scene.CreateObject(name, parent);
  AddSprite(root, outer, kLineMarkOrder);
  GameObject* in = scene.CreateObject("In", root);
  auto* mark = root->AddComponent<LineMark>();
  mark->spriteRendererIn = AddSprite(in, inner, kLineMarkOrder + 1);
  mark->showScaleCurve = a.showScaleCurve;
  mark->hideScaleCurve = a.hideScaleCurve;
  return root;
}

AudioSource* AddLoop(GameObject* obj, const AudioClipPtr& clip, AudioMixerGroup* group) {
  auto* s = obj->AddComponent<AudioSource>();
  s->clip = clip;
  s->loop = true;
  s->outputAudioMixerGroup = group;
  return s;
}

// Pencil object → translation pivot (moved, scaled) → rotation pivot (turned) → body and tip sprites;
// the hide point is a sibling of the translation pivot so it stays put while the pencil moves.
GameObject* BuildPencil(Scene& scene, GameObject* parent, const PencilSkinAssets& skin, int index,
                        const OutlineAssets& a) {
  GameObject* root = scene.CreateObject(PencilPrefabName(index), parent);
  GameObject* move = scene.CreateObject("TranslationPivot", root);
  GameObject* turn = scene.CreateObject("RotationPivot", move);
  GameObject* body = scene.CreateObject("Body", turn);
  GameObject* tip = scene.CreateObject("Tip", turn);
  GameObject* hide = scene.CreateObject("HidePoint", root);
  hide->transform().localPosition = a.pencilHidePoint;
  AddSprite(body, skin.body, kPencilOrder);
  auto* pencil = root->AddComponent<PencilController>();
  pencil->translationPivot = move;
  pencil->rotationPivot = turn;
  pencil->hidePoint = hide;
  pencil->tipRenderer = AddSprite(tip, skin.tip, kPencilOrder + 1);
  // The badge sits on the wood just above the sharpened cone, along the pencil's drawn axis (the skins
  // lean 35° from upright, the tip at the pivot).
  GameObject* badge = scene.CreateObject("ColourAid", turn);
  badge->transform().localPosition = {kBadgeAlongAxis * 0.5736f, kBadgeAlongAxis * 0.8192f, 0.0f};
  const float spriteSize = a.badgeDisc ? a.badgeDisc->worldSize().x : 1.0f;
  const float s = kBadgeSize / (0.66f * spriteSize);  // the disc fills 66 % of its sprite
  badge->transform().localScale = {s, s, 1.0f};
  AddSprite(scene.CreateObject("Edge", badge), a.badgeEdge, kPencilOrder + 2)->color = kBadgeEdge;
  pencil->symbolDisc = AddSprite(scene.CreateObject("Disc", badge), a.badgeDisc, kPencilOrder + 3);
  GameObject* shape = scene.CreateObject("Shape", badge);
  shape->transform().localScale = {0.58f, 0.58f, 1.0f};
  pencil->symbolShape = AddSprite(shape, a.colourSymbols[0], kPencilOrder + 4);
  pencil->symbolSprites = a.colourSymbols;
  pencil->symbolBadge = badge;
  badge->SetActive(false);
  pencil->lineSFX = AddLoop(root, a.lineSound, a.effectGroup);
  pencil->colorSFX = AddLoop(root, a.colorSound, a.effectGroup);
  // Lifted, the tip stays on the end of the ink it drew.
  pencil->liftOffset = 0.0f;
  return root;
}

}  // namespace

OutlineAssets OutlineAssetsFromStore(const std::vector<std::string>& skinNames, MaterialPtr guideMaterial,
                                     AudioMixerGroup* effectGroup) {
  OutlineAssets a;
  a.inkMaterial = std::make_shared<Material>(ShaderKind::InkLine, "Ink");
  a.inkMaterial->SetMainColor({0.1f, 0.1f, 0.1f, 1.0f});
  if (!guideMaterial) {
    guideMaterial = std::make_shared<Material>(ShaderKind::UnlitTexture, "GuideDots");
    guideMaterial->SetMainColor({0.6f, 0.6f, 0.6f, 1.0f});
    if (SpritePtr dot = Assets::GetSprite("guide_dot")) guideMaterial->SetMainTexture(dot->texture);
  }
  a.guideMaterial = std::move(guideMaterial);
  a.strokeDotSprite = Assets::GetSprite("ink_dot");
  a.startMarkSprite = Assets::GetSprite("mark_start");
  a.startMarkInnerSprite = Assets::GetSprite("mark_start_inner");
  a.endMarkSprite = Assets::GetSprite("mark_end");
  a.endMarkInnerSprite = Assets::GetSprite("mark_end_inner");
  SpritePtr tip = Assets::GetSprite("pencil_tip");
  for (const std::string& name : skinNames) a.pencilSkins.push_back({Assets::GetSprite("pencil_skin_" + name), tip});
  a.badgeDisc = Assets::GetSprite(ColourSymbol::SpriteName(0, false));
  a.badgeEdge = Assets::GetSprite(ColourSymbol::SpriteName(0, true));
  for (int i = 0; i < 3; ++i) a.colourSymbols[static_cast<std::size_t>(i)] = Assets::GetSprite(ColourSymbol::SpriteName(i, false));
  a.lineSound = Assets::GetSound("pencil_line");
  a.colorSound = Assets::GetSound("colour_scribble");
  a.effectGroup = effectGroup;
  return a;
}

void RegisterOutlinePrefabs(Scene& scene, const OutlineAssets& assets) {
  scene.RegisterPrefab({kMasterOutlinePrefab, [](Scene& s, GameObject* parent) {
                          GameObject* root = s.CreateObject(kMasterOutlinePrefab, parent);
                          auto* outline = root->AddComponent<MasterOutline>();
                          if (const Prefab* stroke = s.FindPrefab(kSubOutlinePrefab)) outline->subOutlineTemplate = *stroke;
                          return root;
                        }});
  scene.RegisterPrefab({kSubOutlinePrefab, [assets](Scene& s, GameObject* parent) {
                          return BuildSubOutline(s, parent, assets);
                        }});
  scene.RegisterPrefab({kStartLineMarkPrefab, [assets](Scene& s, GameObject* parent) {
                          return BuildLineMark(s, parent, kStartLineMarkPrefab, assets.startMarkSprite,
                                               assets.startMarkInnerSprite, assets);
                        }});
  scene.RegisterPrefab({kEndLineMarkPrefab, [assets](Scene& s, GameObject* parent) {
                          return BuildLineMark(s, parent, kEndLineMarkPrefab, assets.endMarkSprite,
                                               assets.endMarkInnerSprite, assets);
                        }});
  for (int i = 0; i < static_cast<int>(assets.pencilSkins.size()); ++i) {
    scene.RegisterPrefab({PencilPrefabName(i), [assets, i](Scene& s, GameObject* parent) {
                            return BuildPencil(s, parent, assets.pencilSkins[static_cast<std::size_t>(i)], i,
                                               assets);
                          }});
  }
}

}  // namespace db
