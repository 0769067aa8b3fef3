// The device vibration the game asks for: a short "pop" when the pencil first touches an outline and
// when an outline is finished, and a cancel when the app is paused.
//
// Stand-in: no haptics yet; every request is logged and counted. The platform vibration service (SDL
// haptics where present) replaces the log line.
#pragma once

namespace db {

class VibrationService {
 public:
  static void Init();
  static bool IsInitialized();
  static void VibratePop();
  static void Cancel();
  static int PopCount();
  static void ResetForTests();
};

}  // namespace db
