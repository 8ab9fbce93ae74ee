#pragma once
// The plug-in instance: one per instance the host creates through the library entry. It reads
// the plug-in header of the pending schematic stream, has its engine build the schematic,
// answers the host's VST 2 operations (audio blocks with sample-accurate MIDI, parameters,
// programs, chunks, pins, speaker arrangements, names, capabilities, suspend and resume) and
// offers the engine the host services of its plug-in interface.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mfc/CFile.h"
#include "platform/mfc/CString.h"
#include "platform/vst2/AudioEffectX.h"
#include "plugin/vst2/HostCallQueue.h"
#include "plugin/vst2/ParameterTexts.h"
#include "plugin/vst2/PluginHeader.h"
#include "plugin/vst2/Vst2Engine.h"
#include "engine/runtime/VstPlugin.h"

class CVst2Synth;
// Makes the editor of an instance whose root module has a front panel; null: no editor.
using Vst2EditorFactory = AEffEditor* (*)(CVst2Synth* synth, IVst2Engine* engine);
// An editor that holds the engine's objects: the instance has it let go of them before the engine
// goes (the editor itself is deleted after the instance).
class IVst2EngineEditor {
 public:
  virtual ~IVst2EngineEditor() = default;
  virtual void DetachEngine() = 0;
};
void SetVst2EditorFactory(Vst2EditorFactory factory);

class CVst2Synth : public AudioEffectX, public IVstPlugin {
 public:
  // Reads the header and schematic from stream (rewound first) with the engine made by the
  // registered factory. Throws on a damaged stream or without an engine factory.
  CVst2Synth(audioMasterCallback audioMaster, int16_t numPrograms, int16_t numParams, CMemFile& stream,
             const EmbeddedDllMap& dlls);
  // For tests: the engine is given.
  CVst2Synth(audioMasterCallback audioMaster, int16_t numPrograms, int16_t numParams, CMemFile& stream,
             const EmbeddedDllMap& dlls, std::unique_ptr<IVst2Engine> engine);
  ~CVst2Synth() override;

  // --- AudioEffect / AudioEffectX operations -----------------------------------------------
  // Host calls run where their row in DispatchPlaces says: on the UI thread in most cases, the
  // caller waiting, but from the audio thread only the editor's calls and closing wait. Afterwards,
  // on the caller's thread, the calls into the host that the UI thread left waiting are made.
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
  void close() override;
  void suspend() override;
  void resume() override;
  void setBlockSize(VstInt32 size) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  VstInt32 processEvents(VstEvents* events) override;

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void getParameterName(VstInt32 index, char* text) override;
  void getParameterLabel(VstInt32 index, char* text) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
  bool canParameterBeAutomated(VstInt32 index) override;
  bool string2parameter(VstInt32 index, char* text) override;

  VstInt32 getProgram() override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  VstInt32 getChunk(void** data, bool isPreset) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

  VstInt32 canDo(char* text) override;
  bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
  bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override;
  VstPlugCategory getPlugCategory() override { return static_cast<VstPlugCategory>(m_category); }
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override { return m_vendorVersion; }
  VstInt32 getAutomationState() override { return kVstAutomationReadWrite; }

  // Calls into the host: made at once on a host's thread; on the plug-in's own UI thread they
  // wait for the next dispatcher call (see CHostCallQueue) and answer true.
  void wantEvents(VstInt32 filter = 1) override;
  bool ioChanged() override;
  bool sizeWindow(VstInt32 width, VstInt32 height) override;
  bool updateDisplay() override;
  bool beginEdit(VstInt32 index) override;
  bool endEdit(VstInt32 index) override;

  // --- The engine's plug-in interface --------------------------------------------------------
  void SetInitialDelay(int32_t samples) override;
  void ParameterEdit(int32_t index, bool begin) override { SetParameterEditing(index, begin); }
  void SetParameterAutomated(int32_t index, float value) override { AutomateParameter(index, value); }
  void SendMidiEvent(const CMidiMessage& message) override { QueueMidiOut(message); }
  // The host is to read every parameter again: their texts are written afresh first.
  void UpdateDisplay() override;
  void SetOutputMuted(bool muted) override { m_muted = muted; }
  int32_t GetVendorVersion() override { return m_vendorVersion; }

  // --- Host services the engine reaches (directly or through the engine's hooks) -------------
  void UnmuteOutput() { m_muted = false; }
  void MuteOutput() { m_muted = true; }
  void ResizeEditor() override;
  void SetParameterEditing(int32_t index, bool begin);
  // The preset manager has applied the value: the host is told, setParameter is not run again.
  void AutomateParameter(int32_t index, float value);
  // Any thread; sent to the host after the current or next audio block.
  void QueueMidiOut(const CMidiMessage& message);

  // --- Host services ----------------------------------------------------------------------
  // Fetches the host's time information and publishes it (start of every audio call).
  void UpdateTimeInfo();
  // Hands the MIDI events queued for the host to it (end of every audio block).
  void SendQueuedMidi();

  // The instance owns the libraries loaded from the payload for it (the engine's run-time context
  // holds their handles) and unloads them once its engine has gone.
  void AdoptPayloadLibraries(EmbeddedDllMap libraries);

  IVst2Engine* GetEngine() { return m_pEngine.get(); }
  const CPluginHeader& GetHeader() const { return m_header; }
  const Vst2HostPins& GetPins() const { return m_pins; }
  bool IsMuted() const { return m_muted; }
  int32_t GetLatency() const { return m_latency; }

 private:
  void Construct(CMemFile& stream, const EmbeddedDllMap& dlls);
  void ReadHeader(CArchive& ar, const EmbeddedDllMap& dlls);
  void ProcessBlock(float** inputs, float** outputs, VstInt32 count, bool replacing);
  void ProcessPiece(int32_t offset, int32_t length, bool replacing);
  void WriteSilence(int32_t offset, int32_t length);
  // Pointer arrays the engine reads and writes: the host's channels, then scratch channels for
  // those the engine has beyond what the host gave.
  void PrepareChannels(float** inputs, float** outputs, VstInt32 count);
  void DeliverMidi(const VstMidiEvent& event);
  IVst2PresetManager* Presets() const { return m_presets; }
  bool HasPrograms() const { return m_presets && m_numProgramsStored > 0; }
  // True on the plug-in's own UI thread while its loop runs on a thread of its own.
  static bool OnOwnUiThread();
  bool OnAudioThread() const { return m_audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
  VstIntPtr DispatchOnUiThread(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  // A call into the host now, or later when it arises on the plug-in's own UI thread.
  bool CallHostWhereDue(const CHostCallQueue::Call& call);
  bool MakeHostCall(const CHostCallQueue::Call& call);
  // Makes the calls into the host that wait (on a host's thread).
  void FlushHostCalls();
  void AutomateNow(int32_t index, float value);
  bool PinProperties(const std::vector<CString>& labels, VstInt32 index, VstPinProperties* properties);
  // Parameter texts (see m_parameterTexts): one written now, the caller holding the audio lock;
  // every one written now, the lock taken here; the marked ones written when the lock is free
  // at once (or, with wait, after waiting for it).
  void WriteParameterText(int32_t index);
  void WriteAllParameterTexts();
  void WriteStaleParameterTexts(bool wait);

  bool m_resumePending = false;
  bool m_allSoundOffPending = false;
  std::atomic<std::thread::id> m_parameterSetThread{};  // thread inside a guarded parameter set
  bool m_lastPlaying = false;
  double m_lastSampleRate = 0.0;
  double m_lastTempo = 0.0;
  // The count of playback changes this engine's listeners were told of (under the audio lock).
  uint64_t m_playbackSeen = UINT64_MAX;
  std::atomic<bool> m_muted{false};
  int16_t m_numProgramsStored = 0;
  int16_t m_numParamsStored = 0;
  CString m_effectName;
  CString m_vendorName;
  int32_t m_category = 1;
  int32_t m_latency = 0;
  int32_t m_vendorVersion = 0;
  CPluginHeader m_header;
  std::unique_ptr<IVst2Engine> m_pEngine;
  // The engine's audio lock (the process-wide one without an engine): this instance's blocks and
  // the host's calls that must exclude them.
  CMutex* m_audioLock = nullptr;
  EmbeddedDllMap m_payloadLibraries;
  // What the host reaches directly once the schematic is loaded: the preset manager for
  // parameters, programs and chunks, and the part of the engine that renders audio blocks.
  IVst2PresetManager* m_presets = nullptr;
  IVstBlockProcessor* m_audio = nullptr;
  // The parameters' display texts, written where their values change (host parameter and
  // program changes, chunks, the schematic's automation, display updates), so that the host's
  // GUI thread reads them without pulling them through the schematic under the audio lock.
  CParameterTexts m_parameterTexts;
  // The thread of the last audio block; host calls made on it never wait for the UI thread.
  std::atomic<std::thread::id> m_audioThread{};
  CHostCallQueue m_hostCalls;
  char m_hostProduct[kVstMaxProductStrLen + 1] = {};
  Vst2HostPins m_pins;
  std::deque<VstMidiEvent> m_midiInQueue;  // audio thread only
  std::mutex m_midiOutLock;
  std::vector<VstMidiEvent> m_midiOutQueue;  // any thread, under m_midiOutLock
  std::vector<VstMidiEvent> m_sentEvents;    // the copies handed to the host at the last send
  std::vector<uint8_t> m_sentBlock;          // the VstEvents block of the last send
  VstSpeakerArrangement m_inputArrangement{};
  VstSpeakerArrangement m_outputArrangement{};
  // Channel pointers of the current block.
  std::vector<float*> m_inputPointers;
  std::vector<float*> m_outputPointers;
  std::vector<float> m_scratchIn;
  std::vector<float> m_scratchOut;
  int32_t m_engineChannels = 0;   // output channels the engine writes
  int32_t m_hostChannels = 0;     // output channels the host gave
};
