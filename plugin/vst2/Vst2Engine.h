#pragma once
// What the plug-in instance needs of the engine that runs its schematic, and of the schematic's
// preset manager. The engine subsystem implements these interfaces and registers a factory; the
// instance itself never sees the component classes. The schematic stream's fixed header is read
// by the instance, everything after it (bitmap pool, root module) by the engine.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Locks.h"
#include "plugin/payload/PluginPayloadReader.h"
#include "plugin/presets/HostPresetManager.h"
#include "engine/runtime/VstBlockProcessor.h"

class CMidiMessage;
class IVstPlugin;
struct CPluginHeader;

// The host pins of the root module after binding: Mono (and Stream, made Mono) connectors in
// connector order with the labels of their boundary components, and whether MIDI is bound.
struct Vst2HostPins {
  std::vector<CString> inputLabels;
  std::vector<CString> outputLabels;
  bool midiInput = false;
  bool midiOutput = false;
};

// Outcome of resolving an index path from the root module.
enum class IndexPathLookup { NotFound, Found, OtherType };

// Its audio blocks the engine hands to the object GetBlockProcessor names, which the instance
// calls directly.
class IVst2Engine {
 public:
  virtual ~IVst2Engine() = default;

  // --- Loading, in the instance's construction order ------------------------------------
  // Creates the engine state: plug-in interface, editor zoom, compilation forbidden, updates
  // suspended, panel notifications off, user libraries of the payload, schematic path,
  // trigger-limit mode.
  virtual void BeginLoad(IVstPlugin* plugin, const CPluginHeader& header, const EmbeddedDllMap& dlls,
                         const CString& schematicPath) = 0;
  // The bitmap pool section and the root module record (type id and record); throws on a
  // damaged stream or when the record makes no root module.
  virtual void LoadBitmapPool(CArchive& ar, int version) = 0;
  virtual void LoadRootModule(CArchive& ar, int version) = 0;
  // Makes the component at the path (type 190) the root module's preset manager.
  virtual IndexPathLookup UsePresetManagerPath(const std::vector<int32_t>& path) = 0;
  // The current delay of the delay-compensation component (type 453) at the path.
  virtual IndexPathLookup ReadDelayCompensationPath(const std::vector<int32_t>& path, int32_t* delay) = 0;
  virtual void ResolveWirelessPaths() = 0;
  // Binds the root module's connectors to the host (audio and MIDI components of the engine).
  virtual Vst2HostPins BindHostPins() = 0;
  // Ends the load phase: relinks, purges the bitmap pool, builds the parameter table, allows and
  // runs compilation, tells the after-load listeners.
  virtual void FinishLoad() = 0;
  virtual bool HasFrontPanel() = 0;
  virtual void QueueRootRedraw() = 0;
  // Releases the update suspension taken by BeginLoad.
  virtual void EndLoadUpdate() = 0;
  virtual void ReopenMidiPorts() = 0;
  // The engine's mutex: a thread other than the UI thread holds it while it reaches the
  // schematic's components outside an audio block (null: the engine keeps no such lock).
  virtual CMutex* GetComponentLock() { return nullptr; }
  // The engine's audio lock, held around its blocks and by the host's calls that must exclude
  // them (null: the process-wide audio lock stands in).
  virtual CMutex* GetAudioLock() { return nullptr; }

  // --- Running ---------------------------------------------------------------------------
  virtual IVst2PresetManager* GetPresetManager() = 0;
  virtual void SetSampleRate(float rate) = 0;
  virtual void SetBeatsPerSample(double beatsPerSample) = 0;
  virtual void SetHostSamplePosition(int64_t position) = 0;
  // The host's play position in quarter notes at the start of the block (the engine's own).
  virtual void SetHostPlayPosition(double quarterNotes) = 0;
  // On a change of the host's play state (run-time context and is-playing components).
  virtual void SetHostPlaying(bool playing) = 0;
  // True: the timed-event queue is run by the audio blocks; false: by its own timer.
  virtual void SetAudioDriven(bool audioDriven) = 0;
  virtual void ReceiveVstMidi(const CMidiMessage& message) = 0;
  // Renders the audio blocks: writes GetVstOutputChannelCount channels.
  virtual IVstBlockProcessor* GetBlockProcessor() = 0;
  virtual int32_t GetVstOutputChannelCount() = 0;
  virtual int32_t GetVstInputChannelCount() = 0;
  virtual void SetHostInputChannels(int32_t count) = 0;
  // Before the instance closes; returns when no about-to-close listener is busy.
  virtual void NotifyAboutToClose() = 0;
};

using Vst2EngineFactory = std::unique_ptr<IVst2Engine> (*)();
// The factory the plug-in uses to make each instance's engine; set once at start-up by the
// subsystem that provides the engine. Without one, instances cannot be made.
void SetVst2EngineFactory(Vst2EngineFactory factory);
Vst2EngineFactory GetVst2EngineFactory();
