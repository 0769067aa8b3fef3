// A level played the way --autoplay plays it (the right colours, then a second and a half of the win
// card), on a headless backend of its own, with `onFrame` called where the game would draw each frame.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "app/game_automation.h"
#include "app/options.h"
#include "app/play_scene.h"
#include "platform/core/device.h"
#include "platform/core/frame_loop.h"
#include "platform/core/prefs.h"
#include "platform/media/assets.h"
#include "platform/media/input.h"
#include "platform/sdl/sdl_backend.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"

namespace db::test {

inline void PlayScriptedLevel(const sdl::BackendOptions& o,
                              const std::function<void(sdl::SdlBackend&, const Scene&)>& onFrame) {
  std::string error;
  auto backend = sdl::SdlBackend::Create(o, error);
  ASSERT_TRUE(backend) << error;
  ASSERT_TRUE(Assets::LoadAll(AssetPaths::Defaults(), error)) << error;
  ResourceFolders::SetFolder("Avatar", std::filesystem::path(DefaultContentDir()) / "avatars");
  Prefs::SetShared(std::make_shared<Prefs>());
  UserData::ResetForTests();
  Input::Reset();
  Random::Seed(3);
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
    loop.onRender = [&] { onFrame(*backend, scene); };
    while (!runner.finished() && scene.time().unscaledTime < 120.0) loop.Step();
    EXPECT_FALSE(runner.failed()) << runner.error();
    SingletonComponentBase::SetLoadedScene(nullptr);
  }
  Assets::Clear();
}

}  // namespace db::test
