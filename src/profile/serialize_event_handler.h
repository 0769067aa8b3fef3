// Loads the player profile and the option switches when the play scene is created, applies the music and
// sound switches to the mixer, and writes both back (flushing the store) when the app is paused or quits.
// There is no other shutdown path, so this is what makes progress survive a restart.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/scene.h"
#include "profile/user_data.h"

namespace db {

class SerializeEventHandler : public Component {
 public:
  // Set in the scene.
  bool keepAcrossScenes = false;
  // The shared profile, taken when the component is created.
  std::shared_ptr<UserData> userData;

  // Stops a running vibration. Installed by whoever initialises the device vibration service; empty
  // (nothing to cancel) until then.
  static inline std::function<void()> cancelVibration;

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Option switches, then the profile, then a flush of the store.
  void SaveData();
};

}  // namespace db
