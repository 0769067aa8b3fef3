/*
 * Keeps one process-wide pointer to the installed device, which this code never deletes.
 */
#include "platform/core/vibration.h"

namespace db {

namespace {
VibrationDevice* g_device = nullptr;
}  // namespace

VibrationDevice* VibrationDevice::Current() { return g_device; }

void VibrationDevice::SetCurrent(VibrationDevice* device) { g_device = device; }

}  // namespace db
