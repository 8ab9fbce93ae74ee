#include "tools/twmkplugin/DemoSchematic.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/InstAllIn.h"
#include "engine/InstAllOut.h"
#include "engine/InstCustom.h"
#include "engine/SchematicContents.h"
#include "engine/Synth.h"

namespace {

// Boundary primitives whose stored type ids fix their data type.
constexpr int kMonoInputId = 75;
constexpr int kMidiInputId = 73;
constexpr int kMonoOutputId = 9;
constexpr int kMidiOutputId = 74;
constexpr int kPresetManagerId = 190;
constexpr int kDelayCompensationId = 453;

template <typename T>
T* AddChild(CInstCustom* module, T* child, const CString& label) {
  child->SetLabel(label);
  module->GetContents()->AddChild(child);
  return child;
}

}  // namespace

CInstCustom* BuildDemoModule(CSynth& synth, const CString& label) {
  CInstCustom* top = synth.GetRootModule();
  auto* module = AddChild(top, new CInstCustom(1, &synth, top, 10, 10), label);
  AddChild(module, new CInstAllIn(kMonoInputId, &synth, module, 1, 2), "In L");
  AddChild(module, new CInstAllIn(kMonoInputId, &synth, module, 1, 6), "In R");
  CInstAllIn* midiIn = AddChild(module, new CInstAllIn(kMidiInputId, &synth, module, 1, 10), "MIDI In");
  AddChild(module, new CInstAllOut(kMonoOutputId, &synth, module, 40, 2), "Out L");
  AddChild(module, new CInstAllOut(kMonoOutputId, &synth, module, 40, 6), "Out R");
  CInstAllOut* midiOut = AddChild(module, new CInstAllOut(kMidiOutputId, &synth, module, 40, 10), "MIDI Out");
  module->LinkChildren(midiIn, 0, midiOut, 0);
  if (CInst* manager = CreatePrimitive(kPresetManagerId, &synth, module, 20, 14)) AddChild(module, manager, "Presets");
  if (CInst* delay = CreatePrimitive(kDelayCompensationId, &synth, module, 20, 18)) AddChild(module, delay, "Latency");
  return module;
}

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
