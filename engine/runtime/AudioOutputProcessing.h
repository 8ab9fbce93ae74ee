#pragma once
// What the engine uses of the audio subsystem's output stages, device components, VST stream
// components and device back ends. The audio subsystem implements these; the engine only drives
// them.
#include <cstdint>

#include "engine/core/ProtocolTypes.h"
#include "platform/mfc/CString.h"

class CMonoSoundProcess;

// The output stage of an audio output component: runs the compiled stream code frame by frame.
class IAudioOutputProcessing {
 public:
  virtual ~IAudioOutputProcessing() = default;
  virtual CMonoSoundProcess* GetSoundProcess() = 0;
  virtual bool IsReady() = 0;
  // Allocates offsets, makes a new main sound process, compiles and initialises (stamp = the
  // engine's current TriggerId counter), then runs the initialisation code once.
  virtual void CompileAndInit() = 0;
  virtual void InitData(TriggerId stamp) = 0;
  virtual int64_t GetSamplePosition() = 0;
  virtual void RunInitCode() = 0;
  virtual void RunFrames(int first, int count, int channels) = 0;
  // The host's play position in samples and the quarter notes per sample, given by the plug-in
  // shell at the start of each block; the stage advances them while the host plays.
  virtual void SetHostTime(int64_t samplePosition, double quarterNotesPerSample) {
    (void)samplePosition, (void)quarterNotesPerSample;
  }
};

// An ASIO or DirectSound device component (an option selector whose index is the device).
class IAudioDeviceComponent {
 public:
  virtual ~IAudioDeviceComponent() = default;
  virtual int GetSelectedIndex() = 0;  // -1 for none
  virtual IAudioOutputProcessing* GetOutputStage() { return nullptr; }
  virtual void OnDeviceOpened(int index) { (void)index; }
  virtual void OnDeviceClosed() {}
  // Fires the component's first output with the given id (its status).
  virtual void FireStatus(TriggerId id) { (void)id; }
  // ASIO input: takes the driver's input buffers. DirectSound input: converts 16-bit samples.
  virtual void TakeInputBuffers(float** buffers, int frames, int channels) { (void)buffers, (void)frames, (void)channels; }
  virtual void ConvertInputSamples(const int16_t* samples, int frames) { (void)samples, (void)frames; }
};

// A plug-in audio component whose channels are connectors of its own.
class IVstChannelComponent {
 public:
  virtual ~IVstChannelComponent() = default;
  virtual CInst* AsInst() = 0;
  // Appends a Mono connector (an output of the input component, an input of the output
  // component) named after the channel; returns its index.
  virtual int AppendChannel(const CString& name) = 0;
};

// The plug-in's audio input component (type 207).
class IVstStreamInput : public virtual IVstChannelComponent {
 public:
  virtual void SetBlock(float** inputs, int first, int count) = 0;
  virtual void SetHostInputChannels(int count) = 0;
};

// The plug-in's audio output component (type 332): its input connectors are its channels.
class IVstStreamOutput : public virtual IVstChannelComponent {
 public:
  virtual int GetChannelCount() = 0;
  virtual IAudioOutputProcessing* GetOutputStage() = 0;
  virtual void SetOutputs(float** outputs, bool replacing) = 0;
};

// The process-wide ASIO back end.
class IAsioBackend {
 public:
  virtual ~IAsioBackend() = default;
  virtual void Open(int driverIndex, void* parentWindow) = 0;  // reports its own failures
  virtual void Start() = 0;
  virtual void Stop() = 0;  // stops and releases the driver
  virtual bool SetSampleRate(int rate) = 0;
  virtual float GetSampleRate() = 0;
  virtual void Hold() = 0;     // the first hold stops the driver
  virtual void Release() = 0;  // the last release restarts it
  virtual void ReleaseEngine(void* engine) = 0;
  virtual int GetBufferGranularity() = 0;
  virtual int GetMaxBufferSize() = 0;
  virtual int GetMinBufferSize() = 0;
  virtual int GetPreferredBufferSize() = 0;
};

// The process-wide DirectSound back end.
class IDirectSoundBackend {
 public:
  virtual ~IDirectSoundBackend() = default;
  virtual bool Start(int inputIndex, int outputIndex, int sampleRate) = 0;
  virtual void Stop() = 0;
  virtual float GetSampleRate() = 0;  // 0 without a stream
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void ReleaseEngine(void* engine) = 0;
  // The engine whose blocks the stream runs (told before Start).
  virtual void SetEngine(class IDirectSoundEngine* engine) { (void)engine; }
};

// Installed by the audio subsystem; null until then (the engine then starts no device).
IAsioBackend* GetAsioBackend();
IAsioBackend* SetAsioBackend(IAsioBackend* backend);
IDirectSoundBackend* GetDirectSoundBackend();
IDirectSoundBackend* SetDirectSoundBackend(IDirectSoundBackend* backend);
