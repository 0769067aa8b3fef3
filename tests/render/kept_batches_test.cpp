// Renderers whose inputs did not change draw last frame's triangles (or nothing, if they drew nothing)
// again without building them: a frame where nothing changed draws nothing and builds nothing (what SDL would stretch is drawn from
// copies the texture cache keeps while they are drawn), and every kind of change is still drawn, the
// same as a frame drawn from nothing.
#include <gtest/gtest.h>

#include <functional>

#include "platform/media/assets.h"
#include "platform/media/ui.h"
#include "platform/sdl/sdl_renderer.h"
#include "render_fixture.h"

namespace db::test {
namespace {

TEST(KeptBatches, AnUnchangedFrameDrawsAndBuildsNothingAndEveryChangeIsDrawn) {
  Stage stage;
  std::string error;
  ASSERT_TRUE(Assets::LoadAll(AssetPaths::Defaults(), error)) << error;
  sdl::SdlRenderer& renderer = stage.backend->renderer();
  RenderCommandQueue& queue = RenderCommandQueue::Main();

  // A picture showing a render texture, a coloured quad, a sprite inside a group, a line, and an area
  // mask with a scribble drawn through it.
  auto rt = RenderTexture::GetTemporary(64, 64);
  queue.Clear(rt, {1, 0, 0, 1});
  auto show = std::make_shared<Material>(ShaderKind::UnlitTexture, "show");
  show->SetMainTexture(rt);
  MeshRenderer* picture = stage.AddMesh("picture", Quad(-90, 10, -10, 90), show);
  auto colour = Solid(ShaderKind::VertexColour, {0, 0.6f, 1, 1});
  MeshRenderer* quad = stage.AddMesh("quad", Quad(10, 10, 50, 50), colour);
  GameObject* group = stage.scene.CreateObject("group");
  group->transform().localPosition = {50, -50, 0};
  // Sprites of two painted textures, blitted pixel for pixel (a hair over 32 pixels wide, so the
  // camera's rounding cannot make SDL shrink them by one).
  auto yellow = RenderTexture::GetTemporary(32, 32), cyan = RenderTexture::GetTemporary(32, 32);
  queue.Clear(yellow, {1, 1, 0, 1});
  queue.Clear(cyan, {0, 1, 1, 1});
  for (const auto& t : {yellow, cyan}) queue.DrawMesh(t, *Quad(0, 0, 16, 16), *Solid(ShaderKind::UnlitTexture, {0.5f, 0, 1, 1}));
  auto* sprite = stage.scene.CreateObject("sprite", group)->AddComponent<SpriteRenderer>();
  sprite->sprite = Sprite::Create("yellow", yellow, {0, 0, 32, 32}, 0.9999f);
  // A star whose image SDL would stretch a little: drawn from a copy at its exact size, kept like the rest.
  auto* star = stage.scene.CreateObject("star")->AddComponent<SpriteRenderer>();
  star->sprite = Assets::GetSprite("star_gold");
  const float starScale = 41.3f / star->sprite->worldSize().x;
  star->gameObject()->transform().localScale = {starScale, starScale, 1};
  star->gameObject()->transform().localPosition = {-70.3f, -80.6f, 0};
  auto* line = stage.scene.CreateObject("line")->AddComponent<LineRenderer>();
  line->SetSharedMaterial(Solid(ShaderKind::UnlitTexture, {1, 1, 0, 1}));
  line->startWidth = line->endWidth = 4;
  std::vector<Vec3> points{{-90, -20, 0}, {-40, -20, 0}, {-40, -60, 0}};
  line->SetPositions(points);
  MeshRenderer* area = stage.AddMesh("area", Quad(10, 60, 90, 95), Solid(ShaderKind::Mask, {1, 1, 1, 1}), 1);
  auto scribbleColour = Solid(ShaderKind::VertexColour, {0.9f, 0.2f, 0.6f, 1});
  stage.AddMesh("scribble", Quad(0, 70, 100, 85), scribbleColour, 2, area->gameObject());
  // Renderers that draw nothing (see-through, and a line with no points) are not built again either.
  auto hidden = Solid(ShaderKind::VertexColour, {0.2f, 0.8f, 0.2f, 0});
  stage.AddMesh("hidden", Quad(-90, -90, -50, -50), hidden);
  auto* noLine = stage.scene.CreateObject("no line")->AddComponent<LineRenderer>();
  noLine->SetSharedMaterial(Solid(ShaderKind::UnlitTexture, {0, 0, 1, 1}));
  noLine->startWidth = noLine->endWidth = 3;

  stage.Render();
  stage.Render();  // the star is drawn from a copy at its exact size from its second frame on
  stage.Render();
  ASSERT_FALSE(renderer.lastFrameDrew());
  EXPECT_EQ(renderer.lastStats().built, 0) << "nothing changed: every renderer kept its triangles";

  RenderTexturePtr other;
  const std::vector<ChangeCase> cases = {
      {"a transform moves", [&] { quad->gameObject()->transform().localPosition.x += 7; }},
      {"a parent turns", [&] { group->transform().localEulerAngles.z += 30; }},
      {"a material colour", [&] { colour->SetMainColor({1, 0.5f, 0, 1}); }},
      {"a mesh edit",
       [&] {
         std::vector<Vec3> v{{10, 10, 0}, {10, 50, 0}, {60, 10, 0}, {60, 50, 0}};
         quad->GetComponent<MeshFilter>()->mesh->SetVertices(v);
       }},
      {"a sprite swap", [&] { sprite->sprite = Sprite::Create("cyan", cyan, {0, 0, 32, 32}, 0.9999f); }},
      {"a stretched image moves", [&] { star->gameObject()->transform().localPosition.x += 3; }},
      {"a stretched image grows", [&] { star->gameObject()->transform().localScale.x *= 1.1f; }},
      {"a stretched image turns", [&] { star->gameObject()->transform().localEulerAngles.z += 15; }},
      {"a sprite tint", [&] { sprite->color = {0.2f, 1, 0.2f, 1}; }},
      {"a line point", [&] { line->SetPosition(2, {-80, -60, 0}); }},
      {"a line width", [&] { line->endWidth = 10; }},
      {"a see-through renderer shown", [&] { hidden->SetMainColor({0.2f, 0.8f, 0.2f, 1}); }},
      {"a line with no points given some",
       [&] {
         std::vector<Vec3> given{{20, -90, 0}, {80, -70, 0}};
         noLine->SetPositions(given);
       }},
      {"a renderer switched off", [&] { quad->SetEnabled(false); }},
      {"and on again", [&] { quad->SetEnabled(true); }},
      {"an object put away", [&] { group->SetActive(false); }},
      {"and back", [&] { group->SetActive(true); }},
      {"paint into the render texture", [&] { queue.DrawMesh(rt, *Quad(0, 0, 32, 32), *Solid(ShaderKind::UnlitTexture, {0, 0, 1, 1})); }},
      {"the render texture cleared", [&] { queue.Clear(rt, {0, 1, 0, 1}); }},
      {"the mask's shape moves the scribble's clip",
       [&] { area->GetComponent<MeshFilter>()->mesh = Quad(30, 55, 90, 95); }},
      {"a property block swaps the texture",
       [&] {
         other = RenderTexture::GetTemporary(64, 64);
         queue.Clear(other, {1, 1, 1, 1});
         MaterialPropertyBlock block;
         block.SetTexture(Shader::PropertyToID("_MainTex"), other);
         picture->SetPropertyBlock(block);
       }},
      {"the camera moves", [&] { stage.camera->gameObject()->transform().localPosition.x += 5; }},
      {"the camera zooms", [&] { stage.camera->orthographicSize *= 0.8f; }},
  };
  ExpectEachChangeDrawn(stage, cases, 0);
  for (const auto& t : {rt, other, yellow, cyan}) RenderTexture::ReleaseTemporary(t);
  Assets::Clear();
}

// Which renderers the world draws, and in what order, is kept between frames too: each change of it is
// drawn as a frame drawn from nothing draws it.
TEST(KeptBatches, RenderersComingGoingAndReorderedAreDrawnAsAFullRedrawDrawsThem) {
  Stage stage;
  MeshRenderer* red = stage.AddMesh("red", Quad(-60, -60, 20, 20), Solid(ShaderKind::VertexColour, {1, 0, 0, 1}), 1);
  MeshRenderer* blue = stage.AddMesh("blue", Quad(-20, -20, 60, 60), Solid(ShaderKind::VertexColour, {0, 0, 1, 1}), 2);
  GameObject* holder = stage.scene.CreateObject("holder");
  stage.Render();
  stage.Render();
  const std::vector<ChangeCase> cases = {
      {"drawn in another order", [&] { red->sortingOrder = 3; }},
      {"and back", [&] { red->sortingOrder = 1; }},
      {"a renderer added",
       [&] { stage.AddMesh("green", Quad(0, -70, 70, 0), Solid(ShaderKind::VertexColour, {0, 1, 0, 1}), 4); }},
      {"a renderer disabled", [&] { blue->SetEnabled(false); }},
      {"and enabled", [&] { blue->SetEnabled(true); }},
      {"a renderer moved under a canvas (the UI's then, not the world's)",
       [&] {
         holder->AddComponent<Canvas>();
         blue->gameObject()->transform().SetParent(holder, false);
       }},
      {"and out again", [&] { blue->gameObject()->transform().SetParent(nullptr, false); }},
      {"a renderer destroyed", [&] { stage.scene.DestroyImmediate(red->gameObject()); }},
  };
  ExpectEachChangeDrawn(stage, cases, 0);
}

}  // namespace
}  // namespace db::test
