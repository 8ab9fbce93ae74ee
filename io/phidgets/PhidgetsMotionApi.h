/*
 * Declares the function table for devices that drive something: servos, motors, steppers, analogue
 * outputs and LEDs. Each group starts with a create call whose handle the rest of the group takes.
 * The handler types here are shared more widely, as the table for the input devices includes this
 * header for them. Indexed calls take the channel straight after the handle, then the value or the
 * place for the result.
 */
#pragma once
// The Phidgets library's calls for servo, DC motor and stepper controllers, analogue outputs and
// LED controllers (our own declarations; doubles and 64-bit positions as the library passes them).
#include <cstdint>

#include "io/phidgets/PhidgetsLibrary.h"

using PhidgetIndexDoubleHandler = int (*)(PhidgetHandle, void* user, int index, double value);
using PhidgetIndexInt64Handler = int (*)(PhidgetHandle, void* user, int index, int64_t value);
using PhidgetEncoderHandler = int (*)(PhidgetHandle, void* user, int index, int time, int change);

// Getters write through their last pointer, and the return value is only a result code. A caller
// that ignores the code should set the variable beforehand, so that a failed call leaves a known
// value.
struct PhidgetsMotionApi {
  // Advanced servo.
  int (*servoCreate)(PhidgetHandle*);
  int (*servoSetOnPositionChange)(PhidgetHandle, PhidgetIndexDoubleHandler, void*);
  int (*servoSetOnVelocityChange)(PhidgetHandle, PhidgetIndexDoubleHandler, void*);
  int (*servoGetMotorCount)(PhidgetHandle, int*);
  // Writes a flag as an int, not a bool; the variable passed must be a full int.
  int (*servoGetStopped)(PhidgetHandle, int, int*);
  // The second int is one of the library's enumerated servo types, not a measurement.
  int (*servoSetServoType)(PhidgetHandle, int, int);
  // The limits are read per motor as doubles, so a caller can bring its own value into range
  // before using the setters below.
  int (*servoGetVelocityMin)(PhidgetHandle, int, double*);
  int (*servoGetVelocityMax)(PhidgetHandle, int, double*);
  int (*servoGetAccelerationMin)(PhidgetHandle, int, double*);
  int (*servoGetAccelerationMax)(PhidgetHandle, int, double*);
  int (*servoGetPositionMin)(PhidgetHandle, int, double*);
  int (*servoGetPositionMax)(PhidgetHandle, int, double*);
  int (*servoSetEngaged)(PhidgetHandle, int, int);
  int (*servoSetSpeedRampingOn)(PhidgetHandle, int, int);
  int (*servoSetPosition)(PhidgetHandle, int, double);
  int (*servoSetVelocityLimit)(PhidgetHandle, int, double);
  int (*servoSetAcceleration)(PhidgetHandle, int, double);
  // Narrows or widens the travel of one motor; the matching getters above read the bounds back.
  int (*servoSetPositionMin)(PhidgetHandle, int, double);
  int (*servoSetPositionMax)(PhidgetHandle, int, double);
  // DC motor controller.
  int (*motorCreate)(PhidgetHandle*);
  int (*motorSetOnVelocityChange)(PhidgetHandle, PhidgetIndexDoubleHandler, void*);
  int (*motorSetOnInputChange)(PhidgetHandle, PhidgetIndexIntHandler, void*);
  int (*motorSetOnSensorUpdate)(PhidgetHandle, PhidgetIndexIntHandler, void*);
  // The handler reports a time and a change rather than a position. A component that wants the
  // absolute count reads it with motorGetEncoderPosition.
  int (*motorSetOnEncoderPositionChange)(PhidgetHandle, PhidgetEncoderHandler, void*);
  int (*motorSetOnBackEMFUpdate)(PhidgetHandle, PhidgetIndexDoubleHandler, void*);
  int (*motorGetMotorCount)(PhidgetHandle, int*);
  int (*motorGetEncoderPosition)(PhidgetHandle, int, int*);
  int (*motorGetVelocity)(PhidgetHandle, int, double*);
  int (*motorGetAccelerationMin)(PhidgetHandle, int, double*);
  int (*motorGetAccelerationMax)(PhidgetHandle, int, double*);
  int (*motorSetVelocity)(PhidgetHandle, int, double);
  int (*motorSetAcceleration)(PhidgetHandle, int, double);
  int (*motorSetBraking)(PhidgetHandle, int, double);
  int (*motorSetEncoderPosition)(PhidgetHandle, int, int);
  // Back-EMF updates arrive through the handler above, but the sensing itself is switched per
  // motor with this call.
  int (*motorSetBackEMFSensingState)(PhidgetHandle, int, int);
  // Stepper controller.
  int (*stepperCreate)(PhidgetHandle*);
  // Stepper positions are 64-bit integers, so this handler type differs from the servo's, which
  // delivers a double; the two cannot be exchanged.
  int (*stepperSetOnPositionChange)(PhidgetHandle, PhidgetIndexInt64Handler, void*);
  int (*stepperSetOnVelocityChange)(PhidgetHandle, PhidgetIndexDoubleHandler, void*);
  int (*stepperSetOnInputChange)(PhidgetHandle, PhidgetIndexIntHandler, void*);
  int (*stepperGetMotorCount)(PhidgetHandle, int*);
  int (*stepperGetStopped)(PhidgetHandle, int, int*);
  int (*stepperGetCurrentPosition)(PhidgetHandle, int, int64_t*);
  int (*stepperGetVelocity)(PhidgetHandle, int, double*);
  int (*stepperGetVelocityMin)(PhidgetHandle, int, double*);
  int (*stepperGetVelocityMax)(PhidgetHandle, int, double*);
  int (*stepperGetAccelerationMin)(PhidgetHandle, int, double*);
  int (*stepperGetAccelerationMax)(PhidgetHandle, int, double*);
  int (*stepperGetCurrentMin)(PhidgetHandle, int, double*);
  int (*stepperGetCurrentMax)(PhidgetHandle, int, double*);
  // The position bounds are 64-bit integers like the positions, while the velocity, acceleration
  // and current bounds above are doubles. The pointer type must follow that.
  int (*stepperGetPositionMin)(PhidgetHandle, int, int64_t*);
  int (*stepperGetPositionMax)(PhidgetHandle, int, int64_t*);
  int (*stepperSetEngaged)(PhidgetHandle, int, int);
  // Starts a move towards the position. stepperSetCurrentPosition takes the same arguments but
  // only renumbers where the motor stands now, without moving it.
  int (*stepperSetTargetPosition)(PhidgetHandle, int, int64_t);
  int (*stepperSetVelocityLimit)(PhidgetHandle, int, double);
  int (*stepperSetAcceleration)(PhidgetHandle, int, double);
  int (*stepperSetCurrentLimit)(PhidgetHandle, int, double);
  int (*stepperSetCurrentPosition)(PhidgetHandle, int, int64_t);
  // Analogue output.
  int (*analogCreate)(PhidgetHandle*);
  // Switches one output on or off, separately from the voltage set for it below.
  int (*analogSetEnabled)(PhidgetHandle, int, int);
  int (*analogSetVoltage)(PhidgetHandle, int, double);
  // LED controller.
  int (*ledCreate)(PhidgetHandle*);
  int (*ledGetLEDCount)(PhidgetHandle, int*);
  int (*ledGetBrightness)(PhidgetHandle, int, double*);
  int (*ledSetBrightness)(PhidgetHandle, int, double);
  // This and the current limit apply to the whole board, so the int is an enumerated setting and
  // not a channel index.
  int (*ledSetVoltage)(PhidgetHandle, int);
  int (*ledSetCurrentLimit)(PhidgetHandle, int);
};

// The calls once the library has loaded with all of them; null otherwise.
const PhidgetsMotionApi* PhidgetsMotion();
