/*
 * Turns a polled Wii remote into component outputs. A connect trigger opens the remote and enters
 * it in the shared number table; from then on OnTick stores each changed state in members and
 * fires outputs, and the R2L getters answer from those members. The number output fires last, so
 * that linked dot and Nunchuk components find the remote in the table and copy their part of its
 * state. The kit's thread comes in through OnChange, under the guard's lock.
 */
#include "io/wii/InstWiiRemotes.h"

#include "io/base/IoPins.h"

namespace WP = WiimotePins;
namespace WIP = WiiIrPins;
namespace WNP = WiiNunchukPins;

namespace {

// Index b belongs to output kButtonA + b, so the order must follow the output pins.
constexpr uint16_t kButtonBits[11] = {0x0800, 0x0400, 0x0008, 0x0004, 0x0001, 0x0002,
                                      0x1000, 0x0010, 0x8000, 0x0200, 0x0100};
// Covers the flags OnChange tests but not 0x4, so cwiid's plain input messages do not call back;
// OnTick picks up those changes by polling.
constexpr uint32_t kChangeMask = 0x7FFFE01;
constexpr int kNunchukOnly = 5;  // an extension type that keeps the report type

void FireAllOutputs(CInst* inst) {
  for (int o = 0; o < inst->GetOutputCount(); ++o) FireOut(inst, o, inst->NewTriggerId());
}

}  // namespace

// ---- Remote ----

CInstWiimote::CInstWiimote(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstIOComponentTickerBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y)),
      m_remote(MakeWiiRemote()),
      m_guard(std::make_shared<Guard>()) {
  m_guard->remote = m_remote.get();
  // The callback shares ownership of the guard, so a late call still finds a valid lock and a null
  // remote instead of a destroyed component.
  std::shared_ptr<Guard> guard = m_guard;
  m_remote->SetChangeCallback(
      [guard](uint32_t flags, const WiiState& state) {
        std::lock_guard<std::mutex> hold(guard->lock);
        if (guard->remote) OnChange(*guard->remote, flags, state);
      },
      kChangeMask);
  QueueForRelink();
}

CInstWiimote::~CInstWiimote() {
  {
    // The inner block frees the guard's lock before SetChangeCallback takes the kit's. The kit's
    // thread takes the two in the opposite order, so holding both here could deadlock.
    std::lock_guard<std::mutex> hold(m_guard->lock);
    m_guard->remote = nullptr;
  }
  m_remote->SetChangeCallback(IWiiRemote::ChangeCallback(), 0);
  // The table holds a plain pointer, which would dangle once the remote is destroyed.
  RemoveWiiRemote(m_remote.get());
  m_remote->Disconnect();
}

// Runs on the kit's thread and so touches the remote alone, not the component. After the report
// type is set, the first matching test decides: an extension of type 1 arriving with flags 0x1
// switches to kWiiReportIrExtension and matches none of the later tests.
void CInstWiimote::OnChange(IWiiRemote& remote, uint32_t flags, const WiiState& state) {
  if ((flags & 0x1) && state.extensionType != kNunchukOnly) {
    remote.SetReportType(state.extension ? kWiiReportIrExtension : kWiiReportIr);
  }
  if (flags & 0x200000) return;
  if (flags & 0x1000000) {
    if (state.extension) remote.InitExtension();
    return;
  }
  if (flags & 0x2000000) return;
  if (flags & 0x484200) {
    if (!(state.extension && state.extensionType == kNunchukOnly)) remote.SetReportType(kWiiReportIrExtension);
    return;
  }
  if (flags & 0x4000000) remote.SetReportType(kWiiReportIr);
}

void CInstWiimote::OnRemove() {
  CInstIOComponentTickerBase::OnRemove();
  m_remote->Disconnect();
  RemoveWiiRemote(m_remote.get());
  // The number is 0 before the output fires, so components that read it look up 0, find no remote
  // and clear their readings.
  m_number = 0;
  FireOut(this, WP::Out::kNumber, NewTriggerId());
}

void CInstWiimote::RefreshLinks() { FireAllOutputs(this); }

bool CInstWiimote::R2L_GetBoolean(TriggerId, int o) {
  if (o == WP::Out::kConnected) return m_connected;
  return o >= WP::Out::kButtonA && o <= WP::Out::kLastButton && m_buttons[o - WP::Out::kButtonA];
}

float CInstWiimote::R2L_GetFloat(TriggerId, int o) {
  return o >= WP::Out::kPitch && o < WP::Out::kNumber ? m_values[o - WP::Out::kPitch] : 0.0f;
}

int32_t CInstWiimote::R2L_GetInt(TriggerId, int o) { return o == WP::Out::kNumber ? m_number : 0; }

void CInstWiimote::L2R_TriggerId(TriggerId id, int i) {
  if (i == WP::In::kConnect) {
    // A trigger while connected stops here, so the remote does not take a second slot.
    if (m_remote->IsConnected() || !m_remote->Connect()) return;
    m_remote->SetLeds(0x0F);
    m_connected = true;
    m_remote->InitExtension();
    m_number = AddWiiRemote(m_remote.get());
    // Inputs that fired before the connection had no remote to act on, so they are applied now.
    if (InLinked(this, WP::In::kLed1)) L2R_TriggerId(NewTriggerId(), WP::In::kLed1);
    if (InLinked(this, WP::In::kRumble)) L2R_TriggerId(NewTriggerId(), WP::In::kRumble);
    FireOut(this, WP::Out::kConnected, id);
  } else if (i >= WP::In::kLed1 && i <= WP::In::kLed4) {
    // SetLeds replaces all four LEDs, so every LED input is read whichever one fired; the first
    // and third on give 1 | 4 = 5.
    int mask = 0;
    for (int n = 0; n < 4; ++n) {
      if (InBool(this, WP::In::kLed1 + n, id)) mask |= 1 << n;
    }
    m_remote->SetLeds(mask);
  } else if (i == WP::In::kRumble) {
    m_remote->SetRumble(InBool(this, i, id));
  }
}

void CInstWiimote::OnTick() {
  if (m_remote->ConnectionLost()) {
    // m_connected makes a loss fire once, not on every tick.
    if (m_connected) {
      m_connected = false;
      FireOut(this, WP::Out::kConnected, NewTriggerId());
    }
    return;
  }
  if (m_remote->RefreshState() == 0 || !m_remote->IsConnected()) return;
  const WiiState& state = m_remote->State();
  TriggerId id = NewTriggerId();
  for (int b = 0; b < 11; ++b) {
    const bool pressed = (state.buttons & kButtonBits[b]) != 0;
    if (pressed == m_buttons[b]) continue;
    m_buttons[b] = pressed;
    FireOut(this, WP::Out::kButtonA + b, id);
  }
  const float values[5] = {state.pitch, state.roll, state.acceleration[0], state.acceleration[1],
                           state.acceleration[2]};
  id = NewTriggerId();
  for (int k = 0; k < 5; ++k) {
    m_values[k] = values[k];
    FireOut(this, WP::Out::kPitch + k, id);
  }
  // Components that read this remote by number update on each change.
  FireOut(this, WP::Out::kNumber, NewTriggerId());
}

// ---- Infra-red dots ----

CInstWiimoteIR::CInstWiimoteIR(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

void CInstWiimoteIR::RefreshLinks() { FireAllOutputs(this); }

void CInstWiimoteIR::UpdateInputType(int) {
  m_found = FindWiiRemote(InInt(this, WIP::In::kRemote, NewTriggerId())) != nullptr;
  FireOut(this, WIP::Out::kFound, NewTriggerId());
}

bool CInstWiimoteIR::R2L_GetBoolean(TriggerId, int o) {
  if (o == WIP::Out::kFound) return m_found;
  // Outputs from 1 on come in threes: visible, x, y. Output 7 gives 6 % 3 = 0 and 6 / 3 = 2, the
  // visibility of dot 2.
  return o >= WIP::Out::kDot0Visible && o <= WIP::Out::kLastDotY && (o - 1) % 3 == 0 && m_dots[(o - 1) / 3].visible;
}

float CInstWiimoteIR::R2L_GetFloat(TriggerId, int o) {
  if (o < WIP::Out::kDot0Visible || o > WIP::Out::kLastDotY) return 0.0f;
  const WiiState::Dot& dot = m_dots[(o - 1) / 3];
  switch ((o - 1) % 3) {
    case 1: return dot.x;
    case 2: return dot.y;
    default: return 0.0f;
  }
}

void CInstWiimoteIR::L2R_TriggerId(TriggerId id, int i) {
  if (i != WIP::In::kRemote) return;
  IWiiRemote* remote = FindWiiRemote(InInt(this, i, id));
  m_found = remote != nullptr;
  bool wasVisible[4];
  for (int d = 0; d < 4; ++d) {
    wasVisible[d] = m_dots[d].visible;
    m_dots[d] = remote ? remote->State().dots[d] : WiiState::Dot();
  }
  FireOut(this, WIP::Out::kFound, id);
  for (int d = 0; d < 4; ++d) {
    // A dot unseen both before and now is skipped; one that has just vanished fires once more to
    // report false.
    if (wasVisible[d] == m_dots[d].visible && !m_dots[d].visible) continue;
    for (int k = 1; k <= 3; ++k) FireOut(this, 3 * d + k, id);
  }
}

// ---- Nunchuk ----

CInstWiiNunchuck::CInstWiiNunchuck(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

void CInstWiiNunchuck::RefreshLinks() { FireAllOutputs(this); }

void CInstWiiNunchuck::UpdateInputType(int) {
  // Updates whether the remote exists; the stored readings wait for the next trigger.
  m_found = FindWiiRemote(InInt(this, WNP::In::kRemote, NewTriggerId())) != nullptr;
  FireOut(this, WNP::Out::kFound, NewTriggerId());
}

bool CInstWiiNunchuck::R2L_GetBoolean(TriggerId, int o) {
  switch (o) {
    case WNP::Out::kFound: return m_found;
    case WNP::Out::kC: return m_c;
    case WNP::Out::kZ: return m_z;
    default: return false;
  }
}

float CInstWiiNunchuck::R2L_GetFloat(TriggerId, int o) {
  return o >= WNP::Out::kJoystickX && o <= WNP::Out::kAcceleration2 ? m_values[o - WNP::Out::kJoystickX] : 0.0f;
}

void CInstWiiNunchuck::L2R_TriggerId(TriggerId id, int i) {
  if (i != WNP::In::kRemote) return;
  IWiiRemote* remote = FindWiiRemote(InInt(this, i, id));
  m_found = remote != nullptr;
  FireOut(this, WNP::Out::kFound, id);
  // Clears everything before firing these outputs, so their readers do not get the values of a
  // remote that has gone.
  if (!remote) {
    m_c = m_z = false;
    for (float& v : m_values) v = 0.0f;
    for (int o = WNP::Out::kC; o <= WNP::Out::kAcceleration2; ++o) FireOut(this, o, id);
    return;
  }
  // The cwiid kit leaves these at their defaults without a Nunchuk, so kFound tells of the remote
  // and not of the Nunchuk.
  const WiiState::Nunchuk& n = remote->State().nunchuk;
  if (n.c != m_c) {
    m_c = n.c;
    FireOut(this, WNP::Out::kC, id);
  }
  if (n.z != m_z) {
    m_z = n.z;
    FireOut(this, WNP::Out::kZ, id);
  }
  const float values[7] = {n.joystickX, n.joystickY, n.pitch, n.roll, n.acceleration[0], n.acceleration[1],
                           n.acceleration[2]};
  for (int k = 0; k < 7; ++k) {
    m_values[k] = values[k];
    FireOut(this, WNP::Out::kJoystickX + k, id);
  }
}
