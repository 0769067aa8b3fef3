// A level played the way --autoplay plays it, each frame drawn the way the game draws it (only what the
// damage tracker says changed, over the pixels the target kept) and then the same state again with
// every pixel redrawn. The two must match in every frame, from the first one to the win card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../render/render_fixture.h"
#include "app/automation.h"
#include "app/game_automation.h"
#include "app/options.h"
#include "app/play_scene.h"
#include "platform/core/device.h"
#include "platform/core/frame_loop.h"
#include "platform/core/prefs.h"
#include "platform/media/assets.h"
#include "platform/media/input.h"
#include "platform/render/render.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_renderer.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"

namespace db {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

// Per channel, as the render tests allow for the same picture drawn two ways.
constexpr int kTolerance = 2;

TEST(FrameDamage, EveryFrameOfALevelMatchesAFullRedraw) {
  sdl::BackendOptions o;
  o.headless = true;
  o.width = kWidth;
  o.height = kHeight;
  o.audio = false;
  std::string error;
  auto backend = sdl::SdlBackend::Create(o, error);
  ASSERT_TRUE(backend) << error;
  ASSERT_TRUE(Assets::LoadAll(AssetPaths::Defaults(), error)) << error;
  ResourceFolders::SetFolder("Avatar", std::filesystem::path(DefaultContentDir()) / "avatars");
  Prefs::SetShared(std::make_shared<Prefs>());
  UserData::ResetForTests();
  Input::Reset();
  Random::Seed(3);
  int frames = 0, partial = 0, skipped = 0, mismatched = 0, keptColour = 0, keptPartial = 0;
  long long damaged = 0;
  {
    FrameLoop loop(1.0f / 60.0f);
    Scene& scene = loop.scene();
    SingletonComponentBase::SetLoadedScene(&scene);
    PlaySceneOptions options;
    scene.SetBuilder([options](Scene& s) { BuildPlayScene(s, options); });
    RegisterGameAutomation(scene, options);
    scene.Load();
    automation::Runner runner(loop, nlohmann::json::array({{{"play_level", "right"}}, {{"wait", 1.5}}}));
    loop.onInput = [&runner] {
      runner.BeforeFrame();
      Input::ProcessFrame();
    };
    sdl::SdlRenderer& renderer = backend->renderer();
    loop.onRender = [&] {
      // The win card's camera keeps the last frame's colour and turns: the backdrop under the card hides
      // what was kept, so these frames are partial too and must match as well.
      const Camera* cam = Camera::Main(scene);
      const bool keeps = cam && cam->clearFlags != CameraClearFlags::SolidColor;
      if (keeps) ++keptColour;
      // The frame as the game draws it: only what changed, over what the target kept.
      backend->Render(scene);
      sdl::Capture tracked = backend->ReadPixels();
      const bool whole = renderer.lastStats().damagedPixels >= static_cast<long long>(kWidth) * kHeight;
      if (!renderer.lastFrameDrew()) ++skipped;
      else if (!whole) ++partial;
      if (keeps && !whole) ++keptPartial;
      damaged += renderer.lastStats().damagedPixels;
      // The same state drawn again from nothing.
      renderer.InvalidateAll();
      backend->Render(scene);
      int worst = 0;
      int n = test::PixelsApart(tracked, backend->ReadPixels(), kTolerance, &worst);
      if (n > 0 && ++mismatched <= 5)
        ADD_FAILURE() << "frame " << frames << ": " << n << " pixels differ, by up to " << worst;
      ++frames;
    };
    while (!runner.finished() && scene.time().unscaledTime < 120.0) loop.Step();
    EXPECT_FALSE(runner.failed()) << runner.error();
    SingletonComponentBase::SetLoadedScene(nullptr);
  }
  Assets::Clear();
  EXPECT_EQ(mismatched, 0) << "of " << frames << " frames";
  // The comparison means something only if most frames really were partial or skipped.
  EXPECT_GT(frames, 300);
  EXPECT_GT(keptColour, 0) << "the level ends on the win card";
  EXPECT_GT(keptPartial, keptColour / 2) << "of " << keptColour << " win card frames, most drawn only where they changed";
  EXPECT_GT(partial + skipped, frames * 3 / 4) << partial << " partial and " << skipped << " skipped of " << frames;
  EXPECT_LT(damaged, static_cast<long long>(frames) * kWidth * kHeight / 2);
}

}  // namespace
}  // namespace db
