// The device vibration the game asks for: a short "pop" when the pencil first touches an outline and
// when an outline is finished, and a cancel when the app is paused. It rumbles the device the backend
// installed (SDL haptics where the machine has a motor or a pad that rumbles); without one, each request
// is logged instead. Whether to vibrate at all is the player's switch, which the callers read.
#pragma once

namespace db {

class VibrationService {
 public:
  static constexpr float kPopStrength = 0.6f;
  static constexpr int kPopMilliseconds = 40;

  static void Init();
  static bool IsInitialized();
  static void VibratePop();
  static void Cancel();
  // Pops asked for since start (rumbled or logged).
  static int PopCount();
  static void ResetForTests();
};

}  // namespace db
