// Large rotated images that cross the edge of the target: SDL's software renderer must only ever be
// handed geometry inside the target.
#include <gtest/gtest.h>

#include "platform/media/assets.h"
#include "platform/media/ui.h"
#include "render_fixture.h"

namespace db::test {
namespace {

TEST(EdgeClipping, RotatedScaledSpritesCrossingTheEdgeDrawWithoutFault) {
  Stage stage(1536, 2048);
  SpritePtr frame = ContentSprite("hud_photo_frame", 1.0f);
  ASSERT_TRUE(frame);
  GameObject* o = stage.scene.CreateObject("frame");
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = frame;
  int drawn = 0;
  for (float angle : {-5.0f, -30.0f, 5.0f, 45.0f}) {
    for (float x : {-1100.0f, -900.0f, -700.0f, 700.0f, 1100.0f}) {
      for (float y : {-1100.0f, 0.0f, 1100.0f}) {
        o->transform().localPosition = {x, y, 0};
        o->transform().localEulerAngles = {0, 0, angle};
        o->transform().localScale = {1.25f * 640.0f / frame->worldSize().x, 1.25f * 640.0f / frame->worldSize().y, 1};
        sdl::Capture img = stage.Render();
        ASSERT_EQ(img.width, 1536);
        ++drawn;
      }
    }
  }
  EXPECT_EQ(drawn, 60);
}

TEST(EdgeClipping, RotatedScaledUiImagesCrossingTheEdgeDrawWithoutFault) {
  Stage stage(1536, 2048);
  Screen::SetResolution(1536, 2048);
  SpritePtr frame = ContentSprite("hud_photo_frame", 1.0f);
  ASSERT_TRUE(frame);
  GameObject* canvas = CreateUIObject(stage.scene, "Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* o = CreateUIObject(stage.scene, "frame", canvas);
  auto* rt = o->GetComponent<RectTransform>();
  rt->sizeDelta = {640, 640};
  Image* image = o->AddComponent<Image>();
  image->sprite = frame;
  image->sliceBorder = {40, 40, 40, 40};
  int drawn = 0;
  for (Image::Type type : {Image::Type::Simple, Image::Type::Sliced, Image::Type::Filled})
  for (float angle : {-5.0f, -30.0f, 5.0f}) {
    for (Vec2 at : {Vec2{-300, 400}, Vec2{-700, 0}, Vec2{700, -900}, Vec2{0, 1000}}) {
      for (float scale : {1.0f, 1.25f, 2.0f}) {
        image->type = type;
        rt->SetAnchoredPosition(at);
        o->transform().localEulerAngles = {0, 0, angle};
        o->transform().localScale = {scale, scale, 1};
        sdl::Capture img = stage.Render();
        ASSERT_EQ(img.width, 1536);
        ++drawn;
      }
    }
  }
  EXPECT_EQ(drawn, 108);
}

// A large, slightly turned texture over most of the target: SDL's filler overflows its integer arithmetic
// on such triangles and reads texels far outside the image (a crash, or stray colours where it does
// not crash). Every pixel the texture covers must show its one colour.
TEST(EdgeClipping, LargeTurnedTexturedTrianglesShowOnlyTheirTexture) {
  Stage stage(1536, 2048);
  auto red = RenderTexture::GetTemporary(2048, 2048);
  RenderDevice& dev = RenderDevice::Current();
  dev.SetRenderTarget(red.get());
  dev.ClearRenderTarget(false, true, {1, 0, 0, 1});
  dev.SetRenderTarget(nullptr);
  auto look = std::make_shared<Material>(ShaderKind::UnlitTexture, "look");
  look->SetMainTexture(red);
  MeshRenderer* r = stage.AddMesh("sheet", Quad(-700, -900, 700, 900), look);
  struct Case {
    float angle;
    Vec2 at;
  };
  for (const Case& c : {Case{2.0f, {0, 0}}, Case{-5.0f, {300, -400}}, Case{30.0f, {-500, 700}}, Case{89.0f, {0, 0}}}) {
    r->transform().localEulerAngles = {0, 0, c.angle};
    r->transform().localPosition = {c.at.x, c.at.y, 0};
    sdl::Capture img = stage.Render();
    int covered = 0, stray = 0;
    for (int y = 0; y < img.height; y += 3)
      for (int x = 0; x < img.width; x += 3) {
        sdl::Capture::Pixel p = img.At(x, y);
        if (p.r == 0 && p.g == 0 && p.b == 0) continue;  // the black background
        ++covered;
        if (!Near(p, {255, 0, 0}, 2)) ++stray;
      }
    EXPECT_GT(covered, 50000) << "angle " << c.angle;
    EXPECT_EQ(stray, 0) << "angle " << c.angle;
  }
  RenderTexture::ReleaseTemporary(red);
}

}  // namespace
}  // namespace db::test
