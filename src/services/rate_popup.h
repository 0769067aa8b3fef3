// The prompt that asks the player to rate the game, shown after the first area of the levels the remote
// setting lists.
//
// Stand-in: no star panel yet. Show logs and counts the request; nothing is drawn and the profile's
// `rated` flag is never set. The star panel replaces it with the same Show.
#pragma once

#include "platform/core/scene.h"

namespace db {

class RatePopup : public Component {
 public:
  int showCount = 0;
  float lastDelay = 0.0f;

  void Show(float delayed);
};

}  // namespace db
