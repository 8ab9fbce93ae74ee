#pragma once
// An ASIO-shaped driver switched by hand: the test sets its channels, block size, rate, sample
// types and the call that fails, and runs buffer switches itself.
#include <memory>
#include <string>
#include <vector>

#include "platform/audiodev/AsioDriver.h"

struct SFakeAsioState {
  int inputs = 2;
  int outputs = 2;
  int preferred = 64;
  double rate = 44100.0;
  std::vector<int> inputTypes;   // per channel; missing entries are Float32LSB
  std::vector<int> outputTypes;
  std::string failAt;            // "init", "channels", "buffersize", "samplerate", "create", "start", "setrate"
  // Observations.
  int alive = 0;
  int created = 0;
  int inits = 0;
  int starts = 0;
  int stops = 0;
  int createCount = -1;  // the count given to CreateBuffers
  int panels = 0;        // control panels shown
  bool running = false;
  asio::Callbacks callbacks;
  std::vector<asio::BufferInfo> buffers;
  std::vector<std::vector<uint8_t>> storage;  // two halves per buffer record
};

class CFakeAsioDriver : public IAsioDriver {
 public:
  explicit CFakeAsioDriver(std::shared_ptr<SFakeAsioState> state);
  ~CFakeAsioDriver() override;
  bool Init(void*) override;
  int Start() override;
  int Stop() override;
  int GetChannels(int* inputs, int* outputs) override;
  int GetBufferSize(int* minimum, int* maximum, int* preferred, int* granularity) override;
  int GetSampleRate(double* rate) override;
  int SetSampleRate(double rate) override;
  int GetChannelInfo(asio::ChannelInfo* info) override;
  int CreateBuffers(asio::BufferInfo* infos, int count, int bufferSize, const asio::Callbacks* callbacks) override;
  int DisposeBuffers() override;
  int ControlPanel() override {
    ++m_state->panels;
    return 0;
  }
  int OutputReady() override { return 0; }

 private:
  std::shared_ptr<SFakeAsioState> m_state;
};

// Installs a fake driver under name; returns its state.
std::shared_ptr<SFakeAsioState> InstallFakeAsioDriver(const std::string& name);
