/*
 * Drives five kinds of Phidgets board: servos, DC motors, steppers, analogue outputs and LEDs.
 * Each class handles its own range of input numbers by calling the library and passes the others
 * to the base. Reports from the servo, motor and stepper boards arrive on library threads and are
 * posted with the output number as event code; OnSyncEvent stores the value and fires the output,
 * and the R2L methods return the stored value. One servo, motor or LED is selected at a time by an
 * input, and the inputs for a single one act on the selected one.
 */
#include "io/phidgets/InstPhidgetsMotion.h"

#include <algorithm>
#include <climits>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"

namespace ServoPin = PhidgetsServoPins;
namespace MotorPin = PhidgetsMotorPins;
namespace StepperPin = PhidgetsStepperPins;
namespace AnalogPin = PhidgetsAnalogPins;
namespace LedPin = PhidgetsLedPins;

namespace {

// The two codes of the base, which the servo, motor and stepper treat alike: the base acts first,
// then the motor count is read again.
bool IsAttachOrDetach(SyncEvent* event) {
  return event->GetCode() == CInstPhidgets::kAttachEvent || event->GetCode() == CInstPhidgets::kDetachEvent;
}
// This and the next two give 0 or false when the event carries no value of the type asked for, so
// a null pointer is never followed.
float FloatOf(SyncEvent* event) { return event->AsFloat() ? *event->AsFloat() : 0.0f; }
int32_t IntOf(SyncEvent* event) { return event->AsInt() ? *event->AsInt() : 0; }
bool BoolOf(SyncEvent* event) { return event->AsBool() && *event->AsBool(); }
// A step of 1..4 from an input counted from 0, without overflow at the int's ends.
int Step(int32_t v) { return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(v) + 1, 1, 4)); }

}  // namespace

// ---- Advanced servo ----

CInstPhidgetsAdvServo::CInstPhidgetsAdvServo(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsAdvServo::~CInstPhidgetsAdvServo() { ReleaseDevice(); }

void CInstPhidgetsAdvServo::CreateHandle() {
  // When the motion functions are not to be had, m_device stays null. CreateDevice then installs
  // no handlers and Open gives up, which is why the two methods below use the functions without a
  // test.
  if (const PhidgetsMotionApi* m = PhidgetsMotion()) m->servoCreate(&m_device);
}
void CInstPhidgetsAdvServo::SetHandlers() {
  const PhidgetsMotionApi* m = PhidgetsMotion();
  m->servoSetOnPositionChange(m_device, &PositionHandler, HandlerContext());
  m->servoSetOnVelocityChange(m_device, &VelocityHandler, HandlerContext());
  // The attach handler goes in last, so the data handlers are already in place when the first
  // attach is reported.
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsAdvServo::UnsetHandlers() {
  const PhidgetsMotionApi* m = PhidgetsMotion();
  m->servoSetOnPositionChange(m_device, nullptr, nullptr);
  m->servoSetOnVelocityChange(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
bool CInstPhidgetsAdvServo::IsExpectedDevice(int id) { return id == 58 || id == 130; }

int CInstPhidgetsAdvServo::PositionHandler(PhidgetHandle, void* user, int index, double value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    auto* self = static_cast<CInstPhidgetsAdvServo*>(inst);
    // The board reports all its servos through one handler, but there is one position output, so
    // reports of the others are dropped. The selected number is atomic because it is read here on
    // the library's thread while an input may be changing it.
    if (index == self->m_servo.load()) self->PostSyncEvent(new SyncEventFloat(static_cast<float>(value), ServoPin::Out::kPosition));
  });
}
int CInstPhidgetsAdvServo::VelocityHandler(PhidgetHandle, void* user, int index, double value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    auto* self = static_cast<CInstPhidgetsAdvServo*>(inst);
    if (index == self->m_servo.load()) self->PostSyncEvent(new SyncEventFloat(static_cast<float>(value), ServoPin::Out::kVelocity));
  });
}

void CInstPhidgetsAdvServo::OnSyncEvent(SyncEvent* event) {
  const PhidgetsMotionApi* m = PhidgetsMotion();
  if (IsAttachOrDetach(event)) {
    // On a successful attach the base has already reapplied the inputs by the time it returns, so
    // the motor count is published after them. It is read and fired on a detach too.
    CInstPhidgets::OnSyncEvent(event);
    if (m && m_device) m->servoGetMotorCount(m_device, &m_motorCount);
    FireOut(this, ServoPin::Out::kMotorCount, NewTriggerId());
    return;
  }
  const TriggerId id = NewTriggerId();
  switch (event->GetCode()) {
    case ServoPin::Out::kPosition:
      m_position = FloatOf(event);
      FireOut(this, ServoPin::Out::kPosition, id);
      break;
    case ServoPin::Out::kVelocity: {
      m_velocity = FloatOf(event);
      FireOut(this, ServoPin::Out::kVelocity, id);
      int stopped = 0;
      // The library is asked for the stopped state with each velocity report, as no handler
      // delivers it. The output fires only when the state differs from the stored one: velocities
      // 5, 3 and 0 with the servo stopped at the last give a single change to true. The velocity
      // and the state share one trigger id, so they count as one update.
      if (m && m_device) m->servoGetStopped(m_device, m_servo.load(), &stopped);
      if ((stopped == 1) != m_stopped) {
        m_stopped = !m_stopped;
        FireOut(this, ServoPin::Out::kStopped, id);
      }
      break;
    }
    default: CInstPhidgets::OnSyncEvent(event); break;
  }
}

bool CInstPhidgetsAdvServo::R2L_GetBoolean(TriggerId id, int o) {
  return o == ServoPin::Out::kStopped ? m_stopped : CInstPhidgets::R2L_GetBoolean(id, o);
}
int32_t CInstPhidgetsAdvServo::R2L_GetInt(TriggerId, int o) { return o == ServoPin::Out::kMotorCount ? m_motorCount : 0; }
float CInstPhidgetsAdvServo::R2L_GetFloat(TriggerId, int o) {
  if (o == ServoPin::Out::kPosition) return m_position;
  if (o == ServoPin::Out::kVelocity) return m_velocity;
  // The six limits sit in the order of their outputs: lowest and highest velocity, acceleration
  // and position. The same order is used where they are read from the library, so the two must
  // change together.
  if (o >= ServoPin::Out::kVelocityMin && o <= ServoPin::Out::kPositionMax) return m_limits[o - ServoPin::Out::kVelocityMin];
  return 0.0f;
}

void CInstPhidgetsAdvServo::L2R_TriggerId(TriggerId id, int i) {
  // The servo number is the lowest input of the range. ReapplyInputs goes up in index order, so
  // after an attach the servo is selected before its type and settings are sent.
  if (i < ServoPin::In::kServo || i > ServoPin::In::kPositionMax) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  // The servo does not wait for an attach: what the library refuses meanwhile is not reported.
  if (!GetSynth() || !CheckedApi() || !m_device) return;
  const PhidgetsMotionApi* m = PhidgetsMotion();
  if (!m) return;
  const int servo = m_servo.load();
  // Read on demand, so that a number, a switch or a type is not also read as a float.
  const auto value = [&] { return static_cast<double>(InFloat(this, i, id)); };
  switch (i) {
    // Selecting a servo sends nothing to the board. It changes which servo the later inputs
    // address and which reports the handlers let through; the limits on the outputs stay until a
    // type is applied.
    case ServoPin::In::kServo: m_servo = InInt(this, i, id); break;
    case ServoPin::In::kType: {
      // The type comes before the limits are read, since these depend on it. An unlinked type
      // input counts as type 1.
      m->servoSetServoType(m_device, servo, InLinked(this, i) ? InInt(this, i, id) : 1);
      // Filled with the present limits, so that one the library does not write keeps its old value
      // instead of becoming undefined.
      double limits[6] = {m_limits[0], m_limits[1], m_limits[2], m_limits[3], m_limits[4], m_limits[5]};
      m->servoGetVelocityMin(m_device, servo, &limits[0]);
      m->servoGetVelocityMax(m_device, servo, &limits[1]);
      m->servoGetAccelerationMin(m_device, servo, &limits[2]);
      m->servoGetAccelerationMax(m_device, servo, &limits[3]);
      m->servoGetPositionMin(m_device, servo, &limits[4]);
      m->servoGetPositionMax(m_device, servo, &limits[5]);
      // All six outputs fire with one trigger id, as parts of one change.
      const TriggerId out = NewTriggerId();
      for (int k = 0; k < 6; ++k) {
        m_limits[k] = static_cast<float>(limits[k]);
        FireOut(this, ServoPin::Out::kVelocityMin + k, out);
      }
      break;
    }
    case ServoPin::In::kEngaged: m->servoSetEngaged(m_device, servo, InBool(this, i, id) ? 1 : 0); break;
    case ServoPin::In::kRamping: m->servoSetSpeedRampingOn(m_device, servo, InBool(this, i, id) ? 1 : 0); break;
    case ServoPin::In::kPosition: m->servoSetPosition(m_device, servo, value()); break;
    case ServoPin::In::kVelocityLimit: m->servoSetVelocityLimit(m_device, servo, value()); break;
    case ServoPin::In::kAcceleration: m->servoSetAcceleration(m_device, servo, value()); break;
    case ServoPin::In::kPositionMin: m->servoSetPositionMin(m_device, servo, value()); break;
    case ServoPin::In::kPositionMax: m->servoSetPositionMax(m_device, servo, value()); break;
    default: break;
  }
}

// ---- DC motor controller ----

CInstPhidgetsMotorControl::CInstPhidgetsMotorControl(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsMotorControl::~CInstPhidgetsMotorControl() { ReleaseDevice(); }

void CInstPhidgetsMotorControl::CreateHandle() {
  if (const PhidgetsMotionApi* m = PhidgetsMotion()) m->motorCreate(&m_device);
}
void CInstPhidgetsMotorControl::SetHandlers() {
  const PhidgetsMotionApi* m = PhidgetsMotion();
  m->motorSetOnVelocityChange(m_device, &VelocityHandler, HandlerContext());
  m->motorSetOnInputChange(m_device, &InputHandler, HandlerContext());
  m->motorSetOnSensorUpdate(m_device, &SensorHandler, HandlerContext());
  m->motorSetOnEncoderPositionChange(m_device, &EncoderHandler, HandlerContext());
  m->motorSetOnBackEMFUpdate(m_device, &BackEmfHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsMotorControl::UnsetHandlers() {
  const PhidgetsMotionApi* m = PhidgetsMotion();
  m->motorSetOnVelocityChange(m_device, nullptr, nullptr);
  m->motorSetOnInputChange(m_device, nullptr, nullptr);
  m->motorSetOnSensorUpdate(m_device, nullptr, nullptr);
  m->motorSetOnEncoderPositionChange(m_device, nullptr, nullptr);
  m->motorSetOnBackEMFUpdate(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
bool CInstPhidgetsMotorControl::IsExpectedDevice(int id) { return id == 62 || id == 88 || id == 89; }

int CInstPhidgetsMotorControl::VelocityHandler(PhidgetHandle, void* user, int index, double value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    auto* self = static_cast<CInstPhidgetsMotorControl*>(inst);
    if (index == self->m_motor.load()) self->PostSyncEvent(new SyncEventFloat(static_cast<float>(value), MotorPin::Out::kVelocity));
  });
}
int CInstPhidgetsMotorControl::InputHandler(PhidgetHandle, void* user, int index, int state) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    // The inputs belong to the board and not to a motor, so the selected motor plays no part.
    // Indexes outside 0..3 have no output; input 2 is posted as kInput0 + 2.
    if (index >= 0 && index < 4) inst->PostSyncEvent(new SyncEventBool(state == 1, MotorPin::Out::kInput0 + index));
  });
}
int CInstPhidgetsMotorControl::SensorHandler(PhidgetHandle, void* user, int index, int value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    if (index >= 0 && index < 2) inst->PostSyncEvent(new SyncEventInt(value, MotorPin::Out::kSensor0 + index));
  });
}
int CInstPhidgetsMotorControl::EncoderHandler(PhidgetHandle device, void* user, int index, int, int) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    const PhidgetsMotionApi* m = PhidgetsMotion();
    // Only encoder 0 has an output.
    if (index != 0 || !m) return;
    int position = 0;
    // The handler's own numbers are left aside and the position is asked for, so that the output
    // shows the encoder's present count.
    m->motorGetEncoderPosition(device, 0, &position);
    inst->PostSyncEvent(new SyncEventInt(position, MotorPin::Out::kEncoderPosition));
  });
}
int CInstPhidgetsMotorControl::BackEmfHandler(PhidgetHandle, void* user, int, double value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    inst->PostSyncEvent(new SyncEventFloat(static_cast<float>(value), MotorPin::Out::kBackEmf));
  });
}

void CInstPhidgetsMotorControl::OnSyncEvent(SyncEvent* event) {
  const int code = event->GetCode();
  if (IsAttachOrDetach(event)) {
    // The base runs first: it settles m_attached and, after an attach, sends the linked inputs to
    // the board. The return keeps these codes from reaching the common fire at the end.
    CInstPhidgets::OnSyncEvent(event);
    const PhidgetsMotionApi* m = PhidgetsMotion();
    if (m && m_device) m->motorGetMotorCount(m_device, &m_motorCount);
    FireOut(this, MotorPin::Out::kMotorCount, NewTriggerId());
    return;
  }
  if (code == MotorPin::Out::kVelocity) {
    m_velocity = FloatOf(event);
  } else if (code >= MotorPin::Out::kInput0 && code <= MotorPin::Out::kInput3) {
    // The four inputs have consecutive output numbers, so the distance from the first is the array
    // index; the sensors below work the same way.
    m_inputs[code - MotorPin::Out::kInput0] = BoolOf(event);
  } else if (code == MotorPin::Out::kSensor0 || code == MotorPin::Out::kSensor1) {
    m_sensors[code - MotorPin::Out::kSensor0] = IntOf(event);
  } else if (code == MotorPin::Out::kEncoderPosition) {
    m_encoderPosition = IntOf(event);
  } else if (code == MotorPin::Out::kBackEmf) {
    m_backEmf = FloatOf(event);
  } else {
    CInstPhidgets::OnSyncEvent(event);
    return;
  }
  // Fired after the value is stored, because whoever is triggered may read the output at once.
  FireOut(this, code, NewTriggerId());
}

bool CInstPhidgetsMotorControl::R2L_GetBoolean(TriggerId id, int o) {
  if (o >= MotorPin::Out::kInput0 && o <= MotorPin::Out::kInput3) return m_inputs[o - MotorPin::Out::kInput0];
  return CInstPhidgets::R2L_GetBoolean(id, o);
}
int32_t CInstPhidgetsMotorControl::R2L_GetInt(TriggerId, int o) {
  switch (o) {
    case MotorPin::Out::kMotorCount: return m_motorCount;
    case MotorPin::Out::kSensor0: return m_sensors[0];
    case MotorPin::Out::kSensor1: return m_sensors[1];
    case MotorPin::Out::kEncoderPosition: return m_encoderPosition;
    default: return 0;
  }
}
float CInstPhidgetsMotorControl::R2L_GetFloat(TriggerId, int o) {
  switch (o) {
    case MotorPin::Out::kVelocity: return m_velocity;
    // The acceleration limits change only when a motor is selected; no report updates them.
    case MotorPin::Out::kAccelerationMin: return m_accelerationMin;
    case MotorPin::Out::kAccelerationMax: return m_accelerationMax;
    case MotorPin::Out::kBackEmf: return m_backEmf;
    default: return 0.0f;
  }
}

void CInstPhidgetsMotorControl::L2R_TriggerId(TriggerId id, int i) {
  if (i < MotorPin::In::kMotor || i > MotorPin::In::kBackEmfSensing) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsMotionApi* m = PhidgetsMotion();
  // Nothing is sent or stored while no board is attached; the linked value inputs are sent again
  // after an attach. As the motor number has the lowest index of the range, it is applied before
  // the settings meant for that motor.
  if (!GetSynth() || !m_attached || !m) return;
  const int motor = m_motor.load();
  switch (i) {
    case MotorPin::In::kMotor: {
      const int selected = InInt(this, i, id);
      // Stored before the queries, so that velocity reports from now on are filtered by the new
      // motor.
      m_motor = selected;
      // The present values are the starting point, so a query that writes nothing leaves its
      // output unchanged.
      double velocity = m_velocity, low = m_accelerationMin, high = m_accelerationMax;
      m->motorGetVelocity(m_device, selected, &velocity);
      m->motorGetAccelerationMin(m_device, selected, &low);
      m->motorGetAccelerationMax(m_device, selected, &high);
      m_velocity = static_cast<float>(velocity);
      m_accelerationMin = static_cast<float>(low);
      m_accelerationMax = static_cast<float>(high);
      // The incoming trigger id is passed on, so the three outputs belong to the change that
      // selected the motor.
      FireOut(this, MotorPin::Out::kVelocity, id);
      FireOut(this, MotorPin::Out::kAccelerationMin, id);
      FireOut(this, MotorPin::Out::kAccelerationMax, id);
      break;
    }
    case MotorPin::In::kVelocity:
      // The wanted velocity is shown on the output at once; the reports that follow replace it
      // with the velocity the board gives.
      m_velocity = InFloat(this, i, id);
      m->motorSetVelocity(m_device, motor, m_velocity);
      FireOut(this, MotorPin::Out::kVelocity, id);
      break;
    case MotorPin::In::kAcceleration: m->motorSetAcceleration(m_device, motor, InFloat(this, i, id)); break;
    // Braking is held to 0..100: 120 becomes 100 and -5 becomes 0.
    case MotorPin::In::kBraking: m->motorSetBraking(m_device, motor, std::clamp(InFloat(this, i, id), 0.0f, 100.0f)); break;
    case MotorPin::In::kEncoderPosition:
      m_encoderPosition = InInt(this, i, id);
      // Always encoder 0, whichever motor is selected, to match the one encoder whose reports are
      // passed on.
      m->motorSetEncoderPosition(m_device, 0, m_encoderPosition);
      FireOut(this, MotorPin::Out::kEncoderPosition, id);
      break;
    case MotorPin::In::kBackEmfSensing: m->motorSetBackEMFSensingState(m_device, motor, InBool(this, i, id) ? 1 : 0); break;
    default: break;
  }
}

// ---- Stepper controller ----

CInstPhidgetsStepper::CInstPhidgetsStepper(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsStepper::~CInstPhidgetsStepper() { ReleaseDevice(); }

void CInstPhidgetsStepper::CreateHandle() {
  if (const PhidgetsMotionApi* m = PhidgetsMotion()) m->stepperCreate(&m_device);
}
void CInstPhidgetsStepper::SetHandlers() {
  const PhidgetsMotionApi* m = PhidgetsMotion();
  m->stepperSetOnPositionChange(m_device, &PositionHandler, HandlerContext());
  m->stepperSetOnVelocityChange(m_device, &VelocityHandler, HandlerContext());
  m->stepperSetOnInputChange(m_device, &InputHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsStepper::UnsetHandlers() {
  const PhidgetsMotionApi* m = PhidgetsMotion();
  m->stepperSetOnPositionChange(m_device, nullptr, nullptr);
  m->stepperSetOnVelocityChange(m_device, nullptr, nullptr);
  m->stepperSetOnInputChange(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
bool CInstPhidgetsStepper::IsExpectedDevice(int id) { return id == 122 || id == 123; }

int CInstPhidgetsStepper::PositionHandler(PhidgetHandle, void* user, int index, int64_t value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    auto* self = static_cast<CInstPhidgetsStepper*>(inst);
    if (index == self->m_motor.load()) {
      // The library counts in 64 bits and the output in 32. The low 32 bits are kept, so a count
      // past the range wraps round: 4294967301 becomes 5, while -1 stays -1.
      self->PostSyncEvent(new SyncEventInt(static_cast<int32_t>(static_cast<uint32_t>(value)), StepperPin::Out::kPosition));
    }
  });
}
int CInstPhidgetsStepper::VelocityHandler(PhidgetHandle, void* user, int index, double value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    auto* self = static_cast<CInstPhidgetsStepper*>(inst);
    if (index == self->m_motor.load()) self->PostSyncEvent(new SyncEventFloat(static_cast<float>(value), StepperPin::Out::kVelocity));
  });
}
int CInstPhidgetsStepper::InputHandler(PhidgetHandle, void* user, int index, int state) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    // As on the motor board, the digital inputs are independent of the selected motor, and indexes
    // other than 0..3 are dropped.
    if (index >= 0 && index < 4) inst->PostSyncEvent(new SyncEventBool(state == 1, StepperPin::Out::kInput0 + index));
  });
}

// Compares the library's answer for the selected motor with the stored state and fires only on a
// change. Without the library's functions or a device the motor counts as not stopped. Called
// after a velocity report, with the id of that report.
void CInstPhidgetsStepper::CheckStopped(TriggerId id) {
  const PhidgetsMotionApi* m = PhidgetsMotion();
  int stopped = 0;
  if (m && m_device) m->stepperGetStopped(m_device, m_motor.load(), &stopped);
  if ((stopped == 1) != m_stopped) {
    m_stopped = !m_stopped;
    FireOut(this, StepperPin::Out::kStopped, id);
  }
}

void CInstPhidgetsStepper::OnSyncEvent(SyncEvent* event) {
  const int code = event->GetCode();
  if (IsAttachOrDetach(event)) {
    CInstPhidgets::OnSyncEvent(event);
    const PhidgetsMotionApi* m = PhidgetsMotion();
    if (m && m_device) m->stepperGetMotorCount(m_device, &m_motorCount);
    FireOut(this, StepperPin::Out::kMotorCount, NewTriggerId());
    return;
  }
  const TriggerId id = NewTriggerId();
  if (code == StepperPin::Out::kPosition) {
    m_position = IntOf(event);
  } else if (code == StepperPin::Out::kVelocity) {
    m_velocity = FloatOf(event);
    // The velocity is fired here and not at the end, so that it goes out before the stopped state
    // that follows from it.
    FireOut(this, code, id);
    CheckStopped(id);
    return;
  } else if (code >= StepperPin::Out::kInput0 && code <= StepperPin::Out::kInput3) {
    m_inputs[code - StepperPin::Out::kInput0] = BoolOf(event);
  } else {
    // A code that belongs to no output handled above goes to the base, and the common fire is
    // skipped.
    CInstPhidgets::OnSyncEvent(event);
    return;
  }
  FireOut(this, code, id);
}

bool CInstPhidgetsStepper::R2L_GetBoolean(TriggerId id, int o) {
  // The stopped state is this class's own; the attached state is answered by the base at the end.
  if (o == StepperPin::Out::kStopped) return m_stopped;
  if (o >= StepperPin::Out::kInput0 && o <= StepperPin::Out::kInput3) return m_inputs[o - StepperPin::Out::kInput0];
  return CInstPhidgets::R2L_GetBoolean(id, o);
}
int32_t CInstPhidgetsStepper::R2L_GetInt(TriggerId, int o) {
  switch (o) {
    case StepperPin::Out::kMotorCount: return m_motorCount;
    case StepperPin::Out::kPosition: return m_position;
    case StepperPin::Out::kPositionMin: return m_positionMin;
    case StepperPin::Out::kPositionMax: return m_positionMax;
    default: return 0;
  }
}
float CInstPhidgetsStepper::R2L_GetFloat(TriggerId, int o) {
  if (o == StepperPin::Out::kVelocity) return m_velocity;
  // The six limits are stored as their outputs are numbered: velocity, acceleration and current,
  // each with its lowest value first.
  if (o >= StepperPin::Out::kVelocityMin && o <= StepperPin::Out::kCurrentMax) return m_limits[o - StepperPin::Out::kVelocityMin];
  return 0.0f;
}

void CInstPhidgetsStepper::L2R_TriggerId(TriggerId id, int i) {
  if (i < StepperPin::In::kMotor || i > StepperPin::In::kZero) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsMotionApi* m = PhidgetsMotion();
  // Dropped without an attached board, and brought again by the base after an attach, the motor
  // number first as the lowest of the range.
  if (!GetSynth() || !m_attached || !m) return;
  const int motor = m_motor.load();
  switch (i) {
    case StepperPin::In::kMotor: {
      const int selected = InInt(this, i, id);
      // From here on the handlers pass on reports of the new motor, while the values below are
      // still being read.
      m_motor = selected;
      int stopped = m_stopped ? 1 : 0;
      // 64-bit copies, because the library writes positions of that width. Like the other locals
      // they start from the stored values, which remain where a query writes nothing.
      int64_t position = m_position, low = m_positionMin, high = m_positionMax;
      double velocity = m_velocity;
      double limits[6] = {m_limits[0], m_limits[1], m_limits[2], m_limits[3], m_limits[4], m_limits[5]};
      m->stepperGetStopped(m_device, selected, &stopped);
      m->stepperGetCurrentPosition(m_device, selected, &position);
      m->stepperGetVelocity(m_device, selected, &velocity);
      m->stepperGetVelocityMin(m_device, selected, &limits[0]);
      m->stepperGetVelocityMax(m_device, selected, &limits[1]);
      m->stepperGetAccelerationMin(m_device, selected, &limits[2]);
      m->stepperGetAccelerationMax(m_device, selected, &limits[3]);
      m->stepperGetCurrentMin(m_device, selected, &limits[4]);
      m->stepperGetCurrentMax(m_device, selected, &limits[5]);
      m->stepperGetPositionMin(m_device, selected, &low);
      m->stepperGetPositionMax(m_device, selected, &high);
      // All values are stored before the first output fires, so that a reader triggered by one
      // output finds the others already belonging to the new motor.
      m_stopped = stopped == 1;
      m_position = static_cast<int32_t>(static_cast<uint32_t>(position));
      m_velocity = static_cast<float>(velocity);
      for (int k = 0; k < 6; ++k) m_limits[k] = static_cast<float>(limits[k]);
      // The limits are cut off at the ends of the int, not wrapped like the position: -3000000000
      // becomes -2147483648, and 3000000000 below becomes 2147483647. Wrapping would turn a far
      // limit into a near one.
      m_positionMin = static_cast<int32_t>(std::max<int64_t>(low, INT32_MIN));
      m_positionMax = static_cast<int32_t>(std::min<int64_t>(high, INT32_MAX));
      // Relies on the outputs from kStopped to kPositionMax being numbered without a gap; an
      // output added between them is fired here as well.
      for (int o = StepperPin::Out::kStopped; o <= StepperPin::Out::kPositionMax; ++o) FireOut(this, o, id);
      break;
    }
    case StepperPin::In::kEngaged: m->stepperSetEngaged(m_device, motor, InBool(this, i, id) ? 1 : 0); break;
    case StepperPin::In::kTargetPosition: m->stepperSetTargetPosition(m_device, motor, InInt(this, i, id)); break;
    case StepperPin::In::kVelocityLimit: m->stepperSetVelocityLimit(m_device, motor, InFloat(this, i, id)); break;
    case StepperPin::In::kAcceleration: m->stepperSetAcceleration(m_device, motor, InFloat(this, i, id)); break;
    case StepperPin::In::kCurrentLimit: m->stepperSetCurrentLimit(m_device, motor, InFloat(this, i, id)); break;
    case StepperPin::In::kZero:
      // Any trigger of this input declares the present place to be 0; the input's value is not
      // read. The output follows at once, without waiting for a report.
      m_position = 0;
      m->stepperSetCurrentPosition(m_device, motor, 0);
      FireOut(this, StepperPin::Out::kPosition, id);
      break;
    default: break;
  }
}

// ---- Analogue output ----

CInstPhidgetsAnalog::CInstPhidgetsAnalog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsAnalog::~CInstPhidgetsAnalog() { ReleaseDevice(); }

void CInstPhidgetsAnalog::CreateHandle() {
  // This board reports no data, so the base's attach and detach handlers are enough and are not
  // extended.
  if (const PhidgetsMotionApi* m = PhidgetsMotion()) m->analogCreate(&m_device);
}

void CInstPhidgetsAnalog::L2R_TriggerId(TriggerId id, int i) {
  if (i < AnalogPin::In::kEnable0 || i > AnalogPin::In::kVoltage3) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsMotionApi* m = PhidgetsMotion();
  if (!GetSynth() || !m_attached || !m) return;
  // The inputs go in pairs, enable and then voltage, for channels 0 to 3. An input 5 places after
  // the first gives channel 2, and as 5 is odd it is that channel's voltage.
  const int channel = (i - AnalogPin::In::kEnable0) / 2;
  if ((i - AnalogPin::In::kEnable0) % 2 == 0) {
    m->analogSetEnabled(m_device, channel, InBool(this, i, id) ? 1 : 0);
  } else {
    // Held to the range of -10 to 10 volts, so 12.5 is sent as 10.
    m->analogSetVoltage(m_device, channel, std::clamp(InFloat(this, i, id), -10.0f, 10.0f));
  }
}

// ---- LED controller ----

CInstPhidgetsLED::CInstPhidgetsLED(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsLED::~CInstPhidgetsLED() { ReleaseDevice(); }

void CInstPhidgetsLED::CreateHandle() {
  if (const PhidgetsMotionApi* m = PhidgetsMotion()) m->ledCreate(&m_device);
}

void CInstPhidgetsLED::OnSyncEvent(SyncEvent* event) {
  CInstPhidgets::OnSyncEvent(event);
  // The LED count is read after an attach only; a detach leaves the last count on the output. The
  // base has already reapplied the inputs by then.
  if (event->GetCode() != kAttachEvent) return;
  const PhidgetsMotionApi* m = PhidgetsMotion();
  if (m && m_device) m->ledGetLEDCount(m_device, &m_ledCount);
  FireOut(this, LedPin::Out::kLedCount, NewTriggerId());
}

int32_t CInstPhidgetsLED::R2L_GetInt(TriggerId, int o) {
  if (o == LedPin::Out::kLedCount) return m_ledCount;
  // The library works with a fractional brightness; the output drops the fraction, so 49.9 reads
  // as 49.
  if (o == LedPin::Out::kBrightness) return static_cast<int32_t>(m_brightness);
  return 0;
}

void CInstPhidgetsLED::L2R_TriggerId(TriggerId id, int i) {
  if (i < LedPin::In::kLed || i > LedPin::In::kCurrentLimit) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsMotionApi* m = PhidgetsMotion();
  // Without an attached board the LED number is not stored either. After an attach it is sent
  // again first, as the lowest input of the range, so the brightness that follows reaches the
  // right LED.
  if (!GetSynth() || !m_attached || !m) return;
  switch (i) {
    case LedPin::In::kLed:
      m_led = InInt(this, i, id);
      // Selecting an LED does not change its light: its present brightness is read and shown on
      // the output.
      m->ledGetBrightness(m_device, m_led, &m_brightness);
      FireOut(this, LedPin::Out::kBrightness, id);
      break;
    case LedPin::In::kBrightness:
      // Held to 0..100 before it is stored, so the output shows what was sent: an input of 150
      // gives 100.
      m_brightness = std::clamp(static_cast<double>(InInt(this, i, id)), 0.0, 100.0);
      m->ledSetBrightness(m_device, m_led, m_brightness);
      FireOut(this, LedPin::Out::kBrightness, id);
      break;
    // Voltage and current limit are set for the whole board, as no LED number is passed. Inputs
    // count from 0 and the library's settings from 1: 0 gives 1, 3 gives 4, 7 also gives 4 and -5
    // gives 1.
    case LedPin::In::kVoltage: m->ledSetVoltage(m_device, Step(InInt(this, i, id))); break;
    case LedPin::In::kCurrentLimit: m->ledSetCurrentLimit(m_device, Step(InInt(this, i, id))); break;
    default: break;
  }
}
