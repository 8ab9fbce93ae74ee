#include "tools/twmkplugin/DemoSchematic.h"

StandInSchematic MakeDemoSchematic() {
  StandInSchematic s;
  s.label = "Demo";
  s.inputLabels = {"In L", "In R"};
  s.outputLabels = {"Out L", "Out R"};
  s.midiInput = s.midiOutput = s.midiThrough = true;
  s.delay = 64;
  s.presetManager = true;
  s.parameters = {{"Gain", "dB", 0.5f}, {"Cutoff", "Hz", 0.25f}, {"Mix", "%", 1.0f}};
  s.programNames = {"Init", "Bright", "Dark"};
  s.programValues = {{0.5f, 0.25f, 1.0f}, {0.75f, 0.9f, 0.5f}, {0.25f, 0.1f, 0.75f}};
  return s;
}

void CDemoExportModule::GetPresetCounts(uint16_t* programs, uint16_t* parameters) {
  *programs = m_schematic.presetManager ? static_cast<uint16_t>(m_schematic.programNames.size()) : 0;
  *parameters = m_schematic.presetManager ? static_cast<uint16_t>(m_schematic.parameters.size()) : 0;
}

bool CDemoExportModule::WriteModule(CArchive& ar, int codeArchitecture) {
  m_codeArchitecture = codeArchitecture;
  m_schematic.Write(ar);
  return true;
}

std::vector<int32_t> CDemoExportModule::GetPresetManagerPath() {
  if (!m_schematic.presetManager) return {};
  return {0};
}

CVstExportSettings MakeExportSettings(const DemoOptions& options, const CString& folder) {
  CVstExportSettings settings;
  settings.m_exportType = options.instrument ? 1 : 0;
  settings.m_pluginName = options.name;
  settings.m_vendorName = options.vendor;
  settings.m_folder = folder;
  settings.m_pluginId = options.id;
  settings.m_pluginVersion = options.version;
  settings.m_export = true;
  settings.m_embedAllDlls = false;
  settings.m_createWaveTableFiles = false;
  return settings;
}
