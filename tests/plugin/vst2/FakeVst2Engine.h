#pragma once
// A test double of the plug-in engine for the instance tests: it reads the bitmap pool section
// and, in place of a root module, a small test record that describes the root module's host
// pins, its MIDI pass-through, front panel, latency and preset parameters and programs. It
// produces silence, passes MIDI from its input to its output when the record links them, and
// keeps parameters and programs with a chunk of its own.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CString.h"
#include "plugin/vst2/Vst2Engine.h"

// The root-module type id that marks a test record: no primitive type uses it.
constexpr uint16_t kFakeRootTypeId = 0xFFFE;

struct FakeParameter {
  CString name;
  CString label;
  float value = 0.0f;
};

struct FakeSchematic {
  CString label;
  std::vector<CString> inputLabels;
  std::vector<CString> outputLabels;
  bool midiInput = false;
  bool midiOutput = false;
  bool midiThrough = false;  // MIDI input linked to MIDI output
  bool frontPanel = false;
  int32_t delay = 0;
  bool presetManager = false;
  std::vector<FakeParameter> parameters;
  std::vector<CString> programNames;
  std::vector<std::vector<float>> programValues;  // per program, one value per parameter

  // The root record: type id kFakeRootTypeId, then the description.
  void Write(CArchive& ar) const;
  // After the type id. Throws "File corrupted!" on damaged counts.
  void Read(CArchive& ar);
};

// Writes an empty bitmap pool section.
void WriteEmptyBitmapPool(CArchive& ar);

class CFakeVst2Engine;

class CFakeVst2PresetManager : public IVst2PresetManager {
 public:
  explicit CFakeVst2PresetManager(FakeSchematic& schematic) : m_s(schematic) {}
  int32_t GetParameterCount() override { return static_cast<int32_t>(m_s.parameters.size()); }
  float GetParameterValue(int32_t index) override;
  void SetParameterValue(int32_t index, float value) override;
  CString GetParameterName(int32_t index) override;
  CString GetParameterLabel(int32_t index) override;
  CString GetParameterDisplay(int32_t index) override;
  int32_t GetCurrentProgram() override { return m_current; }
  void SetCurrentProgram(int32_t program) override;
  CString GetCurrentProgramName() override { return GetProgramName(m_current); }
  void SetCurrentProgramName(const CString& name) override;
  CString GetProgramName(int32_t index) override;
  int32_t GetHostChunk(void** data, bool isPreset) override;
  int32_t SetHostChunk(void* data, int32_t size, bool isPreset) override;

 private:
  bool ValidParameter(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_s.parameters.size(); }
  void SaveCurrentProgram();
  FakeSchematic& m_s;
  int32_t m_current = 0;
  std::vector<uint8_t> m_chunk;
};

class CFakeVst2Engine : public IVst2Engine, public IVstBlockProcessor {
 public:
  CFakeVst2Engine();
  ~CFakeVst2Engine() override;

  void BeginLoad(IVstPlugin* plugin, const CPluginHeader& header, const EmbeddedDllMap& dlls,
                 const CString& schematicPath) override;
  void LoadBitmapPool(CArchive& ar, int version) override;
  void LoadRootModule(CArchive& ar, int version) override;
  IndexPathLookup UsePresetManagerPath(const std::vector<int32_t>& path) override;
  IndexPathLookup ReadDelayCompensationPath(const std::vector<int32_t>& path, int32_t* delay) override;
  void ResolveWirelessPaths() override {}
  Vst2HostPins BindHostPins() override;
  void FinishLoad() override {}
  bool HasFrontPanel() override { return m_schematic.frontPanel; }
  void QueueRootRedraw() override {}
  void EndLoadUpdate() override {}
  void ReopenMidiPorts() override {}

  IVst2PresetManager* GetPresetManager() override { return m_presetsBound ? m_presets.get() : nullptr; }
  void SetSampleRate(float rate) override { m_sampleRate = rate; }
  void SetBeatsPerSample(double beats) override { m_beatsPerSample = beats; }
  void SetHostSamplePosition(int64_t position) override { m_samplePosition = position; }
  void SetHostPlayPosition(double) override {}
  void SetHostPlaying(bool playing) override { m_playing = playing; }
  void SetAudioDriven(bool audioDriven) override { m_audioDriven = audioDriven; }
  void ReceiveVstMidi(const CMidiMessage& message) override;
  IVstBlockProcessor* GetBlockProcessor() override { return this; }
  void ProcessVstBlock(float** inputs, float** outputs, int32_t offset, int32_t count, bool replacing) override;
  int32_t GetVstOutputChannelCount() override { return static_cast<int32_t>(m_schematic.outputLabels.size()); }
  int32_t GetVstInputChannelCount() override { return m_hostInputs; }
  void SetHostInputChannels(int32_t count) override { m_hostInputs = count; }
  void NotifyAboutToClose() override {}

  const FakeSchematic& Schematic() const { return m_schematic; }
  float GetSampleRate() const { return m_sampleRate; }
  double GetBeatsPerSample() const { return m_beatsPerSample; }
  int64_t GetSamplePosition() const { return m_samplePosition; }
  bool IsAudioDriven() const { return m_audioDriven; }

 private:
  IVstPlugin* m_plugin = nullptr;
  FakeSchematic m_schematic;
  std::unique_ptr<CFakeVst2PresetManager> m_presets;
  bool m_presetsBound = false;
  float m_sampleRate = 0.0f;
  double m_beatsPerSample = 0.0;
  int64_t m_samplePosition = 0;
  bool m_playing = false;
  bool m_audioDriven = false;
  int32_t m_hostInputs = 0;
};
