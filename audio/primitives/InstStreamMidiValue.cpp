/*
 * Turns MIDI messages into held stream values. An incoming message goes to the subclass's Convert,
 * and an accepted value is stored in four equal floats that the frame code copies to the output
 * each frame. The control change class also reads its controller number, range and default from
 * inputs, and recomputes the stored value when the range or default changes.
 */
#include "audio/primitives/InstStreamMidiValue.h"

#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "engine/midi/MidiMessage.h"

const char* const CInstStreamMidiValue::kCodeText =
    "__const p_address;x86_32;movaps xmm0,[p_address];x86_64;mov rax,p_address;movaps xmm0,[rax];x86;movaps out0,xmm0;";

CInstStreamMidiValue::CInstStreamMidiValue(const char* className, int nameId, int helpId, int typeId, CSynth* synth,
                                           CInstCustom* parent, int x, int y)
    : CInstStreamFixed(className, kCodeText, nameId, helpId, typeId, synth, parent, x, y) {
  BindField("p_address", m_block);
}

// All lanes get the same value; GetValue relies on this when it reads lane 0 alone.
void CInstStreamMidiValue::Store(float value) {
  for (float& lane : m_block) lane = value;
}

void CInstStreamMidiValue::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  float value;
  // Convert leaves value unset when it returns false, so Store must stay behind the whole
  // condition.
  if (i == kMidiIn && message && Convert(*message, &value)) Store(value);
}

CInstStreamMidiAftertouch::CInstStreamMidiAftertouch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamMidiValue("CInstStreamMidiAftertouch", 23401, 23402, typeId, synth, parent, x, y) {}

bool CInstStreamMidiAftertouch::Convert(const CMidiMessage& message, float* value) {
  if (message.GetStatus() != 0xD0) return false;
  *value = static_cast<float>(message.GetData1()) / 127.0f;
  return true;
}

CInstStreamMidiPitchBend::CInstStreamMidiPitchBend(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamMidiValue("CInstStreamMidiPitchBend", 23411, 23412, typeId, synth, parent, x, y) {}

bool CInstStreamMidiPitchBend::Convert(const CMidiMessage& message, float* value) {
  // Data 1 holds the low 7 bits and data 2 the high 7: 0 and 64 make 8192, which gives 0. The
  // range runs from -1 to 16383 / 8192 - 1, just below 1.
  if (message.GetStatus() != 0xE0) return false;
  *value = static_cast<float>(message.GetData1() + message.GetData2() * 128) * (1.0f / 8192.0f) - 1.0f;
  return true;
}

CInstStreamMidiCC::CInstStreamMidiCC(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamMidiValue("CInstStreamMidiCC", 23380, 23381, typeId, synth, parent, x, y) {
  Store(Current());
  QueueForRelink();
}

// m_last keeps the raw controller value, so a new range rescales it without another message. With
// range 200 to 1000 and value 64 the result is 200 + 800 * 64 / 127, about 603.
float CInstStreamMidiCC::Current() const {
  return m_noMessage ? m_default : m_minimum + (m_maximum - m_minimum) * (m_last / 127.0f);
}

bool CInstStreamMidiCC::Convert(const CMidiMessage& message, float* value) {
  if (message.GetStatus() != 0xB0 || message.GetData1() != m_controller) return false;
  m_last = static_cast<float>(message.GetData2());
  // From here on the default no longer affects the output; a relink does not bring it back.
  m_noMessage = false;
  *value = Current();
  return true;
}

float CInstStreamMidiCC::ReadInput(TriggerId id, int i, float unlinked) {
  if (i >= GetInputCount() || !GetInput(i)->HasLinks()) return unlinked;
  return GetInput(i)->GetFloat(id);
}

void CInstStreamMidiCC::RefreshLinks() {
  CInstStreamMidiValue::RefreshLinks();
  // One trigger id serves the four reads, so they belong to the same evaluation.
  const TriggerId id = GetEngine() ? GetEngine()->NextTriggerId() : 0;
  m_controller = GetInputCount() > kCCNumberIn && GetInput(kCCNumberIn)->HasLinks() ? GetInput(kCCNumberIn)->GetInt(id) : 0;
  m_minimum = ReadInput(id, kCCMinimumIn, 0.0f);
  m_maximum = ReadInput(id, kCCMaximumIn, 1.0f);
  m_default = ReadInput(id, kCCDefaultIn, 0.0f);
  Store(Current());
}

void CInstStreamMidiCC::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case kCCNumberIn:
      m_controller = GetInput(i)->HasLinks() ? GetInput(i)->GetInt(id) : 0;
      // No Store here: the output holds its value until the newly chosen controller sends a
      // message.
      return;
    case kCCMinimumIn: m_minimum = ReadInput(id, i, 0.0f); break;
    case kCCMaximumIn: m_maximum = ReadInput(id, i, 1.0f); break;
    case kCCDefaultIn: m_default = ReadInput(id, i, 0.0f); break;
    default: return;
  }
  Store(Current());
}
