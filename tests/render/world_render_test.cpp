// Pixel tests of the world pass: render textures, the ink line, the mask, the pattern, clear modes.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_renderer.h"
#include "render_fixture.h"

namespace db::test {
namespace {

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kGreen{0, 255, 0};
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kWhite{255, 255, 255};

// The pixel under world point (x, y) on a stage whose camera maps one unit to one pixel.
sdl::Capture::Pixel World(const sdl::Capture& c, float x, float y) {
  return c.AtScreen(static_cast<int>(std::floor(x + c.width * 0.5f)), static_cast<int>(std::floor(y + c.height * 0.5f)));
}

// A render texture painted red with a blue lower-left quadrant, by each of the two immediate mappings.
struct PaintCase {
  const char* name;
  ShaderKind kind;
  Vec4 centreSize;  // for Draw
  MeshPtr quad;     // the lower-left quadrant in the mapping's coordinates
};

TEST(RenderTexture, MeshShowsWhatWasPaintedIntoItTheRightWayUp) {
  const PaintCase cases[] = {
      {"draw material maps its centre-size box onto the target", ShaderKind::Draw, {100, 100, 64, 64},
       Quad(68, 68, 100, 100)},
      {"other materials use the target's pixels as units", ShaderKind::UnlitTexture, {}, Quad(0, 0, 32, 32)},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage;
    auto rt = RenderTexture::GetTemporary(64, 64);
    RenderDevice& dev = RenderDevice::Current();
    RenderTexture* previous = dev.activeRenderTarget();
    dev.SetRenderTarget(rt.get());
    dev.ClearRenderTarget(false, true, {1, 0, 0, 1});
    auto paint = Solid(c.kind, {0, 0, 1, 1});
    paint->SetVector(Shader::PropertyToID("_CenterSize"), c.centreSize);
    dev.DrawMeshNow(*c.quad, *paint, 0);
    dev.SetRenderTarget(previous);
    EXPECT_EQ(dev.activeRenderTarget(), previous);

    auto show = std::make_shared<Material>(ShaderKind::UnlitTexture, "show");
    show->SetMainTexture(rt);
    stage.AddMesh("picture", Quad(-80, -80, 80, 80), show);
    sdl::Capture img = stage.Render();
    EXPECT_TRUE(Near(World(img, -40, -40), kBlue, 2));   // lower left
    EXPECT_TRUE(Near(World(img, 40, -40), kRed, 2));     // lower right
    EXPECT_TRUE(Near(World(img, -40, 40), kRed, 2));     // upper left
    EXPECT_TRUE(Near(World(img, 40, 40), kRed, 2));      // upper right
    EXPECT_TRUE(Near(World(img, 90, 90), kBlack, 0));    // outside the mesh
    RenderTexture::ReleaseTemporary(rt);
  }
}

// Paint asked for through the command queue waits for the renderer's next frame, runs in the order
// asked, with the mesh as it was when asked for, and the frame shows it.
TEST(RenderTexture, QueuedPaintRunsInOrderAtTheStartOfTheNextFrame) {
  Stage stage;
  ASSERT_TRUE(RenderCommandQueue::Main().deferred()) << "the backend defers logic's paint";
  auto rt = RenderTexture::GetTemporary(64, 64);
  auto show = std::make_shared<Material>(ShaderKind::UnlitTexture, "show");
  show->SetMainTexture(rt);
  stage.AddMesh("picture", Quad(-80, -80, 80, 80), show);
  stage.Render();
  RenderCommandQueue& queue = RenderCommandQueue::Main();
  queue.Clear(rt, {0, 1, 0, 1});
  queue.Clear(rt, {1, 0, 0, 1});  // the later clear wins
  Mesh corner = *Quad(0, 0, 32, 32);
  auto paint = Solid(ShaderKind::UnlitTexture, {0, 0, 1, 1});
  queue.DrawMesh(rt, corner, *paint);
  corner.Clear();                  // changed after asking: the queued copy still draws
  paint->SetMainColor({0, 1, 0, 1});
  EXPECT_EQ(queue.size(), 3u);
  sdl::Capture img = stage.Render();
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_TRUE(Near(World(img, -40, -40), kBlue, 2));
  EXPECT_TRUE(Near(World(img, 40, 40), kRed, 2));
  RenderTexture::ReleaseTemporary(rt);
}

// A render texture that holds one colour is drawn as that colour; once painted into it shows the paint,
// and cleared again the new colour, frame after frame on the same renderer. A fresh one is transparent.
TEST(RenderTexture, ShowsEachClearAndEachPaintInTheFrameAfter) {
  Stage stage;
  auto rt = RenderTexture::GetTemporary(64, 64);
  auto show = std::make_shared<Material>(ShaderKind::UnlitTexture, "show");
  show->SetMainTexture(rt);
  stage.AddMesh("picture", Quad(-80, -80, 80, 80), show);
  auto under = std::make_shared<Material>(ShaderKind::VertexColour, "under");
  under->SetMainColor({1, 1, 1, 1});
  stage.AddMesh("white below", Quad(-60, -60, 60, 60), under, -1);
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(World(img, 0, 0), kWhite, 0)) << "a fresh render texture is transparent";
  EXPECT_TRUE(Near(World(img, -70, -70), kBlack, 0));

  RenderCommandQueue& queue = RenderCommandQueue::Main();
  queue.Clear(rt, {1, 0, 0, 1});
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, -70, -70), kRed, 2));
  EXPECT_TRUE(Near(World(img, 40, 40), kRed, 2));

  auto paint = Solid(ShaderKind::UnlitTexture, {0, 0, 1, 1});
  queue.DrawMesh(rt, *Quad(0, 0, 32, 32), *paint);
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, -40, -40), kBlue, 2)) << "painted after it was one colour";
  EXPECT_TRUE(Near(World(img, 40, 40), kRed, 2));

  queue.Clear(rt, {0, 1, 0, 0.5f});
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, -40, -40), {128, 255, 128}, 2)) << "half-transparent green over white";
  EXPECT_TRUE(Near(World(img, -70, -70), {0, 128, 0}, 2)) << "half-transparent green over black";
  RenderTexture::ReleaseTemporary(rt);
}

TEST(RenderTexture, PropertyBlockTextureWinsOverTheSharedMaterial) {
  Stage stage;
  auto red = RenderTexture::GetTemporary(64, 64);
  auto green = RenderTexture::GetTemporary(64, 64);
  RenderDevice& dev = RenderDevice::Current();
  dev.SetRenderTarget(red.get());
  dev.ClearRenderTarget(false, true, {1, 0, 0, 1});
  dev.SetRenderTarget(green.get());
  dev.ClearRenderTarget(false, true, {0, 1, 0, 1});
  dev.SetRenderTarget(nullptr);
  auto shared = std::make_shared<Material>(ShaderKind::UnlitTexture, "shared");
  shared->SetMainTexture(red);
  stage.AddMesh("a", Quad(-80, -20, -20, 20), shared);
  MeshRenderer* b = stage.AddMesh("b", Quad(20, -20, 80, 20), shared);
  MaterialPropertyBlock block;
  b->GetPropertyBlock(block);
  block.SetTexture(Shader::PropertyToID("_MainTex"), green);
  b->SetPropertyBlock(block);
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(World(img, -50, 0), kRed, 2));
  EXPECT_TRUE(Near(World(img, 50, 0), kGreen, 2));
  RenderTexture::ReleaseTemporary(red);
  RenderTexture::ReleaseTemporary(green);
}

// The ink shows up to the revealed fraction of the line's length, cut at that exact distance even in
// the middle of a segment.
struct InkCase {
  const char* name;
  std::vector<Vec3> points;
  float reveal;
  std::vector<Vec2> inked;
  std::vector<Vec2> bare;
};

TEST(InkLine, RevealsExactlyUpToTheDrawDistance) {
  const InkCase cases[] = {
      {"30 % of a straight line", {{-80, 0, 0}, {80, 0, 0}}, 0.3f,
       {{-78, 0}, {-50, 0}, {-33.5f, 0}, {-33.5f, 4}, {-33.5f, -4}},
       {{-30.5f, 0}, {-30.5f, 4}, {0, 0}, {79, 0}}},
      {"nothing at 0", {{-80, 0, 0}, {80, 0, 0}}, 0.0f, {}, {{-79, 0}, {0, 0}, {79, 0}}},
      {"all of it at 1", {{-80, 0, 0}, {80, 0, 0}}, 1.0f, {{-79, 0}, {0, 0}, {78, 0}}, {{-85, 0}, {85, 0}}},
      // At 120 of 160 units; the mitred corner slants the cut by up to half the width across the ribbon.
      {"cut inside the second segment, not at a vertex", {{-80, 0, 0}, {0, 0, 0}, {0, 80, 0}}, 0.75f,
       {{-60, 0}, {0, 10}, {0, 34.5f}},
       {{0, 45.5f}, {0, 70}}},
      {"a long segment over many short ones", {{-80, -60, 0}, {-79, -60, 0}, {-78, -60, 0}, {80, -60, 0}}, 0.5f,
       {{-70, -60}, {-1.5f, -60}},
       {{1.5f, -60}, {60, -60}}},
  };
  for (const InkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage;
    GameObject* o = stage.scene.CreateObject("stroke");
    auto* line = o->AddComponent<LineRenderer>();
    line->startWidth = line->endWidth = 10.0f;
    line->SetPositions(c.points);
    auto ink = Solid(ShaderKind::InkLine, {1, 1, 1, 1});
    ink->SetFloat(Shader::PropertyToID("_DrawUVDistance"), c.reveal);
    line->SetSharedMaterial(ink);
    sdl::Capture img = stage.Render();
    for (Vec2 p : c.inked) EXPECT_TRUE(Near(World(img, p.x, p.y), kWhite, 0)) << "at " << p.x << ", " << p.y;
    for (Vec2 p : c.bare) EXPECT_TRUE(Near(World(img, p.x, p.y), kBlack, 0)) << "at " << p.x << ", " << p.y;
  }
}

TEST(InkLine, FollowsTheColourAndTheRevealOfItsOwnMaterial) {
  Stage stage;
  GameObject* o = stage.scene.CreateObject("stroke");
  auto* line = o->AddComponent<LineRenderer>();
  line->startWidth = line->endWidth = 8.0f;
  std::vector<Vec3> pts{{-80, 0, 0}, {80, 0, 0}};
  line->SetPositions(pts);
  line->SetSharedMaterial(Solid(ShaderKind::InkLine, {1, 1, 1, 1}));
  MaterialPtr own = line->material();  // the stroke's instance, as the outline code uses it
  own->SetMainColor({0, 0, 1, 1});
  own->SetFloat(Shader::PropertyToID("_DrawUVDistance"), 0.5f);
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(World(img, -40, 0), kBlue, 0));
  EXPECT_TRUE(Near(World(img, 40, 0), kBlack, 0));
  own->SetFloat(Shader::PropertyToID("_DrawUVDistance"), 1.0f);
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, 40, 0), kBlue, 0));
}

// An area's triangle: (-60, -60), (0, 60), (60, -60), its texture spread over its box.
MeshPtr AreaTriangle() {
  auto tri = std::make_shared<Mesh>("area");
  std::vector<Vec3> v{{-60, -60, 0}, {0, 60, 0}, {60, -60, 0}};
  std::vector<Vec2> uv{{0, 0}, {0.5f, 1}, {1, 0}};
  std::vector<std::uint32_t> t{0, 1, 2};
  tri->SetVertices(v);
  tri->SetUVs(uv);
  tri->SetTriangles(t);
  return tri;
}

// The live scribbles of an area (a child two sorting orders above the area) only show inside the area's
// triangles while the area has the mask material; other renderers are not limited.
TEST(MaskMaterial, KeepsScribblesInsideTheTriangle) {
  for (bool masked : {true, false}) {
    SCOPED_TRACE(masked ? "mask material" : "plain material (control)");
    Stage stage;
    auto tri = AreaTriangle();
    MeshRenderer* area = stage.AddMesh("area", tri, Solid(masked ? ShaderKind::Mask : ShaderKind::UnlitTexture, {1, 1, 1, 1}), 0);
    stage.AddMesh("scribbles", Quad(-80, -40, 80, 0), Solid(ShaderKind::UnlitTexture, {1, 0, 0, 1}), 2, area->gameObject());
    stage.AddMesh("elsewhere", Quad(70, 70, 90, 90), Solid(ShaderKind::UnlitTexture, {0, 1, 0, 1}), 3);
    sdl::Capture img = stage.Render();
    EXPECT_TRUE(Near(World(img, 0, -20), kRed, 2));          // inside the triangle
    EXPECT_TRUE(Near(World(img, 0, 30), kWhite, 2));         // area above the scribbles
    EXPECT_TRUE(Near(World(img, 80, 80), kGreen, 0));        // not under the area: drawn as is
    if (masked) {
      EXPECT_TRUE(Near(World(img, -70, -20), kBlack, 0));    // outside the triangle, inside the scribble quad
      EXPECT_TRUE(Near(World(img, 50, -5), kBlack, 0));
    } else {
      EXPECT_TRUE(Near(World(img, -70, -20), kRed, 0));
    }
  }
}

TEST(MaskMaterial, SoftScribbleEdgesKeepTheirColour) {
  // A half-transparent scribble over a white area must come out as a blend of red and white, not darker.
  Stage stage;
  MeshRenderer* area = stage.AddMesh("area", Quad(-60, -60, 60, 60), Solid(ShaderKind::Mask, {1, 1, 1, 1}), 0);
  stage.AddMesh("scribble", Quad(-40, -40, 40, 40), Solid(ShaderKind::UnlitTexture, {1, 0, 0, 0.5f}), 2, area->gameObject());
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(World(img, 0, 0), {255, 128, 128}, 3));
}

TEST(MaskMaterial, CutScribblesShowNoSeamsAlongTheAreaTriangles) {
  // A round area as a fan of thin triangles; a half-transparent scribble across it is cut along every
  // triangle edge, and must still come out as one even colour (no doubled or missing pixels).
  Stage stage;
  auto fan = std::make_shared<Mesh>("fan");
  std::vector<Vec3> v{{0, 0, 0}};
  std::vector<std::uint32_t> idx;
  const int n = 64;
  for (int i = 0; i < n; ++i) {
    float a = -6.2831853f * static_cast<float>(i) / n;
    v.push_back({80 * std::cos(a), 80 * std::sin(a), 0});
    idx.insert(idx.end(), {0u, 1u + i, 1u + (i + 1) % n});
  }
  fan->SetVertices(v);
  fan->SetTriangles(idx);
  MeshRenderer* area = stage.AddMesh("area", fan, Solid(ShaderKind::Mask, {1, 1, 1, 1}), 0);
  stage.AddMesh("scribble", Quad(-90, -30, 90, 30), Solid(ShaderKind::UnlitTexture, {0, 0, 1, 0.5f}), 2, area->gameObject());
  sdl::Capture img = stage.Render();
  int odd = 0;
  for (int y = -28; y <= 28; ++y)
    for (int x = -70; x <= 70; ++x)
      if (!Near(World(img, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), {128, 128, 255}, 2)) ++odd;
  EXPECT_EQ(odd, 0) << "pixels off the even colour inside the area";
  EXPECT_TRUE(Near(World(img, -88, 0), kBlack, 0)) << "cut at the rim";
}

// An area coloured with its paint texture shows, frame after frame, what was painted into it so far,
// only inside its triangle, also when a later paint lands where the earlier frame drew, when the area
// moves, and when its texture is swapped.
TEST(MaskMaterial, ShowsEachPaintOfItsTextureInsideTheTriangle) {
  Stage stage;
  auto paint = RenderTexture::GetTemporary(64, 64);
  RenderCommandQueue& queue = RenderCommandQueue::Main();
  queue.Clear(paint, {1, 1, 1, 1});
  auto tri = AreaTriangle();
  auto mat = std::make_shared<Material>(ShaderKind::Mask, "area");
  mat->SetMainTexture(paint);
  MeshRenderer* area = stage.AddMesh("area", tri, mat, 0);
  // A first frame with white paint, then a stroke painted into the texture
  // (texture pixels map to world units as (u * 120 - 60, v * 120 - 60)).
  stage.Render();
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(World(img, 0, -40), kWhite, 2));
  auto blue = Solid(ShaderKind::UnlitTexture, {0, 0, 1, 1});
  queue.DrawMesh(paint, *Quad(0, 0, 32, 16), *blue);  // world x -60..0, y -60..-30
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, -20, -45), kBlue, 2)) << "the stroke shows in the next frame";
  EXPECT_TRUE(Near(World(img, 20, -45), kWhite, 2)) << "the rest as it was";
  EXPECT_TRUE(Near(World(img, -58, -20), kBlack, 0)) << "paint outside the triangle stays hidden";
  // Another stroke overlapping the first, then a frame with no paint at all.
  auto red = Solid(ShaderKind::UnlitTexture, {1, 0, 0, 1});
  queue.DrawMesh(paint, *Quad(16, 0, 48, 16), *red);  // world x -30..30
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, -45, -45), kBlue, 2));
  EXPECT_TRUE(Near(World(img, 0, -45), kRed, 2));
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, 0, -45), kRed, 2));
  EXPECT_TRUE(Near(World(img, 0, 30), kWhite, 2));
  // Moved: drawn whole at the new place, nothing left at the old one.
  area->gameObject()->transform().localPosition = {30, 0, 0};
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, 30, -45), kRed, 2));
  EXPECT_TRUE(Near(World(img, 30, 30), kWhite, 2));
  EXPECT_TRUE(Near(World(img, -35, -45), kBlack, 0));
  // Another paint texture of one colour in its place.
  auto other = RenderTexture::GetTemporary(64, 64);
  queue.Clear(other, {0, 1, 0, 1});
  queue.DrawMesh(other, *Quad(0, 0, 2, 2), *red);  // a speck, so it is not one colour
  mat->SetMainTexture(other);
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, 30, -45), kGreen, 2));
  RenderTexture::ReleaseTemporary(paint);
  RenderTexture::ReleaseTemporary(other);
}

// An area of a plain material over its opaque paint (every area not being coloured) is drawn from a
// composite too, in its plain colour while the paint holds one colour and textured once painted: each
// clear and each paint shows in the frame after, so does a sprite passing over it, and a move half off
// the screen's edge.
TEST(AreaComposite, ShowsEachClearPaintAndMoveInTheFrameAfter) {
  Stage stage;
  auto paint = RenderTexture::GetTemporary(64, 64);
  RenderCommandQueue& queue = RenderCommandQueue::Main();
  queue.Clear(paint, {1, 1, 1, 1});
  auto mat = std::make_shared<Material>(ShaderKind::UnlitTexture, "area");
  mat->SetMainTexture(paint);
  MeshRenderer* area = stage.AddMesh("area", AreaTriangle(), mat, 0);
  MeshRenderer* passer = stage.AddMesh("passer", Quad(-5, -5, 5, 5), Solid(ShaderKind::UnlitTexture, {0, 1, 0, 1}), 1);
  passer->gameObject()->transform().localPosition = {-30, -40, 0};
  const sdl::SdlRenderer& renderer = stage.backend->renderer();
  sdl::Capture img = stage.Render();
  EXPECT_GT(renderer.lastStats().compositesDrawn, 0) << "the area is drawn from its composite";
  EXPECT_TRUE(Near(World(img, 0, -40), kWhite, 2));
  EXPECT_TRUE(Near(World(img, -30, -40), kGreen, 2));
  EXPECT_TRUE(Near(World(img, -58, 20), kBlack, 0)) << "outside the triangle";

  auto blue = Solid(ShaderKind::UnlitTexture, {0, 0, 1, 1});
  queue.DrawMesh(paint, *Quad(32, 0, 64, 16), *blue);  // world x 0..60, y -60..-30
  passer->gameObject()->transform().localPosition = {0, 0, 0};
  img = stage.Render();
  EXPECT_GT(renderer.lastStats().compositesDrawn, 0);
  EXPECT_TRUE(Near(World(img, 20, -45), kBlue, 2)) << "painted";
  EXPECT_TRUE(Near(World(img, -20, -45), kWhite, 2));
  EXPECT_TRUE(Near(World(img, -30, -40), kWhite, 2)) << "where the sprite was";
  EXPECT_TRUE(Near(World(img, 0, 0), kGreen, 2)) << "where the sprite is";

  queue.Clear(paint, {1, 0, 0, 1});
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, 20, -45), kRed, 2)) << "cleared to one colour again";
  EXPECT_TRUE(Near(World(img, -20, -45), kRed, 2));
  EXPECT_TRUE(Near(World(img, 0, 0), kGreen, 2));

  // Half off the left edge (world x -100), then a frame without change.
  area->gameObject()->transform().localPosition = {-90, 0, 0};
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame == 0 ? "moved" : "the frame after");
    img = stage.Render();
    if (frame == 0) {
      EXPECT_GT(renderer.lastStats().compositesDrawn, 0);
    }
    EXPECT_TRUE(Near(World(img, -90, -45), kRed, 2));
    EXPECT_TRUE(Near(World(img, -60, -45), kRed, 2));
    EXPECT_TRUE(Near(World(img, 20, -45), kBlack, 0)) << "nothing left where it was";
    EXPECT_TRUE(Near(World(img, 0, 0), kGreen, 2));
  }
  RenderTexture::ReleaseTemporary(paint);
}

TEST(PatternMaterial, TilesByScaleAndOffsetAndFadesByAlpha) {
  Stage stage;
  // A tile: left half green, right half blue.
  auto tile = RenderTexture::GetTemporary(64, 64);
  RenderDevice& dev = RenderDevice::Current();
  dev.SetRenderTarget(tile.get());
  dev.ClearRenderTarget(false, true, {0, 0, 1, 1});
  dev.DrawMeshNow(*Quad(0, 0, 32, 64), *Solid(ShaderKind::UnlitTexture, {0, 1, 0, 1}), 0);
  dev.SetRenderTarget(nullptr);
  auto pattern = std::make_shared<Material>(ShaderKind::Pattern, "pattern");
  pattern->SetMainTexture(tile);
  pattern->SetVector(Shader::PropertyToID("_MainTex_ST"), {4, 1, 0, 0});
  pattern->SetFloat(Shader::PropertyToID("_Alpha"), 1.0f);
  stage.AddMesh("area", Quad(-80, -40, 80, 40), pattern);
  sdl::Capture img = stage.Render();
  // Four repeats over 160 units: green then blue every 20 units.
  const float xs[] = {-70, -50, -30, -10, 10, 30, 50, 70};
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Near(World(img, xs[i], 0), i % 2 == 0 ? kGreen : kBlue, 2)) << "at x " << xs[i];

  pattern->SetFloat(Shader::PropertyToID("_Alpha"), 0.5f);
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, -70, 0), {0, 128, 0}, 3));
  pattern->SetFloat(Shader::PropertyToID("_Alpha"), 0.0f);
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, -70, 0), kBlack, 0));
  RenderTexture::ReleaseTemporary(tile);
}

// The hint pattern pulses: only its alpha changes from frame to frame, and the renderer then draws it
// from a copy at full alpha instead of filling every tile again. Each frame must come out exactly as the
// same picture drawn from nothing (its first frame, drawn tile by tile), over a tile of many colours and
// alphas, also after the area moves.
TEST(PatternMaterial, PulsingThroughItsMaskEachFrameIsTheSameAsDrawnTileByTile) {
  struct Step {
    float alpha;
    float x;  // the area's position
  };
  // The frames of one stage, from its first; `triangles` gets how many each drew.
  auto frames = [](const std::vector<Step>& steps, std::vector<int>* triangles) {
    Stage stage;
    auto tile = RenderTexture::GetTemporary(64, 64);
    RenderCommandQueue& queue = RenderCommandQueue::Main();
    queue.Clear(tile, {0, 0, 1, 0.5f});
    queue.DrawMesh(tile, *Quad(0, 0, 24, 40), *Solid(ShaderKind::UnlitTexture, {0, 1, 0, 1}));
    queue.DrawMesh(tile, *Quad(30, 10, 60, 60), *Solid(ShaderKind::UnlitTexture, {1, 0, 0, 0.25f}));
    MeshRenderer* area = stage.AddMesh("area", AreaTriangle(), Solid(ShaderKind::Mask, {1, 1, 1, 1}), 0);
    auto pattern = std::make_shared<Material>(ShaderKind::Pattern, "pattern");
    pattern->SetMainTexture(tile);
    pattern->SetMainColor({1, 0.8f, 0.6f, 1});
    pattern->SetVector(Shader::PropertyToID("_MainTex_ST"), {3, 2.5f, 0.2f, 0});
    stage.AddMesh("pattern", AreaTriangle(), pattern, 1, area->gameObject());
    std::vector<sdl::Capture> out;
    for (const Step& s : steps) {
      pattern->SetFloat(Shader::PropertyToID("_Alpha"), s.alpha);
      area->gameObject()->transform().localPosition = {s.x, 0, 0};
      out.push_back(stage.Render());
      if (triangles) triangles->push_back(stage.backend->renderer().lastStats().triangles);
    }
    RenderTexture::ReleaseTemporary(tile);
    return out;
  };
  const std::vector<Step> pulse{{0.3f, 0}, {0.55f, 0}, {0.8f, 0}, {0.55f, 0}, {0.4f, 12}, {0.7f, 12}, {0.2f, 12}};
  std::vector<int> triangles;
  const std::vector<sdl::Capture> shown = frames(pulse, &triangles);
  for (std::size_t i = 0; i < pulse.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i) + ", alpha " + std::to_string(pulse[i].alpha));
    std::vector<int> first;
    const sdl::Capture drawn = frames({pulse[i]}, &first).front();
    int worst = 0;
    EXPECT_EQ(PixelsApart(shown[i], drawn, 0, &worst), 0) << "by up to " << worst;
    // Drawn from the copy once the pattern held still for a frame (not the first, nor the one it moved).
    if (i != 0 && i != 4) {
      EXPECT_LT(triangles[i], first.front()) << "drawn tile by tile";
    }
  }
}

TEST(CameraClear, DepthOnlyKeepsThePreviousFrameSolidColourClearsIt) {
  Stage stage;
  MeshRenderer* box = stage.AddMesh("box", Quad(-10, -10, 10, 10), Solid(ShaderKind::UnlitTexture, {1, 0, 0, 1}));
  box->transform().localPosition = {-50, 0, 0};
  stage.camera->backgroundColor = {0, 0, 1, 1};
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(World(img, -50, 0), kRed, 0));

  stage.camera->clearFlags = CameraClearFlags::DepthOnly;
  box->transform().localPosition = {50, 0, 0};
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, -50, 0), kRed, 0)) << "the old frame's colour stays";
  EXPECT_TRUE(Near(World(img, 50, 0), kRed, 0));
  EXPECT_TRUE(Near(World(img, 0, 60), kBlue, 0));

  stage.camera->clearFlags = CameraClearFlags::SolidColor;
  img = stage.Render();
  EXPECT_TRUE(Near(World(img, -50, 0), kBlue, 0));
  EXPECT_TRUE(Near(World(img, 50, 0), kRed, 0));
}

// Under an opaque backdrop that hides everything the target kept, a camera keeping its colour draws only
// what changed; a backdrop short of a corner, or one the kept colour shows through, keeps it as before.
TEST(CameraClear, DepthOnlyBehindAnOpaqueTiltedBackdropDrawsOnlyWhatChanged) {
  struct Case {
    const char* name;
    float half;  // of the backdrop's square, turned by 20 degrees on the 200 x 200 stage
    float alpha;
    bool partial;
  };
  const Case cases[] = {
      {"opaque, over every corner", 160.0f, 1.0f, true},
      {"opaque, short of the corners", 95.0f, 1.0f, false},
      {"half transparent", 160.0f, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage;
    MeshRenderer* backdrop = stage.AddMesh("backdrop", Quad(-c.half, -c.half, c.half, c.half),
                                           Solid(ShaderKind::UnlitTexture, {0, 1, 0, c.alpha}), -1);
    backdrop->transform().localEulerAngles = {0.0f, 0.0f, 20.0f};
    // In the upper left corner, which the short backdrop leaves bare.
    MeshRenderer* box = stage.AddMesh("box", Quad(-8, -8, 8, 8), Solid(ShaderKind::UnlitTexture, {1, 0, 0, 1}), 1);
    box->transform().localPosition = {-90, 90, 0};
    stage.camera->backgroundColor = {0, 0, 1, 1};
    stage.Render();
    stage.camera->clearFlags = CameraClearFlags::DepthOnly;
    stage.Render();
    box->transform().localPosition = {0, 0, 0};
    const sdl::Capture img = stage.Render();
    EXPECT_EQ(stage.backend->renderer().lastStats().damagedPixels < 200 * 200, c.partial);
    EXPECT_TRUE(Near(World(img, 0, 0), kRed, 0));
    const sdl::Capture::Pixel was = World(img, -90, 90);
    if (c.alpha == 1.0f && c.partial) {
      EXPECT_TRUE(Near(was, kGreen, 0)) << "the backdrop hides where the box was";
    } else {
      EXPECT_GT(was.r, 100) << "the kept colour shows where the box was, not the camera's background";
      EXPECT_LT(was.b, 20);
    }
  }
}

TEST(CameraClear, DrawingTheWorldAtAnotherSizeKeepsWhatADepthOnlyCameraDrawsOver) {
  Stage stage;
  MeshRenderer* box = stage.AddMesh("box", Quad(-10, -10, 10, 10), Solid(ShaderKind::UnlitTexture, {1, 0, 0, 1}));
  box->transform().localPosition = {-50, 0, 0};
  stage.camera->backgroundColor = {0, 0, 1, 1};
  stage.Render();
  stage.camera->clearFlags = CameraClearFlags::DepthOnly;
  box->transform().localPosition = {50, 0, 0};
  const sdl::Capture before = stage.Render();
  ASSERT_TRUE(Near(World(before, -50, 0), kRed, 0));

  // An exported picture (another size, its own clear) between two frames of the screen.
  const CameraClearFlags kept = stage.camera->clearFlags;
  stage.camera->clearFlags = CameraClearFlags::SolidColor;
  const sdl::Capture picture = stage.backend->RenderWorld(stage.scene, 320, 120);
  stage.camera->clearFlags = kept;
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(Screen::width(), 200) << "the screen's size is back";

  const sdl::Capture after = stage.Render();
  EXPECT_TRUE(Near(World(after, -50, 0), kRed, 0)) << "the old frame's colour survives the export";
  EXPECT_TRUE(Near(World(after, 50, 0), kRed, 0));
  EXPECT_TRUE(Near(World(after, 0, 60), kBlue, 0));
  EXPECT_EQ(after.rgba, before.rgba);
}

TEST(Camera, PositionSizeAndRotationFrameTheWorld) {
  Stage stage;
  stage.AddMesh("marker", Quad(90, 0, 110, 20), Solid(ShaderKind::UnlitTexture, {0, 1, 0, 1}));
  stage.camera->transform().localPosition = {100, 10, -10};
  stage.camera->orthographicSize = 50;  // twice the magnification
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(img.AtScreen(100, 100), kGreen, 0));  // centre of the view
  EXPECT_TRUE(Near(img.AtScreen(100 + 25, 100), kBlack, 0));  // 12.5 units right: outside the 10-unit half width
  stage.camera->transform().localEulerAngles.z = 90.0f;  // view turned: +x world now points down the screen
  stage.scene.DestroyImmediate(stage.scene.Find("marker"));
  stage.AddMesh("bar", Quad(100, 5, 130, 15), Solid(ShaderKind::UnlitTexture, {1, 0, 0, 1}));
  img = stage.Render();
  EXPECT_TRUE(Near(img.AtScreen(100, 60), kRed, 0));   // 20 world units to +x of the centre = 40 px down
  EXPECT_TRUE(Near(img.AtScreen(140, 100), kBlack, 0));
}

TEST(SortingOrder, HigherOrderDrawsOverAndTiesGoByCreation) {
  Stage stage;
  stage.AddMesh("top", Quad(-40, -40, 40, 40), Solid(ShaderKind::UnlitTexture, {1, 0, 0, 1}), 5);
  stage.AddMesh("bottom", Quad(-60, -60, 0, 0), Solid(ShaderKind::UnlitTexture, {0, 1, 0, 1}), 1);
  stage.AddMesh("first", Quad(0, 0, 60, 60), Solid(ShaderKind::UnlitTexture, {0, 0, 1, 1}), 5);
  stage.AddMesh("second", Quad(10, 10, 60, 60), Solid(ShaderKind::UnlitTexture, {1, 1, 1, 1}), 5);
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(World(img, -20, -20), kRed, 0));   // 5 over 1
  EXPECT_TRUE(Near(World(img, -50, -50), kGreen, 0));
  EXPECT_TRUE(Near(World(img, 5, 5), kBlue, 0));      // same order, created after "top"
  EXPECT_TRUE(Near(World(img, 30, 30), kWhite, 0));   // created last
}

TEST(VertexColours, MultiplyIntoTheMaterialColour) {
  Stage stage;
  MeshPtr q = Quad(-50, -50, 50, 50);
  std::vector<Rgba> cols(4, Rgba{1, 0.5f, 0, 1});
  q->SetColors(cols);
  stage.AddMesh("q", q, Solid(ShaderKind::VertexColour, {1, 1, 1, 1}));
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(World(img, 0, 0), {255, 128, 0}, 2));
}

}  // namespace
}  // namespace db::test
