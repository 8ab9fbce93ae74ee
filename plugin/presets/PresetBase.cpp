/*
 * Supplies the neutral defaults and shared helpers on which the preset parameter kinds build. Left
 * as they are, the virtual operations describe a nameless float with one program, one parameter
 * and nothing to store. The helpers convert between host parameter numbers and element indices,
 * read inputs that may be absent, and pass automation out through the Preset input. The engine
 * services are fetched at construction and again on insertion, and the code here that uses them
 * accepts null.
 */
#include "plugin/presets/PresetBase.h"

#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/CArchive.h"
#include "plugin/presets/PresetEngine.h"
#include "plugin/presets/PresetText.h"

namespace {

// Every preset parameter type has its Preset input first.
constexpr int kPresetInput = PresetFloatPins::In::kPreset;
// The automation helpers use one pin index for all three kinds, so moving the pin in one of them
// must stop the build.
static_assert(kPresetInput == PresetFloatArrayPins::In::kPreset && kPresetInput == PresetStringPins::In::kPreset);

}  // namespace

CInstPresetBase::CInstPresetBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_presetEngine(GetPresetEngine(synth)) {}

void CInstPresetBase::OnInsert() {
  CInst::OnInsert();
  m_presetEngine = GetPresetEngine(GetSynth());
}

void CInstPresetBase::L2R_GetPresetInsts(InstList* list, int) {
  if (list && IsPresetMember()) list->push_back(this);
}

void CInstPresetBase::L2R_SetLock(int32_t lock, int) { m_locked = lock != 0; }

int32_t CInstPresetBase::GetTypeCode() { return PVT_Float; }
CString CInstPresetBase::GetTypeString() { return "Base"; }
int CInstPresetBase::GetProgramCount() { return 1; }
int CInstPresetBase::GetParameterCount() { return 1; }
CString CInstPresetBase::GetName() { return CString(); }
bool CInstPresetBase::IsPresetMember() { return true; }
// Chunk records carry no length, so an override must write exactly what its ReadChunkData reads;
// otherwise the next component's type code is read from the wrong place.
void CInstPresetBase::WriteChunkData(CArchive&, bool, bool) {}
void CInstPresetBase::ReadChunkData(CArchive&, bool, int32_t) {}
void CInstPresetBase::WriteValuesText(CString&, bool) {}
void CInstPresetBase::ReadValuesText(CString&, bool, bool) {}
void CInstPresetBase::ResetFromInput(bool) {}
bool CInstPresetBase::IsIncluded() { return false; }
void CInstPresetBase::SetParameterValue(int32_t, float) {}
float CInstPresetBase::GetParameterValue(int32_t) { return 0.0f; }
CString CInstPresetBase::GetParameterName(int32_t) { return GetName(); }
CString CInstPresetBase::GetParameterDisplay(int32_t) { return CString(); }
CString CInstPresetBase::GetParameterLabel(int32_t) { return CString(); }

// With first parameter 10 and four elements, k = 2 gives 12, while k = 7 falls back to element 0
// and gives 10.
int32_t CInstPresetBase::GetHostParameterIndex(int k) {
  if (m_firstParameter == -1) return -1;
  if (k < 0 || k >= GetParameterCount()) k = 0;
  return m_firstParameter + k;
}

// With first parameter 10 and four elements, p = 12 gives 2, p = 20 is limited to 3 and p = 5
// gives -1. The 64-bit difference cannot overflow for any p.
int32_t CInstPresetBase::GetElementIndex(int32_t p) {
  if (m_firstParameter == -1) return -1;
  int64_t k = static_cast<int64_t>(p) - m_firstParameter;
  int count = GetParameterCount();
  if (k >= count) k = count - 1;
  return k < 0 ? -1 : static_cast<int32_t>(k);
}

void CInstPresetBase::RequireCurrentInTable(size_t tableSize) const {
  if (!CurrentInTable(tableSize)) ThrowMalformedPreset();
}

// An index past the last input is treated like an unlinked one. Only the upper bound is tested, so
// i must not be negative; the same holds for the other read helpers.
bool CInstPresetBase::ReadFlagInput(int i) {
  CConnectorIn* in = i < GetInputCount() ? GetInputs()[i] : nullptr;
  if (!in || !in->HasLinks()) return true;
  return in->GetBoolean(NewTriggerId());
}

bool CInstPresetBase::ReadBoolInput(int i) {
  CConnectorIn* in = i < GetInputCount() ? GetInputs()[i] : nullptr;
  return in && in->HasLinks() && in->GetBoolean(NewTriggerId());
}

int32_t CInstPresetBase::ReadIntInput(int i) {
  CConnectorIn* in = i < GetInputCount() ? GetInputs()[i] : nullptr;
  return in && in->HasLinks() ? in->GetInt(NewTriggerId()) : 0;
}

float CInstPresetBase::ReadFloatInput(int i) {
  CConnectorIn* in = i < GetInputCount() ? GetInputs()[i] : nullptr;
  return in && in->HasLinks() ? in->GetFloat(NewTriggerId()) : 0.0f;
}

CString CInstPresetBase::ReadStringInput(int i) {
  CConnectorIn* in = i < GetInputCount() ? GetInputs()[i] : nullptr;
  return in && in->HasLinks() ? in->GetString(NewTriggerId()) : CString();
}

void CInstPresetBase::FireOutput(int i, TriggerId id) {
  if (i < GetOutputCount()) GetOutputs()[i]->Trigger(id);
}

bool CInstPresetBase::IsQuietUpdate() {
  IPresetEngine* engine = PresetEngine();
  return engine && engine->IsQuietUpdate();
}

void CInstPresetBase::NotifyPresetManagers() {
  if (IPresetEngine* engine = PresetEngine()) engine->UpdatePresetManagers();
}

// Calls the connector of the Preset input directly; a component without that input sends nothing.
void CInstPresetBase::SendAutomation(int32_t index, float value) {
  if (GetInputCount() > kPresetInput) GetInputs()[kPresetInput]->R2L_PresetFloatAutomation(index, value);
}

void CInstPresetBase::SendAutomationRecording(int32_t index, bool recording) {
  if (GetInputCount() > kPresetInput)
    GetInputs()[kPresetInput]->R2L_PresetFloatAutomationRecording(index, recording ? 1 : 0);
}

// Both forms take four bytes, so a wrong version would not shift the rest of the archive but would
// give a wrong order. An order of 3 from version 146 becomes 3.0.
void CInstPresetBase::LoadOrder(CArchive& ar, int version) {
  if (version < 147) {
    int32_t order = 0;
    ar >> order;
    m_order = static_cast<float>(order);
  } else {
    ar >> m_order;
  }
}
