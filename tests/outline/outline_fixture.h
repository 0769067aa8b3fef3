// A scene with the outline templates registered and a clock that steps like the game's.
#pragma once

#include <vector>

#include "outline/master_outline.h"
#include "outline/outline_prefabs.h"
#include "platform/core/frame_loop.h"
#include "platform/render/render.h"

namespace db::testing {

class OutlineScene {
 public:
  // The assets are filled in before the templates are registered from them, so this order has to
  // stay.
  OutlineScene() {
    assets.inkMaterial = std::make_shared<Material>(ShaderKind::InkLine, "Ink");
    assets.guideMaterial = std::make_shared<Material>(ShaderKind::UnlitTexture, "Guide");
    assets.strokeDotSprite = Sprite::Create("dot", "dot.svg", 64, 64);
    assets.startMarkSprite = Sprite::Create("start", "start.svg", 64, 64);
    assets.startMarkInnerSprite = Sprite::Create("start_in", "start_in.svg", 64, 64);
    assets.endMarkSprite = Sprite::Create("end", "end.svg", 64, 64);
    assets.endMarkInnerSprite = Sprite::Create("end_in", "end_in.svg", 64, 64);
    // There is a single skin, so only PencilPrefabName(0) gets a template; the prefab tests rely
    // on index 1 not being found.
    assets.pencilSkins = {{Sprite::Create("pencil", "pencil.svg", 64, 256), Sprite::Create("tip", "tip.svg", 64, 64)}};
    assets.lineSound = std::make_shared<AudioClip>();
    assets.lineSound->name = "line";
    assets.colorSound = std::make_shared<AudioClip>();
    assets.colorSound->name = "color";
    RegisterOutlinePrefabs(scene(), assets);
  }

  Scene& scene() { return loop.scene(); }
  void Frames(int n) { loop.RunFrames(n); }
  // Runs frames of 1/60 s until at least `seconds` have passed.
  void Seconds(float seconds) { loop.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  // Sets up the component by hand, so subOutlineTemplate has to be assigned before Initialize,
  // which builds one stroke per curve from it. Callers do not own the returned pointer.
  MasterOutline* MakeOutline(const std::vector<SplineCurve>& curves) {
    GameObject* obj = scene().CreateObject("Outline");
    auto* outline = obj->AddComponent<MasterOutline>();
    outline->subOutlineTemplate = *scene().FindPrefab(kSubOutlinePrefab);
    outline->Initialize(curves);
    return outline;
  }

  // Declared before the loop, and therefore destroyed after the scene that uses these materials,
  // sprites and clips.
  OutlineAssets assets;
  FrameLoop loop;
};

// Ink progress as a fraction of the stroke's length: 30 units of a 100 unit stroke read 0.3, and a
// completed stroke can read slightly above 1.
inline float DrawUV(const SubOutline& s) { return s.material->GetFloat(SubOutline::shaderId_DrawUVDistance()); }

}  // namespace db::testing
