// A play scene on a fresh in-memory store, as the benchmarks of this folder play it: built and loaded at
// construction (the controller starts in the first frame), taken down with the session.
#pragma once

#include <memory>

#include "app/game_automation.h"
#include "app/options.h"
#include "app/play_scene.h"
#include "platform/core/device.h"
#include "platform/core/frame_loop.h"
#include "platform/core/prefs.h"
#include "platform/media/input.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"

namespace db {

struct Session {
  std::unique_ptr<FrameLoop> loop = std::make_unique<FrameLoop>(1.0f / 60.0f);

  // `level` above 0: the profile starts at that level instead of the first.
  explicit Session(int level = 0) {
    Prefs::SetShared(std::make_shared<Prefs>());
    UserData::ResetForTests();
    if (level > 0) {
      UserData::Load(false);
      UserData::current->level = level;
    }
    Input::Reset();
    Random::Seed(1);
    Scene& scene = loop->scene();
    SingletonComponentBase::SetLoadedScene(&scene);
    PlaySceneOptions options;
    scene.SetBuilder([options](Scene& s) { BuildPlayScene(s, options); });
    RegisterGameAutomation(scene, options);
    scene.Load();
  }
  ~Session() {
    loop.reset();
    SingletonComponentBase::SetLoadedScene(nullptr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

}  // namespace db
