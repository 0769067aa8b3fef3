// The first haptic device SDL finds that can rumble (a phone's motor, a game pad), as the game's
// vibration device.
#pragma once

#include <memory>
#include <string>

#include "platform/core/vibration.h"

struct _SDL_Haptic;

namespace db::sdl {

class SdlHaptics : public VibrationDevice {
 public:
  // nullptr with `why` set when SDL has no haptic device that rumbles.
  static std::unique_ptr<SdlHaptics> Open(std::string& why);
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  std::string name() const override { return name_; }
  bool Rumble(float strength, int milliseconds) override;
  void Stop() override;

 private:
  SdlHaptics() = default;
  _SDL_Haptic* haptic_ = nullptr;
  std::string name_;
  bool subsystem_ = false;
};

}  // namespace db::sdl
