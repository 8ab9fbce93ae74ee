/*
 * Keeps a schematic's program count, current program, names and lock, and passes changes on to the
 * linked preset parameters, which hold the values themselves. Input triggers, host requests and
 * chunk loads that select a program meet in SetCurrentProgram, which switches the presets between
 * the BeforeChange and Changed outputs. Host parameter calls go through a table that
 * BuildParameterTable must have filled first. Chunks combine the names kept here with the values
 * of the presets, and a refused chunk is undone from a copy taken beforehand.
 */
#include "plugin/presets/PresetManager.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/modules/InstCustom.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Locks.h"
#include "engine/support/TextHelpers.h"
#include "plugin/presets/PresetBase.h"
#include "plugin/presets/PresetEngine.h"
#include "plugin/presets/PresetPins.h"

namespace {

namespace ManagerIn = PresetManagerPins::In;
namespace ManagerOut = PresetManagerPins::Out;

constexpr int32_t kMaxPrograms = 9999;

// Callers pass the negated result on, so a set bit of the update flags switches a step off and 0
// leaves them on. With flags 5, bits 0 and 2 are set: BeginUpdate gets false, true and the last
// argument of EndUpdate is false.
bool Bit(int32_t flags, int bit) { return (flags & (1 << bit)) != 0; }

// A count stored from the count input may lie beyond the valid range; names are listed only for
// programs that can exist.
int32_t ListedPrograms(int32_t count) { return std::min(count, kMaxPrograms); }

}  // namespace

CInstPresetManager::CInstPresetManager(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPresetStorage(typeId, synth, parent, x, y) {
  // The position in each list is the pin index, so the order has to match ManagerIn and
  // ManagerOut.
  AddMissingPins(this, Inputs(), Outputs(),
                 {CT_Int, CT_Int, CT_String, CT_Boolean, CT_Trigger, CT_String, CT_Int, CT_Int, CT_Int, CT_Trigger,
                  CT_Trigger},
                 {CT_Preset, CT_Int, CT_String, CT_String, CT_Trigger, CT_Trigger, CT_Trigger, CT_Trigger, CT_Int});
  // A manager created later in the same module takes this place over, which is why removal first
  // checks that the module still points to this one.
  if (CInstCustom* module = GetParent()) module->SetPresetManager(this);
  if (IPresetEngine* engine = PresetEngine()) engine->RegisterPresetManager(this);
  AddToModuleNotifyList();
  QueueForRelink();
}

CInstPresetManager::~CInstPresetManager() {
  if (CInstCustom* module = GetParent())
    if (module->FindPresetManager() == this) module->SetPresetManager(nullptr);
  if (IPresetEngine* engine = GetPresetEngine(GetSynth())) engine->UnregisterPresetManager(this);
  RemoveFromModuleNotifyList();
}

// --- Saved state --------------------------------------------------------------------------------

void CInstPresetManager::SaveState(CArchive& ar) {
  // Names beyond the program count are not saved, and missing ones are not filled in: 5 names with
  // count 3 write 3, 2 names with count 8 write 2. The outer max keeps a negative count from being
  // written, which LoadState would reject.
  const int32_t n = std::max<int32_t>(0, std::min<int32_t>(static_cast<int32_t>(m_programNames.size()), m_programCount));
  ar << n;
  for (int32_t i = 0; i < n; ++i) ar << m_programNames[i];
  ar << static_cast<uint8_t>(m_lock ? 1 : 0) << m_programCount;
}

void CInstPresetManager::LoadState(CArchive& ar, int version) {
  m_programNames.clear();
  int32_t n = 0;
  ar >> n;
  if (n < 0) ThrowFileCorrupted();
  // Tests the count against the archive, taking one byte as the least a name can occupy, before
  // the loop starts to allocate.
  ar.CheckAvailable(static_cast<uint64_t>(n), 1);
  for (int32_t i = 0; i < n; ++i) {
    CString name;
    ar >> name;
    m_programNames.push_back(name);
  }
  // The fields must be read in the order SaveState writes them. A version 40 file supplies the
  // lock but no count, so m_programCount then keeps the value it had before the load.
  if (version > 23) {
    uint8_t lock = 0;
    ar >> lock;
    m_lock = lock != 0;
  }
  if (version > 63) ar >> m_programCount;
}

// --- Module and engine membership ------------------------------------------------------------------

void CInstPresetManager::OnRemove() {
  if (CInstCustom* module = GetParent())
    if (module->FindPresetManager() == this) module->SetPresetManager(nullptr);
  if (IPresetEngine* engine = GetPresetEngine(GetSynth())) engine->UnregisterPresetManager(this);
}

void CInstPresetManager::OnInsert() {
  CInstPresetStorage::OnInsert();
  if (CInstCustom* module = GetParent()) module->SetPresetManager(this);
  if (IPresetEngine* engine = PresetEngine()) engine->RegisterPresetManager(this);
}

// Undoes the module, engine and notify list membership while the links are detached. ReattachLinks
// restores the same three, so a membership added to one must be added to the other.
void CInstPresetManager::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstPresetManager::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstPresetManager::RefreshLinks() {
  CInst::RefreshLinks();
  ReadProgramInputs(true);
}

void CInstPresetManager::UpdateOutputType(int i) {
  CInst::UpdateOutputType(i);
  // Presets linked to the output need tables of the right size and the present lock state, so both
  // are sent again. Passing false for the reset keeps the values they already hold.
  if (GetOutputCount() > ManagerOut::kPreset && GetOutputs()[ManagerOut::kPreset]->HasLinks()) {
    SendSetNProgs(m_programCount, false);
    SendSetLock(m_lock);
  }
}

// Clear and Reset are left out because drawing a link to them would otherwise overwrite program
// values with the defaults.
bool CInstPresetManager::TriggerOnLinkChange(int i) {
  return i != ManagerIn::kClear && i != ManagerIn::kReset && IsInputLinked(i);
}

// --- Outputs --------------------------------------------------------------------------------------

int32_t CInstPresetManager::R2L_GetInt(TriggerId, int i) {
  if (i == ManagerOut::kPreset || i == ManagerOut::kProgram) return m_currentProgram;
  if (i == ManagerOut::kChunkVersion) return m_loadedChunkVersion;
  return 0;
}

CString CInstPresetManager::R2L_GetString(TriggerId, int i) {
  switch (i) {
    case ManagerOut::kPreset:
      if (m_programCount < 1) return "PRESET no programs";
      // The second number is the last valid index, not the count: program 2 of 8 gives "PRESET
      // prog=2/7 total=8".
      return FormatString("PRESET prog=%d/%d total=%d", m_currentProgram, m_programCount - 1, m_programCount);
    case ManagerOut::kProgramName:
      return GetCurrentProgramName();
    case ManagerOut::kProgramNames: {
      std::vector<CString> names;
      for (int32_t p = 0; p < ListedPrograms(m_programCount); ++p) names.push_back(GetProgramName(p));
      CString text;
      JoinStrings(names, text, "\r\n");
      return text;
    }
    default:
      return CString();
  }
}

// Remembering the id makes L2R_TriggerId drop this same trigger if the schematic leads it back to
// one of the manager's pins. Save compares with an id of its own and is not held back by this.
void CInstPresetManager::FireRemembered(int i) {
  m_lastTriggerId = NewTriggerId();
  FireOutput(i, m_lastTriggerId);
}

void CInstPresetManager::FireFresh(int i) { FireOutput(i, NewTriggerId()); }

// --- Host parameters ------------------------------------------------------------------------------

void CInstPresetManager::BuildParameterTable() {
  PresetList list;
  // Included presets must come first: their numbers then run from 0 without gaps, and the included
  // total alone marks where the host's range ends.
  GetPresetParametersIncludedFirst(list);
  m_parameterTable.clear();
  int32_t running = 0, included = 0;
  for (CInstPresetBase* inst : list) {
    // With included presets of 1 and 3 elements followed by an excluded one of 2, the first
    // numbers are 0, 1 and 4. The table gets six entries and m_parameterCount becomes 4, so
    // numbers 4 and 5 are not served to the host.
    inst->SetFirstParameter(running);
    // A negative count would turn into a huge one in the size_t cast below.
    const int count = std::max(0, inst->GetParameterCount());
    running += count;
    if (inst->IsIncluded()) included += count;
    // One entry per element lets a host number index the table directly. The entries are plain
    // pointers that the table does not own.
    m_parameterTable.insert(m_parameterTable.end(), static_cast<size_t>(count), inst);
  }
  m_parameterCount = included;
}

int CInstPresetManager::GetParameterCount() {
  // The count is -1 until BuildParameterTable has run; until then the linked presets are counted
  // afresh on each call.
  return m_parameterCount >= 0 ? m_parameterCount : CountIncludedParameters();
}

int CInstPresetManager::CountIncludedParameters() {
  PresetList list;
  GetPresetParameters(list);
  int total = 0;
  for (CInstPresetBase* inst : list)
    if (inst->IsIncluded()) total += inst->GetParameterCount();
  return total;
}

namespace {

// Before the table is built the count is -1, so the first test turns every id away and the callers
// return 0 or an empty string.
CInstPresetBase* TableEntry(const std::vector<CInstPresetBase*>& table, int32_t count, int32_t id) {
  if (id < 0 || id >= count || static_cast<size_t>(id) >= table.size()) return nullptr;
  return table[id];
}

}  // namespace

float CInstPresetManager::GetParameterValue(int32_t id) {
  CInstPresetBase* inst = TableEntry(m_parameterTable, m_parameterCount, id);
  // The full host number is passed on, not the offset within the preset. The preset was given its
  // first number by SetFirstParameter and has to work out the element from that.
  return inst ? inst->GetParameterValue(id) : 0.0f;
}

void CInstPresetManager::SetParameterValue(int32_t id, float value) {
  if (CInstPresetBase* inst = TableEntry(m_parameterTable, m_parameterCount, id)) inst->SetParameterValue(id, value);
}

CString CInstPresetManager::GetParameterName(int32_t id) {
  CInstPresetBase* inst = TableEntry(m_parameterTable, m_parameterCount, id);
  return inst ? inst->GetParameterName(id) : CString();
}

CString CInstPresetManager::GetParameterDisplay(int32_t id) {
  CInstPresetBase* inst = TableEntry(m_parameterTable, m_parameterCount, id);
  return inst ? inst->GetParameterDisplay(id) : CString();
}

CString CInstPresetManager::GetParameterLabel(int32_t id) {
  CInstPresetBase* inst = TableEntry(m_parameterTable, m_parameterCount, id);
  return inst ? inst->GetParameterLabel(id) : CString();
}

// A host parameter number that is not one (negative or not below the count) never reaches the host.
void CInstPresetManager::R2L_PresetFloatAutomation(int32_t index, float value, int) {
  IPresetEngine* engine = PresetEngine();
  if (engine && index >= 0 && index < m_parameterCount) engine->HostSetParameterAutomated(index, value);
}

void CInstPresetManager::R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int) {
  IPresetEngine* engine = PresetEngine();
  if (engine && index >= 0 && index < m_parameterCount) engine->HostParameterEdit(index, flag != 0);
}

// --- Program names ----------------------------------------------------------------------------------

CString CInstPresetManager::GetProgramName(int32_t index) {
  // An empty stored name counts as no name. Index 4 without a name reads as "Program 5".
  if (index >= 0 && static_cast<size_t>(index) < m_programNames.size() && !m_programNames[index].IsEmpty())
    return m_programNames[index];
  return FormatString("Program %d", index + 1);
}

CString CInstPresetManager::GetCurrentProgramName() { return GetProgramName(m_currentProgram); }

// The index is limited to the program count (one past the last program); names are kept only for
// indices of the valid program range.
void CInstPresetManager::StoreName(int32_t index, const CString& name) {
  index = std::min(index, m_programCount);
  if (index < 0 || index > kMaxPrograms) return;
  // Slots skipped by the resize stay empty and show their default names: storing at index 3 with
  // one name present leaves indices 1 and 2 reading "Program 2" and "Program 3".
  if (m_programNames.size() < static_cast<size_t>(index) + 1) m_programNames.resize(static_cast<size_t>(index) + 1);
  m_programNames[index] = name;
}

void CInstPresetManager::SetCurrentProgramName(const CString& name, bool notify) {
  if (m_currentProgram < 0) return;
  StoreName(m_currentProgram, name);
  if (notify) {
    FireFresh(ManagerOut::kProgramName);
    FireFresh(ManagerOut::kProgramNames);
  }
}

void CInstPresetManager::SetProgramName(int32_t index, const CString& name) {
  if (index < 0) return;
  StoreName(index, name);
}

// --- Program selection ------------------------------------------------------------------------------

void CInstPresetManager::SetCurrentProgram(int32_t index, bool notify, bool repaint) {
  if (m_programCount < 1) return;
  // An index that names no program is ignored.
  if (index < 0 || index >= m_programCount) return;
  const int32_t flags = ReadIntInput(ManagerIn::kUpdateFlags);
  IPresetEngine* engine = PresetEngine();
  bool previousFlag = false;
  if (engine) {
    // The old flag is put back at the end, so a change made while another one is running does not
    // clear the flag for the outer one.
    previousFlag = engine->GetProgramChangeFlag();
    engine->SetProgramChangeFlag(true);
    engine->BeginUpdate(notify, !Bit(flags, 0), !Bit(flags, 1));
  }
  // Set before any output fires, because receivers read the program number and name back from this
  // member. At BeforeChange they already see the new number, while the presets still hold the old
  // program's values.
  m_currentProgram = index;
  if (notify) FireRemembered(ManagerOut::kBeforeChange);
  // Forced, so presets reload from their tables even when the program number stays the same;
  // SetChunk and Reset depend on this.
  SendSetCurrentProg(index, true);
  if (notify) {
    FireRemembered(ManagerOut::kProgram);
    FireRemembered(ManagerOut::kProgramName);
    if (engine) {
      // Clearing the hold and firing Changed happen under one lock, so code that takes the audio
      // lock cannot run between the two.
      std::lock_guard<CMutex> lock(AudioLock());
      engine->ClearUpdateHold();
      FireRemembered(ManagerOut::kChanged);
    } else {
      FireRemembered(ManagerOut::kChanged);
    }
  }
  if (engine) {
    // Closes the update opened by BeginUpdate; a return added between them would leave it open.
    engine->EndUpdate(notify, !Bit(flags, 0), repaint, !Bit(flags, 2));
    engine->SetProgramChangeFlag(previousFlag);
  }
}

void CInstPresetManager::ReadProgramInputs(bool quiet) {
  if (!GetSynth()) return;
  const int32_t count = ReadIntInput(ManagerIn::kProgramCount);
  // A count of 0 or below becomes 1, so there is at least one program.
  m_programCount = count > 1 ? count : 1;
  if (m_programCount > kMaxPrograms) return;
  SendSetNProgs(m_programCount, false);
  m_currentProgram = ReadIntInput(ManagerIn::kProgram);
  // A quiet read does not force the change: presets already on this program keep their live value
  // instead of reloading the stored one.
  if (m_currentProgram >= 0 && m_currentProgram < m_programCount) SendSetCurrentProg(m_currentProgram, !quiet);
}

// --- Triggers -----------------------------------------------------------------------------------------

void CInstPresetManager::L2R_TriggerId(TriggerId id, int i) {
  // Save has its own last id, so one trigger wired to both Save and another pin is handled at
  // both.
  TriggerId& last = i == ManagerIn::kSave ? m_lastSaveTriggerId : m_lastTriggerId;
  if (id == last) return;
  last = id;
  const bool lock = ReadBoolInput(ManagerIn::kLock);
  switch (i) {
    case ManagerIn::kProgramCount: {
      const int32_t previous = m_programCount;
      m_programCount = ReadIntInput(ManagerIn::kProgramCount);
      if (m_programCount < 1 || m_programCount > kMaxPrograms || m_programCount == previous) return;
      // Moves the current program into the new range: going from 8 programs to 4 with program 6
      // selected gives 3. The presets are resized before the selection, since a program outside a
      // preset's table is ignored there.
      const int32_t current = std::min(m_programCount - 1, std::max(m_currentProgram, 0));
      SendSetNProgs(m_programCount, false);
      if (current != m_currentProgram) SetCurrentProgram(current, true, true);
      FireFresh(ManagerOut::kProgram);
      FireFresh(ManagerOut::kProgramName);
      FireFresh(ManagerOut::kProgramNames);
      break;
    }
    case ManagerIn::kProgram: {
      if (!IsInputLinked(ManagerIn::kProgram)) return;
      const int32_t n = ReadIntInput(ManagerIn::kProgram);
      // Sending the number of the current program again does nothing, so unsaved live values
      // survive it.
      if (n >= 0 && n < m_programCount && n != m_currentProgram) SetCurrentProgram(n, true, true);
      break;
    }
    case ManagerIn::kProgramName: {
      if (!IsInputLinked(ManagerIn::kProgramName) || m_currentProgram == -1) return;
      // Cut before the comparison, so a longer text that was already stored in its cut form does
      // not fire the name outputs again.
      const CString name = ReadStringInput(ManagerIn::kProgramName).Left(24);
      // Must be worked out before the name is stored, as the two would be equal afterwards.
      const bool differs = name != GetCurrentProgramName();
      SetCurrentProgramName(name, false);
      if (differs) {
        FireFresh(ManagerOut::kProgramName);
        FireFresh(ManagerOut::kProgramNames);
      }
      break;
    }
    case ManagerIn::kLock:
      // Saves on the step from locked to unlocked alone. m_lock still holds the old state here, so
      // it may not be assigned before this test.
      if (!lock && m_lock) {
        SendSaveCurrentProg();
        if (IsInputLinked(ManagerIn::kProgramName))
          SetCurrentProgramName(ReadStringInput(ManagerIn::kProgramName), true);
      }
      SendSetLock(lock);
      m_lock = lock;
      break;
    case ManagerIn::kSave:
      SendSaveCurrentProg();
      if (IsInputLinked(ManagerIn::kProgramName)) {
        const CString name = ReadStringInput(ManagerIn::kProgramName);
        if (name != GetCurrentProgramName()) SetCurrentProgramName(name, true);
      }
      break;
    case ManagerIn::kProgramNames:
      if (!IsInputLinked(ManagerIn::kProgramNames)) return;
      // The list replaces the old names as a whole; programs the text has no entry for fall back
      // to their numbered names.
      m_programNames.clear();
      SplitString(ReadStringInput(ManagerIn::kProgramNames), m_programNames, ",", false, true);
      FireFresh(ManagerOut::kProgramName);
      FireFresh(ManagerOut::kProgramNames);
      break;
    case ManagerIn::kClear: {
      const int32_t flags = ReadIntInput(ManagerIn::kUpdateFlags);
      IPresetEngine* engine = PresetEngine();
      if (engine) engine->BeginUpdate(true, !Bit(flags, 0), !Bit(flags, 1));
      // Runs the same sequence as a program change, but the number stays and the presets are told
      // to clear the current program instead of switching.
      FireRemembered(ManagerOut::kBeforeChange);
      SendClearCurrentProg(true);
      if (engine) {
        std::lock_guard<CMutex> audio(AudioLock());
        engine->ClearUpdateHold();
        FireRemembered(ManagerOut::kChanged);
      } else {
        FireRemembered(ManagerOut::kChanged);
      }
      if (engine) engine->EndUpdate(true, !Bit(flags, 0), true, !Bit(ReadIntInput(ManagerIn::kUpdateFlags), 2));
      break;
    }
    case ManagerIn::kReset:
      // Resizing with reset puts the default into the programs but leaves a scalar preset's live
      // value alone, so the current program is selected again to load it.
      SendSetNProgs(m_programCount, true);
      SetCurrentProgram(m_currentProgram, true, true);
      break;
    default:
      break;
  }
}

// --- Chunks -----------------------------------------------------------------------------------------

int32_t CInstPresetManager::RunningVersion() {
  if (!IsPluginRunTime()) return 0;
  IPresetEngine* engine = PresetEngine();
  const int32_t version = engine ? engine->GetPluginVendorVersion() : 0;
  // Versions below 1 are reported as 0, the same as outside the plug-in run time.
  return version >= 1 ? version : 0;
}

int32_t CInstPresetManager::GetChunk(bool oneProgram, const uint8_t** data) {
  CMemFile file(1024);
  {
    // The inner scope ends the archive's life before the file's buffer is detached.
    CArchive ar(&file, CArchive::store);
    WriteChunkPrefix(ar, RunningVersion());
    std::vector<CString> names;
    if (oneProgram) {
      names.push_back(GetCurrentProgramName());
    } else {
      for (int32_t p = 0; p < ListedPrograms(m_programCount); ++p) names.push_back(GetProgramName(p));
    }
    WriteChunk(ar, names, oneProgram, true);
    ar.Flush();
    ar.Close();
  }
  m_chunk = file.Detach();
  if (data) *data = m_chunk.data();
  return static_cast<int32_t>(m_chunk.size());
}

int32_t CInstPresetManager::GetHostChunk(void** data, bool isPreset) {
  const uint8_t* bytes = nullptr;
  const int32_t size = GetChunk(isPreset, &bytes);
  if (data) *data = const_cast<uint8_t*>(bytes);
  return bytes ? size : 0;
}

int32_t CInstPresetManager::SetHostChunk(void* data, int32_t size, bool isPreset) {
  return SetChunk(static_cast<const uint8_t*>(data), size, isPreset) ? 1 : 0;
}

bool CInstPresetManager::SetChunk(const uint8_t* data, int32_t size, bool oneProgram) {
  IEngineServices* services = GetEngine();
  IPresetEngine* engine = PresetEngine();
  // The suspend is paired with LowerSuspend at the end, so the code between them must not return
  // early.
  if (services) services->RaiseSuspend();
  std::unique_lock<CMutex> audio(AudioLock(), std::defer_lock);
  if (engine) audio.lock();

  const int32_t running = RunningVersion();
  const int32_t oldest = std::max(0, ReadIntInput(ManagerIn::kOldestVersion));
  // Without a link there is no upper limit. The limit is raised to the oldest version if it lies
  // below: oldest 3 and newest 2 accept just version 3.
  const int32_t newest =
      IsInputLinked(ManagerIn::kNewestVersion) ? std::max(ReadIntInput(ManagerIn::kNewestVersion), oldest) : INT_MAX;
  const int32_t remembered = m_currentProgram;
  m_loadedChunkVersion = 0;
  int32_t program = remembered;
  bool ok = false;
  // The stored programs as they are: a chunk refused after some of its records were read gives
  // them back from this copy.
  std::vector<uint8_t> stored;
  try {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    std::vector<CString> names;
    // Written without a prefix, so the restore below can hand it straight to ReadChunk.
    WriteChunk(ar, names, false, false);
    ar.Flush();
    ar.Close();
    stored = file.Detach();
  } catch (const std::exception&) {
    stored.clear();
  }
  try {
    // Null data or a size below 1 becomes an empty file; a negative size would otherwise be cast
    // to a huge length.
    CMemFile file(data, data && size > 0 ? static_cast<size_t>(size) : 0);
    CArchive ar(&file, CArchive::load);
    int32_t version = 0;
    const bool prefixed = ReadChunkPrefix(ar, version);
    // A chunk without a prefix is not tested for its version. With oldest 3, newest 5 and a
    // running version of 7, versions 3 to 5 and 7 are read and 6 is refused.
    if (!prefixed || (version >= oldest && version <= newest) || version == running) {
      std::vector<CString> names;
      const int32_t result = ReadChunk(ar, names, oneProgram);
      if (result >= 0) {
        if (!names.empty()) {
          if (oneProgram) {
            SetProgramName(remembered, names[0]);
          } else {
            for (size_t n = 0; n < names.size(); ++n) StoreName(static_cast<int32_t>(n), names[n]);
          }
        }
        m_loadedChunkVersion = prefixed ? version : 0;
        // For a whole bank the result of ReadChunk is the program to select; a negative one means
        // the data was refused. A single program goes into the current slot, so the selection
        // stays.
        program = oneProgram ? remembered : result;
        ok = true;
      }
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    program = remembered;
    // The names need no restoring, because they are stored after ReadChunk has accepted the data.
    // An empty copy means that taking it failed, and there is nothing to read back.
    if (!stored.empty()) {
      CMemFile file(stored.data(), stored.size());
      CArchive ar(&file, CArchive::load);
      std::vector<CString> names;
      ReadChunk(ar, names, false);
    }
  }

  // Released before the outputs fire; SetCurrentProgram takes the lock itself for its Changed
  // step.
  if (audio.owns_lock()) audio.unlock();
  if (engine) {
    // Needed after a failure too: the presets' tables have been read back, and the forced change
    // brings the live values in line with them.
    SetCurrentProgram(program, true, true);
    FireFresh(ManagerOut::kProgramNames);
    // The version and the result share one id, so a receiver linked to both can tell that they
    // belong to the same load.
    const TriggerId id = NewTriggerId();
    if (ok) FireOutput(ManagerOut::kChunkVersion, id);
    FireOutput(ok ? ManagerOut::kChunkLoaded : ManagerOut::kChunkFailed, id);
  }
  if (services) services->LowerSuspend();
  if (engine) engine->RefreshSchematicView();
  return ok;
}
