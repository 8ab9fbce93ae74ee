/*
 * Finds the preset parameter components linked to output 0 and runs preset work over them. Each
 * read or write of a chunk or table text collects the components afresh, sorts them by order value
 * and passes the list to the list-level functions, so a change of links or order counts from the
 * next call on. The Send methods push program changes the other way, through the same output.
 * ApplyAsUpdate ties both together: it takes in new data with the audio lock held, then selects a
 * program and reports the result.
 */
#include "plugin/presets/PresetStorage.h"

#include <algorithm>
#include <mutex>

#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/Locks.h"
#include "engine/support/TextHelpers.h"
#include "plugin/presets/PresetBase.h"
#include "plugin/presets/PresetEngine.h"

namespace {

// Every preset store type has its Preset output first.
constexpr int kPresetOutput = PresetManagerPins::Out::kPreset;
// The base class addresses this output by one constant for all its derived types, so a pin table
// that moved it must fail to compile.
static_assert(kPresetOutput == PresetFromTextPins::Out::kPreset && kPresetOutput == PresetToTextPins::Out::kPreset &&
              kPresetOutput == PresetShowOrderPins::Out::kPreset && kPresetOutput == PresetLoadPins::Out::kPreset &&
              kPresetOutput == PresetSavePins::Out::kPreset);
// The two types that read programs in as an update show the read program names on one output.
constexpr int kNamesOutput = PresetLoadPins::Out::kNames;
// ApplyAsUpdate fires this output from the base class without knowing which of the two types it
// runs in.
static_assert(kNamesOutput == PresetFromTextPins::Out::kNames);

// Holds a component's sort values, read once before sorting, so the comparison sees the same
// values throughout.
struct SortKey {
  CInstPresetBase* inst;
  bool included;
  float order;
};

// Without includedFirst every key has included false, so the order value alone decides. With it,
// an included component of order 5 comes before one of order 1 that is not included. Equal keys
// keep their link order.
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

// For all programs, names {"A"} with count 3 become "A", "Program 1", "Program 2", and names
// beyond count are cut off. For one program, a single name is taken whatever current is; with
// several, a current outside the list gives "Program".
void PrepareProgramNames(std::vector<CString>& names, bool oneProgram, int32_t count, int32_t current) {
  if (oneProgram) {
    CString name = "Program";
    if (names.size() == 1)
      name = names[0];
    else if (current >= 0 && static_cast<size_t>(current) < names.size())
      name = names[current];
    // name is a copy, because assign replaces the elements it was taken from.
    names.assign(1, name);
    return;
  }
  for (int32_t i = 0; i < count; ++i)
    if (names.size() <= static_cast<size_t>(i)) names.push_back(FormatString("Program %d", i));
  names.resize(static_cast<size_t>(count));
}

CInstPresetStorage::CInstPresetStorage(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_presetEngine(GetPresetEngine(synth)) {}

void CInstPresetStorage::OnInsert() {
  CInst::OnInsert();
  m_presetEngine = GetPresetEngine(GetSynth());
}

// The list is cleared first, so a component without the Preset output gives an empty list. Found
// components that are not preset parameters are dropped. The pointers are borrowed, not owned.
void CInstPresetStorage::GetPresetParameters(PresetList& list) {
  list.clear();
  if (GetOutputCount() <= kPresetOutput) return;
  InstList found;
  GetOutputs()[kPresetOutput]->L2R_GetPresetInsts(&found);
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

// Only the upper bound is tested, so i must not be negative. The three readers below rely on this
// test before they index the inputs.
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
  if (GetOutputCount() > kPresetOutput) GetOutputs()[kPresetOutput]->L2R_SetNProgs(count, reset ? 1 : 0);
}

void CInstPresetStorage::SendSetCurrentProg(int32_t program, bool force) {
  if (GetOutputCount() > kPresetOutput) GetOutputs()[kPresetOutput]->L2R_SetCurrentProg(program, force ? 1 : 0);
}

void CInstPresetStorage::SendClearCurrentProg(bool fire) {
  if (GetOutputCount() > kPresetOutput) GetOutputs()[kPresetOutput]->L2R_ClearCurrentProg(fire ? 1 : 0);
}

void CInstPresetStorage::SendSaveCurrentProg() {
  if (GetOutputCount() > kPresetOutput) GetOutputs()[kPresetOutput]->L2R_SaveCurrentProg();
}

void CInstPresetStorage::SendSetLock(bool lock) {
  if (GetOutputCount() > kPresetOutput) GetOutputs()[kPresetOutput]->L2R_SetLock(lock ? 1 : 0);
}

// Takes the front of the unsorted list, which can be another component than the first by order
// value.
int32_t CInstPresetStorage::FirstCurrentProgram() {
  PresetList list;
  GetPresetParameters(list);
  return list.empty() ? 0 : list.front()->GetCurrentProgram();
}

// With flags 5 (bits 0 and 2), BeginUpdate gets true, false, true and EndUpdate gets true, false,
// true, false. Bit 1 matters only to BeginUpdate and bit 2 only to EndUpdate.
void CInstPresetStorage::ApplyAsUpdate(int32_t flags, const std::function<int32_t()>& apply,
                                       const std::function<void()>& done) {
  IPresetEngine* engine = PresetEngine();
  // Deferred, because the lock is taken only when there is an engine, and then only after
  // BeginUpdate. If apply throws, the destructor still releases it.
  std::unique_lock<CMutex> audio(AudioLock(), std::defer_lock);
  if (engine) {
    engine->BeginUpdate(true, !(flags & 1), !(flags & 2));
    audio.lock();
  }
  const int32_t program = apply();
  if (!engine) return;
  // The program is selected with the lock released; it is taken again just for clearing the hold.
  audio.unlock();
  SendSetCurrentProg(program, true);
  {
    std::lock_guard<CMutex> hold(AudioLock());
    engine->ClearUpdateHold();
  }
  // The names output fires before done, so a listener has the new names by the time the result is
  // reported.
  FireOutput(kNamesOutput, NewTriggerId());
  done();
  engine->EndUpdate(true, !(flags & 1), true, !(flags & 4));
}
