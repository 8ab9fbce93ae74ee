/*
 * Joins the pins of the LabJack U3 components to a CLabJackDevice. Until Connect has opened the
 * device, triggers at the other inputs are dropped; after that the apply inputs send the line and
 * timer texts to it and give the line pins matching types. OnTick polls the device, compares its
 * values with the ones last published and fires the outputs that differ, and the R2L getters then
 * answer from m_device. Connecting, configuring and polling thus share m_device, while m_connected
 * gates the incoming triggers.
 */
#include "io/daq/InstLabJack.h"

#include <cstdio>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineServices.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/daq/DaqDrawing.h"
#include "io/daq/LabJackConfig.h"
#include "platform/base/StringTable.h"

namespace LJP = LabJackPins;

CInstLabJack::CInstLabJack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstLabJack(typeId, synth, parent, x, y, 4, 15) {}

CInstLabJack::CInstLabJack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int firstLine,
                           uint32_t defaultAnalog)
    : CInstIOComponentTickerBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y)),
      m_device(defaultAnalog),
      m_firstLine(firstLine),
      m_defaultAnalog(defaultAnalog) {
  QueueForRelink();
}

CString CInstLabJack::GetTypeName() { return CString(LoadResString(22646).c_str()); }
CString CInstLabJack::GetTypeHelp() { return CString(LoadResString(22645).c_str()); }

void CInstLabJack::OnRemove() {
  CInstIOComponentTickerBase::OnRemove();
  m_device.Close();
  m_connected = false;
}

void CInstLabJack::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

DllFamily CInstLabJack::GetRequiredDlls() { return kDllLabJack; }

// The connect input is left out so that a change of link alone does not open the device.
bool CInstLabJack::TriggerOnLinkChange(int i) { return i != LJP::In::kConnect && InLinked(this, i); }

bool CInstLabJack::R2L_GetBoolean(TriggerId, int o) {
  if (o == LJP::Out::kConnected) return m_connected;
  const int line = o - LJP::Out::kLine0;
  bool state = false;
  if (line >= m_firstLine && line < kLabJackLines && m_device.GetDigitalState(line, &state)) return state;
  return false;
}

float CInstLabJack::R2L_GetFloat(TriggerId, int o) {
  if (o == LJP::Out::kTemperature) return m_device.GetTemperature();
  const int line = o - LJP::Out::kLine0;
  float value = 0.0f;
  if (line >= 0 && line < kLabJackLines && m_device.GetAnalogValue(line, &value)) return value;
  return 0.0f;
}

int32_t CInstLabJack::R2L_GetInt(TriggerId, int o) {
  const int index = m_device.TimerCounterIndexOfLine(o - LJP::Out::kLine0);
  int value = 0;
  if (o >= LJP::Out::kLine0 && index >= 0 && m_device.GetTimerCounterValue(index, &value)) return value;
  return 0;
}

void CInstLabJack::Connect() {
  if (m_device.IsOpen()) return;
  if (!CheckLabJackDlls(true, true)) return;
  const TriggerId id = NewTriggerId();
  m_device.Close();
  if (!m_device.Open(InString(this, LJP::In::kAddress, id).GetString())) return;
  // Must be set before the loop, since L2R_TriggerId drops every input but connect while it is
  // false.
  m_connected = true;
  // The current DAC voltages and output line states reach the device.
  for (int i = LJP::In::kDac0; i < GetInputCount(); ++i) L2R_TriggerId(id, i);
  FireOut(this, LJP::Out::kConnected, id);
}

void CInstLabJack::RetypeLine(int line) {
  CConnectorIn* in = GetInput(LineInput(line));
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(LJP::Out::kLine0 + line));
  if (!in || !out) return;
  int inType = CT_BooleanDisabled, outType = CT_Boolean;  // digital input
  if (m_device.IsTimerCounterLine(line)) {
    outType = CT_Int;
  } else if (!m_device.IsInput(line)) {
    inType = CT_Boolean;
    outType = CT_BooleanDisabled;
  } else if (line < kLabJackAnalogLines && m_device.IsAnalog(line)) {
    inType = CT_FloatDisabled;
    outType = CT_Float;
  }
  if (in->GetDataType() != inType) in->SetDataType(inType);
  if (out->GetDataType() != outType) out->SetDataType(outType);
}

// A text with items is applied on top of the device's present masks, so lines it does not name
// keep their roles.
void CInstLabJack::ApplyLineText(TriggerId id) {
  LabJackLineMasks masks;
  masks.input = m_device.InputMask();
  masks.analog = m_device.AnalogMask();
  for (int n = 0; n < kLabJackAnalogLines; ++n) masks.negative[n] = m_device.NegativeChannel(n);
  ApplyLabJackLineText(std::string(InString(this, LJP::In::kLineText, id).GetString()), m_defaultAnalog, &masks);
  if (masks.input == m_device.InputMask() && masks.analog == m_device.AnalogMask()) return;
  m_device.ConfigureLines(masks.analog, masks.input, masks.negative);
  for (int line = m_firstLine; line < kLabJackLines; ++line) {
    if (!m_device.IsTimerCounterLine(line)) RetypeLine(line);
  }
  IEngineServices* engine = GetEngine();
  if (engine && IsInCurrentModule()) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false);
}

void CInstLabJack::ApplyTimerText(TriggerId id) {
  const LabJackTimerSetup setup =
      ParseLabJackTimerText(InInt(this, LJP::In::kPinOffset, id),
                            std::string(InString(this, LJP::In::kTimerText, id).GetString()),
                            InInt(this, LJP::In::kCounters, id));
  m_device.ConfigureTimersCounters(setup);
  // Timer and counter lines lie within 4..11 (pin offset at most 8, four lines at most).
  const int last = m_firstLine == 0 ? kLabJackLines - 1 : 11;
  // Lines are typed again even if they hold no timer now, so those the previous setup used return
  // to their plain role. The device must have taken the setup first, because RetypeLine asks it
  // for the roles.
  for (int line = m_firstLine; line <= last; ++line) RetypeLine(line);
  IEngineServices* engine = GetEngine();
  if (engine && IsInCurrentModule()) engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
}

// Connect is handled before the m_connected test because it has to work on a closed device. The
// address, the texts, the pin offset and the counter count do nothing when they change; they are
// read when connect or an apply input fires.
void CInstLabJack::L2R_TriggerId(TriggerId id, int i) {
  if (i == LJP::In::kConnect) return Connect();
  if (!m_connected) return;
  switch (i) {
    case LJP::In::kApplyLines:
      return ApplyLineText(id);
    case LJP::In::kApplyTimers:
      return ApplyTimerText(id);
    case LJP::In::kReset: {
      // 1 and 2 reset timers 0 and 1, 3 and 4 reset counters 0 and 1; other values are ignored.
      const int v = InInt(this, i, id);
      if (v >= 1 && v <= 4) m_device.RequestTimerCounterReset(v == 1, v == 2, v == 3, v == 4);
      return;
    }
    case LJP::In::kDac0:
    case LJP::In::kDac1:
      return m_device.SetAnalogOutput(i - LJP::In::kDac0, InFloat(this, i, id));
    default:
      break;
  }
  if (i < LJP::In::kFirstLine) return;
  const int line = i - LJP::In::kFirstLine + m_firstLine;
  CConnectorIn* in = GetInput(i);
  if (line < kLabJackLines && in && in->GetDataType() == CT_Boolean)
    m_device.SetDigitalOutput(line, InBool(this, i, id));
}

void CInstLabJack::OnTick() {
  if (m_device.IsOpen() != m_connected) {
    // Set before firing, because R2L_GetBoolean answers for this output with the member.
    m_connected = m_device.IsOpen();
    FireOut(this, LJP::Out::kConnected, NewTriggerId());
  }
  if (!m_device.IsOpen()) return;
  m_device.Poll();
  const TriggerId id = NewTriggerId();
  if (m_device.GetTemperature() != m_temperature) {
    m_temperature = m_device.GetTemperature();
    FireOut(this, LJP::Out::kTemperature, id);
  }
  for (int line = 0; line < kLabJackLines; ++line) {
    bool state = false;
    float value = 0.0f;
    int tc = 0;
    const int index = m_device.TimerCounterIndexOfLine(line);
    bool changed = false;
    // The chain fires a line at most once per tick. A timer line that is still marked as an input
    // passes GetDigitalState, but Poll does not refresh that state, so the chain falls through to
    // the timer and counter test.
    if (m_device.GetDigitalState(line, &state) && state != m_digital[line]) {
      m_digital[line] = state;
      changed = true;
    } else if (m_device.GetAnalogValue(line, &value) && value != m_analog[line]) {
      m_analog[line] = value;
      changed = true;
    } else if (index >= 0 && m_device.GetTimerCounterValue(index, &tc) && tc != m_tcValues[index]) {
      m_tcValues[index] = tc;
      changed = true;
    }
    if (changed) FireOut(this, LJP::Out::kLine0 + line, id);
  }
}

void CInstLabJack::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  // The symbol's labels are shared by every component of the type: each draw sets them first.
  for (int line = m_firstLine; line < kLabJackLines; ++line) {
    const bool tcLine = m_device.IsTimerCounterLine(line);
    const bool digitalOut = !m_device.IsInput(line) && !tcLine;
    const int o = LJP::Out::kLine0 + line;
    MarkPinLabel(this, false, o, digitalOut);
    MarkPinLabel(this, true, LineInput(line), !digitalOut);
    const int index = m_device.TimerCounterIndexOfLine(line);
    if (index < 0) {
      NamePinLabel(this, o, nullptr);
      continue;
    }
    char name[16];
    // Indexes 0 and 1 give TIM0 and TIM1, 2 and 3 give CTR0 and CTR1. With a divided clock the
    // first counter line has index 3 and so shows CTR1.
    std::snprintf(name, sizeof name, index < 2 ? "TIM%d" : "CTR%d", index < 2 ? index : index - 2);
    const CString text(name);
    NamePinLabel(this, o, &text);
  }
  CInstIOComponentTickerBase::Draw(g, origin, scale, clip);
}

void CInstLabJack::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  // The line outputs lie on consecutive rows from line 0 on.
  CConnectorOut* first = GetOutputAt(static_cast<int16_t>(LJP::Out::kLine0));
  if (!first) return;
  static const char* const kNumbers[kLabJackLines] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",
                                                      "7",  "8",  "9",  "10", "11", "12", "13",
                                                      "14", "15", "16", "17", "18", "19"};
  DrawNumberColumn(this, g, origin, scale, first->GetPinY() - 1.0f,
                   std::vector<const char*>(kNumbers, kNumbers + kLabJackLines));
}

CInstLabJackLV::CInstLabJackLV(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstLabJack(typeId, synth, parent, x, y, 0, 0) {}

CString CInstLabJackLV::GetTypeName() { return CString(LoadResString(22648).c_str()); }
CString CInstLabJackLV::GetTypeHelp() { return CString(LoadResString(22647).c_str()); }
