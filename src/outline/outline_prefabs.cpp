#include "outline/outline_prefabs.h"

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
