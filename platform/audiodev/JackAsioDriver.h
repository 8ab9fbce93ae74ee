#pragma once
// The "JACK" ASIO-shaped driver: a JACK client "tarnwick" with ports in_1, in_2, out_1, out_2 of
// 32-bit float samples. It never starts a server (JackNoStartServer); the server is the one named
// by JACK_DEFAULT_SERVER, else the default one. The preferred block is the server's buffer size,
// the only rate is the server's, and a change of the server's buffer size is a reset request.
#include <atomic>
#include <vector>

#include "platform/audiodev/AsioDriver.h"

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

class CJackAsioDriver : public IAsioDriver {
 public:
  static constexpr int kChannels = 2;

  CJackAsioDriver() = default;
  ~CJackAsioDriver() override;

  bool Init(void* systemHandle) override;
  int Start() override;
  int Stop() override;
  int GetChannels(int* inputs, int* outputs) override;
  int GetBufferSize(int* minimum, int* maximum, int* preferred, int* granularity) override;
  int GetSampleRate(double* rate) override;
  int SetSampleRate(double rate) override;
  int GetChannelInfo(asio::ChannelInfo* info) override;
  int CreateBuffers(asio::BufferInfo* infos, int count, int bufferSize, const asio::Callbacks* callbacks) override;
  int DisposeBuffers() override;
  int ControlPanel() override { return asio::ASE_NotPresent; }
  int OutputReady() override { return asio::ASE_OK; }

 private:
  static int OnProcess(unsigned frames, void* self);
  static int OnBufferSize(unsigned frames, void* self);
  int Process(unsigned frames);

  jack_client_t* m_client = nullptr;
  jack_port_t* m_inputs[kChannels] = {};
  jack_port_t* m_outputs[kChannels] = {};
  // One record per created buffer: the JACK port and its two halves.
  struct SBuffer {
    jack_port_t* port;
    bool isInput;
    float* halves[2];
  };
  std::vector<SBuffer> m_buffers;
  std::vector<float> m_storage;
  asio::Callbacks m_callbacks;
  int m_bufferSize = 0;
  int m_half = 0;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_created{false};
};
