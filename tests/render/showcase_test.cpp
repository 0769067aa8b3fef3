// Renders the typical play scene headless and keeps the frame as showcase.png in the build tree, checking
// that each part of it shows where it should.
#include <gtest/gtest.h>

#include "play_scene.h"
#include "platform/sdl/sdl_renderer.h"
#include "render_fixture.h"

namespace db::test {
namespace {

TEST(Showcase, PlaySceneRendersHeadlessToPng) {
  Stage stage(540, 960);
  std::string error;
  ASSERT_TRUE(Assets::LoadAll(AssetPaths::Defaults(), error)) << error;
  stage.scene.DestroyImmediate(stage.camera->gameObject());
  PlayScene play;
  play.Build(stage.scene);
  sdl::Capture img = stage.Render();
  // The camera shows 240 units over 960 pixels: 4 pixels per unit, centred on (0, -20).
  auto world = [&](float x, float y) { return img.AtScreen(static_cast<int>(270 + 4 * x), static_cast<int>(480 + 4 * (y + 20))); };
  EXPECT_TRUE(Near(world(-60, 60), {252, 247, 237}, 2)) << "paper background";
  EXPECT_TRUE(Near(world(-25, 31), {255, 158, 64}, 8)) << "baked orange scribbles in the flower";
  EXPECT_TRUE(Near(world(0, 48), {255, 255, 255}, 2)) << "unpainted paper of the area";
  EXPECT_TRUE(Near(img.AtScreen(270, 960 - 60), {140, 115, 242}, 8)) << "the top bar";
  EXPECT_GT(stage.backend->renderer().lastStats().masked, 0) << "the live scribbles went through the mask";

  play.confetti->Play();
  for (int i = 0; i < 50; ++i) play.confetti->Simulate(1.0f / 60.0f);
  EXPECT_GT(play.confetti->particleCount(), 20);
  stage.Render();
  std::string path = std::string(DB_BINARY_DIR) + "/showcase.png";
  ASSERT_TRUE(stage.backend->SaveScreenshot(path, error)) << error;

  Assets::Clear();
}

}  // namespace
}  // namespace db::test
