#pragma once
// What the component base, connectors and links need of the engine (CSynth) and of a
// component's parent module (CInstCustom). The engine and module classes implement these
// interfaces; the two binding functions below are defined next to those classes and turn the
// forward-declared pointers into the interfaces (both return null for null).
#include <cstdint>
#include <vector>

#include "engine/core/ProtocolTypes.h"
#include "platform/mfc/CString.h"

class CBitmapPool;
class CInstAllTeachingGoal;
class CMutex;
class CTimedEventBase;
class IEngineSequencer;
struct SCodeFaultRecord;
class CRuntimeContext;
class IStreamEndPoint;
class IBufferedInput;
class IMainSoundProcessListener;
class IAudioDeviceListener;
class ISampleRateListener;
class IMidiInputListener;
class IMidiOutputListener;
class IPreCompileListener;
class IAfterLoadListener;
class IAboutToCloseListener;
class IEngineAudio;
class IEngineEditor;
class IEngineMidiPorts;

class IEngineServices {
 public:
  virtual ~IEngineServices() = default;

  // Counters and flags
  virtual TriggerId NextTriggerId() = 0;          // increments the TriggerId counter, returns the new value
  virtual int GetSendDepth() const = 0;            // raised while an output sends over two or more links
  virtual void RaiseSendDepth() = 0;
  virtual void LowerSendDepth() = 0;
  virtual void RaiseSuspend() = 0;                 // no schematic-view repaints while above 0
  virtual void LowerSuspend() = 0;
  virtual bool IsClosing() const = 0;
  virtual bool IsCompilingPoly() const = 0;        // a poly section is compiling
  virtual bool IsSaveCancelled() const = 0;        // the save-progress record's cancel flag
  virtual void RaiseIOComponentCount() = 0;        // live I/O components
  virtual void LowerIOComponentCount() = 0;
  virtual void RaiseComPortCount() = 0;            // live serial-port components
  virtual void LowerComPortCount() = 0;
  virtual bool IsSuspended() const = 0;             // schematic-view repaints held
  virtual bool IsExportedStream() const = 0;       // running as an exported plug-in's stream
  // The third mutex, taken only by CInst::LockEngine.
  virtual CMutex& GetInstanceLock() = 0;
  // The engine mutex: held by the engine's ticks and by work that must exclude them.
  virtual CMutex& GetEngineMutex() = 0;
  // The engine's audio lock: held around its audio blocks, compilation and code swaps, and by
  // component work that must exclude them.
  virtual CMutex& GetAudioLock() = 0;
  virtual CRuntimeContext* GetRuntimeContext() = 0;

  // Loading
  virtual bool IsCollectingRelinks() const = 0;
  virtual void AppendToRelinkQueue(CInst* inst) = 0;

  // Components leaving the schematic, editor state
  virtual void ForgetInstance(CInst* inst) = 0;    // redraw requests and references to it
  virtual bool IsCurrentModule(const CInstCustom* module) const = 0;
  virtual bool HasSchematicWindow() const = 0;
  // Hands a state snapshot (ownership passes) to the window's undo stack.
  virtual void RecordStateForUndo(CInst* inst, CStateData* state) = 0;
  // True when the window area belongs to the window the engine currently shows.
  virtual bool IsCurrentWindowArea(const CWndArea* area) const = 0;
  // Repaints the instance (null: the whole view) in the schematic window, or, with useArea, the
  // pixel rectangle (left, top, right, bottom) of the current module's view; 0 when nothing ran.
  virtual int RefreshSchematicView(CInst* inst, bool useArea, int left, int top, int right, int bottom,
                                   bool updateNavigator, bool forceNavigator) {
    (void)inst, (void)useArea, (void)left, (void)top, (void)right, (void)bottom, (void)updateNavigator,
        (void)forceNavigator;
    return 0;
  }

  // Files and shared stores
  // The folder relative file names resolve against (the plug-in's own folder when exported).
  virtual CString GetSchematicFolder() const = 0;
  virtual CString GetSchematicPath() const = 0;
  virtual CBitmapPool& GetBitmapPool() = 0;
  virtual IEngineSequencer* GetSequencer() = 0;   // null without the sequencer subsystem

  // Timed events
  virtual double GetEventTime() const = 0;
  // Ownership of the event passes to the engine's queue: the real-time queue or the GUI queue.
  virtual void PostTimedEvent(CTimedEventBase* event) = 0;
  virtual void PostGuiEvent(CTimedEventBase* event) = 0;
  // Drops the events still queued for the component; nothing without a queue.
  virtual void CancelTimedEvents(CInst* inst, bool discard) = 0;
  virtual float GetSampleRate() const = 0;        // the engine's audio sample rate
  // A MIDI event for target with that input index, at the current event time, on the GUI queue.
  virtual void PostGuiMidiEvent(CInst* target, int index, const CMidiMessage& message) = 0;
  // The play-state value (script encoding 2 true, 0 false) sent from the component's first output
  // at the current event time through the real-time queue.
  virtual void PostPlayStateEvent(CInst* component, bool playing) = 0;

  // Stream sections
  virtual CMonoSoundProcess* GetActiveSoundProcess() = 0;
  // Passes a held value to the voices of a poly section when it is still registered.
  virtual void PassVoiceValue(CInstVoicesToPoly* section, int32_t polyOffset, float value) = 0;
  // What an output stage needs: the end points it compiles after its inputs (in registration
  // order), the announcement of a new main sound process, the engine's own record of a fault in
  // its generated code, and whether compiling is held during a bulk update.
  virtual const std::vector<IStreamEndPoint*>& GetStreamEndPoints() const = 0;
  virtual void NotifyMainSoundProcessListeners() = 0;
  virtual SCodeFaultRecord* GetCodeFaultRecord() = 0;
  virtual bool IsCompileHeld() const = 0;
  virtual void SetCompilingPoly(bool compiling) = 0;
  // Silences the running audio (delay lines, voices) without recompiling.
  virtual void ClearAudio() = 0;

  // Teaching goals: both update the goal progress unless a schematic is loading.
  virtual void AddTeachingGoal(CInstAllTeachingGoal* goal) = 0;
  virtual void RemoveTeachingGoal(CInstAllTeachingGoal* goal) = 0;
  virtual void UpdateGoalProgress() = 0;

  // Every external-DLL component of the module tree with that DLL name forgets the DLL.
  virtual void NotifyDllUnloaded(const CString& dllName) = 0;

  // Registries (adding an entry already present does nothing; removal keeps the order)
  virtual void AddStreamEndPoint(IStreamEndPoint* l) = 0;
  virtual void RemoveStreamEndPoint(IStreamEndPoint* l) = 0;
  virtual void AddBufferedInput(IBufferedInput* l) = 0;
  virtual void RemoveBufferedInput(IBufferedInput* l) = 0;
  virtual void AddMainSoundProcessListener(IMainSoundProcessListener* l) = 0;
  virtual void RemoveMainSoundProcessListener(IMainSoundProcessListener* l) = 0;
  virtual void AddAudioDeviceListener(IAudioDeviceListener* l) = 0;
  virtual void RemoveAudioDeviceListener(IAudioDeviceListener* l) = 0;
  virtual void AddSampleRateListener(ISampleRateListener* l) = 0;
  virtual void RemoveSampleRateListener(ISampleRateListener* l) = 0;
  virtual void AddMidiInputPortListener(IMidiInputListener* l) = 0;
  virtual void RemoveMidiInputPortListener(IMidiInputListener* l) = 0;
  virtual void AddMidiOutputPortListener(IMidiOutputListener* l) = 0;
  virtual void RemoveMidiOutputPortListener(IMidiOutputListener* l) = 0;
  virtual void AddPreCompileListener(IPreCompileListener* l) = 0;
  virtual void RemovePreCompileListener(IPreCompileListener* l) = 0;
  virtual void AddAfterLoadListener(IAfterLoadListener* l) = 0;
  virtual void RemoveAfterLoadListener(IAfterLoadListener* l) = 0;
  virtual void AddAboutToCloseListener(IAboutToCloseListener* l) = 0;
  virtual void RemoveAboutToCloseListener(IAboutToCloseListener* l) = 0;
  // Audio devices, stream sections and poly sections; MIDI ports (engine/core/EngineAudio.h).
  virtual IEngineAudio* GetAudioServices() = 0;
  virtual IEngineMidiPorts* GetMidiPortServices() = 0;
  // The schematic window and the mouse (engine/core/EngineEditor.h); the engine itself offers it.
  virtual IEngineEditor* GetEditor() = 0;
};

class IModuleServices {
 public:
  virtual ~IModuleServices() = default;
  // The module as a component (its GetSynth, label and connectors).
  virtual CInst* AsInst() = 0;
  // Error mark of a link inside that reached the trigger limit, carried up the module chain.
  virtual void SetErrorInside() = 0;
  virtual void ClearErrorInside() = 0;
  // Contents
  virtual bool ContainsChild(const CInst* inst) const = 0;
  virtual int GetChildCount() const = 0;
  virtual CInst* GetChildAt(int index) const = 0;  // null for an empty slot
  virtual void AddLinkToContents(CLink* link) = 0;
  virtual void RemoveLinkFromContents(CLink* link) = 0;
  // Removal-notification list (editor only)
  virtual void AddToRemovalNotifyList(CInst* inst) = 0;
  virtual void RemoveFromRemovalNotifyList(CInst* inst) = 0;
};

IEngineServices* GetEngineServices(CSynth* synth);
IModuleServices* GetModuleServices(CInstCustom* module);
