#pragma once
// The process-wide DirectSound back end: the playback and capture devices of the device layer in
// one list (playback first), and one duplex stream of 16-bit stereo frames in blocks of 256 that a
// periodic timer keeps fed, handing each block to the engine running DirectSound.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/runtime/AudioOutputProcessing.h"
#include "platform/audiodev/DsDeviceLayer.h"
#include "platform/mfc/CString.h"

class IDirectSoundEngine;
class IEngineAudio;

struct DirectSoundDeviceInfo {
  SDsDeviceDesc device;
  bool hasGuid = true;  // false for the system's primary device
  CString name;
  int maxInputChannels = 0;
  int maxOutputChannels = 0;
  int nativeSampleFormat = 2;
};

// input samples, output samples, frames, user value → 0 to go on
using DirectSoundCallback = int (*)(const int16_t* input, int16_t* output, int frames, void* user);

struct CDirectSoundStream;

class CDirectSound : public IDirectSoundBackend {
 public:
  enum Error {
    kNoError = 0,
    kHostError = -10000,
    kInvalidChannelCount = -9999,
    kInvalidSampleRate = -9998,
    kInvalidDevice = -9997,
    kInvalidFlag = -9996,
    kSampleFormatNotSupported = -9995,
    kInsufficientMemory = -9993,
    kBufferTooBig = -9992,
    kBufferTooSmall = -9991,
    kNullCallback = -9990,
    kBadStreamPtr = -9989,
    kInternalError = -9987,
  };
  static constexpr int kFramesPerBuffer = 256;
  static constexpr int kSampleFormat16 = 2;
  static constexpr uint32_t kStreamMagic = 0x18273645;
  static constexpr int kStopWaitMs = 5000;

  static CDirectSound& Instance();

  // IDirectSoundBackend (the engine's view)
  bool Start(int inputId, int outputId, int sampleRate) override;
  void Stop() override;
  float GetSampleRate() override;
  void Pause() override;
  void Resume() override;
  void ReleaseEngine(void* engine) override;
  void SetEngine(IDirectSoundEngine* engine) override { m_engine.store(engine); }
  bool IsOpen() const { return m_open; }
  int GetPauseCount() const { return m_pause.load(); }

  // The engine whose schematic window last took the keyboard focus runs DirectSound: the previous
  // owner's stops, and the new owner's starts unless it has no device selected; with no previous
  // owner it starts directly. A null engine or the owner itself changes nothing.
  void SetOwnerEngine(IEngineAudio* engine);
  // An engine going away is no longer remembered as the owner; nothing is stopped.
  void ForgetOwnerEngine(IEngineAudio* engine);
  IEngineAudio* GetOwnerEngine() const { return m_owner; }

  // Device list
  void GetInputDeviceNames(std::vector<CString>& names, std::vector<int>& ids);
  void GetOutputDeviceNames(std::vector<CString>& names, std::vector<int>& ids);
  int CountDevices();
  const DirectSoundDeviceInfo* GetDeviceInfo(int id);
  int GetDefaultInputDevice();
  int GetDefaultOutputDevice();
  int Initialize();
  void Terminate();

  // Stream
  int OpenStream(CDirectSoundStream** stream, int inputDevice, int inputChannels, int inputFormat, void* inputDriverData,
                 int outputDevice, int outputChannels, int outputFormat, void* outputDriverData, double sampleRate,
                 int framesPerBuffer, int numberOfBuffers, unsigned flags, DirectSoundCallback callback, void* user);
  int StartStream(CDirectSoundStream* stream);
  int StopStream(CDirectSoundStream* stream);
  int CloseStream(CDirectSoundStream* stream);
  // Buffers of the open stream (0 without one) and its timer period in ms.
  static int GetBufferCount(const CDirectSoundStream* stream);
  static int GetTimerPeriod(const CDirectSoundStream* stream);
  static double GetFrameCount(const CDirectSoundStream* stream);

  // The engine's callback.
  static int StreamCallback(const int16_t* input, int16_t* output, int frames, void* user);

 private:
  CDirectSound() = default;
  int BuildDeviceList();
  void EnsureDeviceList();
  int OpenDevices(CDirectSoundStream* s);
  int ServicePass(CDirectSoundStream* s);
  bool TimerTick(CDirectSoundStream* s);
  int EngineCallback(const int16_t* input, int16_t* output, int frames);

  std::vector<DirectSoundDeviceInfo> m_devices;
  bool m_listBuilt = false;
  int m_defaultInput = -1;
  int m_defaultOutput = -1;
  int m_useCount = 0;
  CDirectSoundStream* m_stream = nullptr;
  bool m_open = false;
  std::atomic<int> m_pause{0};
  std::atomic<IDirectSoundEngine*> m_engine{nullptr};
  IEngineAudio* m_owner = nullptr;  // UI thread only
};
