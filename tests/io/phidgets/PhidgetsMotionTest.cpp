/*
 * Checks the servo, motor, stepper, analogue and LED components: how they limit values before
 * sending them, which device events they accept and when they read values back. The tests plant
 * readings in the fake library with setValue, then trigger an input or fire an event and look at
 * the outputs. A reading has to be planted before the step that fetches it, because the components
 * keep what they read until the next fetch. Linking an input can itself send a call once the
 * device accepts them.
 */
#include "io/phidgets/InstPhidgetsMotion.h"
#include "tests/io/phidgets/PhidgetsKit.h"

namespace {

namespace PP = PhidgetsPins;
using Lines = std::vector<std::string>;

class PhidgetsMotion : public PhidgetsTest {
 public:
  // Planted readings belong to the library, not to a component, so they are put back to 0 for the
  // tests that follow. A reading planted by a new test needs its name in this list.
  void TearDown() override {
    for (const char* name : {"CPhidgetAdvancedServo_getStopped", "CPhidgetAdvancedServo_getVelocityMax",
                             "CPhidgetMotorControl_getMotorCount", "CPhidgetMotorControl_getEncoderPosition",
                             "CPhidgetStepper_getPositionMin", "CPhidgetStepper_getPositionMax",
                             "CPhidgetStepper_getCurrentPosition", "CPhidgetLED_getLEDCount"}) {
      setValue(name, 0);
    }
  }
};

}  // namespace

TEST_F(PhidgetsMotion, ServoLimitsSelectionAndStoppedState) {
  namespace S = PhidgetsServoPins;
  auto* servo = Make<CInstPhidgetsAdvServo>(574);
  Probe* sink = Watch(servo);
  Probe* index = FeedInt(servo, S::In::kServo, 0);
  Fire(servo, PP::In::kOpen);
  // It does not wait for an attach; an unlinked type input sends type 1.
  setValue("CPhidgetAdvancedServo_getVelocityMax", 320.5);
  Calls();
  sink->fired.clear();
  Fire(servo, S::In::kType);
  EXPECT_EQ(Calls(), Lines{"servoSetServoType 0 1"});
  // Setting the type makes the component read six values again and fire them all, even those that
  // did not change.
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{5, 6, 7, 8, 9, 10}));
  EXPECT_FLOAT_EQ(servo->R2L_GetFloat(0, S::Out::kVelocityMax), 320.5f);
  // Changing the index reads nothing; triggering the type does.
  setValue("CPhidgetAdvancedServo_getVelocityMax", 99);
  index->number = 1;
  sink->fired.clear();
  Fire(servo, S::In::kServo);
  EXPECT_TRUE(sink->fired.empty());
  EXPECT_FLOAT_EQ(servo->R2L_GetFloat(0, S::Out::kVelocityMax), 320.5f);
  // Position goes to servo 1, so the new index is already used for sending although the outputs
  // still show what was read for servo 0.
  FeedFloat(servo, S::In::kPosition, 1.5f);
  EXPECT_EQ(Calls(), Lines{"servoSetPosition 1 1.5"});

  ASSERT_TRUE(OpenAndAttach(servo, 130));
  // Events of the other servo are dropped; the stopped output fires only when the state changes.
  sink->fired.clear();
  fireDouble(servo->GetDevice(), "servoSetOnVelocityChange", 0, 5.0);
  Deliver();
  EXPECT_TRUE(sink->fired.empty());
  fireDouble(servo->GetDevice(), "servoSetOnVelocityChange", 1, 5.0);
  Deliver();
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{S::Out::kVelocity});
  setValue("CPhidgetAdvancedServo_getStopped", 1);
  sink->fired.clear();
  // The first event finds the stopped reading at 1 and turns the output from false to true; the
  // second finds it unchanged. Two events therefore give two velocity fires with a single stopped
  // fire between them.
  fireDouble(servo->GetDevice(), "servoSetOnVelocityChange", 1, 0.0);
  fireDouble(servo->GetDevice(), "servoSetOnVelocityChange", 1, 0.0);
  Deliver();
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{S::Out::kVelocity, S::Out::kStopped, S::Out::kVelocity}));
  EXPECT_TRUE(servo->R2L_GetBoolean(0, S::Out::kStopped));
  fireDouble(servo->GetDevice(), "servoSetOnPositionChange", 1, 42.25);
  Deliver();
  EXPECT_FLOAT_EQ(servo->R2L_GetFloat(0, S::Out::kPosition), 42.25f);
}

TEST_F(PhidgetsMotion, MotorClampsBrakingAndReadsCountsOnEveryAttachAndDetach) {
  namespace M = PhidgetsMotorPins;
  auto* motor = Make<CInstPhidgetsMotorControl>(577);
  Probe* sink = Watch(motor);
  Probe* braking = FeedFloat(motor, M::In::kBraking, 150.0f);
  setValue("CPhidgetMotorControl_getMotorCount", 2);
  ASSERT_TRUE(OpenAndAttach(motor, 88));
  EXPECT_EQ(motor->R2L_GetInt(0, M::Out::kMotorCount), 2);
  // The braking value was linked before the device was there, so it is sent by the attach, limited
  // from 150 to 100.
  EXPECT_EQ(Calls(), (Lines{"create motor", "close", "open -1", "motorSetBraking 0 100"}));
  const std::pair<float, const char*> cases[] = {{-5.0f, "motorSetBraking 0 0"}, {42.5f, "motorSetBraking 0 42.5"}};
  for (const auto& [v, call] : cases) {
    braking->value = v;
    Fire(motor, M::In::kBraking);
    EXPECT_EQ(Calls(), Lines{call});
  }
  // The encoder event reads the position on the library's thread; back-EMF comes from any motor.
  setValue("CPhidgetMotorControl_getEncoderPosition", 777);
  // The 10 and 3 carried by the event are not what the output shows: it must read 777, the
  // position fetched from the library.
  fire3(motor->GetDevice(), "motorSetOnEncoderPositionChange", 0, 10, 3);
  // Motor 1 is not the selected one, as the braking calls go to motor 0, yet its back-EMF still
  // reaches the output.
  fireDouble(motor->GetDevice(), "motorSetOnBackEMFUpdate", 1, 2.5);
  fire(motor->GetDevice(), "motorSetOnSensorUpdate", 2, 9);  // only sensors 0 and 1
  fire(motor->GetDevice(), "motorSetOnInputChange", 3, 1);
  Deliver();
  EXPECT_EQ(motor->R2L_GetInt(0, M::Out::kEncoderPosition), 777);
  EXPECT_FLOAT_EQ(motor->R2L_GetFloat(0, M::Out::kBackEmf), 2.5f);
  EXPECT_TRUE(motor->R2L_GetBoolean(0, M::Out::kInput3));
  // A detach reads the count again and fires it.
  setValue("CPhidgetMotorControl_getMotorCount", 1);
  sink->fired.clear();
  Event(motor, "detach", 0, 0);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{PP::Out::kAttached, M::Out::kMotorCount}));
  EXPECT_EQ(motor->R2L_GetInt(0, M::Out::kMotorCount), 1);
  // Not attached: value inputs are ignored.
  Fire(motor, M::In::kBraking);
  // The braking link still holds 42.5; only the missing device keeps it from being sent.
  EXPECT_EQ(Calls(), Lines{});
}

TEST_F(PhidgetsMotion, StepperPositionsAndLimits) {
  namespace T = PhidgetsStepperPins;
  auto* stepper = Make<CInstPhidgetsStepper>(575);
  Probe* sink = Watch(stepper);
  ASSERT_TRUE(OpenAndAttach(stepper, 122));
  setValue("CPhidgetStepper_getPositionMin", -1e12);
  setValue("CPhidgetStepper_getPositionMax", 1e12);
  setValue("CPhidgetStepper_getCurrentPosition", 4294967296.0 + 5);  // low 32 bits: 5
  // Linking the motor input makes the component read the limits and the position, so all three
  // readings are planted first.
  FeedInt(stepper, T::In::kMotor, 0);
  // Limits that do not fit into 32 bits stop at the nearest end of the range. Positions are
  // treated differently and keep their low 32 bits, so 4294967301 reads 5 and an event with 2^32 +
  // 77 reads 77.
  EXPECT_EQ(stepper->R2L_GetInt(0, T::Out::kPositionMin), INT32_MIN);
  EXPECT_EQ(stepper->R2L_GetInt(0, T::Out::kPositionMax), INT32_MAX);
  EXPECT_EQ(stepper->R2L_GetInt(0, T::Out::kPosition), 5);
  fireInt64(stepper->GetDevice(), "stepperSetOnPositionChange", 0, (1LL << 32) + 77);
  Deliver();
  EXPECT_EQ(stepper->R2L_GetInt(0, T::Out::kPosition), 77);
  // Zeroing sets the output at once, before any position event.
  Calls();
  sink->fired.clear();
  Fire(stepper, T::In::kZero);
  EXPECT_EQ(stepper->R2L_GetInt(0, T::Out::kPosition), 0);
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{T::Out::kPosition});
  // The zero is also sent to the device, as a new current position for motor 0 and not as a target
  // to move to.
  EXPECT_EQ(Calls(), Lines{"stepperSetCurrentPosition 0 0"});
  FeedInt(stepper, T::In::kTargetPosition, -5);
  EXPECT_EQ(Calls(), Lines{"stepperSetTargetPosition 0 -5"});
}

TEST_F(PhidgetsMotion, AnalogueAndLedLimits) {
  namespace A = PhidgetsAnalogPins;
  namespace L = PhidgetsLedPins;
  auto* analog = Make<CInstPhidgetsAnalog>(1029);
  ASSERT_TRUE(OpenAndAttach(analog, 55));
  Calls();
  FeedFloat(analog, A::In::kVoltage0, 12.0f);
  FeedBool(analog, A::In::kEnable0 + 2, true);
  FeedFloat(analog, A::In::kVoltage3, -11.0f);
  // Voltages are limited to -10 to 10. Voltage and enable inputs alternate by channel, so two
  // inputs past the first enable is channel 1.
  EXPECT_EQ(Calls(), (Lines{"analogSetVoltage 0 10", "analogSetEnabled 1 1", "analogSetVoltage 3 -10"}));

  auto* led = Make<CInstPhidgetsLED>(576);
  setValue("CPhidgetLED_getLEDCount", 64);
  ASSERT_TRUE(OpenAndAttach(led, 76));
  EXPECT_EQ(led->R2L_GetInt(0, L::Out::kLedCount), 64);
  Calls();
  Probe* voltage = FeedInt(led, L::In::kVoltage, 0);
  // Values are limited to 1 to 4, so 7 gives 4 and -3 gives 1. The first call in the list below
  // comes from linking the 0.
  for (int v : {7, -3, INT32_MAX, INT32_MIN}) {
    voltage->number = v;
    Fire(led, L::In::kVoltage);
  }
  EXPECT_EQ(Calls(), (Lines{"ledSetVoltage 1", "ledSetVoltage 4", "ledSetVoltage 1", "ledSetVoltage 4",
                            "ledSetVoltage 1"}));
  FeedInt(led, L::In::kBrightness, 250);
  EXPECT_EQ(Calls(), Lines{"ledSetBrightness 0 100"});
  // The output shows the limited value that was sent, not the 250 that was fed in.
  EXPECT_EQ(led->R2L_GetInt(0, L::Out::kBrightness), 100);
}
