// The loading screen that covers the first level's set-up when the game starts. The game waits while
// this component's object is active.
//
// Stand-in: no animated line, pen or logo yet. Play shows the object (whatever cover the scene put on
// it) for `duration` seconds of game time, with the banner hidden, then deactivates it and allows the
// banner again. The animated loading screen replaces it with the same Play.
#pragma once

#include "platform/core/scene.h"

namespace db {

class LoadingController : public Component {
 public:
  float duration = 0.5f;  // 0 = gone on the next frame

  void Play();
  bool IsPlaying() const;

 private:
  std::uint64_t timer_ = 0;
};

}  // namespace db
