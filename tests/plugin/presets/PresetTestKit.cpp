/*
 * Builds small schematics whose inputs a test controls and whose triggers it can watch.
 * PresetSchematic puts a root module on the fake engine, sources answer value requests from maps,
 * probes log what reaches them, and Link joins the two ends. GainPanSchematic goes through a fixed
 * order on top of that: links, program count, parameter table, then values per program. The fake
 * engine turns update calls into texts, and the oracle functions run a python script to get
 * reference files.
 */
#include "tests/plugin/presets/PresetTestKit.h"

#include <algorithm>

void PresetFakeEngine::BeginUpdate(bool notify, bool mute, bool clearVoices) {
  // Counts nested quiet updates, so IsQuietUpdate stays true until the outermost one ends. A Begin
  // and its End must therefore pass the same notify value.
  if (!notify) ++quiet;
  calls.push_back("begin " + std::to_string(notify) + " " + std::to_string(mute) + " " + std::to_string(clearVoices));
}

void PresetFakeEngine::EndUpdate(bool notify, bool mute, bool repaint, bool recompile) {
  if (!notify) --quiet;
  calls.push_back("end " + std::to_string(notify) + " " + std::to_string(mute) + " " + std::to_string(repaint) + " " +
                  std::to_string(recompile));
}

void PresetFakeEngine::RegisterPresetManager(CInstPresetManager* m) {
  // Registering twice keeps one entry, so a single unregister is enough to remove a manager.
  if (std::find(managers.begin(), managers.end(), m) == managers.end()) managers.push_back(m);
}

void PresetFakeEngine::UnregisterPresetManager(CInstPresetManager* m) {
  managers.erase(std::remove(managers.begin(), managers.end(), m), managers.end());
}

SourceInst::SourceInst(CSynth* synth, CInstCustom* parent, std::initializer_list<int> outputTypes)
    : CInst(999, synth, parent, 0, 0) {
  for (int type : outputTypes) {
    // The output count grows with each push_back and so doubles as the next index: three types
    // give indices 0, 1, 2 and last arguments 1, 3, 5.
    auto* out = new CConnectorOut(this, GetOutputCount(), 8, static_cast<int16_t>(2 * GetOutputCount() + 1));
    out->SetDataType(type);
    Outputs().push_back(out);
  }
}

ProbeInst::ProbeInst(CSynth* synth, CInstCustom* parent, int inputs) : CInst(999, synth, parent, 0, 0) {
  for (int i = 0; i < inputs; ++i) {
    auto* in = new CConnectorIn(this, i, 0, static_cast<int16_t>(2 * i + 1));
    in->SetDataType(CT_Trigger);
    CInst::Inputs().push_back(in);
  }
}

std::vector<int> ProbeInst::Arrived() const {
  std::vector<int> out;
  for (const auto& entry : log) out.push_back(entry.first);
  return out;
}

PresetSchematic::PresetSchematic() {
  root = new CInstCustom(0, engine.AsSynth(), nullptr, 0, 0);
  engine.root = root;
}

// The root goes first, while the engine member it was built on still exists.
PresetSchematic::~PresetSchematic() { delete root; }

void PresetSchematic::Link(CInst* source, int output, CInst* target, int input) {
  CLink* link = root->LinkChildren(source, output, target, input);
  // If no link was made, neither end is told of a change.
  if (!link) return;
  source->GetOutputAt(static_cast<int16_t>(output))->OnLinksChanged();
  target->GetInput(input)->OnLinksChanged();
}

#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetManager.h"
#include "tests/support/TestSupport.h"

GainPanSchematic::GainPanSchematic() {
  source = Add(new SourceInst(Synth(), root, {CT_String, CT_String, CT_Int}));
  source->strings[0] = "Gain";
  source->strings[1] = "Pan";
  source->ints[2] = 2;
  manager = Make<CInstPresetManager>(*this, 190);
  gain = Make<CInstPresetFloat>(*this, 189);
  pan = Make<CInstPresetFloat>(*this, 189);
  Link(source, 0, gain, 2);
  Link(source, 1, pan, 2);
  Link(source, 2, manager, 0);
  Link(manager, 0, gain, 0);
  Link(manager, 0, pan, 0);
  // Makes the manager take the count 2 from its source, so this needs the links above and must
  // precede the work on programs 0 and 1.
  manager->L2R_TriggerId(engine.NextTriggerId(), 0);
  // The parameter indices used below, 0 for Gain and 1 for Pan, refer to this table.
  manager->BuildParameterTable();
  manager->SetProgramName(0, "A");
  manager->SetProgramName(1, "B");
  manager->SetParameterValue(0, 0.5f);
  // Values go to the current program: 0.5 went to A, and the next two go to B. Pan is left at 0 in
  // A.
  manager->SetCurrentProgram(1, false, false);
  manager->SetParameterValue(0, 0.25f);
  manager->SetParameterValue(1, 1.0f);
  manager->SetCurrentProgram(0, false, false);
  // Removes the calls made while setting up, so tests can compare the whole list.
  engine.calls.clear();
}

std::vector<uint8_t> GainPanSchematic::Chunk(bool oneProgram) {
  const uint8_t* data = nullptr;
  int32_t size = manager->GetChunk(oneProgram, &data);
  // Copies the bytes at once, so the result does not depend on how long the manager keeps them.
  return std::vector<uint8_t>(data, data + size);
}

std::string OracleScript() { return twtest::SourceDir() + "/tests/plugin/presets/preset_oracle.py"; }

std::vector<uint8_t> OracleBytes(const std::vector<std::string>& args, const std::string& file) {
  // The file name goes right after the command: {"fxb", "Tw", "3"} becomes python3, script, fxb,
  // file, Tw, 3. An empty args throws at at(0).
  std::vector<std::string> argv{"python3", OracleScript(), args.at(0), file};
  argv.insert(argv.end(), args.begin() + 1, args.end());
  // A failed script gives an empty vector, so a leftover file of that name is not taken for its
  // result.
  if (twtest::RunCommand(argv) != 0) return {};
  return twtest::ReadFileBytes(file);
}
