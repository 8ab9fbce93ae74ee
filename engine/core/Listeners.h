#pragma once
// Listener interfaces. Each registers with one registry of the engine (or of its owner): the
// interface object holds the engine given to its constructor, and Register / Unregister call the
// engine's add and remove operations for its registry; they do nothing while the engine is null.
// The engine never deletes a listener.
#include <cstdint>

#include "engine/core/ProtocolTypes.h"

// Told when an object of type T goes away (sound processes tell the connectors that hold them).
template <typename T>
class IRemoveListener {
 public:
  virtual ~IRemoveListener() = default;
  virtual void OnProcessRemoved(T* object) = 0;
};

// Common part: the engine the listener registers with.
class CEngineListener {
 public:
  explicit CEngineListener(CSynth* synth) : m_pSynth(synth) {}
  virtual ~CEngineListener() = default;
  CSynth* GetListenerEngine() const { return m_pSynth; }
  void SetListenerEngine(CSynth* synth) { m_pSynth = synth; }

 protected:
  CSynth* m_pSynth;
};

// End of a mono stream section: the compilation passes and every audio block reach it.
class IStreamEndPoint : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  // Appends the code of stage index at code + *codeSize; a null code only adds its size.
  virtual void EndPointCompile(TriggerId stamp, int index, uint8_t* code, int32_t* codeSize) = 0;
  virtual void EndPointAllocateOffsets(TriggerId stamp, int32_t* dataSize) = 0;
  virtual void EndPointInit(TriggerId stamp, CMonoSoundProcess* process) = 0;
  virtual void OnBlockDone(int frames) { (void)frames; }
  virtual void OnBlockStart(int frames) { (void)frames; }
  virtual void OnBlockEventsDone(int frames) { (void)frames; }
  void Register();
  void Unregister();
};

class IBufferedInput : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  virtual void OnBufferedBlock(int frames) = 0;
  void Register();
  void Unregister();
};

class IMainSoundProcessListener : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  virtual void OnMainSoundProcess() = 0;
  void Register();
  void Unregister();
};

class IAudioDeviceListener : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  virtual int OnAudioDeviceListChanged() = 0;
  virtual void OnAudioDriverStateChanged() = 0;
  void Register();
  void Unregister();
};

class ISampleRateListener : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  virtual void OnSampleRateChanged() = 0;
  void Register();
  void Unregister();
};

class IMidiInputListener : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  virtual void OnMidiMessage(CMidiMessage* message) = 0;
  virtual void OnMidiPortsChanged() = 0;
  virtual void SelectMidiPort(int port) = 0;
  virtual void OnMidiPortFailed(int port) = 0;
  void Register();
  void Unregister();
};

class IMidiOutputListener : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  virtual void OnMidiPortsChanged() = 0;
  virtual void SelectMidiPort(int port) = 0;
  virtual void OnMidiPortFailed(int port) = 0;
  void Register();
  void Unregister();
};

class IPreCompileListener : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  virtual void OnPreCompile() = 0;
  void Register();
  void Unregister();
};

class IAfterLoadListener : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  virtual void OnAfterLoad() = 0;
  void Register();
  void Unregister();
};

// Told before the plug-in closes its schematic; the closer waits while any answers IsClosePending.
class IAboutToCloseListener : public CEngineListener {
 public:
  using CEngineListener::CEngineListener;
  virtual void OnAboutToClose() {}
  virtual bool IsClosePending() { return false; }
  void Subscribe();
  void Unsubscribe();
};

// Follows the host's play state (registered with the run-time context).
class IPlayStateListener {
 public:
  virtual ~IPlayStateListener() = default;
  // The component whose first output sends the new state; null when it has none.
  virtual CInst* GetPlayStateComponent() = 0;
  // The host's play state changed; the component sends it at the next timed event.
  virtual void MarkPlayStateChanged() = 0;
  // Fires the component's output (called under the audio lock).
  virtual void OnPlayStateChanged() = 0;
};
