#include "plugin/presets/PresetStorage.h"

#include <algorithm>

#include "engine/ConnectorIn.h"
#include "engine/ConnectorOut.h"
#include "plugin/presets/PresetBase.h"

namespace {

struct SortKey {
  CInstPresetBase* inst;
  bool included;
  float order;
};

void SortBy(PresetList& list, bool includedFirst) {
  std::vector<SortKey> keys;
  keys.reserve(list.size());
  for (CInstPresetBase* inst : list) keys.push_back({inst, includedFirst && inst->IsIncluded(), inst->GetOrder()});
  std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    if (a.included != b.included) return a.included;
    return a.order < b.order;
  });
  for (size_t i = 0; i < keys.size(); ++i) list[i] = keys[i].inst;
}

}  // namespace

void SortPresetsByOrder(PresetList& list) { SortBy(list, false); }
void SortPresetsIncludedFirst(PresetList& list) { SortBy(list, true); }

CInstPresetStorage::CInstPresetStorage(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstPresetStorage::GetPresetParameters(PresetList& list) {
  list.clear();
  if (GetOutputCount() < 1) return;
  InstList found;
  GetOutputs()[0]->L2R_GetPresetInsts(&found);
  for (CInst* inst : found)
    if (auto* preset = dynamic_cast<CInstPresetBase*>(inst)) list.push_back(preset);
}

void CInstPresetStorage::GetPresetParametersByOrder(PresetList& list) {
  GetPresetParameters(list);
  SortPresetsByOrder(list);
}

void CInstPresetStorage::GetPresetParametersIncludedFirst(PresetList& list) {
  GetPresetParameters(list);
  SortPresetsIncludedFirst(list);
}

int32_t CInstPresetStorage::WriteChunk(CArchive& ar, std::vector<CString>& names, bool oneProgram, bool liveValues) {
  PresetList list;
  GetPresetParametersByOrder(list);
  return WritePresetChunk(ar, list, names, oneProgram, liveValues);
}

int32_t CInstPresetStorage::ReadChunk(CArchive& ar, std::vector<CString>& names, bool oneProgram) {
  PresetList list;
  GetPresetParametersByOrder(list);
  return ReadPresetChunk(ar, list, names, oneProgram);
}

int32_t CInstPresetStorage::WriteTableText(CString& text, std::vector<CString>& names, bool oneProgram) {
  PresetList list;
  GetPresetParametersByOrder(list);
  return WritePresetTable(text, list, names, oneProgram);
}

bool CInstPresetStorage::ReadTableText(CString& text, std::vector<CString>& names, bool oneProgram) {
  PresetList list;
  GetPresetParametersByOrder(list);
  return ReadPresetTable(text, list, names, oneProgram);
}

bool CInstPresetStorage::IsInputLinked(int i) { return i < GetInputCount() && GetInputs()[i]->HasLinks(); }

bool CInstPresetStorage::ReadBoolInput(int i) { return IsInputLinked(i) && GetInputs()[i]->GetBoolean(NewTriggerId()); }

int32_t CInstPresetStorage::ReadIntInput(int i) { return IsInputLinked(i) ? GetInputs()[i]->GetInt(NewTriggerId()) : 0; }

CString CInstPresetStorage::ReadStringInput(int i) {
  return IsInputLinked(i) ? GetInputs()[i]->GetString(NewTriggerId()) : CString();
}

void CInstPresetStorage::FireOutput(int i, TriggerId id) {
  if (i < GetOutputCount()) GetOutputs()[i]->Trigger(id);
}

void CInstPresetStorage::SendSetNProgs(int32_t count, bool reset) {
  if (GetOutputCount() > 0) GetOutputs()[0]->L2R_SetNProgs(count, reset ? 1 : 0);
}

void CInstPresetStorage::SendSetCurrentProg(int32_t program, bool force) {
  if (GetOutputCount() > 0) GetOutputs()[0]->L2R_SetCurrentProg(program, force ? 1 : 0);
}

void CInstPresetStorage::SendClearCurrentProg(bool fire) {
  if (GetOutputCount() > 0) GetOutputs()[0]->L2R_ClearCurrentProg(fire ? 1 : 0);
}

void CInstPresetStorage::SendSaveCurrentProg() {
  if (GetOutputCount() > 0) GetOutputs()[0]->L2R_SaveCurrentProg();
}

void CInstPresetStorage::SendSetLock(bool lock) {
  if (GetOutputCount() > 0) GetOutputs()[0]->L2R_SetLock(lock ? 1 : 0);
}

int32_t CInstPresetStorage::FirstCurrentProgram() {
  PresetList list;
  GetPresetParameters(list);
  return list.empty() ? 0 : list.front()->GetCurrentProgram();
}
