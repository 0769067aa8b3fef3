#include "services/vibration_service.h"

#include "platform/core/log.h"

namespace db {

namespace {
bool initialized = false;
int pops = 0;
}  // namespace

void VibrationService::Init() {
  if (initialized) return;
  initialized = true;
  Log::Info("Vibration: initialised (no haptic device; requests are logged)");
}

bool VibrationService::IsInitialized() { return initialized; }

void VibrationService::VibratePop() {
  ++pops;
  Log::Info("Vibration: pop");
}

void VibrationService::Cancel() { Log::Info("Vibration: cancel"); }

int VibrationService::PopCount() { return pops; }

void VibrationService::ResetForTests() {
  initialized = false;
  pops = 0;
}

}  // namespace db
