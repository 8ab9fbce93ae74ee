#pragma once
// The ASIO-shaped driver interface: the operations a host calls on a driver, in the order of the
// driver interface's slots, with ASIO's public error codes, sample types, message selectors and
// the records a driver fills. A driver reports blocks through the host's callbacks record; each
// channel has two half-buffers of the preferred size, and the buffer-switch index names the half
// the host reads from and writes to.
#include <cstdint>

namespace asio {

// Error codes (0 is success).
enum Error : int {
  ASE_OK = 0,
  ASE_SUCCESS = 0x3f4847a0,
  ASE_NotPresent = -1000,
  ASE_HWMalfunction = -999,
  ASE_InvalidParameter = -998,
  ASE_InvalidMode = -997,
  ASE_SPNotAdvancing = -996,
  ASE_NoClock = -995,
  ASE_NoMemory = -994,
};

// Sample types (ASIO's numbering).
enum SampleType : int {
  ST_Int16MSB = 0, ST_Int24MSB = 1, ST_Int32MSB = 2, ST_Float32MSB = 3, ST_Float64MSB = 4,
  ST_Int32MSB16 = 8, ST_Int32MSB18 = 9, ST_Int32MSB20 = 10, ST_Int32MSB24 = 11,
  ST_Int16LSB = 16, ST_Int24LSB = 17, ST_Int32LSB = 18, ST_Float32LSB = 19, ST_Float64LSB = 20,
  ST_Int32LSB16 = 24, ST_Int32LSB18 = 25, ST_Int32LSB20 = 26, ST_Int32LSB24 = 27,
};

// Selectors of the host's message callback.
enum MessageSelector : int {
  kSelectorSupported = 1,
  kEngineVersion = 2,
  kResetRequest = 3,
  kBufferSizeChange = 4,
  kResyncRequest = 5,
  kLatenciesChanged = 6,
  kSupportsTimeInfo = 7,
};

struct BufferInfo {
  int isInput = 0;
  int channelNum = 0;
  void* buffers[2] = {nullptr, nullptr};
};

struct ChannelInfo {
  int channel = 0;
  int isInput = 0;
  int isActive = 0;
  int channelGroup = 0;
  int type = 0;
  char name[32] = {};
};

struct Callbacks {
  void (*bufferSwitch)(int index, bool directProcess) = nullptr;
  void (*sampleRateDidChange)(double rate) = nullptr;
  long (*asioMessage)(long selector, long value, void* message, double* opt) = nullptr;
  void* (*bufferSwitchTimeInfo)(void* params, int index, bool directProcess) = nullptr;
};

}  // namespace asio

// One driver object. Deleting it is the interface's release.
class IAsioDriver {
 public:
  virtual ~IAsioDriver() = default;
  virtual bool Init(void* systemHandle) = 0;
  virtual int Start() = 0;
  virtual int Stop() = 0;
  virtual int GetChannels(int* inputs, int* outputs) = 0;
  virtual int GetBufferSize(int* minimum, int* maximum, int* preferred, int* granularity) = 0;
  virtual int GetSampleRate(double* rate) = 0;
  virtual int SetSampleRate(double rate) = 0;
  virtual int GetChannelInfo(asio::ChannelInfo* info) = 0;
  virtual int CreateBuffers(asio::BufferInfo* infos, int count, int bufferSize, const asio::Callbacks* callbacks) = 0;
  virtual int DisposeBuffers() = 0;
  virtual int ControlPanel() = 0;
  virtual int OutputReady() = 0;
};
