/*
 * Computes Boolean results on demand and turns value changes into triggers. The operators check
 * the output's data type and then pull their inputs with the caller's id, keeping no result. The
 * edge detectors work the other way round: an arriving trigger makes them pull the input, compare
 * it with the remembered state and fire on a change in their direction. That remembered state is
 * saved and loaded, so a restored detector compares with the value from before the save.
 */
#include "values/logic/InstLogicOps.h"

#include "catalogue/ConnectorDataType.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"

CInstBooleanAnd::CInstBooleanAnd(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 20589, 20588) {}

bool CInstBooleanAnd::R2L_GetBoolean(TriggerId id, int o) {
  if (!Answers(o, CT_Boolean)) return false;
  // The short circuit is visible to the schematic: when the first input is false, whatever feeds
  // the second gets no pull for this id.
  return InputBoolean(this, LogicBinaryPins::In::kFirst, id) && InputBoolean(this, LogicBinaryPins::In::kSecond, id);
}

CInstBooleanOr::CInstBooleanOr(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 20591, 20590) {}

bool CInstBooleanOr::R2L_GetBoolean(TriggerId id, int o) {
  if (!Answers(o, CT_Boolean)) return false;
  return InputBoolean(this, LogicBinaryPins::In::kFirst, id) || InputBoolean(this, LogicBinaryPins::In::kSecond, id);
}

CInstBooleanXOr::CInstBooleanXOr(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 20593, 20592) {}

bool CInstBooleanXOr::R2L_GetBoolean(TriggerId id, int o) {
  if (!Answers(o, CT_Boolean)) return false;
  // Pulled in its own statement because the order in which the operands of != are evaluated is not
  // fixed.
  const bool second = InputBoolean(this, LogicBinaryPins::In::kSecond, id);
  return InputBoolean(this, LogicBinaryPins::In::kFirst, id) != second;
}

CInstBoolNot::CInstBoolNot(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 20595, 20594) {}

bool CInstBoolNot::R2L_GetBoolean(TriggerId id, int o) {
  if (!Answers(o, CT_Boolean)) return false;
  return !InputBoolean(this, LogicUnaryPins::In::kValue, id);
}

// --- Edge detectors ---------------------------------------------------------------------------

CInstBoolEdge::CInstBoolEdge(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool firesOn,
                             int nameId, int helpId)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_firesOn(firesOn),
      m_nameId(nameId),
      m_helpId(helpId) {}

CString CInstBoolEdge::GetTypeName() { return LoadResString(m_nameId).c_str(); }
CString CInstBoolEdge::GetTypeHelp() { return LoadResString(m_helpId).c_str(); }

void CInstBoolEdge::L2R_TriggerId(TriggerId id, int i) {
  if (i != EdgeDetectorPins::In::kValue) return;
  const bool value = InputBoolean(this, EdgeDetectorPins::In::kValue, id);
  const bool was = m_lastState;
  // Stored before firing, so a trigger that comes back here during FireOutput compares with the
  // new value and does not fire for the same change again.
  m_lastState = value;
  // With m_firesOn false, true to false fires, while false to true is only remembered. Because a
  // fresh detector holds false, a first true fires CInstBoolToTrue, but a first false fires
  // neither class.
  if (was != value && value == m_firesOn) FireOutput(this, EdgeDetectorPins::Out::kEdge, id);
}

void CInstBoolEdge::LoadState(CArchive& ar, int version) {
  // Earlier records lack the byte; reading one anyway would consume data that belongs to whatever
  // follows in the archive.
  if (version < 40) return;
  uint8_t state = 0;
  ar >> state;
  m_lastState = state != 0;
}

void CInstBoolEdge::SaveState(CArchive& ar) { ar << static_cast<uint8_t>(m_lastState ? 1 : 0); }

CInstBoolToFalse::CInstBoolToFalse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstBoolEdge(typeId, synth, parent, x, y, false, 20597, 20596) {}

CInstBoolToTrue::CInstBoolToTrue(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstBoolEdge(typeId, synth, parent, x, y, true, 20599, 20598) {}
