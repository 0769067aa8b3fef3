// The strip shown while a time-lapse plays (the speeds 1×, 4×, 16× and a stop button, at the top of the
// screen, over everything), and the panel that says when a time-lapse cannot be replayed.
#pragma once

#include <array>

#include "platform/core/scene.h"
#include "platform/media/ui.h"

namespace db {

struct ReplayStrip {
  GameObject* strip = nullptr;  // hidden until a replay runs
  std::array<RectTransform*, 3> speedButtons{};
  std::array<GameObject*, 3> speedMarks{};
  RectTransform* stopButton = nullptr;
  GameObject* messagePanel = nullptr;  // hidden until there is something to say
  Text* messageText = nullptr;
};

// Builds both in a root canvas of their own; `speeds` label the speed buttons.
ReplayStrip BuildReplayStrip(Scene& scene, const std::array<int, 3>& speeds);

}  // namespace db
