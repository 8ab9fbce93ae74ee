#pragma once
// CInstPresetManager (type 190): the program list of a schematic (count, current program, names,
// lock) and the table from host parameter numbers to the preset parameter components linked to
// its Preset output. The plug-in answers the host's program, parameter and chunk requests
// through the manager of its root module, which serves them itself (IVst2PresetManager).
#include <cstdint>
#include <vector>

#include "plugin/presets/HostPresetManager.h"
#include "plugin/presets/PresetStorage.h"

class CInstPresetManager : public CInstPresetStorage, public IVst2PresetManager {
 public:
  CInstPresetManager(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPresetManager() override;

  // --- Component operations ---------------------------------------------------------------
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  void RefreshLinks() override;
  void UpdateOutputType(int i) override;
  bool TriggerOnLinkChange(int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void R2L_PresetFloatAutomation(int32_t index, float value, int i) override;
  void R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  // --- Host parameters --------------------------------------------------------------------
  void BuildParameterTable();
  int32_t GetParameterCount() override;
  int CountIncludedParameters();
  float GetParameterValue(int32_t id) override;
  void SetParameterValue(int32_t id, float value) override;
  CString GetParameterName(int32_t id) override;
  CString GetParameterDisplay(int32_t id) override;
  CString GetParameterLabel(int32_t id) override;

  // --- Programs ---------------------------------------------------------------------------
  CString GetProgramName(int32_t index) override;
  CString GetCurrentProgramName() override;
  void SetCurrentProgramName(const CString& name, bool notify);
  void SetProgramName(int32_t index, const CString& name);
  void SetCurrentProgram(int32_t index, bool notify, bool repaint);
  void ReadProgramInputs(bool quiet);
  int32_t GetProgramCount() const { return m_programCount; }
  int32_t GetCurrentProgram() override { return m_currentProgram; }
  bool IsLocked() const { return m_lock; }
  const std::vector<CString>& GetProgramNames() const { return m_programNames; }

  // --- Chunks -----------------------------------------------------------------------------
  // The chunk's bytes stay valid until the next GetChunk or the manager's destruction.
  int32_t GetChunk(bool oneProgram, const uint8_t** data);
  bool SetChunk(const uint8_t* data, int32_t size, bool oneProgram);
  int32_t GetLoadedChunkVersion() const { return m_loadedChunkVersion; }

  // --- The host's program and chunk requests ------------------------------------------------
  void SetCurrentProgram(int32_t program) override { SetCurrentProgram(program, true, false); }
  void SetCurrentProgramName(const CString& name) override { SetCurrentProgramName(name, true); }
  int32_t GetHostChunk(void** data, bool isPreset) override;
  int32_t SetHostChunk(void* data, int32_t size, bool isPreset) override;

 private:
  // The vendor version of the plug-in running this schematic (0 outside the plug-in run times).
  int32_t RunningVersion();
  // Fires an output with a fresh id that also becomes the last trigger id.
  void FireRemembered(int i);
  void FireFresh(int i);
  void StoreName(int32_t index, const CString& name);

  std::vector<CString> m_programNames{CString("Program 1")};
  std::vector<CInstPresetBase*> m_parameterTable;
  int32_t m_parameterCount = -1;
  TriggerId m_lastTriggerId = -1;
  TriggerId m_lastSaveTriggerId = -1;
  int32_t m_programCount = 1;
  int32_t m_currentProgram = 0;
  bool m_lock = false;
  std::vector<uint8_t> m_chunk;
  int32_t m_loadedChunkVersion = 0;
};
