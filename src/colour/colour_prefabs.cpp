/*
 * Makes the materials for the colour areas and registers a factory that assembles an area object
 * from them. The materials are made once and every area built from the template points at the same
 * ones, so a tint set on one of them shows in all those areas. MakeColourAssets has to run first,
 * since its result is what RegisterColourPrefabs takes.
 */
#include "colour/colour_prefabs.h"

#include <memory>

#include "colour/color_area.h"

namespace db {

namespace {

// Returns the renderer so that the factory can wire it into the ColorArea; the mesh slot sits
// beside it on the same object.
MeshRenderer* AddMeshSlot(GameObject* obj, const MaterialPtr& material) {
  obj->AddComponent<MeshFilter>();
  auto* r = obj->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(material);
  return r;
}

}  // namespace

ColourAssets MakeColourAssets(std::shared_ptr<Texture> brush, std::shared_ptr<Texture> patternTile,
                              MaterialPtr liveScribbleMaterial, MaterialPtr drawMaterial) {
  ColourAssets a;
  a.colorMaterial = std::make_shared<Material>(ShaderKind::UnlitTexture, "ColorArea");
  a.colorStencilMaskMaterial = std::make_shared<Material>(ShaderKind::Mask, "ColorArea mask");
  a.patternMaterial = std::make_shared<Material>(ShaderKind::Pattern, "ColorArea pattern");
  a.patternMaterial->SetMainTexture(std::move(patternTile));
  a.drawMaterial = drawMaterial ? std::move(drawMaterial) : std::make_shared<Material>(ShaderKind::Draw, "Bake");
  // A brush already set on a passed material is kept. The pointer is not moved here because the
  // live scribble material below may need the same image.
  if (!a.drawMaterial->mainTexture()) a.drawMaterial->SetMainTexture(brush);
  a.liveScribbleMaterial = liveScribbleMaterial ? std::move(liveScribbleMaterial)
                                                : std::make_shared<Material>(ShaderKind::UnlitTexture, "Scribble");
  if (!a.liveScribbleMaterial->mainTexture()) a.liveScribbleMaterial->SetMainTexture(brush);
  return a;
}

void RegisterColourPrefabs(Scene& scene, const ColourAssets& assets) {
  // The assets are captured by value: the factory holds its own shared pointers, so the caller's
  // struct may go away after registration.
  scene.RegisterPrefab({kColorAreaPrefab, [assets](Scene& s, GameObject* parent) {
                          GameObject* root = s.CreateObject(kColorAreaPrefab, parent);
                          MeshRenderer* areaRenderer = AddMeshSlot(root, assets.colorMaterial);
                          GameObject* pattern = s.CreateObject("Pattern", root);
                          MeshRenderer* patternRenderer = AddMeshSlot(pattern, assets.patternMaterial);
                          pattern->SetActive(false);
                          GameObject* scribbles = s.CreateObject("TempDraw", root);
                          MeshRenderer* scribbleRenderer = AddMeshSlot(scribbles, assets.liveScribbleMaterial);

                          // The constructor runs before the fields below are set, so it can't rely
                          // on the renderers or materials.
                          auto* area = root->AddComponent<ColorArea>();
                          area->meshRenderer = areaRenderer;
                          area->patternRenderer = patternRenderer;
                          area->tempDrawMeshRenderer = scribbleRenderer;
                          area->colorMaterial = assets.colorMaterial;
                          // No renderer starts with the mask; the area only receives it to switch
                          // to while it is coloured.
                          area->colorStencilMaskMaterial = assets.colorStencilMaskMaterial;
                          area->drawMaterial = assets.drawMaterial;
                          return root;
                        }});
}

}  // namespace db
