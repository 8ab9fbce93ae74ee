#pragma once
// The engine's side of audio: one audio block for the host, an ASIO driver or DirectSound; when
// the compiled stream code is rebuilt; how bulk edits suspend and resume audio; the engine's own
// audio devices, its sample rate and the crash report of generated code.
#include <atomic>
#include <cstdint>
#include <vector>

#include "asm/run/CodeFaultRecord.h"
#include "engine/core/EngineAudio.h"
#include "engine/runtime/AudioOutputProcessing.h"
#include "engine/runtime/CpuLoadMeter.h"
#include "engine/runtime/VstBlockProcessor.h"
#include "engine/core/Listeners.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Locks.h"

// What the audio operations need of their engine.
class ISynthAudioHost {
 public:
  virtual ~ISynthAudioHost() = default;
  // Counters
  virtual int GetMuteCounter() = 0;
  virtual void RaiseMute() = 0;
  virtual void LowerMute() = 0;
  virtual void RaiseSuspend() = 0;
  virtual void LowerSuspend() = 0;
  virtual TriggerId GetTriggerCounter() = 0;
  virtual TriggerId NextTriggerId() = 0;
  virtual CMutex& GetDeviceMutex() = 0;
  // The engine's audio lock, held around its blocks, compilation and code swaps.
  virtual CMutex& GetAudioLock() { return GlobalAudioLock(); }
  // Registries
  virtual const std::vector<IStreamEndPoint*>& GetStreamEndPoints() = 0;
  virtual const std::vector<IBufferedInput*>& GetBufferedInputs() = 0;
  virtual void NotifyPreCompileListeners() = 0;
  virtual void NotifyAudioDriverStateChanged() = 0;
  virtual void NotifySampleRateListeners() = 0;
  virtual void NotifyPlayStateListeners() = 0;
  // The all-sound-off latch (kept by the run-time context).
  virtual bool IsSoundOffLatched() = 0;
  virtual void SetSoundOffLatch(bool latched) = 0;
  // Poly sections
  virtual void ClearPolyVoices() = 0;
  virtual void RebuildPolySections(TriggerId stamp) = 0;
  virtual void RecompilePolySections(TriggerId stamp) = 0;
  // Timed-event queue (host blocks run it directly, see CSynthAudio::SetTimedEventQueue)
  virtual void RunForAsioBlock(float** outputs, int count, int channels) = 0;
  virtual void RunForDirectSoundBlock(int16_t* buffer, int count) = 0;
  virtual void SetAudioDriven(bool driven) = 0;
  // Sequencer
  virtual void SequencerBeginBlock(int frames) = 0;
  virtual void SequencerPlayTracks() = 0;
  virtual void SequencerRecordTracks() = 0;
  virtual void SequencerEndBlock() = 0;
  virtual void SequencerSetSampleRate(double rate) = 0;
  // Schematic, host and editor
  virtual void UpdateWirelessReceivers() = 0;
  // Children of the current module get OnRecompileRequest; preset managers re-read their inputs.
  virtual void NotifyChildrenOfRecompile() = 0;
  // The component of the active output stage gets L2R_ReLink(stamp, 0).
  virtual void ReLinkOutputComponent(IAudioOutputProcessing* stage, TriggerId stamp) = 0;
  virtual void RefreshSchematicView() = 0;
  virtual void HostUpdateDisplay() = 0;
  virtual void HostMute(bool mute) = 0;
};

class CTimedEventQueue;

// The engine's buffered-input and end-point lists as one block path walks them: the lists change
// under the audio lock, so a path copies them under it and calls the entries outside it. The
// copies keep their capacity, so a refresh allocates only when a list has grown past it.
class CBlockListCopies {
 public:
  CBlockListCopies();
  // Under the audio lock.
  const std::vector<IBufferedInput*>& TakeBufferedInputs(ISynthAudioHost& host);
  const std::vector<IStreamEndPoint*>& TakeEndPoints(ISynthAudioHost& host);

 private:
  std::vector<IBufferedInput*> m_buffered;
  std::vector<IStreamEndPoint*> m_endPoints;
};

class CSynthAudio : public IVstBlockProcessor, public IDirectSoundEngine {
 public:
  static constexpr float kDefaultSampleRate = 44100.0f;

  explicit CSynthAudio(ISynthAudioHost* host) : m_host(host) {}
  ~CSynthAudio() override;
  // The engine's timed-event queue, which slices host blocks at their events (null: none).
  void SetTimedEventQueue(CTimedEventQueue* queue) { m_queue = queue; }

  // Components (each sets and clears its own pointer)
  void SetVstInput(IVstStreamInput* input);
  void ClearVstInput(IVstStreamInput* input);
  void SetVstOutput(IVstStreamOutput* output);
  void ClearVstOutput(IVstStreamOutput* output);
  IVstStreamInput* GetVstInput() const { return m_vstInput; }
  IVstStreamOutput* GetVstOutput() const { return m_vstOutput; }
  int GetVstOutputChannelCount() const { return m_vstOutput ? m_vstOutput->GetChannelCount() : 0; }
  void SetHostInputChannels(int count);
  void SetAsioInput(IAudioDeviceComponent* c) { m_asioIn = c; }
  void SetAsioOutput(IAudioDeviceComponent* c) { m_asioOut = c; }
  void SetDirectSoundInput(IAudioDeviceComponent* c) { m_dsIn = c; }
  void SetDirectSoundOutput(IAudioDeviceComponent* c) { m_dsOut = c; }
  IAudioDeviceComponent* GetAsioInput() const { return m_asioIn; }
  IAudioDeviceComponent* GetAsioOutput() const { return m_asioOut; }
  IAudioDeviceComponent* GetDirectSoundInput() const { return m_dsIn; }
  IAudioDeviceComponent* GetDirectSoundOutput() const { return m_dsOut; }

  // Blocks (audio thread). A host block runs the queue itself, which renders through RenderHostFrames.
  // Buffered inputs take at most kMaxPieceFrames frames per call: longer host blocks run in pieces.
  static constexpr int kMaxPieceFrames = 8192;
  void ProcessVstBlock(float** inputs, float** outputs, int first, int count, bool replacing) override;
  void ProcessDirectSoundBlock(int16_t* buffer, int count) override;
  void CaptureDirectSoundInput(const int16_t* samples, int count) override;
  CMutex& GetBlockLock() override { return m_host->GetAudioLock(); }
  void RenderHostFrames(float** outputs, int first, int count, bool replacing);
  void ProcessAsio(float** inputs, float** outputs, int count, int inChannels, int outChannels);

  // Compilation and updates
  IAudioOutputProcessing* GetActiveAudioOutput() const;
  CMonoSoundProcess* GetActiveSoundProcess() const;
  int64_t GetSamplePosition() const;
  void CompileAndInitStreams();
  void ClearAudio();
  void RequestRecompile(bool full, bool updateWireless, bool notifyChildren);
  void ReLinkStreams(TriggerId stamp);
  void BeginUpdate(bool recompileAfterwards, bool stopAudio, bool clearVoices);
  void EndUpdate(bool recompile, bool stopAudio, bool repaint, bool fullCompile);
  bool AllSoundOff();
  void ClearSoundOffLatch() { m_host->SetSoundOffLatch(false); }
  bool IsCompiled() const { return m_compiled; }
  bool IsCompileHeld() const { return m_holdCompile; }
  // Lets compilation run again inside a bulk update (reactions to a program change); the
  // caller holds the audio lock.
  void ClearUpdateHold() { m_holdCompile = false; }
  int GetUpdatesWithoutRecompile() const { return m_updatesWithoutRecompile; }
  int GetCompileCount() const { return m_compileCount; }

  // Devices, sample rate, crash report (main thread)
  bool HasAsioDriverSelected() const;
  bool HasDirectSoundDeviceSelected() const;
  int GetAsioDriverIndex() const;
  int GetDirectSoundInputIndex() const;
  int GetDirectSoundOutputIndex() const;
  bool IsAudioActive() const;
  void StartAsio(bool requestedByInput);
  void StopAsio(bool resetSelections);
  void StartDirectSound();
  void StopDirectSound(bool resetSelections);
  float GetSampleRate() const { return m_sampleRate; }
  bool SetSampleRate(float rate, bool force);
  void UpdateSampleRate(bool force);
  void ReportStreamCodeCrash();
  const CString& GetCrashText() const { return m_crashText; }
  // This engine's record of a fault in its generated code: while it holds one, the engine's code
  // is skipped and its outputs are silent; other engines in the process keep running.
  SCodeFaultRecord* GetCodeFaultRecord() { return &m_faultRecord; }
  // Audio starts again (a device starts, the host resumes): the record is cleared.
  void ClearCodeFault();
  // Releases the device back ends when they serve this engine (the engine is going).
  void ReleaseDevices();

  CCpuLoadMeter& GetCpuLoadMeter() { return m_cpuLoad; }

 private:
  bool DevicesAllowed() const;
  void ZeroVstOutputs(float** outputs, int first, int count, int channels);
  void ProcessVstPiece(float** inputs, float** outputs, int first, int count, bool replacing);
  void MeasureBlock(int64_t startNs, int count);
  // The device thread's copies of the engine's lists, refreshed under the audio lock.
  const std::vector<IBufferedInput*>& TakeDeviceBufferedInputs();
  const std::vector<IStreamEndPoint*>& TakeDeviceEndPoints();

  ISynthAudioHost* m_host;
  CTimedEventQueue* m_queue = nullptr;
  // One set for the host's audio thread, one for the device thread (ASIO or DirectSound).
  CBlockListCopies m_vstLists;
  CBlockListCopies m_deviceLists;
  IVstStreamInput* m_vstInput = nullptr;
  IVstStreamOutput* m_vstOutput = nullptr;
  IAudioDeviceComponent* m_asioIn = nullptr;
  IAudioDeviceComponent* m_asioOut = nullptr;
  IAudioDeviceComponent* m_dsIn = nullptr;
  IAudioDeviceComponent* m_dsOut = nullptr;
  // Set on the UI thread when a device or the host changes it, read by every block on the audio
  // or device thread.
  std::atomic<float> m_sampleRate{kDefaultSampleRate};
  CString m_crashText;
  SCodeFaultRecord m_faultRecord;
  CCpuLoadMeter m_cpuLoad;
  bool m_compiled = false;
  bool m_holdCompile = false;
  bool m_holdRecompile = false;
  int m_updatesWithoutRecompile = 0;
  int m_compileCount = 0;
  // Bulk updates that suspended the device back ends and have not resumed them yet.
  int m_devicesSuspended = 0;
};
