// Baked paint read back through the software renderer: strokes land in the paint texture where they
// were drawn, at full width, and the area shows its own texture; Fill and ResetState repaint it whole.
#include <gtest/gtest.h>

#include <vector>

#include "colour/color_area.h"
#include "colour/colour_prefabs.h"
#include "render/render_fixture.h"

namespace db {
namespace {

using test::Colour;
using test::Near;

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kBlack{0, 0, 0};
constexpr int kTolerance = 8;

class AreaPixels : public ::testing::Test {
 protected:
  // 200 × 200 pixels, one pixel per world unit, the origin in the middle.
  test::Stage stage{200, 200};
  ColourAssets assets;

  void SetUp() override {
    // No brush image: marks are solid strips, so their edges are sharp enough to measure.
    assets = MakeColourAssets(nullptr, nullptr);
    assets.drawMaterial->SetMainColor({1, 0, 0, 1});
    RegisterColourPrefabs(stage.scene, assets);
  }

  ColorArea* NewArea(float x0, float y0, float x1, float y1) {
    auto* a = stage.scene.Instantiate(kColorAreaPrefab)->GetComponent<ColorArea>();
    a->Initialize(std::vector<Vec2>{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, false);
    a->SetLayerOrder(-100);
    a->SetPatternEnabled(false);  // the area now shows its own paint texture
    return a;
  }
  void Frame(float dt) {
    Scene& s = stage.scene;
    s.time().Advance(dt);
    s.RunUpdate();
    s.RunRoutines();
    s.RunTweens();
    s.RunLateUpdate();
    s.EndFrame();
  }
  // World point to the captured pixel (y up).
  static sdl::Capture::Pixel At(const sdl::Capture& c, float x, float y) {
    return c.AtScreen(100 + static_cast<int>(x), 100 + static_cast<int>(y));
  }
};

TEST_F(AreaPixels, BakedStrokeShowsAtFullWidthWhereItWasDrawn) {
  ColorArea* a = NewArea(-50, -50, 50, 50);
  a->Draw({-30, 0}, {30, 0});
  Frame(1.0f);         // grown to full width
  Frame(1.0f / 60.0f); // baked
  ASSERT_EQ(a->tempDrawMesh->vertexCount(), 0);
  const sdl::Capture c = stage.Render();

  struct Probe {
    const char* name;
    Vec2 at;
    Colour want;
  };
  const Probe probes[] = {
      {"on the stroke", {0, 0}, kRed},
      {"near its start", {-29, 2}, kRed},
      {"inside the half-width of 6.3", {10, 5}, kRed},
      {"just past the half-width", {10, 9}, kWhite},
      {"the cap reaches past the end", {34, 0}, kRed},
      {"beyond the cap", {40, 0}, kWhite},
      {"unpainted paper", {0, 30}, kWhite},
      {"outside the area", {80, 80}, kBlack},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(At(c, p.at.x, p.at.y), p.want, kTolerance)) << p.name;
}

TEST_F(AreaPixels, FillPaintsTheWholeAreaAndResetMakesItWhiteAgain) {
  ColorArea* a = NewArea(-50, -50, 50, 50);
  a->Draw({-30, 0}, {30, 0});
  Frame(1.0f);
  Frame(1.0f / 60.0f);
  a->FillWithColor({0, 0, 1, 1});
  sdl::Capture c = stage.Render();
  for (Vec2 p : {Vec2{0, 0}, Vec2{-45, -45}, Vec2{45, 45}, Vec2{0, 30}})
    EXPECT_TRUE(Near(At(c, p.x, p.y), kBlue, kTolerance)) << p.x << "," << p.y;

  a->ResetState();
  c = stage.Render();
  for (Vec2 p : {Vec2{0, 0}, Vec2{0, 30}}) EXPECT_TRUE(Near(At(c, p.x, p.y), kWhite, kTolerance)) << p.x << "," << p.y;
}

TEST_F(AreaPixels, EachAreaShowsItsOwnPaintThoughTheMaterialIsShared) {
  ColorArea* left = NewArea(-90, -40, -10, 40);
  ColorArea* right = NewArea(10, -40, 90, 40);
  left->Draw({-60, 0}, {-40, 0});
  Frame(1.0f);
  Frame(1.0f / 60.0f);
  ASSERT_EQ(assets.colorMaterial->mainTexture(), right->renderTexture);  // the last one initialised
  const sdl::Capture c = stage.Render();
  EXPECT_TRUE(Near(At(c, -50, 0), kRed, kTolerance));
  EXPECT_TRUE(Near(At(c, 50, 0), kWhite, kTolerance));  // the right area's paper is untouched
}

}  // namespace
}  // namespace db
