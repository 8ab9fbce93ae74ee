#pragma once
// A stand-in engine for the module tests: counters, flags and registries of IEngineServices and the
// module services of IModuleEngine, with nothing behind them. Tests pass it to components as their
// CSynth through AsSynth.
#include <vector>

#include "asm/CodeFaultRecord.h"
#include "engine/core/EngineServices.h"
#include "engine/modules/ModuleEngine.h"
#include "engine/synth/BitmapPool.h"
#include "engine/synth/RuntimeContext.h"
#include "platform/mfc/Locks.h"

class FakeEngine : public IEngineServices, public IModuleEngine {
 public:
  CSynth* AsSynth() { return reinterpret_cast<CSynth*>(this); }

  TriggerId NextTriggerId() override { return ++triggerId; }
  int GetSendDepth() const override { return sendDepth; }
  void RaiseSendDepth() override { ++sendDepth; }
  void LowerSendDepth() override { --sendDepth; }
  void RaiseSuspend() override { ++suspend; }
  void LowerSuspend() override { --suspend; }
  bool IsClosing() const override { return closing; }
  bool IsCompilingPoly() const override { return false; }
  bool IsSaveCancelled() const override;
  void RaiseIOComponentCount() override {}
  void LowerIOComponentCount() override {}
  CMutex& GetInstanceLock() override { return lock; }
  CRuntimeContext* GetRuntimeContext() override { return &context; }
  bool IsCollectingRelinks() const override { return collectingRelinks; }
  void AppendToRelinkQueue(CInst* inst) override { relinkQueue.push_back(inst); }
  void ForgetInstance(CInst* inst) override { forgotten.push_back(inst); }
  bool IsCurrentModule(const CInstCustom* module) const override { return module == currentModule; }
  bool HasSchematicWindow() const override { return false; }
  void RecordStateForUndo(CInst*, CStateData* state) override;
  bool IsCurrentWindowArea(const CWndArea*) const override { return false; }
  double GetEventTime() const override { return 0.0; }
  float GetSampleRate() const override { return 44100.0f; }
  void PostGuiMidiEvent(CInst*, int, const CMidiMessage&) override {}
  void PostPlayStateEvent(CInst*, bool) override {}
  CMonoSoundProcess* GetActiveSoundProcess() override { return nullptr; }
  void PassVoiceValue(CInstVoicesToPoly*, int32_t, float) override {}
  void NotifyDllUnloaded(const CString&) override {}
  const std::vector<IStreamEndPoint*>& GetStreamEndPoints() const override { return endPoints; }
  void NotifyMainSoundProcessListeners() override {}
  SCodeFaultRecord* GetCodeFaultRecord() override { return &faultRecord; }
  bool IsCompileHeld() const override { return false; }
  // Files, stores, timed events, goals: nothing behind them.
  bool IsSuspended() const override { return suspend != 0; }
  bool IsExportedStream() const override { return false; }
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
  CMutex engineLock;
  CBitmapPool bitmapPool;
  std::vector<IStreamEndPoint*> endPoints;
  SCodeFaultRecord faultRecord;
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

  CInstCustom* GetRootModule() override { return root; }
  CSaveProgress* GetSaveProgress() override { return progress; }
  void SetSaveProgress(CSaveProgress* p) override { progress = p; }
  void SetCollectingRelinks(bool collecting) override { collectingRelinks = collecting; }
  bool IsPurgeOnSave() const override { return purgeOnSave; }
  void ClearCurrentModule(CInstCustom* module) override {
    if (currentModule == module) currentModule = nullptr;
  }
  void QueueViewRedraw(CInst* inst, const Gdiplus::RectF&, int) override { redraws.push_back(inst); }
  void ForgetExportSettings(CInstCustom*) override {}
  CInst* GetSelectionPointer(bool second) override { return second ? selection[1] : selection[0]; }

  TriggerId triggerId = 0;
  int sendDepth = 0;
  int suspend = 0;
  bool closing = false;
  bool collectingRelinks = false;
  bool purgeOnSave = false;
  CMutex lock;
  CRuntimeContext context;
  std::vector<CInst*> relinkQueue;
  std::vector<CInst*> forgotten;
  std::vector<CInst*> redraws;
  CInstCustom* currentModule = nullptr;
  CInstCustom* root = nullptr;
  CSaveProgress* progress = nullptr;
  CInst* selection[2] = {nullptr, nullptr};
};
