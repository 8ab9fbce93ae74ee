/*
 * Builds a module whose audio goes straight from input to output, with a chain of values beside
 * it: a preset manager feeds two parameters, the first drives a row and the call input of the
 * library component, and the row's output drives the second. The fixed parts are made and linked
 * first, then the library is embedded if asked for, then the row is added, and the program and
 * start values are set last. A step that fails sets the error text and returns null at once.
 */
#include "tools/twmkplugin/demos/UserlibDemo.h"

#include <fstream>
#include <iterator>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "io/userlib/InstExternalDll.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/presets/PresetString.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/DemoSchematic.h"

namespace {

constexpr int kExternalDllId = 1070;
constexpr int kManagerId = 190;
constexpr int kParameterId = 189;

namespace XP = ExternalDllPins;
namespace PF = PresetFloatPins;

}  // namespace

// error must point to a string, since the failure paths write through it without a test.
// libraryPath becomes the text of the "Library" constant in both modes; with embed it is also the
// file opened here.
CInstCustom* BuildUserlibDemo(CSynth& synth, const CString& label, const std::string& libraryPath, bool embed,
                              std::string* error) {
  CInstCustom* top = synth.GetRootModule();
  auto* module = AddDemoChild(top, new CInstCustom(1, &synth, top, 10, 10), label);
  CInstAllIn* inL = AddDemoChild(module, new CInstAllIn(kDemoMonoInputId, &synth, module, 0, 0), "In L");
  CInstAllOut* outL = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 0), "Out L");
  module->SortBoundaryPrimitives();
  module->LinkChildren(inL, 0, outL, 0);

  auto* manager = dynamic_cast<CInstPresetManager*>(CreatePrimitive(kManagerId, &synth, module, 0, 0));
  auto* component = dynamic_cast<CInstExternalDll*>(CreatePrimitive(kExternalDllId, &synth, module, 0, 0));
  // The casts give null for a component that was not made as well as for one of another type, so
  // one test covers both.
  if (!manager || !component) {
    *error = "a component is missing";
    return nullptr;
  }
  AddDemoChild(module, manager, "Presets");
  CInstPresetString* programs = AddConstantText(synth, module, "Programs", "1", 1);
  CInstPresetString* path = AddConstantText(synth, module, "Library", CString(libraryPath.c_str()), 1);
  CInstPresetString* function = AddConstantText(synth, module, "Function", "process", 1);
  if (!programs || !path || !function) {
    *error = "a component is missing";
    return nullptr;
  }
  // The manager and its program text are linked in both directions, output 0 to input 0 each way.
  module->LinkChildren(manager, 0, programs, 0);
  module->LinkChildren(programs, 0, manager, 0);
  CInstPresetFloat* parameters[2] = {};
  const char* names[2] = {"In", "Out"};
  for (int k = 0; k < 2; ++k) {
    parameters[k] = dynamic_cast<CInstPresetFloat*>(CreatePrimitive(kParameterId, &synth, module, 0, 0));
    // The label is "In name" or "Out name", while the text held is the bare "In" or "Out" that
    // goes to the parameter's name input.
    CInstPresetString* name = AddConstantText(synth, module, CString(names[k]) + " name", names[k], 1);
    if (!parameters[k] || !name) {
      *error = "a component is missing";
      return nullptr;
    }
    AddDemoChild(module, parameters[k], names[k]);
    module->LinkChildren(manager, 0, parameters[k], PF::In::kPreset);
    module->LinkChildren(manager, 0, name, 0);
    module->LinkChildren(name, 0, parameters[k], PF::In::kName);
    // The parameter feeds its own display input, so the display follows the value without a
    // further component.
    module->LinkChildren(parameters[k], PF::Out::kValue, parameters[k], PF::In::kDisplay);
  }

  AddDemoChild(module, component, "User library");
  module->LinkChildren(path, 0, component, XP::In::kPath);
  module->LinkChildren(function, 0, component, XP::In::kFunction);
  component->L2R_TriggerId(synth.NextTriggerId(), XP::In::kPath);
  component->L2R_TriggerId(synth.NextTriggerId(), XP::In::kFunction);
  if (embed) {
    // The library's bytes go into the component's record as a load would find them there: the
    // embed flag, the size and the image, after the rows (none yet).
    std::ifstream file(libraryPath, std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly, so a stream that opened stays good at the end of the
    // file. One that did not open is neither good nor at its end. An empty file ends in the same
    // error below.
    if (!file.good() && !file.eof()) image.clear();
    if (image.empty()) {
      *error = "cannot read " + libraryPath;
      return nullptr;
    }
    std::vector<uint8_t> tail = {1};
    const auto size = static_cast<uint32_t>(image.size());
    // The size goes in as four bytes, lowest first: 0x00012345 becomes 45 23 01 00.
    for (int b = 0; b < 4; ++b) tail.push_back(static_cast<uint8_t>(size >> (8 * b)));
    tail.insert(tail.end(), image.begin(), image.end());
    // The one byte dropped from the record's end is the old embed flag, which the new tail
    // replaces. A replaced record is not enough: the component must also report itself embedded
    // and have a function state.
    if (!ReplaceRecordTail(component, 1, tail) || !component->IsEmbedded() || !component->GetFunctionState()) {
      *error = libraryPath + " cannot be embedded (see the refusal above)";
      return nullptr;
    }
  }
  // Appended only after the embedding, because the tail above is written for a record without
  // rows.
  component->AppendRow(CT_Float, "x");
  // One index serves both sides of the row: as an input it takes "In", as an output it feeds
  // "Out".
  const int row = XP::In::kFirstRow;
  // The row takes the value first, then the call runs: the links leave "In" in that order.
  module->LinkChildren(parameters[0], PF::Out::kValue, component, row);
  module->LinkChildren(parameters[0], PF::Out::kValue, component, XP::In::kCall);
  module->LinkChildren(component, row, parameters[1], PF::In::kValue);

  manager->ReadProgramInputs(true);
  // The table is built once both parameters are linked to the manager; below, index 0 is "In" and
  // 1 is "Out", the order in which the loop made them.
  manager->BuildParameterTable();
  manager->SetCurrentProgram(0, false, false);
  manager->SetProgramName(0, "Init");
  // "Out" starts away from any result, so that a call that did not run shows.
  manager->SetParameterValue(0, 0.0f);
  manager->SetParameterValue(1, 0.75f);

  CDemoGrid grid;
  grid.Put(0, 0, manager);
  grid.Put(0, 1, programs);
  grid.Put(1, 0, path);
  grid.Put(1, 0, function);
  grid.Put(1, 1, parameters[0]);
  grid.Put(1, 2, component);
  grid.Put(1, 3, parameters[1]);
  const Gdiplus::PointF origin = DemoPartOrigin(module);
  grid.Place(origin.X, origin.Y);
  PlaceOutputsRight(module);
  return module;
}
