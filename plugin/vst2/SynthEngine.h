#pragma once
// The plug-in's engine: the schematic engine (CSynth) seen through the operations the plug-in
// instance needs. It reads the bitmap pool and the root module, resolves the header's index
// paths, binds the root module's Mono and MIDI connectors to the host, and passes MIDI and host
// state on. Audio blocks go straight to the engine's audio (IVstBlockProcessor), and the preset
// manager serves the host itself (IVst2PresetManager).
#include <memory>

#include "plugin/vst2/Vst2Engine.h"

class CSynth;
class CInst;
class CInstCustom;
class CInstPresetManager;
class CSynthPresetEngine;

class CSynthVst2Engine : public IVst2Engine {
 public:
  CSynthVst2Engine();
  ~CSynthVst2Engine() override;

  void BeginLoad(IVstPlugin* plugin, const CPluginHeader& header, const EmbeddedDllMap& dlls,
                 const CString& schematicPath) override;
  void LoadBitmapPool(CArchive& ar, int version) override;
  void LoadRootModule(CArchive& ar, int version) override;
  IndexPathLookup UsePresetManagerPath(const std::vector<int32_t>& path) override;
  IndexPathLookup ReadDelayCompensationPath(const std::vector<int32_t>& path, int32_t* delay) override;
  void ResolveWirelessPaths() override;
  Vst2HostPins BindHostPins() override;
  void FinishLoad() override;
  bool HasFrontPanel() override;
  void QueueRootRedraw() override;
  void EndLoadUpdate() override;
  void ReopenMidiPorts() override;
  CMutex* GetComponentLock() override;
  CMutex* GetAudioLock() override;

  IVst2PresetManager* GetPresetManager() override;
  IVstBlockProcessor* GetBlockProcessor() override;
  void SetSampleRate(float rate) override;
  void SetBeatsPerSample(double beatsPerSample) override;
  void SetHostSamplePosition(int64_t position) override;
  void SetHostPlayPosition(double quarterNotes) override;
  void SetHostPlaying(bool playing) override;
  void SetAudioDriven(bool audioDriven) override;
  void ReceiveVstMidi(const CMidiMessage& message) override;
  int32_t GetVstOutputChannelCount() override;
  int32_t GetVstInputChannelCount() override { return m_hostInputs; }
  void SetHostInputChannels(int32_t count) override;
  void NotifyAboutToClose() override;

  CSynth* GetSynth() { return m_synth.get(); }
  CInstCustom* GetRootModule() { return m_root; }
  int64_t GetHostSamplePosition() const { return m_samplePosition; }

  // The component an index path names, from the root module: each index selects a child of the
  // current module, applied from the last stored index to the first; null when it names none.
  static CInst* ResolveIndexPath(CInstCustom* root, const std::vector<int32_t>& path);

 private:
  std::unique_ptr<CSynth> m_synth;
  // What the preset components need of the engine; made with the engine, gone before it.
  std::unique_ptr<CSynthPresetEngine> m_presetEngine;
  CInstCustom* m_root = nullptr;
  CInstPresetManager* m_presetManager = nullptr;
  // The manager as the host reaches it, once its parameter table is built.
  IVst2PresetManager* m_hostPresets = nullptr;
  int32_t m_hostInputs = 0;
  int64_t m_samplePosition = 0;
};

// Fills the engine's host slots with what the plug-in serves process-wide: outgoing MIDI, display
// updates and muting reach the instance through the engine's plug-in interface. Filling them
// again changes nothing.
void InstallPluginEngineHooks();

std::unique_ptr<IVst2Engine> MakeSynthVst2Engine();
