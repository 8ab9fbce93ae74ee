/*
 * Turns input triggers of the claw modules into hexadecimal command payloads, and the board's port
 * data into output values. OnInput builds a payload and hands it to SendModuleCommand. OnPortData
 * asks PortData for the bytes it needs, leaves everything as it was when the answer is empty, and
 * otherwise stores the decoded values and fires outputs; the R2L getters answer from those stored
 * values. The base class calls CanAttach, OnAttached, OnBoardLost and ResetValues as the
 * attachment changes.
 */
#include "io/board/BrackModules.h"

#include <algorithm>
#include <cmath>

#include "io/base/IoPins.h"
#include "io/board/BoardHex.h"
#include "io/board/InstBrackenbox.h"

namespace {

// Sets a stored value and fires its output when it changed.
template <typename T>
void Update(CInst* inst, T& stored, T value, int o, TriggerId id) {
  if (stored == value) return;
  // Stored before firing, so that a component reading the output in answer to the trigger gets the
  // new value.
  stored = value;
  FireOut(inst, o, id);
}

}  // namespace

void CInstBrack7SegLED::OnInput(TriggerId id, int i) {
  if (i != 1 && i != 2) return;
  // The number 7 with its point lit is sent as "0701".
  SendModuleCommand(HexByte(InInt(this, 1, id)) + HexByte(InBool(this, 2, id) ? 1 : 0));
}

// Takes the board's Z reservation first and then checks the claw. The flag records which of the
// two failed, because ShowAttachError picks its message by it.
bool CInstBrackBuzzer::CanAttach(CInstBrackenbox* board, int claw) {
  m_reservationTaken = false;
  if (!board->ReserveZReply(claw)) {
    m_reservationTaken = true;
    return false;
  }
  if (board->HardwareRevision() == 0 && claw != 3 && claw != 4) {
    // Given back, or this refused buzzer would keep the reservation from another one.
    board->ReleaseZReply(claw);
    return false;
  }
  return true;
}

void CInstBrackBuzzer::OnBoardLost(CInstBrackenbox* board, int clawIndex) {
  // Silences the port it left.
  if (board) board->SendCommand("2343" + HexByte(clawIndex + 1) + HexByte(1) + HexWord(0));
}

// Replays input 1 alone; the base version would also trigger input 3, which sends a command of its
// own.
void CInstBrackBuzzer::OnAttached() { L2R_TriggerId(NewTriggerId(), 1); }

void CInstBrackBuzzer::ShowAttachError() { ShowMessage(m_reservationTaken ? 19238 : 19239); }

void CInstBrackBuzzer::SetPlaying(bool playing, TriggerId id) { Update(this, m_playing, playing, 0, id); }

void CInstBrackBuzzer::OnInput(TriggerId id, int i) {
  if (i == 1) {
    int v = InInt(this, 1, id);
    // Values below 50 become 0 and count as not playing: 30 is sent as "0000", 440 as "01B8".
    if (v < 50) v = 0;
    SendModuleCommand(HexWord(v));
    SetPlaying(v > 0, id);
  } else if (i == 3) {
    // Capped at 49, just under the lowest value that input 1 treats as a tone. The playing state
    // is left for the board's reply to set.
    SendModuleCommand(HexWord(std::min(InInt(this, 2, id), 49)));
  }
}

void CInstBrackBuzzer::OnPortData(TriggerId id) {
  const std::string data = PortData(1);
  if (!data.empty()) SetPlaying(ModuleByte(data, 0) == 1, id);
}

bool CInstBrackCapSense::CanAttach(CInstBrackenbox* board, int claw) { return board->ClaimClaw(claw, false); }

void CInstBrackCapSense::ResetValues() {
  m_buttons[0] = m_buttons[1] = false;
  m_value = 0;
}

void CInstBrackCapSense::OnPortData(TriggerId id) {
  const std::string data = PortData(2);
  if (data.empty()) return;
  const int bits = ModuleByte(data, 0);
  // Each Update fires at once, so while output 1 fires, outputs 2 and 3 still hold their former
  // values. Data "037F" means both buttons and the value 127.
  Update(this, m_buttons[0], (bits & 1) != 0, 1, id);
  Update(this, m_buttons[1], (bits & 2) != 0, 2, id);
  Update(this, m_value, ModuleByte(data, 1), 3, id);
}

bool CInstBrackCapSense::R2L_GetBoolean(TriggerId, int o) { return (o == 1 || o == 2) && m_buttons[o - 1]; }

void CInstBrack8x8LED::OnInput(TriggerId id, int i) {
  if (i != 3) return;
  std::string text = InString(this, 2, id).str();
  if (text.empty()) return;
  text = text.substr(0, 60);
  const int mode = InInt(this, 1, id);
  std::string payload = HexByte(mode);
  if (mode == 1) {
    payload += TextToHex(text.substr(0, 1));
  } else if (mode == 2) {
    payload += text.substr(0, 16);  // eight bytes given as hexadecimal digits
  } else {
    // The length goes before the text: mode 0 with "Hi" is sent as "00024869". The cut to 60
    // characters above keeps the length within one byte.
    payload += HexByte(static_cast<int>(text.size())) + TextToHex(text);
  }
  SendModuleCommand(payload);
}

bool CInstBrackProximity::CanAttach(CInstBrackenbox* board, int claw) { return board->ClaimClaw(claw, false); }

void CInstBrackProximity::OnPortData(TriggerId id) {
  const std::string data = PortData(4);
  // Kept at 0 or more, so the logarithm in R2L_GetFloat takes an argument of at least 1.
  if (!data.empty()) Update(this, m_value, std::max(ModuleWord(data, 0), 0), 1, id);
}

float CInstBrackProximity::R2L_GetFloat(TriggerId, int o) {
  // Compresses the reading: 0 gives 0, 999 gives 0.6 and 65535 about 0.96.
  return o == 1 ? static_cast<float>(std::log10(m_value + 1.0) * 0.2) : 0.0f;
}

bool CInstBrackTempIR::CanAttach(CInstBrackenbox* board, int claw) { return board->ClaimClaw(claw, false); }

void CInstBrackTempIR::OnPortData(TriggerId id) {
  const std::string data = PortData(4);
  if (data.empty()) return;
  // The two words arrive in the opposite order to the outputs: the second feeds output 1, the
  // first output 2. They count hundredths, so 2365 becomes 23.65.
  Update(this, m_values[0], ModuleWord(data, 2) * 0.01f, 1, id);
  Update(this, m_values[1], ModuleWord(data, 0) * 0.01f, 2, id);
}

void CInstBrackRelay::OnInput(TriggerId id, int i) {
  if (i != 1 && i != 2) return;
  const int bit = 1 << (i - 1);
  // The mask remembers both relays because one command sets them together: with relay 1 on,
  // switching on relay 2 sends "03".
  m_mask = InBool(this, i, id) ? (m_mask | bit) : (m_mask & ~bit);
  SendModuleCommand(HexByte(m_mask));
}

bool CInstBrackAccel::CanAttach(CInstBrackenbox* board, int claw) { return board->ClaimClaw(claw, true); }

void CInstBrackAccel::ResetValues() { m_raw[0] = m_raw[1] = m_raw[2] = 128; }

void CInstBrackAccel::OnPortData(TriggerId id) {
  const std::string data = PortData(3);
  if (data.empty()) return;
  bool changed[3];
  for (int k = 0; k < 3; ++k) {
    const int raw = ModuleByte(data, static_cast<size_t>(k));
    changed[k] = raw != m_raw[k];
    m_raw[k] = raw;
  }
  // Fires only after all three axes are stored, so a component that reads every axis on the first
  // trigger sees one sample, not a mix of two.
  for (int k = 0; k < 3; ++k) {
    if (changed[k]) FireOut(this, k + 1, id);
  }
}

float CInstBrackAccel::R2L_GetFloat(TriggerId, int o) {
  if (o < 1 || o > 3) return 0.0f;
  const int raw = m_raw[o - 1];
  // The two sides are scaled apart so that both ends are reached exactly: 0 gives -1, 128 gives 0
  // and 255 gives 1.
  return raw <= 128 ? (raw - 128) / 128.0f : (raw - 128) / 127.0f;
}

void CInstBrackDigitalIO::ResetValues() { m_inputs[0] = m_inputs[1] = m_inputs[2] = false; }

void CInstBrackDigitalIO::OnInput(TriggerId id, int i) {
  if (i < 1 || i > 4) return;
  const int bit = 1 << (i - 1);
  m_mask = InBool(this, i, id) ? (m_mask | bit) : (m_mask & ~bit);
  SendModuleCommand(HexByte(m_mask));
}

void CInstBrackDigitalIO::OnPortData(TriggerId id) {
  const std::string data = PortData(1);
  if (data.empty()) return;
  const int bits = ModuleByte(data, 0);
  for (int k = 0; k < 3; ++k) Update(this, m_inputs[k], (bits & (1 << k)) != 0, k + 1, id);
}

bool CInstBrackDigitalIO::R2L_GetBoolean(TriggerId id, int o) {
  if (o >= 1 && o <= 3) return m_inputs[o - 1];
  // Other outputs, such as the attached state on output 0, are answered by the base class.
  return CInstBrackBase::R2L_GetBoolean(id, o);
}

void CInstBrackSpeakup::OnPortData(TriggerId id) {
  const std::string data = PortData(2);
  if (data.empty()) return;
  m_value = ModuleWord(data, 0);
  // Fires even when the value is unchanged, so a repeated result is reported again.
  FireOut(this, 1, id);
}

bool CInstBrackGyro::CanAttach(CInstBrackenbox* board, int claw) { return board->ClaimClaw(claw, true); }

void CInstBrackGyro::OnPortData(TriggerId id) {
  const std::string data = PortData(6);
  if (data.empty()) return;
  bool changed[3];
  for (int k = 0; k < 3; ++k) {
    // Three signed words, at bytes 0, 2 and 4. As in the accelerometer, all are stored before any
    // output fires.
    const int value = ModuleSigned(data, 2 * static_cast<size_t>(k));
    changed[k] = value != m_values[k];
    m_values[k] = value;
  }
  for (int k = 0; k < 3; ++k) {
    if (changed[k]) FireOut(this, k + 1, id);
  }
}

void CInstBrackRFID::OnPortData(TriggerId id) {
  const std::string data = PortData(4);
  if (data.empty()) return;
  // Four bytes, kept as their eight digits. The same tag read again fires again.
  m_tag = data.substr(0, 8);
  FireOut(this, 1, id);
}

void CInstBrackSegway::ResetValues() {
  m_speed = 0.0f;
  m_mode = 0;
  m_reading = 0.0f;
}

void CInstBrackSegway::OnAttached() {
  const TriggerId id = NewTriggerId();
  // Stops at input 10, since replaying 11 to 13 would send drive commands merely on attaching. The
  // second test covers a component with fewer inputs.
  for (int i = 1; i <= 10 && i < GetInputCount(); ++i) L2R_TriggerId(id, i);
}

void CInstBrackSegway::OnInput(TriggerId id, int i) {
  if (i == 8) {
    m_speed = std::clamp(InFloat(this, 8, id), 0.0f, 1.0f);
  } else if (i == 10) {
    m_mode = std::clamp(InInt(this, 10, id), 0, 255);
  } else if (i >= 11 && i <= 13) {
    // Thousandths with the top bit flipped, the form ModuleSigned undoes: speed 0.5 is 500
    // (0x01F4), so with mode 2 the payload is "81F402".
    SendModuleCommand(HexWord(static_cast<int>(std::trunc(m_speed * 1000.0f)) ^ 0x8000) + HexByte(m_mode));
  }
}

void CInstBrackSegway::OnPortData(TriggerId id) {
  const std::string data = PortData(2);
  if (data.empty()) return;
  m_reading = ModuleSigned(data, 0) * 0.001f;
  FireOut(this, 1, id);
}

void CInstBrackLEDStrip::OnInput(TriggerId id, int i) {
  // Inputs 1 to 5 are read only when input 6 triggers. Input 4 takes two bytes and must lie within
  // 0 to 65535 for the payload to keep its twelve digits.
  if (i != 6) return;
  SendModuleCommand(HexByte(InInt(this, 1, id)) + HexByte(InInt(this, 2, id)) + HexByte(InInt(this, 3, id)) +
                    HexWord(InInt(this, 4, id)) + HexByte(InInt(this, 5, id)));
}
