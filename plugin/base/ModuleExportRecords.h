#pragma once
// The export records the engine keeps for a module, in the forms the export dialogs use: the
// stand-alone program's pair of records, and the plug-in's VST 2 and VST 3 pairs together.
#include <memory>

#include "engine/runtime/ModuleExportSettings.h"
#include "plugin/base/ExportSettings.h"

class CInstCustom;
class CSynth;

class CExeExportSettingsPair : public IModuleExportSettings {
 public:
  std::unique_ptr<IModuleExportSettings> Clone() const override;
  CExeExportPair m_records;  // [0] 32 bit, [1] 64 bit
};

class CPluginExportSettings : public IModuleExportSettings {
 public:
  std::unique_ptr<IModuleExportSettings> Clone() const override;
  CVstExportPair m_vst;
  CVst3ExportPair m_vst3;
};

// The module's stored records in their own form; null when none is stored.
const CExeExportSettingsPair* FindExeExportSettings(const CSynth& engine, CInstCustom* module);
const CPluginExportSettings* FindPluginExportSettings(const CSynth& engine, CInstCustom* module);
