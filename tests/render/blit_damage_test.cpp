// Blits at fractional places and sizes, some of which SDL stretches: a frame that redraws only a small
// part of one (a square crossing its corner) shows the same pixels as a frame drawn whole.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_renderer.h"
#include "render_fixture.h"

namespace db::test {
namespace {

// A 64 × 64 render texture with a colour gradient over it.
RenderTexturePtr Gradient() {
  auto rt = RenderTexture::GetTemporary(64, 64);
  RenderCommandQueue::Main().Clear(rt, {0, 0, 0, 1});
  auto m = std::make_shared<Mesh>("gradient");
  std::vector<Vec3> v{{0, 0, 0}, {0, 64, 0}, {64, 0, 0}, {64, 64, 0}};
  std::vector<Rgba> c{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  std::vector<std::uint32_t> t{0, 1, 2, 2, 1, 3};
  m->SetVertices(v);
  m->SetColors(c);
  m->SetTriangles(t);
  RenderCommandQueue::Main().DrawMesh(rt, *m, *Solid(ShaderKind::VertexColour, {1, 1, 1, 1}));
  return rt;
}

TEST(BlitDamage, APartOfABlitAtAFractionalPlaceIsDrawnAsTheWhole) {
  const float fractions[] = {0.0f, 0.001f, 0.25f, 0.499f, 0.5f, 0.501f, 0.75f, 0.999f};
  // Pixel for pixel, shrunk by one by truncation, and stretched both ways.
  const float sizes[] = {64.0f, 64.001f, 63.999f, 63.5f, 40.0f, 90.0f};
  for (float fx : fractions) {
    for (float size : sizes) {
      Stage stage;
      sdl::SdlRenderer& renderer = stage.backend->renderer();
      auto rt = Gradient();
      float x0 = -40.0f + fx, y0 = -30.0f + (1.0f - fx);
      auto* blit = stage.scene.CreateObject("blit")->AddComponent<SpriteRenderer>();
      blit->sprite = Sprite::Create("gradient", rt, {0, 0, 64, 64}, 64.0f / size, {0, 0});
      blit->gameObject()->transform().localPosition = {x0, y0, 0};
      MeshRenderer* spot = stage.AddMesh("spot", Quad(0, 0, 4, 4), Solid(ShaderKind::VertexColour, {1, 1, 1, 1}), 1);
      stage.Render();
      for (int step = 0; step < 6; ++step) {
        // A small square crossing the blit's corner.
        spot->gameObject()->transform().localPosition = {x0 + size - 6.0f + 2.0f * step, y0 + size - 6.0f + 2.0f * step, 0};
        sdl::Capture tracked = stage.Render();
        renderer.InvalidateAll();
        int worst = 0;
        int n = PixelsApart(tracked, stage.Render(), 2, &worst);
        EXPECT_EQ(n, 0) << "at " << fx << " size " << size << " step " << step << ": up to " << worst;
      }
      RenderTexture::ReleaseTemporary(rt);
    }
  }
}

}  // namespace
}  // namespace db::test
