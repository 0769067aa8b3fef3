/*
 * Sends vibration requests to the current device, or logs them when there is none. The device is
 * looked up on each request instead of being kept from Init, so one that appears or goes away
 * later is respected.
 */
#include "services/vibration_service.h"

#include "platform/core/log.h"
#include "platform/core/vibration.h"

namespace db {

namespace {
bool initialized = false;
int pops = 0;
}  // namespace

void VibrationService::Init() {
  // Repeated calls do nothing, so the device is reported once.
  if (initialized) return;
  initialized = true;
  if (VibrationDevice* device = VibrationDevice::Current()) {
    Log::Info("Vibration: haptic rumble on " + device->name());
  } else {
    Log::Info("Vibration: initialised (no haptic device; requests are logged)");
  }
}

bool VibrationService::IsInitialized() { return initialized; }

void VibrationService::VibratePop() {
  ++pops;
  VibrationDevice* device = VibrationDevice::Current();
  if (!device) {
    Log::Info("Vibration: pop");
    return;
  }
  // A refused rumble only produces a warning; the pop has already been counted.
  if (!device->Rumble(kPopStrength, kPopMilliseconds)) Log::Warning("Vibration: " + device->name() + " refused the pop");
}

void VibrationService::Cancel() {
  if (VibrationDevice* device = VibrationDevice::Current()) {
    device->Stop();
  } else {
    Log::Info("Vibration: cancel");
  }
}

int VibrationService::PopCount() { return pops; }

// Resets the bookkeeping alone; a running rumble is not stopped.
void VibrationService::ResetForTests() {
  initialized = false;
  pops = 0;
}

}  // namespace db
