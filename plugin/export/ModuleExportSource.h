#pragma once
// A module of an engine as the source of an export: counts of its preset manager, its bitmap
// pool, its record written with purge-on-save and the exported-stream flag set, and the index
// paths to its preset manager and delay-compensation component.
#include <vector>

#include "plugin/export/Vst2Export.h"

class CSynth;
class CInst;
class CInstCustom;

class CModuleExportSource : public IExportModule {
 public:
  CModuleExportSource(CSynth* synth, CInstCustom* module) : m_synth(synth), m_module(module) {}

  void GetPresetCounts(uint16_t* programs, uint16_t* parameters) override;
  float GetGridSize() override;
  int32_t GetTriggerLimitMode() override;
  bool HasCurrentPanel() override { return false; }  // no panel classes in this build
  void WriteBitmapPool(CArchive& ar) override;
  bool WriteModule(CArchive& ar, int codeArchitecture) override;
  std::vector<int32_t> GetPresetManagerPath() override;
  std::vector<int32_t> GetDelayCompensationPath() override;
  void EndBitmapPoolSave() override;
  std::vector<CString> GetUserLibraryPaths() override;
  CString GetSchematicFolder() override;

  // The index path from the module down to the component: the component's index in its module
  // first, the index of the outermost module below `module` last; empty when the component does
  // not lie inside the module.
  static std::vector<int32_t> IndexPath(CInstCustom* module, CInst* component);

 private:
  CSynth* m_synth;
  CInstCustom* m_module;
};
