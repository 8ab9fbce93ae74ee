/*
 * Turns polled controller state into output values and triggers for three schematic components. An
 * On input opens the device, OnTick copies its state into members, and FireOut announces outputs
 * whose values are read back through the R2L getters, so members are updated before their output
 * fires. The open or connected flag gates the float getters, which makes a closed device read as
 * zero. The joystick list has no tick and refills only on its Refresh trigger.
 */
#include "io/gameinput/InstGameControllers.h"

#include <algorithm>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"

namespace JP = JoystickPins;
namespace JLP = JoystickListPins;
namespace PadPin = PadPins;

namespace {

// The XInput masks of the pad's button outputs, in output order.
constexpr uint16_t kPadMasks[14] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0001, 0x0002, 0x0004,
                                    0x0008, 0x0100, 0x0200, 0x0010, 0x0020, 0x0040, 0x0080};

void FireAll(CInst* inst) {
  for (int o = 0; o < inst->GetOutputCount(); ++o) FireOut(inst, o, inst->NewTriggerId());
}

}  // namespace

void RegisterGameInputFamily() { SetDllFamilyLoader(DllCheck::XInput, &StartSdlGameInput); }

// ---- Joystick ----

CInstDirectInputJoystick::CInstDirectInputJoystick(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstIOComponentTickerBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y)) {
  QueueForRelink();
}

CInstDirectInputJoystick::~CInstDirectInputJoystick() { m_device.Close(); }

// Releases the joystick at removal, ahead of the destructor. m_open is left as it was: a tick
// after this gets false from Poll and stops there. The destructor's second Close finds no handle
// and does nothing.
void CInstDirectInputJoystick::OnRemove() {
  CInstIOComponentTickerBase::OnRemove();
  m_device.Close();
}

void CInstDirectInputJoystick::RefreshLinks() { FireAll(this); }

DllFamily CInstDirectInputJoystick::GetRequiredDlls() { return kDllXInput; }

bool CInstDirectInputJoystick::R2L_GetBoolean(TriggerId, int o) { return o == JP::Out::kOpen && m_open; }

IntArray* CInstDirectInputJoystick::R2L_GetIntArray(TriggerId, int o) {
  return o == JP::Out::kButtons ? &m_buttons : nullptr;
}

// Maps an output number to its raw field by range, so o must lie in kAxis0..kPov3. With the pins
// as numbered, output 9 is kSlider0 + 1 and gives sliders[1].
int32_t CInstDirectInputJoystick::Raw(int o) const {
  if (o < JP::Out::kSlider0) return m_state.axes[o - JP::Out::kAxis0];
  if (o < JP::Out::kPov0) return m_state.sliders[o - JP::Out::kSlider0];
  return static_cast<int32_t>(m_state.pov[o - JP::Out::kPov0]);
}

float CInstDirectInputJoystick::R2L_GetFloat(TriggerId, int o) {
  if (!m_open || o < JP::Out::kAxis0 || o > JP::Out::kPov3) return 0.0f;
  // Raw 0 gives -1, 32767 gives 0 and 65534 gives 1. The top value 65535 would land just above 1,
  // hence the clamp.
  if (o < JP::Out::kPov0) return std::clamp(static_cast<float>(Raw(o)) / 32767.0f - 1.0f, -1.0f, 1.0f);
  const uint32_t pov = m_state.pov[o - JP::Out::kPov0];
  // Hundredths of a degree become degrees, so 9000 reads as 90. The centred value 0xFFFFFFFF is
  // above 35999 and reads as -1.
  return pov > 35999 ? -1.0f : static_cast<float>(pov) / 100.0f;
}

void CInstDirectInputJoystick::L2R_TriggerId(TriggerId id, int i) {
  if (i != JP::In::kOn) return;
  const bool on = InBool(this, i, id);
  // A repeated On or Off ends here, so the GUID input is read only on the step from closed to
  // open. A new GUID takes effect after switching off and on again.
  if (on == m_open) return;
  if (on) {
    // The library check comes first and short-circuits the open. If either fails, m_open stays
    // false, kOpen still fires, and the next On trigger tries again.
    m_open = CheckXInputDll(true, true) && m_device.Open(InString(this, JP::In::kGuid, id));
  } else {
    m_open = false;
    m_device.Close();
  }
  FireOut(this, JP::Out::kOpen, id);
}

void CInstDirectInputJoystick::OnTick() {
  if (!m_open) return;
  JoystickState state;
  if (!m_device.Poll(state)) return;  // skipped; resumes when the device answers again
  const JoystickState previous = m_state;
  // Stored before any output fires, because R2L_GetFloat answers from m_state. The copy in
  // previous is what the comparison below needs.
  m_state = state;
  const TriggerId id = NewTriggerId();
  // Widening to 64 bits lets signed axes and unsigned POV values share one comparison without
  // wrapping: a centred POV stays 4294967295.
  const auto rawOf = [](const JoystickState& s, int o) {
    if (o < JP::Out::kSlider0) return static_cast<int64_t>(s.axes[o - JP::Out::kAxis0]);
    if (o < JP::Out::kPov0) return static_cast<int64_t>(s.sliders[o - JP::Out::kSlider0]);
    return static_cast<int64_t>(s.pov[o - JP::Out::kPov0]);
  };
  for (int o = JP::Out::kAxis0; o <= JP::Out::kPov3; ++o) {
    if (rawOf(previous, o) != rawOf(state, o)) FireOut(this, o, id);
  }
  bool changed = false;
  // The whole array is updated before the single trigger, so a reader sees all 32 buttons from the
  // same poll, even when several changed at once.
  for (int b = 0; b < 32; ++b) {
    const int32_t pressed = (state.buttons[b] & 0x80) ? 1 : 0;
    if (m_buttons[static_cast<size_t>(b)] != pressed) changed = true;
    m_buttons[static_cast<size_t>(b)] = pressed;
  }
  if (changed) FireOut(this, JP::Out::kButtons, NewTriggerId());
}

// ---- Joystick list ----

CInstDirectInputJoystickList::CInstDirectInputJoystickList(int typeId, CSynth* synth, CInstCustom* parent, int x,
                                                           int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstDirectInputJoystickList::RefreshLinks() { FireAll(this); }

DllFamily CInstDirectInputJoystickList::GetRequiredDlls() { return kDllXInput; }

StringArray* CInstDirectInputJoystickList::R2L_GetStringArray(TriggerId, int o) {
  StringArray* list = o == JLP::Out::kNames ? &m_names : o == JLP::Out::kGuids ? &m_guids : nullptr;
  // An empty list is reported as null, not as an array without entries.
  return list && !list->empty() ? list : nullptr;
}

void CInstDirectInputJoystickList::L2R_TriggerId(TriggerId, int i) {
  if (i != JLP::In::kRefresh) return;
  m_names.clear();
  m_guids.clear();
  // Both arrays grow together, so the same index in names and GUIDs means the same joystick. They
  // are complete before either output fires, and both triggers carry one id. If SDL cannot start,
  // both stay empty.
  for (const JoystickInfo& info : ListJoysticks()) {
    m_names.push_back(info.name);
    m_guids.push_back(info.guid);
  }
  const TriggerId id = NewTriggerId();
  FireOut(this, JLP::Out::kNames, id);
  FireOut(this, JLP::Out::kGuids, id);
}

// ---- Game pad ----

CInstXBox360::CInstXBox360(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstIOComponentTickerBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y)) {
  QueueForRelink();
}

CInstXBox360::~CInstXBox360() { m_pad.Close(); }

void CInstXBox360::RefreshLinks() { FireAll(this); }

DllFamily CInstXBox360::GetRequiredDlls() { return kDllXInput; }

// Accepts linked inputs except the user number, which Open reads for itself when the pad is
// switched on.
bool CInstXBox360::TriggerOnLinkChange(int i) { return i != PadPin::In::kUser && InLinked(this, i); }

bool CInstXBox360::R2L_GetBoolean(TriggerId, int o) {
  if (!m_connected) return false;
  if (o == PadPin::Out::kConnected) return true;
  // The range test must precede the array access, since o also covers the analog outputs. After a
  // disconnect m_buttons keeps its last values, and the m_connected test above hides them.
  return o >= PadPin::Out::kButtonA && o <= PadPin::Out::kLastButton && m_buttons[o - PadPin::Out::kButtonA];
}

float CInstXBox360::R2L_GetFloat(TriggerId, int o) {
  if (!m_connected || o < PadPin::Out::kLeftX || o > PadPin::Out::kRightTrigger) return 0.0f;
  return m_analog[o - PadPin::Out::kLeftX];
}

void CInstXBox360::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case PadPin::In::kOn:
      if (InBool(this, i, id)) Open();
      else Close();
      break;
    case PadPin::In::kRumbleLeft:
    case PadPin::In::kRumbleRight: {
      // Both inputs are read whichever one triggered, because SetRumble replaces both motor speeds
      // together. Clamping keeps the products within 16 bits: 0.5 becomes 32767 and anything above
      // 1 becomes 65535.
      const float left = std::clamp(InFloat(this, PadPin::In::kRumbleLeft, id), 0.0f, 1.0f);
      const float right = std::clamp(InFloat(this, PadPin::In::kRumbleRight, id), 0.0f, 1.0f);
      m_pad.SetRumble(static_cast<uint16_t>(left * 65535), static_cast<uint16_t>(right * 65535));
      break;
    }
    default: break;  // the user index is read when the pad opens
  }
}

void CInstXBox360::Open() {
  if (!CheckXInputDll(true, true) || m_connected) return;
  m_connected = m_pad.Open(InInt(this, PadPin::In::kUser, NewTriggerId()));
  if (m_connected) {
    // SetRumble drops speeds sent while no pad is open, so linked rumble inputs are applied again
    // once the pad has opened.
    for (int i : {static_cast<int>(PadPin::In::kRumbleLeft), static_cast<int>(PadPin::In::kRumbleRight)}) {
      if (InLinked(this, i)) L2R_TriggerId(NewTriggerId(), i);
    }
  }
  FireOut(this, PadPin::Out::kConnected, NewTriggerId());
}

void CInstXBox360::Close() {
  if (!m_connected) return;
  // Cleared before the triggers below, so that every output read in response gives false or 0. The
  // test above also keeps a second Close from firing the outputs again.
  m_connected = false;
  m_pad.Close();
  const TriggerId id = NewTriggerId();
  for (int o = PadPin::Out::kConnected; o <= PadPin::Out::kRightTrigger; ++o) FireOut(this, o, id);
}

void CInstXBox360::OnTick() {
  if (!m_connected) return;
  PadState state;
  if (!m_pad.Poll(state)) {
    // A lost pad is closed for good: later ticks return at once, and only another On trigger
    // reopens it.
    Close();
    return;
  }
  TriggerId id = NewTriggerId();
  // Index b links a mask, a stored state and an output. For b = 0 the mask 0x1000 is the bit
  // CSdlPad::Poll sets for SDL's A button, and the output is kButtonA. Unchanged buttons stay
  // silent.
  for (int b = 0; b < 14; ++b) {
    const bool pressed = (state.buttons & kPadMasks[b]) != 0;
    if (pressed == m_buttons[b]) continue;
    m_buttons[b] = pressed;
    FireOut(this, PadPin::Out::kButtonA + b, id);
  }
  const int16_t sticks[4] = {state.thumbLX, state.thumbLY, state.thumbRX, state.thumbRY};
  // Dividing by 32767 makes full positive deflection exactly 1, while -32768 would fall slightly
  // below -1 and is held there.
  for (int k = 0; k < 4; ++k) m_analog[k] = std::max(static_cast<float>(sticks[k]) / 32767.0f, -1.0f);
  m_analog[4] = static_cast<float>(state.leftTrigger) / 255.0f;
  m_analog[5] = static_cast<float>(state.rightTrigger) / 255.0f;
  id = NewTriggerId();
  // Unlike the buttons, the six analog outputs fire on every tick, changed or not.
  for (int o = PadPin::Out::kLeftX; o <= PadPin::Out::kRightTrigger; ++o) FireOut(this, o, id);
  m_pad.KeepRumbling();
}
