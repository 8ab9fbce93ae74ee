#pragma once
// What audio components need of their engine's audio (the audio devices and the plug-in's stream
// components, compiling and relinking the streams, the poly sections) and of its MIDI ports, and
// the process-wide ASIO bindings the device back ends serve. The engine hands both services out
// through IEngineServices; an engine without them returns null.
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/ProtocolTypes.h"
#include "platform/mfc/CString.h"

class CCpuLoadMeter;
class CInstVoicesToPoly;
class CMidiMessage;
class CMonoSoundProcess;
class IAudioDeviceComponent;
class IMidiInputListener;
class IMidiOutputListener;
class IVstStreamInput;
class IVstStreamOutput;

class IEngineAudio {
 public:
  virtual ~IEngineAudio() = default;

  // The plug-in's stream components (each sets and clears its own pointer).
  virtual void SetVstInput(IVstStreamInput* input) = 0;
  virtual void ClearVstInput(IVstStreamInput* input) = 0;
  virtual void SetVstOutput(IVstStreamOutput* output) = 0;
  virtual void ClearVstOutput(IVstStreamOutput* output) = 0;

  // Compiling and relinking the streams.
  virtual void CompileAndInitStreams() = 0;
  virtual void RequestRecompile(bool full, bool updateWireless, bool notifyChildren) = 0;
  virtual void ReLinkStreams(TriggerId stamp) = 0;
  // The output stage's own sound process (null before the first compile) and sample position.
  virtual CMonoSoundProcess* GetActiveSoundProcess() = 0;
  virtual int64_t GetSamplePosition() const = 0;

  // The device components; the ASIO and DirectSound setters are called under the audio lock.
  virtual void SetAsioInput(IAudioDeviceComponent* c) = 0;
  virtual void SetAsioOutput(IAudioDeviceComponent* c) = 0;
  virtual void SetDirectSoundInput(IAudioDeviceComponent* c) = 0;
  virtual void SetDirectSoundOutput(IAudioDeviceComponent* c) = 0;
  virtual IAudioDeviceComponent* GetAsioInput() const = 0;
  virtual IAudioDeviceComponent* GetAsioOutput() const = 0;
  virtual IAudioDeviceComponent* GetDirectSoundInput() const = 0;
  virtual IAudioDeviceComponent* GetDirectSoundOutput() const = 0;
  // True while the ASIO driver runs this engine's blocks.
  virtual bool IsAsioEngine() const = 0;

  // Starting and stopping the devices, their indexes.
  virtual bool HasAsioDriverSelected() const = 0;
  virtual bool HasDirectSoundDeviceSelected() const = 0;
  virtual int GetAsioDriverIndex() const = 0;
  virtual int GetDirectSoundInputIndex() const = 0;
  virtual int GetDirectSoundOutputIndex() const = 0;
  virtual bool IsAudioActive() const = 0;
  virtual void StartAsio(bool requestedByInput) = 0;
  virtual void StopAsio(bool resetSelections) = 0;
  virtual void StartDirectSound() = 0;
  virtual void StopDirectSound(bool resetSelections) = 0;
  // OnAudioDeviceListChanged on each device listener; the last result (0 when there is none).
  virtual int NotifyAudioDeviceListeners() = 0;

  // The devices' sample rate (false when the rate was not taken), the crash report of the
  // generated code (empty without one) and the CPU load meter.
  virtual float GetSampleRate() const = 0;
  virtual bool SetSampleRate(float rate, bool force) = 0;
  virtual void UpdateSampleRate(bool force) = 0;
  virtual const CString& GetCrashText() const = 0;
  virtual CCpuLoadMeter& GetCpuLoadMeter() = 0;

  // Poly sections and the all-sound-off latch their voice allocators clear.
  virtual void AddVoicesToPoly(CInstVoicesToPoly* section) = 0;
  virtual void RemoveVoicesToPoly(CInstVoicesToPoly* section) = 0;
  virtual const std::set<CInstVoicesToPoly*>& GetPolySections() const = 0;
  virtual void ClearSoundOffLatch() = 0;
};

// The engine's MIDI ports (each port held by at most one listener) and the plug-in's MIDI output.
class IEngineMidiPorts {
 public:
  virtual ~IEngineMidiPorts() = default;
  virtual int GetInputCount() const = 0;
  virtual int GetOutputCount() const = 0;
  virtual bool OpenMidiInput(int port, IMidiInputListener* listener) = 0;
  virtual bool DetachMidiInput(int port, IMidiInputListener* listener) = 0;
  virtual bool RemoveMidiInputListener(IMidiInputListener* listener) = 0;
  virtual bool IsMidiInputFree(int port) const = 0;
  virtual void GetMidiInputNames(std::vector<CString>& names) const = 0;
  virtual bool OpenMidiOutput(int port, IMidiOutputListener* listener) = 0;
  virtual bool SendMidiOutput(int port, CMidiMessage* message) = 0;
  virtual bool DetachMidiOutput(int port, IMidiOutputListener* listener) = 0;
  virtual bool RemoveMidiOutputListener(IMidiOutputListener* listener) = 0;
  virtual bool IsMidiOutputFree(int port) const = 0;
  virtual void GetMidiOutputNames(std::vector<CString>& names) const = 0;
  // The plug-in's MIDI output component leaving, and a message for the host (nothing without a
  // plug-in).
  virtual void ForgetVstMidiOutput(CInst* component) = 0;
  virtual void SendVstMidiEvent(const CMidiMessage& message) = 0;
};

// Both null for a null engine or an engine without them.
inline IEngineAudio* GetEngineAudio(IEngineServices* engine) { return engine ? engine->GetAudioServices() : nullptr; }
inline IEngineMidiPorts* GetEngineMidiPorts(IEngineServices* engine) {
  return engine ? engine->GetMidiPortServices() : nullptr;
}

// Process-wide ASIO bindings: the components and engine the running driver serves.
struct SAsioBindings {
  IAudioDeviceComponent* input = nullptr;
  IAudioDeviceComponent* output = nullptr;
  class CSynthAudio* engine = nullptr;
};
SAsioBindings& AsioBindings();
// The running ASIO driver's buffer sizes; 0 while ASIO does not run.
int GetAsioBufferGranularity();
int GetAsioMaxBufferSize();
int GetAsioMinBufferSize();
int GetAsioPreferredBufferSize();

// The ASIO buffer switch: one block for the bound engine.
void ProcessAsioBlock(float** inputs, float** outputs, int count, int inChannels, int outChannels);
// The audio lock of the engine ASIO feeds, null while none is bound; read under the process-wide
// audio lock.
CMutex* AsioEngineBlockLock();

// The engine a DirectSound stream runs: the stream's thread hands it each block.
class IDirectSoundEngine {
 public:
  virtual ~IDirectSoundEngine() = default;
  virtual void CaptureDirectSoundInput(const int16_t* samples, int count) = 0;
  virtual void ProcessDirectSoundBlock(int16_t* buffer, int count) = 0;
  // The engine's audio lock, which the stream's thread takes around each block.
  virtual CMutex& GetBlockLock() = 0;
};
