/*
 * Runs the static VibrationService once with a fake motor and once with no device, and judges it
 * by what the motor was told, what the log holds and how many pops were counted. Service, current
 * device and log are shared by the whole process, so the fixture resets the service and clears the
 * log before a test and takes the device away after it. A test with a motor installs it before
 * Init, since Init logs the device's name.
 */
#include "services/vibration_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/vibration.h"

namespace db {
namespace {

// A motor that remembers what it was asked to do.
class FakeMotor : public VibrationDevice {
 public:
  std::string name() const override { return "test motor"; }
  bool Rumble(float strength, int milliseconds) override {
    rumbles.push_back({strength, milliseconds});
    return accept;
  }
  void Stop() override { ++stops; }

  struct Rumbled {
    float strength;
    int milliseconds;
  };
  std::vector<Rumbled> rumbles;
  int stops = 0;
  bool accept = true;
};

bool Logged(const std::string& text) {
  for (const auto& line : Log::Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class Vibration : public ::testing::Test {
 protected:
  void SetUp() override {
    VibrationService::ResetForTests();
    Log::Clear();
  }
  void TearDown() override {
    // The motor is a local of the test body and already destroyed here, so the global pointer to
    // it has to go.
    VibrationDevice::SetCurrent(nullptr);
    VibrationService::ResetForTests();
  }
};

TEST_F(Vibration, APopRumblesTheInstalledDeviceAndCancelStopsIt) {
  FakeMotor motor;
  VibrationDevice::SetCurrent(&motor);
  VibrationService::Init();
  EXPECT_TRUE(Logged("haptic rumble on test motor"));
  VibrationService::VibratePop();
  ASSERT_EQ(motor.rumbles.size(), 1u);
  EXPECT_FLOAT_EQ(motor.rumbles[0].strength, VibrationService::kPopStrength);
  EXPECT_EQ(motor.rumbles[0].milliseconds, VibrationService::kPopMilliseconds);
  VibrationService::Cancel();
  EXPECT_EQ(motor.stops, 1);
  // A refused pop still counts: one accepted and one refused make 2.
  motor.accept = false;
  VibrationService::VibratePop();
  EXPECT_TRUE(Logged("test motor refused the pop"));
  EXPECT_EQ(VibrationService::PopCount(), 2);
}

TEST_F(Vibration, WithoutADeviceEveryRequestIsLoggedAndCounted) {
  VibrationService::Init();
  EXPECT_TRUE(Logged("no haptic device"));
  VibrationService::VibratePop();
  VibrationService::Cancel();
  EXPECT_TRUE(Logged("Vibration: pop"));
  EXPECT_TRUE(Logged("Vibration: cancel"));
  EXPECT_EQ(VibrationService::PopCount(), 1);
}

}  // namespace
}  // namespace db
