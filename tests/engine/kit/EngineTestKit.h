#pragma once
// A stand-in for the engine (CFakeSynth, handed to components as their CSynth), helpers that
// build schematics in the real module class, a configurable test component, and recording fakes
// of the settings and the assembler snippets. Not part of the product.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asm/run/CodeFaultRecord.h"
#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/core/EngineSettings.h"
#include "engine/component/Inst.h"
#include "engine/modules/InstCustom.h"
#include "engine/component/Link.h"
#include "engine/midi/MidiMessage.h"
#include "engine/runtime/BitmapPool.h"
#include "engine/component/RuntimeContext.h"
#include "engine/support/StreamSnippets.h"
#include "platform/mfc/Locks.h"

// The engine stand-in: counters and flags as plain fields, registries as vectors, posted
// events recorded. Its engine services sit at the start of the object, as in the engine, so that
// components reach them through the CSynth pointer that AsSynth gives.
class CFakeSynth : public IEngineServices {
 public:
  CFakeSynth();
  ~CFakeSynth() override;
  CSynth* AsSynth() { return reinterpret_cast<CSynth*>(this); }

  TriggerId NextTriggerId() override { return ++triggerCounter; }
  int GetSendDepth() const override { return sendDepth; }
  void RaiseSendDepth() override { ++sendDepth; maxSendDepth = std::max(maxSendDepth, sendDepth); }
  void LowerSendDepth() override { --sendDepth; }
  void RaiseSuspend() override { ++suspend; }
  void LowerSuspend() override { --suspend; }
  bool IsClosing() const override { return closing; }
  bool IsCompilingPoly() const override { return compilingPoly; }
  bool IsSaveCancelled() const override { return saveCancelled; }
  void RaiseIOComponentCount() override { ++ioComponents; }
  void LowerIOComponentCount() override { --ioComponents; }
  void RaiseComPortCount() override { ++comPorts; }
  void LowerComPortCount() override { --comPorts; }
  CMutex& GetInstanceLock() override { return instanceLock; }
  CMutex& GetAudioLock() override { return audioLock; }
  CRuntimeContext* GetRuntimeContext() override { return runtime.get(); }
  bool IsCollectingRelinks() const override { return collectingRelinks; }
  void AppendToRelinkQueue(CInst* inst) override { relinkQueue.push_back(inst); }
  void ForgetInstance(CInst* inst) override { forgotten.push_back(inst); }
  bool IsCurrentModule(const CInstCustom* module) const override { return module && module == currentModule; }
  bool HasSchematicWindow() const override { return schematicWindow; }
  void RecordStateForUndo(CInst* inst, CStateData* state) override;
  bool IsCurrentWindowArea(const CWndArea* area) const override { return area && area == currentWindowArea; }
  double GetEventTime() const override { return eventTime; }
  float GetSampleRate() const override { return 44100.0f; }
  void PostGuiMidiEvent(CInst* target, int index, const CMidiMessage& message) override {
    guiMidiEvents.push_back({target, index, message});
  }
  void PostPlayStateEvent(CInst* component, bool playing) override { playStateEvents.push_back({component, playing}); }
  CMonoSoundProcess* GetActiveSoundProcess() override { return activeProcess; }
  void PassVoiceValue(CInstVoicesToPoly* section, int32_t offset, float value) override {
    voiceValues.push_back({section, offset, value});
  }
  void NotifyDllUnloaded(const CString& name) override { unloadedDlls.push_back(name); }
  const std::vector<IStreamEndPoint*>& GetStreamEndPoints() const override { return streamEndPoints; }
  void NotifyMainSoundProcessListeners() override {
    for (IMainSoundProcessListener* l : mainSoundListeners) l->OnMainSoundProcess();
  }
  SCodeFaultRecord* GetCodeFaultRecord() override { return &faultRecord; }
  bool IsCompileHeld() const override { return compileHeld; }
  SCodeFaultRecord faultRecord;
  bool compileHeld = false;
  // Files, stores, timed events, goals: nothing behind them.
  bool IsSuspended() const override { return suspend != 0; }
  bool IsExportedStream() const override { return exportedStream; }
  CMutex& GetEngineMutex() override { return engineLock; }
  CString GetSchematicFolder() const override { return CString(); }
  CString GetSchematicPath() const override { return CString(); }
  CBitmapPool& GetBitmapPool() override { return bitmapPool; }
  IEngineSequencer* GetSequencer() override { return nullptr; }
  IEngineAudio* GetAudioServices() override { return nullptr; }
  IEngineMidiPorts* GetMidiPortServices() override { return nullptr; }
  void PostTimedEvent(CTimedEventBase* event) override;
  void PostGuiEvent(CTimedEventBase* event) override;
  void CancelTimedEvents(CInst*, bool) override {}
  void SetCompilingPoly(bool) override {}
  void ClearAudio() override {}
  void AddTeachingGoal(CInstAllTeachingGoal*) override {}
  void RemoveTeachingGoal(CInstAllTeachingGoal*) override {}
  void UpdateGoalProgress() override {}
  IEngineEditor* GetEditor() override { return nullptr; }
  bool exportedStream = false;
  CMutex engineLock;
  CBitmapPool bitmapPool;

#define TW_FAKE_REGISTRY(Type, Add, Remove, field)                                                         \
  void Add(Type* l) override {                                                                              \
    if (std::find(field.begin(), field.end(), l) == field.end()) field.push_back(l);                        \
  }                                                                                                         \
  void Remove(Type* l) override { field.erase(std::remove(field.begin(), field.end(), l), field.end()); }  \
  std::vector<Type*> field;
  TW_FAKE_REGISTRY(IStreamEndPoint, AddStreamEndPoint, RemoveStreamEndPoint, streamEndPoints)
  TW_FAKE_REGISTRY(IBufferedInput, AddBufferedInput, RemoveBufferedInput, bufferedInputs)
  TW_FAKE_REGISTRY(IMainSoundProcessListener, AddMainSoundProcessListener, RemoveMainSoundProcessListener, mainSoundListeners)
  TW_FAKE_REGISTRY(IAudioDeviceListener, AddAudioDeviceListener, RemoveAudioDeviceListener, audioDeviceListeners)
  TW_FAKE_REGISTRY(ISampleRateListener, AddSampleRateListener, RemoveSampleRateListener, sampleRateListeners)
  TW_FAKE_REGISTRY(IMidiInputListener, AddMidiInputPortListener, RemoveMidiInputPortListener, midiInListeners)
  TW_FAKE_REGISTRY(IMidiOutputListener, AddMidiOutputPortListener, RemoveMidiOutputPortListener, midiOutListeners)
  TW_FAKE_REGISTRY(IPreCompileListener, AddPreCompileListener, RemovePreCompileListener, preCompileListeners)
  TW_FAKE_REGISTRY(IAfterLoadListener, AddAfterLoadListener, RemoveAfterLoadListener, afterLoadListeners)
  TW_FAKE_REGISTRY(IAboutToCloseListener, AddAboutToCloseListener, RemoveAboutToCloseListener, aboutToCloseListeners)
#undef TW_FAKE_REGISTRY

  struct MidiEvent {
    CInst* target;
    int index;
    CMidiMessage message;
  };
  struct PlayStateEvent {
    CInst* component;
    bool playing;
  };
  struct VoiceValue {
    CInstVoicesToPoly* section;
    int32_t offset;
    float value;
  };

  TriggerId triggerCounter = 0;
  int sendDepth = 0;
  int maxSendDepth = 0;
  int suspend = 0;
  bool closing = false;
  bool compilingPoly = false;
  bool saveCancelled = false;
  int ioComponents = 0;
  int comPorts = 0;
  CMutex instanceLock;
  CMutex audioLock;
  std::unique_ptr<CRuntimeContext> runtime;
  bool collectingRelinks = false;
  std::vector<CInst*> relinkQueue;
  std::vector<CInst*> forgotten;
  CInstCustom* currentModule = nullptr;
  bool schematicWindow = false;
  std::vector<std::pair<CInst*, CStateData*>> undoRecords;
  const CWndArea* currentWindowArea = nullptr;
  double eventTime = 0.0;
  std::vector<MidiEvent> guiMidiEvents;
  std::vector<PlayStateEvent> playStateEvents;
  CMonoSoundProcess* activeProcess = nullptr;
  std::vector<VoiceValue> voiceValues;
  std::vector<CString> unloadedDlls;
};

// Helpers on the real module class (engine/InstCustom.h) for tests that build a schematic by hand.

// Appends a child to the module's contents (which owns it from then on) and returns it.
template <typename T>
T* Add(CInstCustom* module, T* child) {
  module->GetContents()->AddChild(child);
  return child;
}

// A new link from output o of a to input i of b, registered in the module's contents.
CLink* Connect(CInstCustom* module, CInst* a, int o, CInst* b, int i);

// The module's child list itself, for tests that put in an empty slot (as a record being read
// holds) or take a child out without the editor's detaching. A test that puts in an empty slot
// takes it out again; one that takes a child out deletes it.
std::vector<CInst*>& ChildSlots(CInstCustom* module);

// A component whose connectors and answers the test sets up, recording what reaches it.
class CTestInst : public CInst {
 public:
  CTestInst(CInstCustom* parent, uint16_t typeId = 0, uint16_t x = 0, uint16_t y = 0);

  CConnectorIn* AddIn(int type);
  CConnectorOut* AddOut(int type);

  struct Received {
    TriggerId id;
    int index;
  };
  std::vector<Received> triggers;
  std::vector<Received> midiTriggers;
  std::vector<CMidiMessage> midiMessages;
  std::vector<Received> relinks;
  std::vector<std::pair<TriggerId, int>> setTypes;  // (id, type)
  std::vector<CString> calls;                        // names of pass-through requests in arrival order

  // Answers by output index.
  std::map<int, float> floats;
  std::map<int, int32_t> ints;
  std::map<int, bool> bools;
  std::map<int, CString> strings;
  std::map<int, FloatArray> floatArrays;
  std::map<int, IntArray> intArrays;
  std::map<int, StringArray> stringArrays;
  std::map<int, int32_t> offsets;
  AreaValue area;
  // On a trigger at this input, fire this output again with the same id (feedback loops).
  int refireInput = -1;
  int refireOutput = -1;
  // On a value request at this output, pull this input again (value loops).
  int repullOutput = -1;
  int repullInput = -1;
  int valueRequests = 0;
  bool midiOnGuiThread = false;
  bool markHandled = false;
  bool markStop = false;  // sets the mouse event's stop flag

  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  void R2L_SetInOutType(TriggerId id, int type, int i) override;
  bool SendsMidiOnGuiThread() override { return midiOnGuiThread; }
  float R2L_GetFloat(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  // Bus outputs: element names and their offsets.
  void R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_BusGetNames(TriggerId id, BusNameList* names, int i) override;
  int32_t R2L_GetOffset2(const CString& name, TriggerId id, int i) override;
  int L2R_BusGetInputType(const CString& name, TriggerId id, int i) override;
  void T_Event(CTimedEventBase* event, int i) override;
  BusNameList busNames;
  std::map<CString, int32_t> busOffsets;
  int busInputType = CT_Mono;
  std::vector<int> events;  // input indices of delivered timed events

  // Plain CInst behaviour of the overridden relink and type passes.
  bool passThroughRelink = false;
  bool passThroughSetType = false;
};

// Settings with fields the test sets.
class CFakeEngineSettings : public IEngineSettings {
 public:
  CFakeEngineSettings() { m_previous = SetEngineSettings(this); }
  ~CFakeEngineSettings() override { SetEngineSettings(m_previous); }
  int32_t GetTriggerLimit() const override { return triggerLimit; }
  bool GetDisplayExactFloats() const override { return exactFloats; }
  bool GetSavePositionsAsBytes() const override { return positionsAsBytes; }
  float GetLinkCurvature() const override { return 0.5f; }

  int32_t triggerLimit = 1000;
  bool exactFloats = false;
  bool positionsAsBytes = false;

 private:
  IEngineSettings* m_previous;
};

// Snippets that record every request and emit a marker byte per stage as their code.
class CRecordingSnippets : public IStreamSnippets {
 public:
  CRecordingSnippets() { m_previous = SetStreamSnippets(this); }
  ~CRecordingSnippets() override { SetStreamSnippets(m_previous); }
  int StreamValueClass(int type) override;
  IStreamCodeBlock* GetTypeConversionLoadCode(int s, int t, int32_t value, int32_t scratch) override;
  IStreamCodeBlock* GetTypeConversionMergeCode(int s, int t, int32_t value, int32_t scratch) override;
  IStreamCodeBlock* GetTypeConversionStoreCode(int type, int32_t value) override;

  // "load 6>6 @16 ->96" and the like, in request order.
  std::vector<std::string> requests;
  int blocksAlive = 0;

 private:
  IStreamSnippets* m_previous;
};
