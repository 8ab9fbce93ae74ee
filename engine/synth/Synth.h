#pragma once
// CSynth: the engine, one per plug-in instance (and per open document of the editor). It owns the
// module tree, the timed-event queue, the run-time context, the bitmap pool and the sequencer,
// keeps the registries through which components take part in audio processing, compilation,
// device changes and loading, hands out trigger ids and module sync ids, and holds the locks.
//
// Locks, in the order they are taken: the device mutex, the engine mutex, the engine's audio lock
// (recursive, one per engine), the process-wide audio lock (GlobalAudioLock(), recursive), the
// short locks of what engines share. Code that holds an audio lock never takes the engine mutex
// or the device mutex. The instance mutex (CInst::LockEngine) is taken alone. The timed-event
// queue's heap lock is innermost. No code holds two engines' audio locks at once.
//
// Which lock guards what:
// - The engine's audio lock: the engine's audio blocks (host, device and tick alike), the
//   compilation of its streams and the swap of their code, its poly sections and voices, its
//   registries of stream end points and buffered inputs, its plug-in shell's parameter texts and
//   every component change that must not meet one of its blocks. Instances a host runs on
//   several threads thus run in parallel.
// - The process-wide audio lock: what the device back ends share between engines: their start
//   and stop, the bindings of the engine a device feeds, a device thread's block. A device thread
//   takes it before the engine's audio lock, but only tries the engine's and lets both go while
//   that is busy, so that every other thread takes the engine's lock first.
// - What engines share is guarded where it is touched, never for a block: the snippet cache by
//   its mutex (a lookup or an insert; blocks are cloned before they are changed), each wave table
//   by its own mutex while it is made (then read-only; the background builders' count by theirs),
//   the called-code slots and the fault records (one per engine, the process-wide one for tools)
//   by atomics a signal handler may write, the host-time table (tempo, time signature, bar start,
//   play state, offline rendering) by its mutex, taken only by a block that brings a changed value
//   (the listeners of an engine are told by that engine's blocks only, and only of changes), the
//   fault handler's installation by its mutex, and the string, factory and process tables by
//   being built before any engine runs. The host's play position is each engine's own (its
//   run-time context), set and moved on frame by frame by that engine's blocks alone.
//   Nothing shared is written on the audio path in the steady state: a block writes its engine's
//   data, its thread's guard frame and floating-point state (saved and restored around each call
//   of generated code), and of the host-time table only what the host changed.
//
// Which thread touches component state (the module tree, the components, their links, timers and
// tickers, the engine's lists of them) under which lock:
// - The UI thread holds the engine mutex for every trigger it starts: central ticks (each
//   subscriber under its own engine's mutex), component timers (a CWindowsTimer made with the
//   engine mutex as its guard), painting, the mouse and the keys. Work the host's calls marshal
//   onto it runs there one at a time, under the audio lock.
// - Any other thread outside an audio block (the host's thread of the entry call, loading and
//   After Load included, and the host's other threads) holds the engine mutex, and the audio lock
//   after it where it meets audio blocks. After Load thus runs before the entry call returns and
//   never beside a tick. Components of a schematic that is still loading are made with every
//   window-less timer silenced (WindowsTimersBusy).
// - The audio thread (audio blocks, their timed events, the host's MIDI), and the host's
//   parameter calls on whichever thread it makes them, hold the audio lock alone and never wait
//   for the engine mutex; they meet the UI thread's component work only where that holds the
//   audio lock too. What a trigger keeps for its own run is the thread's: the send depth is
//   counted per thread and engine.
// - Timers and tickers are made and destroyed on any thread; a component does both holding the
//   engine mutex (or on the UI thread), so that a tick, which checks under it that its timer or
//   subscription is still live, never reaches a component that has stopped it.
// - What a component's start writes for a thread of its own (a download, a device reader) is
//   handed over by starting that thread; what the thread reports comes back through the
//   component's locked queue or the worker events, never a bare member.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/runtime/BitmapPool.h"
#include "engine/runtime/ModuleExportSettings.h"
#include "engine/core/EngineEditor.h"
#include "engine/core/EngineServices.h"
#include "engine/midi/MidiInReceiver.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "engine/moduletypes/PanelEngine.h"
#include "engine/runtime/TimedEventQueue.h"
#include "engine/modules/WirelessEngine.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Locks.h"

class IAppHost;
class IEngineSequencer;
class CSynthAudio;
class CSynthAudioBinding;
class CSynthAudioServices;
class CSynthMidiPorts;
struct SVstChannelLink;
class CInstKeyDown;
class CInstKeyUp;
class CInstPresetManager;
class CInstAllTeachingGoal;
struct SchematicStatistics;

// The component that shows how many teaching goals are reached; it counts them itself.
class IGoalProgress {
 public:
  virtual ~IGoalProgress() = default;
  virtual void Update() = 0;
};
class CInstModuleGui;
class ISchematicWindow;
class IVstPlugin;

// A second window host of the engine's front panel (set by the plug-in shell where there is one):
// asked to follow a resized root panel when there is no plug-in interface.
class ISecondWindowHost {
 public:
  virtual ~ISecondWindowHost() = default;
  virtual void OnFrontPanelResized(CInstModuleGui* panel) = 0;
};

// One MIDI port: the device assigned to it (empty: none).
struct CMidiPortEntry {
  CString deviceName;
  bool open = false;
};

// IEngineServices is the first base: the engine's services sit at the start of the object.
class CSynth : public IEngineServices,
               public IMIDIInReceiver,
               public IModuleEngine,
               public ITimedEventQueueOwner,
               public IWirelessEngine,
               public IPanelEngine,
               public IEngineEditor {
 public:
  static constexpr int kMidiPortCount = 101;
  static constexpr float kDefaultSampleRate = 44100.0f;

  CSynth();
  ~CSynth() override;
  CSynth(const CSynth&) = delete;
  CSynth& operator=(const CSynth&) = delete;

  // IMIDIInReceiver: MIDI from a device (routing belongs to the engine's MIDI ports).
  void ReceiveMidi(int device, CMidiMessage* message) override;

  // --- Tree and files ------------------------------------------------------------------------
  CInstCustom* GetRootModule() override { return m_pRootModule; }
  CInstCustom* GetCurrentModule() const override { return m_pCurrentModule; }
  // The schematic window shows another module: the one shown so far re-sorts its boundary
  // primitives, then the new one is activated and becomes the current module.
  void SetCurrentModule(CInstCustom* module);
  // With a module and a visible schematic window, the window takes the focus and handles the
  // notifications waiting for it.
  void ActivateModule(CInstCustom* module);
  CString GetSchematicPath() const override { return m_schematicPath; }
  void SetSchematicPath(const CString& path) { m_schematicPath = path; }
  void RelinkPendingInstances();
  const std::list<CInst*>& GetRelinkQueue() const { return m_relinkQueue; }
  void ClearRelinkQueue() { m_relinkQueue.clear(); }

  // --- Services ------------------------------------------------------------------------------
  CTimedEventQueue* GetTimedEventQueue() { return m_pEventQueue; }
  CBitmapPool& GetBitmapPool() override { return m_bitmapPool; }
  IEngineSequencer* GetSequencer() override { return m_pSequencer; }
  void PostTimedEvent(CTimedEventBase* event) override;
  void PostGuiEvent(CTimedEventBase* event) override;
  void CancelTimedEvents(CInst* inst, bool discard) override;

  // --- Audio ---------------------------------------------------------------------------------
  // Read by the device and audio threads while the UI thread changes it.
  float GetSampleRate() const override { return m_sampleRate.load(std::memory_order_relaxed); }
  void SetSampleRateValue(float rate) { m_sampleRate.store(rate, std::memory_order_relaxed); }
  double GetBeatsPerSample() const { return m_beatsPerSample; }
  void SetBeatsPerSample(double beats) { m_beatsPerSample = beats; }
  bool IsCompiled() const { return m_compiled; }
  const CString& GetCrashText() const { return m_crashText; }
  // Returns at once while no audio output exists (the audio subsystem compiles).
  void CompileAndInitStreams();
  // Audio blocks, compilation, devices and MIDI ports (engine/SynthAudio.h, engine/SynthMidi.h).
  CSynthAudio& GetAudio();
  CSynthMidiPorts& GetMidiPorts();
  void ReceiveVstMidi(CMidiMessage* message);
  void BeginUpdate(bool recompileAfterwards, bool stopAudio, bool clearVoices);
  void EndUpdate(bool recompile, bool stopAudio, bool repaint, bool fullCompile);
  void RequestRecompile(bool full, bool updateWireless, bool notifyChildren);
  void ClearAudio() override;
  bool AllSoundOff();
  void ClearSoundOffLatch();
  // The plug-in's stored audio and MIDI channel links (components made in the root when missing).
  bool AttachVstAudioInput(const SVstChannelLink& link, const CString& channelName);
  bool AttachVstAudioOutput(const SVstChannelLink& link, const CString& channelName);
  bool AttachVstMidiInput(const SVstChannelLink& link, const CString& label);
  bool AttachVstMidiOutput(const SVstChannelLink& link, const CString& label);
  void RaiseMute() { ++m_muteCounter; }
  void LowerMute() { --m_muteCounter; }
  int GetMuteCounter() const { return m_muteCounter; }
  void LockAudio() { m_audioLock.Lock(); }
  void UnlockAudio() { m_audioLock.Unlock(); }

  // --- Locks ---------------------------------------------------------------------------------
  CMutex& GetEngineMutex() override { return m_engineMutex; }
  CMutex& GetDeviceMutex() { return m_deviceMutex; }
  CMutex& GetAudioLock() override { return m_audioLock; }
  void LockEngine() { m_engineMutex.Lock(); }
  void UnlockEngine() { m_engineMutex.Unlock(); }

  // --- Counters and flags --------------------------------------------------------------------
  TriggerId GetTriggerCounter() const { return m_triggerCounter; }
  int16_t NewModuleId();
  bool AreSyncIdsWrapped() const { return m_syncIdsWrapped; }
  bool IsSuspended() const override { return m_suspendCounter != 0; }
  bool IsEditorOpen() const { return m_editorOpen; }
  // A change fires output 0 of every component on the editor-state list.
  void SetEditorOpen(bool open);
  void SetPurgeOnSave(bool purge) { m_purgeOnSave = purge; }
  void SetExportedStream(bool exported) { m_exportedStream = exported; }
  bool IsExportedStream() const override { return m_exportedStream; }
  void SetCompilingPoly(bool compiling) override { m_polyCompile = compiling; }
  void SetViewUpdatesHeld(bool held) { m_viewUpdatesHeld = held; }
  int GetIOComponentCount() const { return m_ioComponents; }
  int GetComPortCount() const { return m_comPorts; }
  int GetKeyState(int virtualKey) const { return virtualKey >= 0 && virtualKey < 256 ? m_keyState[virtualKey] : 0; }

  // --- Host and editor -----------------------------------------------------------------------
  IVstPlugin* GetPlugin() const { return m_pPlugin; }
  void SetPlugin(IVstPlugin* plugin) { m_pPlugin = plugin; }
  void SetSecondWindowHost(ISecondWindowHost* host) { m_pSecondWindowHost = host; }
  // Forwarded to the plug-in; nothing without one.
  void SetHostInitialDelay(int32_t samples);
  void HostParameterEdit(int32_t index, bool begin);
  void HostSetParameterAutomated(int32_t index, float value);
  void SendVstMidiEvent(const CMidiMessage& message);
  ISchematicWindow* GetSchematicWindow() const override { return m_pSchematicWnd; }
  void SetSchematicWindow(ISchematicWindow* window) { m_pSchematicWnd = window; }
  // The component whose window sent the last mouse event (a view window, a front panel); its
  // window area wins when several answer R2L_GetWndArea.
  void SetCurrentView(CInst* view) override { m_pCurrentView = view; }
  CInst* GetCurrentView() const { return m_pCurrentView; }
  void SetSelectionPointers(CInst* first, CInst* second) { m_selection[0] = first, m_selection[1] = second; }
  void SetViewAreaNotification(bool on) { m_viewAreaNotification = on; }
  void SetLivePanelRendering(bool on) { m_livePanelRendering = on; }
  void SetDirectDrawing(bool on) { m_directDrawing = on; }
  void SetActiveSoundProcess(CMonoSoundProcess* process) { m_pActiveSoundProcess = process; }

  // --- MIDI ports ----------------------------------------------------------------------------
  // The device tables, filled the first time they are asked for (CSynthMidiPorts::EnsureTables).
  const CMidiPortEntry& GetMidiInputPort(int port) const;
  const CMidiPortEntry& GetMidiOutputPort(int port) const;
  int GetMidiInputDeviceCount() const;
  int GetMidiOutputDeviceCount() const;
  // Fills the device tables and the ports' tables from the devices present; the ports call it once.
  void FillMidiPortTables();

  // --- Registries (an entry already present is not added again; removal keeps the order) -----
  void AddStreamEndPoint(IStreamEndPoint* l) override;       // under the audio lock
  void RemoveStreamEndPoint(IStreamEndPoint* l) override;    // under the audio lock
  void AddBufferedInput(IBufferedInput* l) override;         // under the audio lock
  void RemoveBufferedInput(IBufferedInput* l) override;      // under the audio lock
  void AddMainSoundProcessListener(IMainSoundProcessListener* l) override;
  void RemoveMainSoundProcessListener(IMainSoundProcessListener* l) override;
  void AddAudioDeviceListener(IAudioDeviceListener* l) override;
  void RemoveAudioDeviceListener(IAudioDeviceListener* l) override;
  void AddSampleRateListener(ISampleRateListener* l) override;
  void RemoveSampleRateListener(ISampleRateListener* l) override;
  void AddMidiInputPortListener(IMidiInputListener* l) override;
  void RemoveMidiInputPortListener(IMidiInputListener* l) override;
  void AddMidiOutputPortListener(IMidiOutputListener* l) override;
  void RemoveMidiOutputPortListener(IMidiOutputListener* l) override;
  void AddPreCompileListener(IPreCompileListener* l) override;
  void RemovePreCompileListener(IPreCompileListener* l) override;
  void AddAfterLoadListener(IAfterLoadListener* l) override;
  void RemoveAfterLoadListener(IAfterLoadListener* l) override;
  void AddAboutToCloseListener(IAboutToCloseListener* l) override;
  void RemoveAboutToCloseListener(IAboutToCloseListener* l) override;
  void AddVoicesToPoly(CInstVoicesToPoly* section);
  void RemoveVoicesToPoly(CInstVoicesToPoly* section);
  void AddWirelessOutput(CInstWirelessOut* output) override;
  void RemoveWirelessOutput(CInstWirelessOut* output) override;
  // Every registered wireless output recomputes its receivers (after structural changes) or
  // resolves its stored receiver paths (once a schematic is loaded).
  void UpdateWirelessReceivers();
  void ResolveWirelessPaths();
  bool RegisterPresetManager(CInstPresetManager* manager);
  bool UnregisterPresetManager(CInstPresetManager* manager);
  void AddKeyDownListener(CInstKeyDown* component);
  void RemoveKeyDownListener(CInstKeyDown* component);
  void AddKeyUpListener(CInstKeyUp* component);
  void RemoveKeyUpListener(CInstKeyUp* component);
  // Both update the goal progress unless a schematic is loading.
  void AddTeachingGoal(CInstAllTeachingGoal* goal) override;
  void RemoveTeachingGoal(CInstAllTeachingGoal* goal) override;
  // The goal-progress component: one per engine; Forget clears it when it is that component and
  // returns the one it held.
  void SetGoalProgress(IGoalProgress* component) { m_goalProgress = component; }
  IGoalProgress* ForgetGoalProgress(IGoalProgress* component);
  // Unless a schematic is loading (the run-time context is counting), the goal-progress
  // component updates.
  void UpdateGoalProgress() override;
  void AddMouseUpWaiter(CInst* inst) override;
  void RemoveMouseUpWaiter(CInst* inst) override;
  const std::list<CInst*>& GetMouseUpWaiters() const { return m_mouseUpWaiters; }
  // The component that last took the mouse for a drag (null: none); kept beside the list of
  // components waiting for the left-up.
  CInst* GetCaptureHolder() const override { return m_captureHolder; }
  void SetCaptureHolder(CInst* inst) override { m_captureHolder = inst; }
  // The hosting application's window services (null unless it sets them).
  IAppHost* GetAppHost() const override { return m_appHost; }
  void SetAppHost(IAppHost* host) { m_appHost = host; }
  void AddEditorStateListener(CInst* inst);
  void RemoveEditorStateListener(CInst* inst);

  // --- Editor services (SynthEditorServices.cpp) ----------------------------------------------
  int CountCompletedGoals();
  void ResetGoals();
  // Per goal: its label, or "Goal<n>"; ", Completed in HH:MM:SS" after a reached one.
  void GetGoalTexts(std::vector<CString>& texts);
  // Key messages of the schematic window reach the enabled key components in list order.
  void SendKeyToKeyComponents(bool down, int keyCode, int repeatCount, int flags);
  // Repaint of one instance's area (null: the whole view; empty area: the whole instance).
  void RedrawInstanceArea(CInst* inst, const Gdiplus::RectF& area);
  int RefreshSchematicView(CInst* inst, bool useArea, int left, int top, int right, int bottom,
                           bool updateNavigator, bool forceNavigator) override;
  void ShowInstanceInSchematic(CInst* inst, bool scroll, bool updateNavigator) override;
  void CaptureMouse() override;
  // The components waiting for the button's release get R2L_ReleaseMouse; the list empties.
  void OnLButtonUp();
  void ClearModuleSyncIds();
  void AddIdleTask(IIdleTask* task) override;
  void RemoveIdleTask(IIdleTask* task) override;
  void RunIdleTasks();
  // All ten values counted afresh over the root's tree; with countWireless the wireless outputs
  // add their receivers (each counted once), with testModules the modules passing the module test.
  void CountSchematic(SchematicStatistics& stats, bool countWireless, bool testModules);
  // The folder relative file names resolve against: the plug-in's own folder in the exported run
  // modes; in the editor the saved schematic's folder, else the application's folder.
  CString GetSchematicFolder() const override;
  // The background colour of the first background-colour component of the tree, else -1.
  void CacheBackgroundColor();
  int32_t GetBackgroundColor() const { return m_backgroundColor; }
  // Per-module export settings: the stored record or null; Store keeps a copy (replacing an older
  // one); a module's records go when the module does.
  const IModuleExportSettings* FindExeExportSettings(CInstCustom* module) const;
  void StoreExeExportSettings(CInstCustom* module, const IModuleExportSettings& settings);
  void ForgetExeExportSettings(CInstCustom* module);
  const IModuleExportSettings* FindPluginExportSettings(CInstCustom* module) const;
  void StorePluginExportSettings(CInstCustom* module, const IModuleExportSettings& settings);
  void ForgetPluginExportSettings(CInstCustom* module);

  const std::vector<IStreamEndPoint*>& GetStreamEndPoints() const override { return m_streamEndPoints; }
  const std::vector<IBufferedInput*>& GetBufferedInputs() const { return m_bufferedInputs; }
  const std::vector<IMainSoundProcessListener*>& GetMainSoundProcessListeners() const { return m_mainSoundListeners; }
  const std::vector<IAudioDeviceListener*>& GetAudioDeviceListeners() const { return m_audioDeviceListeners; }
  const std::vector<ISampleRateListener*>& GetSampleRateListeners() const { return m_sampleRateListeners; }
  const std::vector<IMidiInputListener*>& GetMidiInputPortListeners() const { return m_midiInListeners; }
  const std::vector<IMidiOutputListener*>& GetMidiOutputPortListeners() const { return m_midiOutListeners; }
  const std::list<IPreCompileListener*>& GetPreCompileListeners() const { return m_preCompileListeners; }
  const std::vector<IAboutToCloseListener*>& GetAboutToCloseListeners() const { return m_aboutToCloseListeners; }
  const std::vector<IAfterLoadListener*>& GetAfterLoadListeners() const { return m_afterLoadListeners; }
  const std::set<CInstVoicesToPoly*>& GetPolySections() const { return m_polySections; }
  const std::list<CInstWirelessOut*>& GetWirelessOutputs() const { return m_wirelessOutputs; }
  const std::list<CInstPresetManager*>& GetPresetManagers() const { return m_presetManagers; }
  const std::vector<CInstKeyDown*>& GetKeyDownListeners() const { return m_keyDown; }
  const std::vector<CInstKeyUp*>& GetKeyUpListeners() const { return m_keyUp; }
  const std::list<CInstAllTeachingGoal*>& GetTeachingGoals() const { return m_teachingGoals; }

  // Notifications (first to last)
  void NotifyAfterLoad();
  void NotifyMainSoundProcessListeners() override;
  // OnAudioDeviceListChanged on each; the last result (0 when there is none).
  int NotifyAudioDeviceListeners();
  void NotifyAudioDriverStateChanged();  // under the audio lock
  void NotifySampleRateListeners();
  void NotifyPreCompileListeners();
  void NotifyAboutToClose();

  // --- IEngineServices -----------------------------------------------------------------------
  TriggerId NextTriggerId() override { return ++m_triggerCounter; }
  // The depth of the calling thread's sends in this engine: a trigger on the audio thread and a
  // pull on the UI thread see each their own.
  int GetSendDepth() const override;
  void RaiseSendDepth() override;
  void LowerSendDepth() override;
  void RaiseSuspend() override { ++m_suspendCounter; }
  void LowerSuspend() override { --m_suspendCounter; }
  bool IsClosing() const override { return m_closing; }
  // Set while discarded editor objects are deleted, so that they tear down as on closing; returns
  // the previous value for the caller to restore.
  bool SetClosing(bool on) {
    const bool was = m_closing;
    m_closing = on;
    return was;
  }
  bool IsCompilingPoly() const override { return m_polyCompile; }
  bool IsSaveCancelled() const override;
  void RaiseIOComponentCount() override { ++m_ioComponents; }
  void LowerIOComponentCount() override { --m_ioComponents; }
  void RaiseComPortCount() override { ++m_comPorts; }
  void LowerComPortCount() override { --m_comPorts; }
  CMutex& GetInstanceLock() override { return m_instanceMutex; }
  CRuntimeContext* GetRuntimeContext() override { return m_pRuntimeContext; }
  bool IsCollectingRelinks() const override { return m_collectingRelinks; }
  void AppendToRelinkQueue(CInst* inst) override { m_relinkQueue.push_back(inst); }
  void ForgetInstance(CInst* inst) override;
  bool IsCurrentModule(const CInstCustom* module) const override { return module && module == m_pCurrentModule; }
  bool HasSchematicWindow() const override { return m_pSchematicWnd != nullptr; }
  void RecordStateForUndo(CInst* inst, CStateData* state) override;
  bool IsCurrentWindowArea(const CWndArea* area) const override;
  double GetEventTime() const override;
  void PostGuiMidiEvent(CInst* target, int index, const CMidiMessage& message) override;
  void PostPlayStateEvent(CInst* component, bool playing) override;
  CMonoSoundProcess* GetActiveSoundProcess() override;
  void PassVoiceValue(CInstVoicesToPoly* section, int32_t polyOffset, float value) override;
  SCodeFaultRecord* GetCodeFaultRecord() override;
  bool IsCompileHeld() const override;
  void NotifyDllUnloaded(const CString& dllName) override;
  IEngineAudio* GetAudioServices() override;
  IEngineMidiPorts* GetMidiPortServices() override;
  IEngineEditor* GetEditor() override { return this; }

  // --- IModuleEngine -------------------------------------------------------------------------
  CSaveProgress* GetSaveProgress() override { return m_pSaveProgress; }
  void SetSaveProgress(CSaveProgress* progress) override { m_pSaveProgress = progress; }
  void SetCollectingRelinks(bool collecting) override { m_collectingRelinks = collecting; }
  bool IsPurgeOnSave() const override { return m_purgeOnSave; }
  void ClearCurrentModule(CInstCustom* module) override;
  // Any thread: an area of the instance (grid units relative to it; empty: the whole instance;
  // null instance: the whole front-panel view) to repaint at the next flush; with merge, an
  // overlapping stored area grows to hold the new one.
  void QueueViewRedraw(CInst* inst, const Gdiplus::RectF& area, int merge) override;
  void ForgetExportSettings(CInstCustom* module) override;
  CInst* GetSelectionPointer(bool second) override { return m_selection[second ? 1 : 0]; }
  CMutex* GetDrawingMutex() override { return &m_engineMutex; }
  // Hands the queued view redraws to the editor and forgets them.
  void FlushViewRedraws() override;
  size_t GetQueuedRedrawCount();

  // --- IPanelEngine --------------------------------------------------------------------------
  CInstModuleGui* GetPanelUnderMouse() const override { return m_pPanelUnderMouse; }
  void SetPanelUnderMouse(CInstModuleGui* panel) override { m_pPanelUnderMouse = panel; }
  bool IsViewAreaNotificationOn() const override { return m_viewAreaNotification; }
  bool IsLivePanelRendering() const override { return m_livePanelRendering; }
  bool IsDirectDrawing() const override { return m_directDrawing; }
  int GetSuspendCount() const override { return m_suspendCounter; }
  ISchematicWindow* GetSchematicView() override { return m_pSchematicWnd; }
  void OnFrontPanelResized(CInstModuleGui* panel) override;

  // --- ITimedEventQueueOwner -----------------------------------------------------------------
  bool IsMuted() const override { return m_muteCounter > 0; }
  IBlockOutputStage* GetAsioOutputStage() override;
  IBlockOutputStage* GetDirectSoundOutputStage() override;
  void NotifyBlockStart(int frames) override;
  void NotifyBlockEventsDone(int frames) override;
  void CollectFinishedPolyVoices() override;
  bool HaltRunawayComponent(CInst* inst) override;

 private:
  static int ClampPort(int port) { return port < 0 ? 0 : port >= kMidiPortCount ? kMidiPortCount - 1 : port; }

  // files and tree
  CString m_schematicPath;
  std::list<CInst*> m_relinkQueue;
  CMutex m_deviceMutex;
  CMutex m_engineMutex;
  CMutex m_instanceMutex;
  CMutex m_audioLock;
  std::map<CInstCustom*, std::unique_ptr<IModuleExportSettings>> m_exeExportSettings;
  std::map<CInstCustom*, std::unique_ptr<IModuleExportSettings>> m_pluginExportSettings;
  int32_t m_backgroundColor = -1;
  CInstCustom* m_pRootModule = nullptr;
  CInstCustom* m_pCurrentModule = nullptr;
  bool m_collectingRelinks = false;
  int16_t m_syncIdCounter = 1;
  bool m_syncIdsWrapped = false;

  // registries
  std::vector<IStreamEndPoint*> m_streamEndPoints;
  std::vector<IBufferedInput*> m_bufferedInputs;
  std::vector<IMainSoundProcessListener*> m_mainSoundListeners;
  std::vector<IAudioDeviceListener*> m_audioDeviceListeners;
  std::vector<ISampleRateListener*> m_sampleRateListeners;
  std::vector<IMidiInputListener*> m_midiInListeners;
  std::vector<IMidiOutputListener*> m_midiOutListeners;
  std::list<IPreCompileListener*> m_preCompileListeners;
  std::vector<IAboutToCloseListener*> m_aboutToCloseListeners;
  std::vector<IAfterLoadListener*> m_afterLoadListeners;
  std::set<CInstVoicesToPoly*> m_polySections;
  std::list<CInstWirelessOut*> m_wirelessOutputs;
  std::list<CInstPresetManager*> m_presetManagers;
  std::vector<CInstKeyDown*> m_keyDown;
  std::vector<CInstKeyUp*> m_keyUp;
  std::list<CInstAllTeachingGoal*> m_teachingGoals;
  IGoalProgress* m_goalProgress = nullptr;
  std::list<CInst*> m_mouseUpWaiters;
  CInst* m_captureHolder = nullptr;
  IAppHost* m_appHost = nullptr;
  std::list<CInst*> m_editorStateList;
  CMutex m_idleTaskMutex;
  std::vector<IIdleTask*> m_idleTasks;
  std::set<CInst*> m_redrawWhole;  // null: the whole view
  void QueueRedrawLocked(CInst* inst, const Gdiplus::RectF& area, bool merge);

  // services
  std::atomic<int> m_muteCounter{0};  // read by audio threads, changed under the audio lock
  CBitmapPool m_bitmapPool;
  std::map<CInst*, std::vector<Gdiplus::RectF>> m_redrawRequests;
  std::map<CInst*, int> m_redrawFlags;
  bool m_compiled = false;
  CMidiPortEntry m_midiIn[kMidiPortCount];
  CMidiPortEntry m_midiOut[kMidiPortCount];
  int m_midiInCount = 0;
  int m_midiOutCount = 0;
  CString m_crashText;
  IEngineSequencer* m_pSequencer = nullptr;
  CTimedEventQueue* m_pEventQueue = nullptr;
  CRuntimeContext* m_pRuntimeContext = nullptr;

  // audio, host, editor
  std::atomic<float> m_sampleRate{kDefaultSampleRate};
  double m_beatsPerSample = 0.0;
  IVstPlugin* m_pPlugin = nullptr;
  ISchematicWindow* m_pSchematicWnd = nullptr;
  CInst* m_pCurrentView = nullptr;
  CInst* m_selection[2] = {nullptr, nullptr};
  CInstModuleGui* m_pPanelUnderMouse = nullptr;
  ISecondWindowHost* m_pSecondWindowHost = nullptr;
  CMonoSoundProcess* m_pActiveSoundProcess = nullptr;
  CSynthAudioBinding* m_pAudio = nullptr;  // owned
  std::unique_ptr<CSynthAudioServices> m_pAudioServices;  // made with m_pAudio, lives as long as the engine
  CSaveProgress* m_pSaveProgress = nullptr;
  uint8_t m_keyState[256] = {};

  // counters and flags
  // Drawn on the audio thread too (host playback notices), so counted atomically.
  std::atomic<TriggerId> m_triggerCounter{0};
  int m_suspendCounter = 0;
  int m_updatesWithoutRecompile = 0;
  int m_ioComponents = 0;
  int m_comPorts = 0;
  bool m_holdCompile = false;
  bool m_holdRecompile = false;
  bool m_viewUpdatesHeld = false;
  bool m_closing = false;
  bool m_polyCompile = false;
  bool m_purgeOnSave = false;
  bool m_exportedStream = false;
  bool m_editorOpen = false;
  bool m_viewAreaNotification = true;
  bool m_livePanelRendering = true;
  bool m_directDrawing = false;
};

// Holds an engine's mutex and then its audio lock, in the engine's lock order (host
// parameter changes and other work that must exclude both ticks and audio blocks).
class CEngineAndAudioLock {
 public:
  explicit CEngineAndAudioLock(CSynth* engine) : m_pEngine(engine) {
    if (m_pEngine) m_pEngine->LockEngine();
    Audio().Lock();
  }
  ~CEngineAndAudioLock() {
    Audio().Unlock();
    if (m_pEngine) m_pEngine->UnlockEngine();
  }
  CEngineAndAudioLock(const CEngineAndAudioLock&) = delete;
  CEngineAndAudioLock& operator=(const CEngineAndAudioLock&) = delete;

 private:
  CMutex& Audio() { return m_pEngine ? m_pEngine->GetAudioLock() : GlobalAudioLock(); }
  CSynth* m_pEngine;
};
