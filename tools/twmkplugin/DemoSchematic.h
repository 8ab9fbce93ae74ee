#pragma once
// The demo schematic that twmkplugin exports, built from the engine's own components: a module
// with two Mono inputs and outputs, a MIDI input and output linked through, a preset manager with
// three programs ("Init", "Bright", "Dark") and three Float parameters ("Gain", "Cutoff", "Mix")
// that steer the effect between the audio inputs and outputs, and a delay compensation.
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/export/Vst2Export.h"

struct DemoOptions {
  CString name = "Tarnwick Demo";
  CString vendor = "Tarnwick";  // twmkplugin gives the export settings' default
  CString id = "TwDm";
  int32_t version = 1000;
  bool instrument = false;
};

// A demo parameter: its name, unit label and value in each program.
struct DemoParameter {
  const char* name;
  const char* label;
  std::vector<float> values;
};
extern const std::vector<const char*> kDemoProgramNames;
extern const std::vector<DemoParameter> kDemoParameters;

class CSynth;
class CInst;
class CInstCustom;
class CInstPresetString;

// Boundary primitives whose stored type ids fix their data type.
constexpr int kDemoMonoInputId = 75;
constexpr int kDemoMidiInputId = 73;
constexpr int kDemoMonoOutputId = 9;
constexpr int kDemoMidiOutputId = 74;

// Type ids of the library components that several demos place.
constexpr int kDspCodeId = 154;
constexpr int kModuleInputTypeId = 138;
constexpr int kPresetFloatId = 189;
constexpr int kAfterLoadId = 258;
constexpr int kSampleRateId = 472;

// Makes a library component of the type at x, y inside the module and adds it to the module's
// contents; answers it, or null for a type the library lacks.
CInst* AddDemoPrimitive(CSynth& synth, CInstCustom* module, int typeId, int x, int y);
// Links the output of from to the input of to inside the module; a missing component or connector
// leaves the module unchanged.
void LinkDemo(CInstCustom* module, CInst* from, int output, CInst* to, int input);

// Labels child and adds it to the module's contents.
void AddToModule(CInstCustom* module, CInst* child, const CString& label);
template <typename T>
T* AddDemoChild(CInstCustom* module, T* child, const CString& label) {
  AddToModule(module, child, label);
  return child;
}

// Loads into a component the record it saves with its last tailBytes replaced by tail: how a demo
// stores data (samples, a wave cycle) in a component whose empty record ends with a count.
bool ReplaceRecordTail(CInst* inst, size_t tailBytes, const std::vector<uint8_t>& tail);

// A preset text holding the same text in every program of the given count: the demos' source of
// constant texts, since the library holds no constant components.
CInstPresetString* AddConstantText(CSynth& synth, CInstCustom* module, const CString& label, const CString& text,
                                   size_t programs);

// Builds the module demo inside the engine's root module and returns the module; with effect its
// audio inputs reach its outputs through a DSP code component that the three parameters steer
// (gain, a low-pass cutoff, and the filtered share against the dry sound; the "Init" program
// passes the sound unchanged). The preset components are registered by the caller.
CInstCustom* BuildDemoModule(CSynth& synth, const CString& label, bool effect = false);

// The name and the four-character id an export takes when none is given: the file name without
// its folder and extensions, and an id derived from that name, so that exports to different
// files differ in a host.
CString DefaultPluginName(const std::string& fileName);
CString DefaultPluginId(const std::string& fileName);

CVstExportSettings MakeExportSettings(const DemoOptions& options, const CString& folder);
