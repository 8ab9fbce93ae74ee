/*
 * Runs a Measurement Computing board as a component whose pin numbers come from a Layout, so the
 * board types share nearly all of the code. Triggers set the board number, apply the configuration
 * text, request a counter reset or set a bit on m_board. Each tick publishes a changed status,
 * polls the board and fires the outputs whose values differ from the copies kept in the component.
 * CInstMCDAQ1208FS adds analogue outputs and the differential mode by overriding the trigger,
 * retyping and drawing methods.
 */
#include "io/daq/InstMcDaq.h"

#include <cstdio>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineServices.h"
#include "io/base/IoPins.h"
#include "io/daq/DaqDrawing.h"
#include "platform/base/StringTable.h"

namespace MCP = McDaqPins;

CInstMCDAQ::CInstMCDAQ(int typeId, CSynth* synth, CInstCustom* parent, int x, int y,
                       std::unique_ptr<CMCDAQBoard> board, Layout layout)
    : CInstIOComponentTickerBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y)),
      m_board(std::move(board)),
      m_layout(std::move(layout)) {
  QueueForRelink();
}

CString CInstMCDAQ::GetTypeName() { return CString(LoadResString(m_layout.nameId).c_str()); }
CString CInstMCDAQ::GetTypeHelp() { return CString(LoadResString(m_layout.helpId).c_str()); }

void CInstMCDAQ::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  // The configuration goes first so that the pins have their types before the outputs fire.
  ApplyConfiguration(id);
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

bool CInstMCDAQ::TriggerOnLinkChange(int i) { return i != MCP::In::kBoard && InLinked(this, i); }

// Codes 0 and 1 have texts of their own and any other code appears as a number: 5 gives "ERROR
// (5)". The longest text, with -2147483648, takes 19 characters and fits the buffer.
CString CInstMCDAQ::R2L_GetString(TriggerId, int o) {
  if (o != MCP::Out::kStatus) return CString();
  if (m_status == 0) return CString("OK");
  if (m_status == 1) return CString("NOBOARD");
  char text[32];
  std::snprintf(text, sizeof text, "ERROR (%d)", m_status);
  return CString(text);
}

int32_t CInstMCDAQ::R2L_GetInt(TriggerId, int o) {
  if (o == MCP::Out::kStatus) return m_status;
  // Boards without a counter have -1 here, which no output index equals.
  if (o == m_layout.counterOutput) return m_board->CounterValue();
  return 0;
}

float CInstMCDAQ::R2L_GetFloat(TriggerId, int o) {
  float value = 0.0f;
  if (o >= MCP::Out::kFirstAnalog && o < MCP::Out::kFirstAnalog + kMcChannels &&
      m_board->GetAnalogValue(o - MCP::Out::kFirstAnalog, &value))
    return value;
  return 0.0f;
}

bool CInstMCDAQ::R2L_GetBoolean(TriggerId, int o) {
  const int bit = o - MCP::kFirstBitOut;
  bool state = false;
  return bit >= 0 && bit < m_layout.bits && m_board->GetDigitalState(bit, &state) && state;
}

void CInstMCDAQ::ApplyConfiguration(TriggerId id) {
  if (!m_board->ApplyConfiguration(std::string(InString(this, MCP::In::kConfig, id).GetString()))) return;
  RetypePins();
  IEngineServices* engine = GetEngine();
  if (engine && IsInCurrentModule()) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false);
}

// A bit uses one of its two pins at a time: an input bit has a live output pin and a disabled
// input pin, an output bit the reverse. L2R_TriggerId relies on these types to tell which bits may
// be written.
void CInstMCDAQ::RetypePins() {
  for (int bit = 0; bit < m_layout.bits; ++bit) {
    const bool input = m_board->IsBitInput(bit);
    if (CConnectorIn* in = GetInput(m_layout.firstBitInput + bit)) in->SetDataType(input ? CT_BooleanDisabled : CT_Boolean);
    if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(MCP::kFirstBitOut + bit)))
      out->SetDataType(input ? CT_Boolean : CT_BooleanDisabled);
  }
}

void CInstMCDAQ::L2R_TriggerId(TriggerId id, int i) {
  if (i == MCP::In::kBoard) return m_board->SetBoardNumber(InInt(this, i, id));
  if (i == MCP::In::kApply) return ApplyConfiguration(id);
  if (i == m_layout.counterResetInput) return m_board->RequestCounterReset();
  // A trigger at the configuration input ends here without effect, as its text is read by
  // ApplyConfiguration: with a first bit input of 3, input 1 gives bit -2, which is out of range.
  const int bit = i - m_layout.firstBitInput;
  CConnectorIn* in = GetInput(i);
  if (bit >= 0 && bit < m_layout.bits && in && in->GetDataType() == CT_Boolean)
    m_board->SetDigitalBit(bit, InBool(this, i, id));
}

void CInstMCDAQ::OnTick() {
  // Compared before the poll, so an error that this tick's poll leaves in the board goes out one
  // tick later.
  if (m_board->LastError() != m_status) {
    m_status = m_board->LastError();
    FireOut(this, MCP::Out::kStatus, NewTriggerId());
  }
  m_board->Poll();
  const TriggerId id = NewTriggerId();
  if (m_layout.counterOutput >= 0 && m_board->CounterValue() != m_counter) {
    m_counter = m_board->CounterValue();
    FireOut(this, m_layout.counterOutput, id);
  }
  for (int ch = 0; ch < kMcChannels; ++ch) {
    float value = 0.0f;
    // The result is not tested: value starts at 0, so a channel for which the call leaves it
    // untouched counts as 0.
    m_board->GetAnalogValue(ch, &value);
    if (value == m_analog[ch]) continue;
    m_analog[ch] = value;
    FireOut(this, MCP::Out::kFirstAnalog + ch, id);
  }
  // The 1208FS publishes all sixteen bits; the others only their input bits.
  const bool allBits = m_layout.bits == 16;
  for (int bit = 0; bit < m_layout.bits; ++bit) {
    // A skipped output bit keeps its old entry in m_bits and is compared with it again once the
    // bit becomes an input.
    if (!allBits && !m_board->IsBitInput(bit)) continue;
    bool state = false;
    m_board->GetDigitalState(bit, &state);
    if (state == m_bits[bit]) continue;
    m_bits[bit] = state;
    FireOut(this, MCP::kFirstBitOut + bit, id);
  }
}

void CInstMCDAQ::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  CConnectorOut* first = GetOutputAt(static_cast<int16_t>(MCP::Out::kFirstAnalog));
  if (!first) return;
  // The shift moves the numbers down to the rows they belong to: 16 grid units on the USB-TEMP, 0
  // on the others.
  DrawNumberColumn(this, g, origin, scale, first->GetPinY() - 1.0f + m_layout.terminalShift, m_layout.terminals);
}

// USB-1208FS

CInstMCDAQ1208FS::CInstMCDAQ1208FS(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMCDAQ(typeId, synth, parent, x, y, std::make_unique<CMCDAQBoard1208FS>(),
                 Layout{16, Mc1208Pins::In::kFirstBit, Mc1208Pins::Out::kCounter, Mc1208Pins::In::kCounterReset,
                        23287, 23286,
                        {"1", "2", "4", "5", "7", "8", "10", "11", "21", "22", "23", "24", "25",
                         "26", "27", "28", "32", "33", "34", "35", "36", "37", "38", "39", "20"},
                        0.0f}) {}

// The two analogue outputs take inputs 3 and 4, read as integers. They lie before the first bit
// input, 5, so the base method would drop them.
void CInstMCDAQ1208FS::L2R_TriggerId(TriggerId id, int i) {
  if (i == Mc1208Pins::In::kAnalogOut0 || i == Mc1208Pins::In::kAnalogOut1)
    return m_board->SetAnalogOutput(i - Mc1208Pins::In::kAnalogOut0, InInt(this, i, id));
  CInstMCDAQ::L2R_TriggerId(id, i);
}

void CInstMCDAQ1208FS::RetypePins() {
  CInstMCDAQ::RetypePins();
  const bool differential = !m_board->SingleEnded();
  // Differential mode uses two inputs for one value, so the outputs of channels 1, 3, 5 and 7 are
  // disabled; they come back in single-ended mode.
  for (int ch = 1; ch < kMcChannels; ch += 2) {
    if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(MCP::Out::kFirstAnalog + ch)))
      out->SetDataType(differential ? CT_FloatDisabled : CT_Float);
  }
}

void CInstMCDAQ1208FS::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  // The symbol's labels are shared by every component of the type: each draw sets them first.
  const bool differential = !m_board->SingleEnded();
  for (int ch = 1; ch < kMcChannels; ch += 2) MarkPinLabel(this, false, MCP::Out::kFirstAnalog + ch, differential);
  // Each bit has one label marked, the output label of an output bit or the input label of an
  // input bit, matching the pin that RetypePins disables.
  for (int bit = 0; bit < 16; ++bit) {
    const bool input = m_board->IsBitInput(bit);
    MarkPinLabel(this, false, MCP::kFirstBitOut + bit, !input);
    MarkPinLabel(this, true, Mc1208Pins::In::kFirstBit + bit, input);
  }
  CInstMCDAQ::Draw(g, origin, scale, clip);
}

// USB-1608FS

CInstMCDAQ1608FS::CInstMCDAQ1608FS(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMCDAQ(typeId, synth, parent, x, y, std::make_unique<CMCDAQBoard1608FS>(),
                 Layout{8, Mc1608Pins::In::kFirstBit, Mc1608Pins::Out::kCounter, Mc1608Pins::In::kCounterReset,
                        23289, 23288,
                        {"1", "3", "5", "7", "9", "11", "13", "15", "21", "23", "25", "27", "29", "31", "33", "35",
                         "38"},
                        0.0f}) {}

// USB-TEMP

CInstMCDAQUSBTEMP::CInstMCDAQUSBTEMP(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMCDAQ(typeId, synth, parent, x, y, std::make_unique<CMCDAQBoardUSBTEMP>(),
                 Layout{8, McTempPins::In::kFirstBit, -1, -1, 23291, 23290,
                        {"23", "24", "25", "26", "52", "51", "50", "49"}, 16.0f}) {}
