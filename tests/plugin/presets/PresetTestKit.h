#pragma once
// Helpers of the preset tests: an engine stand-in with the module and preset services, value
// sources and trigger probes, and a small schematic builder.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Inst.h"
#include "engine/modules/InstCustom.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "plugin/presets/PresetEngine.h"
#include "tests/engine/modules/FakeEngine.h"

// The module tests' stand-in engine with the preset services added.
class PresetFakeEngine : public FakeEngine, public IPresetEngine {
 public:
  // IPresetEngine: calls recorded as texts ("begin 1 1 1", "end 1 1 0 1", ...).
  void BeginUpdate(bool notify, bool mute, bool clearVoices) override;
  void EndUpdate(bool notify, bool mute, bool repaint, bool recompile) override;
  bool IsQuietUpdate() const override { return quiet > 0; }
  void ClearUpdateHold() override { calls.push_back("hold off"); }
  void RegisterPresetManager(CInstPresetManager* m) override;
  void UnregisterPresetManager(CInstPresetManager* m) override;
  void UpdatePresetManagers() override { ++managerUpdates; }
  void HostSetParameterAutomated(int32_t id, float value) override { automated.push_back({id, value}); }
  void HostParameterEdit(int32_t id, bool editing) override { edits.push_back({id, editing}); }
  int32_t GetPluginVendorVersion() override { return vendorVersion; }
  bool GetProgramChangeFlag() const override { return programChange; }
  void SetProgramChangeFlag(bool changing) override { programChange = changing; }
  void RefreshSchematicView() override { ++viewRefreshes; }

  std::vector<std::string> calls;
  int quiet = 0;
  std::vector<CInstPresetManager*> managers;
  int managerUpdates = 0;
  std::vector<std::pair<int32_t, float>> automated;
  std::vector<std::pair<int32_t, bool>> edits;
  int32_t vendorVersion = 0;
  bool programChange = false;
  int viewRefreshes = 0;
};

// Sets the run mode for a scope and puts the previous one back.
class RunModeScope {
 public:
  explicit RunModeScope(ERunMode mode) : m_previous(RunMode) { SetRunMode(mode); }
  ~RunModeScope() { SetRunMode(m_previous); }

 private:
  ERunMode m_previous;
};

// A component with outputs of the given types answering values set by the test (type id 999 has
// no symbol, so the connectors are the ones added here).
class SourceInst : public CInst {
 public:
  SourceInst(CSynth* synth, CInstCustom* parent, std::initializer_list<int> outputTypes);
  float R2L_GetFloat(TriggerId, int i) override { return floats[i]; }
  int32_t R2L_GetInt(TriggerId, int i) override { return ints[i]; }
  bool R2L_GetBoolean(TriggerId, int i) override { return bools[i]; }
  CString R2L_GetString(TriggerId, int i) override { return strings[i]; }
  FloatArray* R2L_GetFloatArray(TriggerId, int i) override { return &arrays[i]; }
  std::map<int, float> floats;
  std::map<int, int32_t> ints;
  std::map<int, bool> bools;
  std::map<int, CString> strings;
  std::map<int, FloatArray> arrays;
};

// A component with inputs that records every trigger reaching it as "input:id".
class ProbeInst : public CInst {
 public:
  ProbeInst(CSynth* synth, CInstCustom* parent, int inputs);
  void L2R_TriggerId(TriggerId id, int i) override { log.push_back({i, id}); }
  std::vector<std::pair<int, TriggerId>> log;
  std::vector<int> Arrived() const;  // input indices in arrival order
  void Clear() { log.clear(); }
};

// A root module on a fake engine with helpers to add and link children.
class PresetSchematic {
 public:
  PresetSchematic();
  ~PresetSchematic();
  CSynth* Synth() { return engine.AsSynth(); }
  template <typename T>
  T* Add(T* child) {
    root->GetContents()->AddChild(child);
    return child;
  }
  // Links as the editor does: the link, then both ends told that their links changed.
  void Link(CInst* source, int output, CInst* target, int input);

  PresetFakeEngine engine;
  CInstCustom* root = nullptr;
};

// Factory-style construction on the schematic's engine and root.
template <typename T>
T* Make(PresetSchematic& s, int typeId) {
  return s.Add(new T(typeId, s.Synth(), s.root, 0, 0));
}

class CInstPresetManager;
class CInstPresetFloat;

// The example schematic of the preset formats: a manager with two programs "A" and "B" and two
// Float parameters Gain (0.5, 0.25) and Pan (0, 1), program A current. Source outputs: 0 "Gain",
// 1 "Pan", 2 the program count 2.
class GainPanSchematic : public PresetSchematic {
 public:
  GainPanSchematic();
  std::vector<uint8_t> Chunk(bool oneProgram);

  SourceInst* source = nullptr;
  CInstPresetManager* manager = nullptr;
  CInstPresetFloat* gain = nullptr;
  CInstPresetFloat* pan = nullptr;
};

// Writes bytes with the python oracle (arguments after the script) and returns them.
std::vector<uint8_t> OracleBytes(const std::vector<std::string>& args, const std::string& file);
std::string OracleScript();
