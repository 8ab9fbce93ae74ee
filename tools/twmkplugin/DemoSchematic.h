#pragma once
// The demo schematic that twmkplugin exports: a root module with two audio inputs and outputs,
// MIDI in and out linked through, a preset manager with three parameters and three programs,
// and a delay compensation of 64 samples. Until modules can be built here, the root module is
// written as the stand-in record the plug-in's stand-in engine reads.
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
