#pragma once
// The demo schematics that twmkplugin exports. The module demo is built from the engine's own
// components: a module with two Mono inputs and outputs and a MIDI input and output linked
// through, a preset manager and a delay compensation. The stand-in demo describes the same
// pins plus three parameters, three programs and 64 samples of latency as a stand-in record,
// for the operations whose components are not part of the library yet.
#include <cstdint>
#include <vector>

#include "plugin/export/Vst2Export.h"
#include "plugin/vst2/StandInEngine.h"

struct DemoOptions {
  CString name = "Tarnwick Demo";
  CString vendor = "Ombrevik";
  CString id = "TwDm";
  int32_t version = 1000;
  bool instrument = false;
};

StandInSchematic MakeDemoSchematic();

class CSynth;
class CInstCustom;
// Builds the module demo inside the engine's root module and returns the module.
CInstCustom* BuildDemoModule(CSynth& synth, const CString& label);

class CDemoExportModule : public IExportModule {
 public:
  explicit CDemoExportModule(StandInSchematic schematic) : m_schematic(std::move(schematic)) {}
  void GetPresetCounts(uint16_t* programs, uint16_t* parameters) override;
  float GetGridSize() override { return 8.0f; }
  int32_t GetTriggerLimitMode() override { return 0; }
  bool HasCurrentPanel() override { return m_schematic.frontPanel; }
  void WriteBitmapPool(CArchive& ar) override { WriteEmptyBitmapPool(ar); }
  bool WriteModule(CArchive& ar, int codeArchitecture) override;
  std::vector<int32_t> GetPresetManagerPath() override;
  std::vector<int32_t> GetDelayCompensationPath() override { return {1}; }
  void EndBitmapPoolSave() override {}
  std::vector<CString> GetUserLibraryPaths() override { return {}; }
  int LastCodeArchitecture() const { return m_codeArchitecture; }

 private:
  StandInSchematic m_schematic;
  int m_codeArchitecture = 0;
};

CVstExportSettings MakeExportSettings(const DemoOptions& options, const CString& folder);
