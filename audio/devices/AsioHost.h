#pragma once
// The process-wide ASIO host: the installed drivers (CAsioDriverList) and the one open driver
// (CAsioHost) that serves the engine running ASIO. The driver's buffer switch converts its
// half-buffers to float channel buffers, runs the engine's ASIO block and converts back.
#include <atomic>
#include <memory>
#include <vector>

#include "engine/runtime/AudioOutputProcessing.h"
#include "platform/audiodev/AsioDriver.h"
#include "platform/mfc/CString.h"

class IEngineAudio;

class CAsioDriverList {
 public:
  enum Error { kOk = 0, kNullPointer = -5001, kAlreadyOpen = -5002, kNoSuchDriver = -5003, kCreateFailed = -5004 };

  int Count() const;
  int OpenDriver(int index, IAsioDriver** driver);
  int CloseDriver(int index);
  // Copies the name; one that does not fit is cut to size - 4 characters and "...".
  int GetDriverName(int index, char* buffer, int size) const;

 private:
  std::vector<std::unique_ptr<IAsioDriver>> m_open;
};

class CAsioHost : public IAsioBackend {
 public:
  static constexpr int kMaxChannels = 32;
  // The components' channel buffers hold this many frames; larger blocks are refused at open.
  static constexpr int kMaxBlockFrames = 32768;
  static constexpr int kResetCommand = 2011;

  static CAsioHost& Instance();

  void GetDriverNames(std::vector<CString>& names);
  // Opens the driver for the engine (false after a failure, which has been reported).
  bool OpenDriver(int driverIndex, void* systemHandle);
  bool StartDriver();
  void Close();
  void Pause();
  void Resume();
  int GetInputCount() const { return m_driver ? m_inputs : 0; }
  int GetOutputCount() const { return m_driver ? m_outputs : 0; }
  CString GetInputChannelName(int channel) { return ChannelName(channel, true); }
  CString GetOutputChannelName(int channel) { return ChannelName(channel, false); }
  void ShowControlPanel();
  int GetOpenIndex() const { return m_openIndex; }
  int GetPauseCount() const { return m_pause; }
  CAsioDriverList& Drivers() { return m_list; }

  // The engine whose schematic window last took the keyboard focus runs the driver: the previous
  // owner's ASIO stops and the new owner's starts (the start checks for a selected, allowed
  // driver). A null engine or the owner itself changes nothing.
  void SetOwnerEngine(IEngineAudio* engine);
  // An engine going away is no longer remembered as the owner; nothing is stopped.
  void ForgetOwnerEngine(IEngineAudio* engine);
  IEngineAudio* GetOwnerEngine() const { return m_owner; }

  // IAsioBackend (the engine's view)
  void Open(int driverIndex, void* parentWindow) override { OpenDriver(driverIndex, parentWindow); }
  void Start() override { StartDriver(); }
  void Stop() override { Close(); }
  bool SetSampleRate(int rate) override;
  float GetSampleRate() override { return static_cast<float>(m_sampleRate); }
  void Hold() override { Pause(); }
  void Release() override { Resume(); }
  void ReleaseEngine(void* engine) override;
  int GetBufferGranularity() override { return m_granularity; }
  int GetMaxBufferSize() override { return m_maxSize; }
  int GetMinBufferSize() override { return m_minSize; }
  int GetPreferredBufferSize() override { return m_preferred; }

  // Driver callbacks.
  static void BufferSwitch(int index, bool directProcess);
  static long AsioMessage(long selector, long value, void* message, double* opt);

 private:
  CAsioHost() = default;
  bool CreateBuffers();
  void DisposeBuffers();
  CString ChannelName(int channel, bool input);
  void SwitchBuffers(int index);
  void PostReset();
  void StopDriver();

  CAsioDriverList m_list;
  int m_openIndex = -1;
  void* m_systemHandle = nullptr;
  IAsioDriver* m_driver = nullptr;
  int m_minSize = 0, m_maxSize = 0, m_preferred = 0, m_granularity = 0;
  double m_sampleRate = 0;
  int m_inputs = 0, m_outputs = 0;
  std::vector<float> m_floatStorage;
  float* m_inputBuffers[kMaxChannels] = {};
  float* m_outputBuffers[kMaxChannels] = {};
  asio::BufferInfo m_bufferInfos[2 * kMaxChannels];
  asio::ChannelInfo m_channelInfos[2 * kMaxChannels];
  asio::Callbacks m_callbacks;
  int m_pause = 0;
  IEngineAudio* m_owner = nullptr;
  // Set while the driver is being stopped: its thread then skips the engine's block.
  std::atomic<bool> m_stopping{false};
};
