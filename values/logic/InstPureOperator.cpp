/*
 * Gives the operators their shared behaviour: names from string ids, triggers passed on without
 * computing, and a type check for pulls.
 */
#include "values/logic/InstPureOperator.h"

#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

CInstPureOperator::CInstPureOperator(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int nameId,
                                     int helpId)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_nameId(nameId),
      m_helpId(helpId) {}

CString CInstPureOperator::GetTypeName() { return LoadResString(m_nameId).c_str(); }
CString CInstPureOperator::GetTypeHelp() { return LoadResString(m_helpId).c_str(); }

void CInstPureOperator::L2R_TriggerId(TriggerId id, int) {
  // No input is read here; the work waits until a receiver pulls output 0.
  if (UpdateIfChanged(id, m_lastTriggerId)) FireOutput(this, 0, id);
}

bool CInstPureOperator::Answers(int o, int type) {
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(o));
  // A missing output also gives false, so callers can return their zero value without a null check
  // of their own.
  return out && out->GetDataType() == type;
}
