/*
 * Copies export records through their common interface and fetches a module's records from the
 * engine in their concrete types.
 */
#include "plugin/base/ModuleExportRecords.h"

#include "engine/synth/Synth.h"

std::unique_ptr<IModuleExportSettings> CExeExportSettingsPair::Clone() const {
  return std::make_unique<CExeExportSettingsPair>(*this);
}

std::unique_ptr<IModuleExportSettings> CPluginExportSettings::Clone() const {
  return std::make_unique<CPluginExportSettings>(*this);
}

// dynamic_cast gives null both for a null record and for one of another type, so callers must test
// the result.
const CExeExportSettingsPair* FindExeExportSettings(const CSynth& engine, CInstCustom* module) {
  return dynamic_cast<const CExeExportSettingsPair*>(engine.FindExeExportSettings(module));
}

const CPluginExportSettings* FindPluginExportSettings(const CSynth& engine, CInstCustom* module) {
  return dynamic_cast<const CPluginExportSettings*>(engine.FindPluginExportSettings(module));
}
