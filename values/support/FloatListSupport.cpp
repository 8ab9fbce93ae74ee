/*
 * Loads and saves stored float lists and reads or fires a component's connectors. LoadFloatList
 * takes its size from LoadListCount, so the count is checked before any value is read; the input
 * helpers each look up a connector by index and answer a neutral value when it is missing.
 */
#include "values/support/FloatListSupport.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/CArchive.h"

size_t LoadListCount(CArchive& ar, size_t elementSize) {
  int32_t count = 0;
  ar >> count;
  if (count <= 0) return 0;
  ar.CheckAvailable(static_cast<uint64_t>(count), elementSize);
  return static_cast<size_t>(count);
}

void SaveFloatList(CArchive& ar, const FloatArray& list) { SaveList(ar, list); }

void LoadFloatList(CArchive& ar, FloatArray& list) {
  const size_t count = LoadListCount(ar, sizeof(float));
  // Loading appends, so room is made for the old values plus the new ones; the checked count keeps
  // this request within what the archive can hold.
  list.reserve(list.size() + count);
  for (size_t k = 0; k < count; ++k) {
    float v = 0.0f;
    ar >> v;
    list.push_back(v);
  }
}

float InputFloat(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetFloat(id) : 0.0f;
}

int32_t InputInt(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetInt(id) : 0;
}

bool InputBoolean(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in && in->GetBoolean(id);
}

FloatArray* InputFloatArray(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetFloatArray(id) : nullptr;
}

FloatArray CopyInputFloatArray(CInst* inst, int i, TriggerId id) {
  const FloatArray* array = InputFloatArray(inst, i, id);
  return array ? *array : FloatArray();
}

void FireOutput(CInst* inst, int o, TriggerId id) {
  if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(o))) out->Trigger(id);
}
