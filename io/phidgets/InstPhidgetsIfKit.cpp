/*
 * Serves several interface kits and the touch sensor with one class, steered by a table that gives
 * the number of pins in each group and where the group starts. Library reports are checked against
 * the group's size and posted with the output number as event code. OnSyncEvent turns that number
 * back into an index, stores the value and fires the output, from where the R2L methods read it.
 * Inputs from kFirstDevice on set the digital outputs directly.
 */
#include "io/phidgets/InstPhidgetsIfKit.h"

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"

namespace PP = PhidgetsPins;

namespace {

// The component keeps a reference to its shape, so the shapes live here for the whole run. A shape
// may have at most 8 sensors and 16 digital inputs, the sizes of the arrays that hold their
// values.
const PhidgetsKitShape kShape004{4, 0, 0, 0, 0, {64, 0}};
const PhidgetsKitShape kShape008{8, 0, 0, 0, 0, {129, 0}};
const PhidgetsKitShape kShape01616{16, 0, 0, 16, Phidgets01616Pins::Out::kInput0, {68, 0}};
const PhidgetsKitShape kShape222{2, 2, Phidgets222Pins::Out::kSensor0, 2, Phidgets222Pins::Out::kInput0, {54, 0}};
const PhidgetsKitShape kShape888{8, 8, Phidgets888Pins::Out::kSensor0, 8, Phidgets888Pins::Out::kInput0, {69, 125}};
const PhidgetsKitShape kShapeTouch{0, 1, PhidgetsTouchPins::Out::kSensor0, 2, PhidgetsTouchPins::Out::kInput0,
                                   {118, 119}};

}  // namespace

CInstPhidgetsIfKit::CInstPhidgetsIfKit(const PhidgetsKitShape& shape, int typeId, CSynth* synth,
                                       CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y), m_shape(shape) {}

CInstPhidgetsIfKit::~CInstPhidgetsIfKit() { ReleaseDevice(); }

void CInstPhidgetsIfKit::CreateHandle() { Phidgets()->ifKitCreate(&m_device); }

void CInstPhidgetsIfKit::SetHandlers() {
  const PhidgetsApi* api = Phidgets();
  api->ifKitSetOnSensorChange(m_device, &SensorHandler, HandlerContext());
  api->ifKitSetOnInputChange(m_device, &InputHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}

void CInstPhidgetsIfKit::UnsetHandlers() {
  const PhidgetsApi* api = Phidgets();
  api->ifKitSetOnSensorChange(m_device, nullptr, nullptr);
  api->ifKitSetOnInputChange(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}

bool CInstPhidgetsIfKit::IsExpectedDevice(int id) {
  // A kind with a single id has 0 in the second place, so an id of 0 must be refused before the
  // comparison or it would match there.
  return id != 0 && (id == m_shape.deviceIds[0] || id == m_shape.deviceIds[1]);
}

int CInstPhidgetsIfKit::SensorHandler(PhidgetHandle, void* user, int index, int value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    // The cast holds because this handler is installed only by this class, with the guard of its
    // own component.
    static_cast<CInstPhidgetsIfKit*>(inst)->OnSensorChange(index, value);
  });
}

int CInstPhidgetsIfKit::InputHandler(PhidgetHandle, void* user, int index, int state) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    static_cast<CInstPhidgetsIfKit*>(inst)->OnInputChange(index, state);
  });
}

void CInstPhidgetsIfKit::OnAttach() {
  // Every change of at least one step is reported, before the attach is.
  if (m_shape.sensors > 0) {
    const PhidgetsApi* api = Phidgets();
    for (int s = 0; s < m_shape.sensors; ++s) api->ifKitSetSensorChangeTrigger(m_device, s, 1);
  }
  CInstPhidgets::OnAttach();
}

void CInstPhidgetsIfKit::OnSensorChange(int index, int value) {
  if (index < 0 || index >= m_shape.sensors) return;
  // On the 8/8/8 kit sensors start at output 1, so sensor 3 is posted with code 4.
  PostSyncEvent(new SyncEventInt(value, m_shape.firstSensorOut + index));
}

void CInstPhidgetsIfKit::OnInputChange(int index, int state) {
  if (index < 0 || index >= m_shape.digitalInputs) return;
  PostSyncEvent(new SyncEventBool(state == 1, m_shape.firstInputOut + index));
}

void CInstPhidgetsIfKit::OnSyncEvent(SyncEvent* event) {
  const int code = event->GetCode();
  const int sensor = code - m_shape.firstSensorOut;
  const int input = code - m_shape.firstInputOut;
  // Codes 0 and -1 are the base's attach and detach, hence the test for a positive code. On the
  // touch sensor code 3 gives sensor 0, while its input index of 2 is outside the two inputs; code
  // 1 gives sensor -2 and input 0. A group of zero pins matches nothing.
  if (code > 0 && sensor >= 0 && sensor < m_shape.sensors && event->AsInt()) {
    m_sensorValues[sensor] = *event->AsInt();
  } else if (code > 0 && input >= 0 && input < m_shape.digitalInputs && event->AsBool()) {
    m_inputStates[input] = *event->AsBool();
  } else {
    CInstPhidgets::OnSyncEvent(event);
    return;
  }
  FireOut(this, code, NewTriggerId());
}

bool CInstPhidgetsIfKit::R2L_GetBoolean(TriggerId id, int o) {
  const int input = o - m_shape.firstInputOut;
  // Output 0 is the attached state and is left to the base, also for kinds whose first input
  // output is 0 because they have no inputs.
  if (o > 0 && input >= 0 && input < m_shape.digitalInputs) return m_inputStates[input];
  return CInstPhidgets::R2L_GetBoolean(id, o);
}

int32_t CInstPhidgetsIfKit::R2L_GetInt(TriggerId, int o) {
  const int sensor = o - m_shape.firstSensorOut;
  if (o > 0 && sensor >= 0 && sensor < m_shape.sensors) return m_sensorValues[sensor];
  return 0;
}

void CInstPhidgetsIfKit::L2R_TriggerId(TriggerId id, int i) {
  // Input 2 is digital output 0. The open trigger and its text give negative numbers and go to the
  // base.
  const int output = i - PP::In::kFirstDevice;
  if (output < 0 || output >= m_shape.digitalOutputs) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  // A value that comes while no device is attached is dropped here; ReapplyInputs brings it again
  // after the attach.
  if (!GetSynth() || !m_attached || !CheckPhidgetsDll(true, true)) return;
  Phidgets()->ifKitSetOutputState(m_device, output, InBool(this, i, id) ? 1 : 0);
}

// The kinds differ only in the shape they pass on; their destructors call ReleaseDevice as the
// base demands.
CInstPhidgets0_0_4::CInstPhidgets0_0_4(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgetsIfKit(kShape004, typeId, synth, parent, x, y) {}
CInstPhidgets0_0_8::CInstPhidgets0_0_8(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgetsIfKit(kShape008, typeId, synth, parent, x, y) {}
CInstPhidgets0_16_16::CInstPhidgets0_16_16(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgetsIfKit(kShape01616, typeId, synth, parent, x, y) {}
CInstPhidgets2_2_2::CInstPhidgets2_2_2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgetsIfKit(kShape222, typeId, synth, parent, x, y) {}
CInstPhidgets8_8_8::CInstPhidgets8_8_8(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgetsIfKit(kShape888, typeId, synth, parent, x, y) {}
CInstPhidgetsTouch::CInstPhidgetsTouch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgetsIfKit(kShapeTouch, typeId, synth, parent, x, y) {}
