/*
 * Ties one controller to a component's inputs and outputs. A trigger on the connect input opens
 * the device, lists it under a number and gathers the output mask; later input triggers change
 * single mask bits. Each tick then hands the mask to the device and compares the states and analog
 * values it holds with the copies kept here, firing only the outputs that differ. The getters
 * answer from those copies, so a copy must be stored before its output fires.
 */
#include "io/gsmio/InstEmacsys.h"

#include "io/base/IoPins.h"

namespace GP = GsmIoPins;

CInstEmacsys::CInstEmacsys(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstIOComponentTickerBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y)) {
  QueueForRelink();
}

CInstEmacsys::~CInstEmacsys() {
  CEmacsysDevice::Devices().Remove(&m_device);
  m_device.Close();
}

void CInstEmacsys::OnRemove() {
  CInstIOComponentTickerBase::OnRemove();
  m_mask = 0;
  m_device.Close();
  m_deviceNumber = 0;
  m_connected = false;
  CEmacsysDevice::Devices().Remove(&m_device);
}

void CInstEmacsys::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

// Linking the connect input does not trigger it, so wiring alone never opens the controller.
bool CInstEmacsys::TriggerOnLinkChange(int i) { return i != GP::In::kConnect && InLinked(this, i); }

bool CInstEmacsys::R2L_GetBoolean(TriggerId, int o) {
  if (o == GP::Out::kConnected) return m_connected;
  if (o >= GP::Out::kState1 && o < GP::Out::kState1 + 16) return m_states[o - GP::Out::kState1];
  return false;
}

int32_t CInstEmacsys::R2L_GetInt(TriggerId, int o) {
  if (o >= GP::Out::kAnalog1 && o < GP::Out::kAnalog1 + 8) return m_analog[o - GP::Out::kAnalog1];
  if (o == GP::Out::kDeviceNumber) return m_deviceNumber;
  return 0;
}

void CInstEmacsys::L2R_TriggerId(TriggerId id, int i) {
  if (i == GP::In::kConnect) {
    if (m_device.IsOpen()) return;
    const TriggerId own = NewTriggerId();
    m_device.Close();
    if (!m_device.Open()) return;
    m_connected = true;
    // Listed once, whatever reconnects happened before.
    m_deviceNumber = CEmacsysDevice::Devices().Add(&m_device);
    // Takes in inputs that already hold true, for example the fourth output input, which sets bit
    // 3 (value 8).
    for (int bit = 0; bit < 16; ++bit) {
      if (InBool(this, GP::In::kOutput1 + bit, own)) m_mask |= 1 << bit;
    }
    FireOut(this, GP::Out::kConnected, own);
    return;
  }
  if (i >= GP::In::kOutput1 && i < GP::In::kOutput1 + 16) SetMaskBit(i - GP::In::kOutput1, InBool(this, i, id));
}

void CInstEmacsys::OnTick() {
  // Catches an open flag that changed outside the connect branch. On a close the number is fired
  // once more, so that linked GSM components look the device up again and see it closed.
  if (m_device.IsOpen() != m_connected) {
    m_connected = m_device.IsOpen();
    const TriggerId id = NewTriggerId();
    FireOut(this, GP::Out::kConnected, id);
    if (!m_connected) FireOut(this, GP::Out::kDeviceNumber, id);
  }
  if (!m_device.IsOpen()) return;
  // Fired on each tick though the number is unchanged, because this trigger is the clock of the
  // GSM components.
  FireOut(this, GP::Out::kDeviceNumber, NewTriggerId());
  m_device.PollIO(m_mask);
  const TriggerId id = NewTriggerId();
  for (int k = 0; k < 16; ++k) {
    const bool state = m_device.State(k);
    if (state == m_states[k]) continue;
    m_states[k] = state;
    FireOut(this, GP::Out::kState1 + k, id);
  }
  for (int k = 0; k < 8; ++k) {
    const int value = m_device.Analog(k);
    if (value == m_analog[k]) continue;
    m_analog[k] = value;
    FireOut(this, GP::Out::kAnalog1 + k, id);
  }
}
