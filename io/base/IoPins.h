/*
 * Reads inputs and fires outputs by pin index without the caller having to test for the pin. A
 * missing input reads as an empty string, 0 or false and counts as not linked, and firing a
 * missing output does nothing. The trigger id goes to the connector unchanged.
 */
#pragma once
// Reading inputs and firing outputs of an I/O component by pin index.
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Inst.h"

inline CString InString(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetString(id) : CString();
}
inline int32_t InInt(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetInt(id) : 0;
}
inline float InFloat(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetFloat(id) : 0.0f;
}
inline bool InBool(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetBoolean(id) : false;
}
inline bool InLinked(CInst* inst, int i) {
  CConnectorIn* in = inst->GetInput(i);
  return in && in->HasLinks();
}
inline void FireOut(CInst* inst, int o, TriggerId id) {
  if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(o))) out->Trigger(id);
}
