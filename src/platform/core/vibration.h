// The device's vibration motor as the game reaches it: a short rumble, and a stop. The backend installs
// the device it found (haptic rumble where one is present); without one there is no current device and
// callers say so in the log instead of vibrating.
#pragma once

#include <string>

namespace db {

class VibrationDevice {
 public:
  virtual ~VibrationDevice() = default;
  // What the device calls itself, for the log.
  virtual std::string name() const = 0;
  // A rumble of `strength` (0..1) for `milliseconds`; false when the device refused it.
  virtual bool Rumble(float strength, int milliseconds) = 0;
  virtual void Stop() = 0;

  // The installed device, or nullptr when the machine has none.
  static VibrationDevice* Current();
  // nullptr removes it.
  static void SetCurrent(VibrationDevice* device);
};

}  // namespace db
