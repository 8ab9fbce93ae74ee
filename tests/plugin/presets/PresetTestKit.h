#pragma once
// Helpers of the preset tests: an engine stand-in with the module and preset services, value
// sources and trigger probes, and a small schematic builder.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/ConnectorIn.h"
#include "engine/ConnectorOut.h"
#include "engine/EngineServices.h"
#include "engine/Inst.h"
#include "engine/InstCustom.h"
#include "engine/ModuleEngine.h"
#include "engine/RuntimeContext.h"
#include "platform/mfc/Locks.h"
#include "plugin/presets/PresetEngine.h"

class FakeEngine : public IEngineServices, public IModuleEngine, public IPresetEngine {
 public:
  CSynth* AsSynth() { return reinterpret_cast<CSynth*>(this); }

  // IEngineServices
  TriggerId NextTriggerId() override { return ++triggerId; }
  int GetSendDepth() const override { return sendDepth; }
  void RaiseSendDepth() override { ++sendDepth; }
  void LowerSendDepth() override { --sendDepth; }
  void RaiseSuspend() override { ++suspend; ++suspendRaises; }
  void LowerSuspend() override { --suspend; }
  bool IsClosing() const override { return false; }
  bool IsCompilingPoly() const override { return false; }
  bool IsSaveCancelled() const override { return false; }
  void RaiseIOComponentCount() override {}
  void LowerIOComponentCount() override {}
  CMutex& GetInstanceLock() override { return lock; }
  CRuntimeContext* GetRuntimeContext() override { return &context; }
  bool IsCollectingRelinks() const override { return collectingRelinks; }
  void AppendToRelinkQueue(CInst* inst) override { relinkQueue.push_back(inst); }
  void ForgetInstance(CInst*) override {}
  bool IsCurrentModule(const CInstCustom*) const override { return false; }
  bool HasSchematicWindow() const override { return false; }
  void RecordStateForUndo(CInst*, CStateData*) override;
  bool IsCurrentWindowArea(const CWndArea*) const override { return false; }
  double GetEventTime() const override { return 0.0; }
  void PostGuiMidiEvent(CInst*, int, const CMidiMessage&) override {}
  void PostPlayStateEvent(CInst*, bool) override {}
  CMonoSoundProcess* GetActiveSoundProcess() override { return nullptr; }
  void PassVoiceValue(CInstVoicesToPoly*, int32_t, float) override {}
  void NotifyDllUnloaded(const CString&) override {}
  void AddStreamEndPoint(IStreamEndPoint*) override {}
  void RemoveStreamEndPoint(IStreamEndPoint*) override {}
  void AddBufferedInput(IBufferedInput*) override {}
  void RemoveBufferedInput(IBufferedInput*) override {}
  void AddMainSoundProcessListener(IMainSoundProcessListener*) override {}
  void RemoveMainSoundProcessListener(IMainSoundProcessListener*) override {}
  void AddAudioDeviceListener(IAudioDeviceListener*) override {}
  void RemoveAudioDeviceListener(IAudioDeviceListener*) override {}
  void AddSampleRateListener(ISampleRateListener*) override {}
  void RemoveSampleRateListener(ISampleRateListener*) override {}
  void AddMidiInputPortListener(IMidiInputListener*) override {}
  void RemoveMidiInputPortListener(IMidiInputListener*) override {}
  void AddMidiOutputPortListener(IMidiOutputListener*) override {}
  void RemoveMidiOutputPortListener(IMidiOutputListener*) override {}
  void AddPreCompileListener(IPreCompileListener*) override {}
  void RemovePreCompileListener(IPreCompileListener*) override {}
  void AddAfterLoadListener(IAfterLoadListener*) override {}
  void RemoveAfterLoadListener(IAfterLoadListener*) override {}
  void AddAboutToCloseListener(IAboutToCloseListener*) override {}
  void RemoveAboutToCloseListener(IAboutToCloseListener*) override {}

  // IModuleEngine
  CInstCustom* GetRootModule() override { return root; }
  CSaveProgress* GetSaveProgress() override { return nullptr; }
  void SetSaveProgress(CSaveProgress*) override {}
  void SetCollectingRelinks(bool collecting) override { collectingRelinks = collecting; }
  bool IsPurgeOnSave() const override { return false; }
  void ClearCurrentModule(CInstCustom*) override {}
  void QueueViewRedraw(CInst*, const Gdiplus::RectF&, int) override {}
  void ForgetExportSettings(CInstCustom*) override {}
  CInst* GetSelectionPointer(bool) override { return nullptr; }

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
  void SetExternalUpdateFlag(bool set) override { externalUpdate = set; if (set) ++externalUpdates; }
  void RefreshSchematicView() override { ++viewRefreshes; }

  TriggerId triggerId = 0;
  int sendDepth = 0;
  int suspend = 0;
  int suspendRaises = 0;
  bool collectingRelinks = false;
  CMutex lock;
  CRuntimeContext context;
  std::vector<CInst*> relinkQueue;
  CInstCustom* root = nullptr;

  std::vector<std::string> calls;
  int quiet = 0;
  std::vector<CInstPresetManager*> managers;
  int managerUpdates = 0;
  std::vector<std::pair<int32_t, float>> automated;
  std::vector<std::pair<int32_t, bool>> edits;
  int32_t vendorVersion = 0;
  bool programChange = false;
  bool externalUpdate = false;
  int externalUpdates = 0;
  int viewRefreshes = 0;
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

  FakeEngine engine;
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
