#pragma once
// CInstPresetBase: the base of the preset parameter components (float, float array, string). A
// component keeps one value per program and a live value, follows the preset manager's program
// count, program changes, lock, saves and clears over its Preset input, and offers its value to
// the host as one or more automatable parameters. The preset operations below, declared after
// those of CInst, are what the preset store (manager, chunk, table text) uses.
#include <cstdint>

#include "engine/component/Inst.h"
#include "platform/mfc/CString.h"

class CArchive;
class IPresetEngine;

// Type code of a preset parameter kind in preset chunks.
enum PresetValueType : int32_t { PVT_Float = 0, PVT_FloatArray = 1, PVT_String = 2 };

class CInstPresetBase : public CInst {
 public:
  static constexpr float kNoOrder = 3.4028235e38f;

  CInstPresetBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  // Appends itself when it takes part in the preset store.
  void L2R_GetPresetInsts(InstList* list, int i) override;
  void L2R_SetLock(int32_t lock, int i) override;
  // Takes the engine's preset services again (a component inserted after it was made).
  void OnInsert() override;

  // --- Preset operations --------------------------------------------------------------------
  virtual int32_t GetTypeCode();
  virtual CString GetTypeString();
  virtual int GetProgramCount();
  virtual int GetParameterCount();
  virtual CString GetName();
  virtual bool IsPresetMember();
  virtual void WriteChunkData(CArchive& ar, bool oneProgram, bool liveCurrent);
  virtual void ReadChunkData(CArchive& ar, bool oneProgram, int32_t chunkVersion);
  virtual void WriteValuesText(CString& text, bool oneProgram);
  virtual void ReadValuesText(CString& text, bool oneProgram, bool flag);
  virtual void ResetFromInput(bool oneProgram);
  virtual bool IsIncluded();
  virtual void SetParameterValue(int32_t index, float value);
  virtual float GetParameterValue(int32_t index);
  virtual CString GetParameterName(int32_t index);
  virtual CString GetParameterDisplay(int32_t index);
  virtual CString GetParameterLabel(int32_t index);

  // --- Indices ------------------------------------------------------------------------------
  int32_t GetCurrentProgram() const { return m_currentProgram; }
  bool IsLocked() const { return m_locked; }
  float GetOrder() const { return m_order; }
  int32_t GetFirstParameter() const { return m_firstParameter; }
  void SetFirstParameter(int32_t first) { m_firstParameter = first; }
  // Host parameter number of element k (k outside the elements counts as 0); -1 unassigned.
  int32_t GetHostParameterIndex(int k);
  // Element of host parameter number p (limited to the last element); -1 when none.
  int32_t GetElementIndex(int32_t p);

 protected:
  bool CurrentInTable(size_t tableSize) const {
    return m_currentProgram >= 0 && static_cast<size_t>(m_currentProgram) < tableSize;
  }
  // Throws the malformed-preset value unless the current program lies in the table.
  void RequireCurrentInTable(size_t tableSize) const;

  // Inputs read with a new TriggerId; absent inputs read as empty values.
  bool ReadFlagInput(int i);  // unlinked: true
  bool ReadBoolInput(int i);  // unlinked: false
  int32_t ReadIntInput(int i);
  float ReadFloatInput(int i);
  CString ReadStringInput(int i);
  void FireOutput(int i, TriggerId id);
  // The engine's preset services, taken when the component was made or inserted; null without.
  IPresetEngine* PresetEngine() const { return m_presetEngine; }
  // True when the component has an engine that is in a quiet update.
  bool IsQuietUpdate();
  void NotifyPresetManagers();
  void SendAutomation(int32_t index, float value);
  void SendAutomationRecording(int32_t index, bool recording);
  // The order stored by a schematic: int32 before version 147, float32 from then on.
  void LoadOrder(CArchive& ar, int version);

  int32_t m_currentProgram = 0;
  bool m_busy = false;
  bool m_locked = false;
  float m_order = kNoOrder;
  int32_t m_firstParameter = -1;

 private:
  IPresetEngine* m_presetEngine = nullptr;
};
