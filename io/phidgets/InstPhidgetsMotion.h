/*
 * Declares the pin numbers and instrument classes through which a patch drives output boards. Each
 * class plugs into CInstPhidgets by overriding its hooks for making the device handle and
 * recognising the device id. The three motor classes also override the hooks that set and clear
 * handlers, and keep the last reported values in fields for the R2L getters. Settings arrive by
 * L2R_TriggerId, and reports from the board enter through static handlers. The analogue board and
 * the LED controller declare no handlers of their own.
 */
#pragma once
// Phidgets actuators: the advanced servo, DC motor and stepper controllers (one selected motor at
// a time), the analogue output board and the LED controller.
#include <atomic>

#include "io/phidgets/InstPhidgets.h"
#include "io/phidgets/PhidgetsMotionApi.h"

namespace PhidgetsServoPins {
namespace In {
enum : int { kServo = 2, kType, kEngaged, kRamping, kPosition, kVelocityLimit, kAcceleration, kPositionMin, kPositionMax };
}
namespace Out {
// The limit pins run from kVelocityMin (5) to kPositionMax (10) in the same order as the six
// entries of m_limits, so kAccelerationMax (8) corresponds to entry 8 - 5 = 3. Keep the two orders
// in step.
enum : int { kMotorCount = 1, kStopped, kPosition, kVelocity, kVelocityMin, kVelocityMax, kAccelerationMin,
             kAccelerationMax, kPositionMin, kPositionMax };
}
}  // namespace PhidgetsServoPins

namespace PhidgetsMotorPins {
namespace In { enum : int { kMotor = 2, kVelocity, kAcceleration, kBraking, kEncoderPosition, kBackEmfSensing }; }
namespace Out {
// Naming only the first and last input leaves the two between them to arithmetic: the inputs take
// 5 to 8, so kSensor0 continues at 9. Changing the + 3 would shift every pin after it.
enum : int { kMotorCount = 1, kVelocity, kAccelerationMin, kAccelerationMax, kInput0, kInput3 = kInput0 + 3, kSensor0,
             kSensor1, kEncoderPosition, kBackEmf };
}
}  // namespace PhidgetsMotorPins

namespace PhidgetsStepperPins {
namespace In { enum : int { kMotor = 2, kEngaged, kTargetPosition, kVelocityLimit, kAcceleration, kCurrentLimit, kZero }; }
namespace Out {
// Here the current limits sit where the servo has its position limits, and the position limits
// follow at 11 and 12. The digital inputs then take 13 to 16.
enum : int { kMotorCount = 1, kStopped, kPosition, kVelocity, kVelocityMin, kVelocityMax, kAccelerationMin,
             kAccelerationMax, kCurrentMin, kCurrentMax, kPositionMin, kPositionMax, kInput0, kInput3 = kInput0 + 3 };
}
}  // namespace PhidgetsStepperPins

namespace PhidgetsAnalogPins {
namespace In { enum : int { kEnable0 = 2, kVoltage0, kVoltage3 = kVoltage0 + 6 }; }
}  // namespace PhidgetsAnalogPins

namespace PhidgetsLedPins {
namespace In { enum : int { kLed = 2, kBrightness, kVoltage, kCurrentLimit }; }
namespace Out { enum : int { kLedCount = 1, kBrightness }; }
}  // namespace PhidgetsLedPins

class CInstPhidgetsAdvServo : public CInstPhidgets {
 public:
  CInstPhidgetsAdvServo(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsAdvServo() override;
  void OnSyncEvent(SyncEvent* event) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override;

 private:
  // Static because the library takes a plain function pointer, which cannot carry an object; the
  // instrument has to be found through user.
  static int PositionHandler(PhidgetHandle, void* user, int index, double value);
  static int VelocityHandler(PhidgetHandle, void* user, int index, double value);

  int32_t m_motorCount = 0;
  float m_position = 0.0f;
  float m_velocity = 0.0f;
  float m_limits[6] = {};  // velocity, acceleration and position minimum and maximum
  // Atomic, so a handler on another thread can read the selected servo while it is being changed.
  // The plain fields around it have no such protection.
  std::atomic<int> m_servo{0};
  bool m_stopped = false;
};

class CInstPhidgetsMotorControl : public CInstPhidgets {
 public:
  CInstPhidgetsMotorControl(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsMotorControl() override;
  void OnSyncEvent(SyncEvent* event) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override;

 private:
  static int VelocityHandler(PhidgetHandle, void* user, int index, double value);
  static int InputHandler(PhidgetHandle, void* user, int index, int state);
  static int SensorHandler(PhidgetHandle, void* user, int index, int value);
  static int EncoderHandler(PhidgetHandle, void* user, int index, int time, int change);
  static int BackEmfHandler(PhidgetHandle, void* user, int index, double value);

  int32_t m_motorCount = 0;
  float m_velocity = 0.0f;
  bool m_inputs[4] = {};
  float m_accelerationMin = 0.0f, m_accelerationMax = 0.0f;
  std::atomic<int> m_motor{0};
  int32_t m_sensors[2] = {};
  int32_t m_encoderPosition = 0;
  float m_backEmf = 0.0f;
};

class CInstPhidgetsStepper : public CInstPhidgets {
 public:
  CInstPhidgetsStepper(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsStepper() override;
  void OnSyncEvent(SyncEvent* event) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override;

 private:
  // Stepper positions come as 64-bit whole numbers, where the servo handler gets a double.
  static int PositionHandler(PhidgetHandle, void* user, int index, int64_t value);
  static int VelocityHandler(PhidgetHandle, void* user, int index, double value);
  static int InputHandler(PhidgetHandle, void* user, int index, int state);
  void CheckStopped(TriggerId id);

  int32_t m_motorCount = 0;
  int32_t m_position = 0;
  float m_velocity = 0.0f;
  bool m_inputs[4] = {};
  float m_limits[6] = {};  // velocity, acceleration and current minimum and maximum
  // Kept apart from m_limits because they are whole numbers; a float holds integers exactly only
  // up to 16777216.
  int32_t m_positionMin = 0, m_positionMax = 0;
  std::atomic<int> m_motor{0};
  bool m_stopped = false;
};

// Has inputs only: it overrides no getter and no OnSyncEvent, so it adds no output values to those
// of the base.
class CInstPhidgetsAnalog : public CInstPhidgets {
 public:
  CInstPhidgetsAnalog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsAnalog() override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  bool IsExpectedDevice(int id) override { return id == 55; }
};

class CInstPhidgetsLED : public CInstPhidgets {
 public:
  CInstPhidgetsLED(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsLED() override;
  void OnSyncEvent(SyncEvent* event) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  bool IsExpectedDevice(int id) override { return id == 74 || id == 76; }

 private:
  int32_t m_ledCount = 0;
  // A plain int is enough here, unlike the atomic motor selectors, as this class declares no
  // device handlers that could read it.
  int32_t m_led = 0;
  double m_brightness = 0.0;
};
