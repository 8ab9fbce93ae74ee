#pragma once
// CInstPresetStorage: the base of the preset manager and of the preset storage components. Its
// output 0 (data type Preset) reaches the preset parameter components; it collects them in three
// orders and reads and writes the preset chunk and the preset table text over them. The list-level
// functions below do the same work on a given list of components.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component/Inst.h"
#include "platform/mfc/CString.h"

class CArchive;
class CInstPresetBase;
class IPresetEngine;

using PresetList = std::vector<CInstPresetBase*>;

// Stable sorts: ascending order value / host parameters first, then ascending order value.
void SortPresetsByOrder(PresetList& list);
void SortPresetsIncludedFirst(PresetList& list);

// The optional chunk prefix: "/C/" and the writer's int32 version. The reader puts the file back
// where it was when the prefix is absent.
void WriteChunkPrefix(CArchive& ar, int32_t version);
bool ReadChunkPrefix(CArchive& ar, int32_t& version);
// Leaves in names the program names a chunk or table text writes: for one program the current
// program's name (the only name when there is one, "Program" when there is none); for all, count
// names, "Program %d" (counted from 0) in place of the missing ones.
void PrepareProgramNames(std::vector<CString>& names, bool oneProgram, int32_t count, int32_t current);
// Chunk body over the list in its order: returns the program count (writer) / the program to
// select, or -1 when the chunk is malformed (reader; it never throws).
int32_t WritePresetChunk(CArchive& ar, const PresetList& list, std::vector<CString>& names, bool oneProgram,
                         bool liveValues);
int32_t ReadPresetChunk(CArchive& ar, const PresetList& list, std::vector<CString>& names, bool oneProgram);
// Preset table text over the list in its order: returns the number of program columns (writer) /
// false when the text is malformed (reader; it never throws).
int32_t WritePresetTable(CString& text, const PresetList& list, std::vector<CString>& names, bool oneProgram);
bool ReadPresetTable(CString& text, const PresetList& list, std::vector<CString>& names, bool oneProgram);

class CInstPresetStorage : public CInst {
 public:
  CInstPresetStorage(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  // Takes the engine's preset services again (a component inserted after it was made).
  void OnInsert() override;

  // In the order the link protocol reaches them along output 0.
  void GetPresetParameters(PresetList& list);
  void GetPresetParametersByOrder(PresetList& list);
  void GetPresetParametersIncludedFirst(PresetList& list);

  int32_t WriteChunk(CArchive& ar, std::vector<CString>& names, bool oneProgram, bool liveValues);
  int32_t ReadChunk(CArchive& ar, std::vector<CString>& names, bool oneProgram);
  int32_t WriteTableText(CString& text, std::vector<CString>& names, bool oneProgram);
  bool ReadTableText(CString& text, std::vector<CString>& names, bool oneProgram);

 protected:
  // The engine's preset services, taken when the component was made or inserted; null without.
  IPresetEngine* PresetEngine() const { return m_presetEngine; }
  // Inputs read with a new TriggerId; absent or unlinked inputs read as empty values.
  bool IsInputLinked(int i);
  bool ReadBoolInput(int i);
  int32_t ReadIntInput(int i);
  CString ReadStringInput(int i);
  void FireOutput(int i, TriggerId id);
  // Over the Preset output: the preset operations of the link protocol.
  void SendSetNProgs(int32_t count, bool reset);
  void SendSetCurrentProg(int32_t program, bool force);
  void SendClearCurrentProg(bool fire);
  void SendSaveCurrentProg();
  void SendSetLock(bool lock);
  // The current program of the first component in link order, 0 without components.
  int32_t FirstCurrentProgram();
  // Takes in preset data as one engine update (bits 0 and 1 of flags keep sound and voices, bit 2
  // the compiled code): apply runs under the engine's audio lock and returns the program to select;
  // then that program is selected, the update hold is cleared, the names output fires, done runs
  // and the update ends. Without an engine only apply runs.
  void ApplyAsUpdate(int32_t flags, const std::function<int32_t()>& apply, const std::function<void()>& done);

 private:
  IPresetEngine* m_presetEngine = nullptr;
};
