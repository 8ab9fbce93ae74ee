#include "tools/twmkplugin/DemoSchematic.h"

#include <string>

#include "catalogue/PrimitiveFactory.h"
#include "codeedit/text/MultiLineStateData.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/base/ProcessValues.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/presets/PresetString.h"
#include "tools/twmkplugin/DemoLayout.h"

namespace {

constexpr int kPresetManagerId = 190;
constexpr int kPresetStringId = 536;
constexpr int kDelayCompensationId = 453;

// The effect the demo's parameters act on, per channel: a one-pole low-pass whose coefficient is
// the square of Cutoff (1 leaves the sound as it is), a gain of (2 Gain)^2 (Gain 0.5 is 0 dB, 0.75
// +7 dB, 0.25 -12 dB, 1 +12 dB) and Mix as the share of the filtered sound against the dry one.
// With Gain 0.5, Cutoff 1 and Mix 1 every product is by exactly 1 or 0: the input passes unchanged.
const char kEffectCode[] =
    "streamin inL, inR, gain, cutoff, mix;\n"
    "streamout outL, outR;\n"
    "float yL, yR, g, c;\n"
    "g = 2 * gain;\n"
    "g = g * g;\n"
    "c = cutoff * cutoff;\n"
    "yL = c * inL + (1 - c) * yL;\n"
    "yR = c * inR + (1 - c) * yR;\n"
    "outL = (1 - mix) * inL + mix * (g * yL);\n"
    "outR = (1 - mix) * inR + mix * (g * yR);\n";
// The effect code's connectors, as its declarations give them: the stream inputs in order, and
// after the error text the two stream outputs.
enum DemoEffectPin {
  kEffectInL = 0, kEffectInR = 1, kEffectGain = 2, kEffectCutoff = 3, kEffectMix = 4,
  kEffectOutL = 1, kEffectOutR = 2
};

// The preset manager, its program count, the parameters with their names, units and displays,
// and the programs' names and values. The manager, which feeds all the others, goes into the left
// column; into the rows right of it the program count, then per parameter its name above its unit
// and, right of them, the parameter.
std::vector<CInst*> AddDemoPresets(CSynth& synth, CInstCustom* module, CDemoGrid* left, CDemoGrid* rows) {
  std::vector<CInst*> parameters;
  auto* manager = dynamic_cast<CInstPresetManager*>(CreatePrimitive(kPresetManagerId, &synth, module, 0, 0));
  if (!manager) return parameters;
  AddDemoChild(module, manager, "Presets");
  const size_t programs = kDemoProgramNames.size();
  CString count;
  count.Format("%d", static_cast<int>(programs));
  CInstPresetString* programCount = AddConstantText(synth, module, "Programs", count, programs);
  if (!programCount) return parameters;
  left->Put(0, 0, manager);
  rows->Put(0, 0, programCount);
  module->LinkChildren(manager, 0, programCount, 0);
  module->LinkChildren(programCount, 0, manager, 0);
  int row = 1;
  for (const DemoParameter& p : kDemoParameters) {
    auto* parameter = dynamic_cast<CInstPresetFloat*>(CreatePrimitive(kPresetFloatId, &synth, module, 0, 0));
    if (!parameter) return parameters;
    AddDemoChild(module, parameter, p.name);
    CInstPresetString* name = AddConstantText(synth, module, CString(p.name) + " name", p.name, programs);
    CInstPresetString* unit = AddConstantText(synth, module, CString(p.name) + " unit", p.label, programs);
    if (!name || !unit) return parameters;
    module->LinkChildren(manager, 0, parameter, 0);
    module->LinkChildren(manager, 0, name, 0);
    module->LinkChildren(manager, 0, unit, 0);
    module->LinkChildren(name, 0, parameter, 2);
    module->LinkChildren(parameter, 0, parameter, 3);  // the display shows the value
    module->LinkChildren(unit, 0, parameter, 4);
    rows->Put(row, 0, name);
    rows->Put(row, 0, unit);
    rows->Put(row, 1, parameter);
    parameters.push_back(parameter);
    ++row;
  }
  manager->ReadProgramInputs(true);
  manager->BuildParameterTable();
  for (size_t program = 0; program < programs; ++program) {
    manager->SetCurrentProgram(static_cast<int32_t>(program), false, false);
    manager->SetProgramName(static_cast<int32_t>(program), kDemoProgramNames[program]);
    for (size_t k = 0; k < kDemoParameters.size(); ++k)
      manager->SetParameterValue(static_cast<int32_t>(k), kDemoParameters[k].values[program]);
  }
  manager->SetCurrentProgram(0, false, false);
  return parameters;
}

// The effect code component, its stream inputs fed by the audio inputs and the three parameters
// (a Float output read by a stream input as a constant), its outputs to the audio outputs.
CInst* AddDemoEffect(CSynth& synth, CInstCustom* module, CInst* inL, CInst* inR, CInst* outL, CInst* outR,
                     const std::vector<CInst*>& parameters) {
  auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(kDspCodeId, &synth, module, 0, 0));
  if (!code || parameters.size() != 3) return nullptr;
  AddDemoChild(module, code, "Effect");
  CMultiLineStateData state;
  state.text = kEffectCode;
  code->SetStateData(&state);
  if (code->HasError()) return nullptr;
  module->LinkChildren(inL, 0, code, kEffectInL);
  module->LinkChildren(inR, 0, code, kEffectInR);
  module->LinkChildren(parameters[0], 0, code, kEffectGain);
  module->LinkChildren(parameters[1], 0, code, kEffectCutoff);
  module->LinkChildren(parameters[2], 0, code, kEffectMix);
  module->LinkChildren(code, kEffectOutL, outL, 0);
  module->LinkChildren(code, kEffectOutR, outR, 0);
  return code;
}

}  // namespace

// A preset text holding the same text in every program: the demo's source of constant texts (the
// program count, parameter names and units), since the library holds no constant components.
CInstPresetString* AddConstantText(CSynth& synth, CInstCustom* module, const CString& label, const CString& text,
                                   size_t programs) {
  auto* constant = dynamic_cast<CInstPresetString*>(CreatePrimitive(kPresetStringId, &synth, module, 0, 0));
  if (!constant) return nullptr;
  AddDemoChild(module, constant, label);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << static_cast<int32_t>(programs);
    for (size_t k = 0; k < programs; ++k) ar << text;
    ar << static_cast<uint8_t>(0) << text << 0.0f;
    ar.Close();
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  constant->LoadState(ar, GetFileFormatVersion());
  return constant;
}

bool ReplaceRecordTail(CInst* inst, size_t tailBytes, const std::vector<uint8_t>& tail) {
  // The file version the demo records are written and read at.
  constexpr int kRecordVersion = 161;
  CMemFile saved;
  {
    CArchive ar(&saved, CArchive::store);
    ar.SetFileVersion(kRecordVersion);
    inst->SaveState(ar);
    ar.Close();
  }
  std::vector<uint8_t> bytes = saved.Bytes();
  if (bytes.size() < tailBytes) return false;
  bytes.resize(bytes.size() - tailBytes);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(kRecordVersion);
  inst->LoadState(ar, kRecordVersion);
  return true;
}

void AddToModule(CInstCustom* module, CInst* child, const CString& label) {
  child->SetLabel(label);
  module->GetContents()->AddChild(child);
}

CInst* AddDemoPrimitive(CSynth& synth, CInstCustom* module, int typeId, int x, int y) {
  CInst* inst = CreatePrimitive(typeId, &synth, module, x, y);
  if (inst) module->GetContents()->AddChild(inst);
  return inst;
}

void LinkDemo(CInstCustom* module, CInst* from, int output, CInst* to, int input) {
  if (!from || !to) return;
  CConnectorOut* out = from->GetOutputAt(static_cast<int16_t>(output));
  CConnectorIn* in = to->GetInputAt(static_cast<int16_t>(input));
  if (!out || !in) return;
  module->LinkConnectors(out, in);
  out->OnLinksChanged();
  in->OnLinksChanged();
}

const std::vector<const char*> kDemoProgramNames = {"Init", "Bright", "Dark"};
const std::vector<DemoParameter> kDemoParameters = {
    {"Gain", "dB", {0.5f, 0.75f, 0.25f}},
    {"Cutoff", "Hz", {1.0f, 0.9f, 0.1f}},
    {"Mix", "%", {1.0f, 0.5f, 0.75f}},
};

CInstCustom* BuildDemoModule(CSynth& synth, const CString& label, bool effect) {
  CInstCustom* top = synth.GetRootModule();
  auto* module = AddDemoChild(top, new CInstCustom(1, &synth, top, 10, 10), label);
  CInstAllIn* inL = AddDemoChild(module, new CInstAllIn(kDemoMonoInputId, &synth, module, 0, 0), "In L");
  CInstAllIn* inR = AddDemoChild(module, new CInstAllIn(kDemoMonoInputId, &synth, module, 0, 0), "In R");
  CInstAllIn* midiIn = AddDemoChild(module, new CInstAllIn(kDemoMidiInputId, &synth, module, 0, 0), "MIDI In");
  CInstAllOut* outL = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 0), "Out L");
  CInstAllOut* outR = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 0), "Out R");
  CInstAllOut* midiOut = AddDemoChild(module, new CInstAllOut(kDemoMidiOutputId, &synth, module, 0, 0), "MIDI Out");
  // Inputs down the left edge, each output level with its input (moved right of the rest once it
  // is placed).
  CDemoGrid boundaries;
  boundaries.Put(0, 0, inL);
  boundaries.Put(1, 0, inR);
  boundaries.Put(2, 0, midiIn);
  boundaries.Put(0, 1, outL);
  boundaries.Put(1, 1, outR);
  boundaries.Put(2, 1, midiOut);
  boundaries.Place(0.0f, 0.0f);
  // The module's box grows to its boundaries, as a load would size it.
  module->SortBoundaryPrimitives();
  module->LinkChildren(midiIn, 0, midiOut, 0);
  // The presets below the boundaries, the delay compensation below the preset manager, the effect
  // (the last child, so that the others keep their places with or without it) right of the
  // parameters.
  const Gdiplus::PointF origin = DemoPartOrigin(module);
  CDemoGrid left, rows;
  const std::vector<CInst*> parameters = AddDemoPresets(synth, module, &left, &rows);
  if (CInst* delay = CreatePrimitive(kDelayCompensationId, &synth, module, 0, 0))
    left.Put(1, 0, AddDemoChild(module, delay, "Latency"));
  if (effect) rows.Put(1, 2, AddDemoEffect(synth, module, inL, inR, outL, outR, parameters));
  const Gdiplus::RectF manager = left.Place(origin.X, origin.Y);
  rows.Place(manager.X + manager.Width + kDemoColumnGap, origin.Y);
  PlaceOutputsRight(module);
  return module;
}

namespace {

// FNV-1a over the bytes of a text.
uint32_t TextHash(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

CString DefaultPluginName(const std::string& fileName) {
  std::string stem = fileName;
  const size_t slash = stem.find_last_of('/');
  if (slash != std::string::npos) stem.erase(0, slash + 1);
  const size_t dot = stem.find('.');
  if (dot != std::string::npos && dot > 0) stem.erase(dot);
  return CString(stem.empty() ? "Tarnwick Plugin" : stem.c_str());
}

CString DefaultPluginId(const std::string& fileName) {
  // Four letters and digits drawn from the hash of the name: the first a capital, as the
  // hand-picked ids are.
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string name = DefaultPluginName(fileName).GetString();
  uint32_t hash = TextHash(name);
  char id[5] = {};
  id[0] = static_cast<char>('A' + hash % 26);
  hash /= 26;
  for (int k = 1; k < 4; ++k) {
    id[k] = kChars[hash % (sizeof kChars - 1)];
    hash /= sizeof kChars - 1;
  }
  return CString(id);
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
