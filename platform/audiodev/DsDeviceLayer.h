#pragma once
// The DirectSound-shaped device layer: playback and capture devices listed in one order
// (playback first), ring buffers of 16-bit interleaved frames that a service pass fills from a
// periodic timer, and that timer. The ALSA PCM system is the default; a program may install
// another (a device system of its tests, on a virtual clock).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDsDeviceDesc {
  std::string key;       // what the system opens the device by
  std::string name;      // the name shown to users
  bool primary = false;  // the system's default device (DirectSound's entry without a GUID)
  int channels = 0;      // maximum channels of its direction: 2 for stereo, 1, 0 when it cannot be opened
};

// A playback ring buffer. Frame counts; a negative result is a system error code.
class IDsPlayback {
 public:
  virtual ~IDsPlayback() = default;
  virtual int Start() = 0;
  virtual int Stop() = 0;
  // Frames that can be written now without waiting.
  virtual int64_t Available() = 0;
  virtual int Write(const int16_t* frames, int count) = 0;
  // Frames handed over that have not been played yet.
  virtual int64_t Pending() = 0;
};

class IDsCapture {
 public:
  virtual ~IDsCapture() = default;
  virtual int Start() = 0;
  virtual int Stop() = 0;
  // Frames that can be read now without waiting.
  virtual int64_t Available() = 0;
  virtual int Read(int16_t* frames, int count) = 0;
};

// A periodic timer; destroying it stops it and waits for a running tick (never from the tick).
class IDsTimer {
 public:
  virtual ~IDsTimer() = default;
};

class IDsSystem {
 public:
  virtual ~IDsSystem() = default;
  virtual std::vector<SDsDeviceDesc> ListPlaybackDevices() = 0;
  virtual std::vector<SDsDeviceDesc> ListCaptureDevices() = 0;
  // Null on failure (error set to a negative system code).
  virtual IDsPlayback* OpenPlayback(const SDsDeviceDesc& device, int channels, int rate, int bufferFrames,
                                    int periodFrames, int* error) = 0;
  virtual IDsCapture* OpenCapture(const SDsDeviceDesc& device, int channels, int rate, int bufferFrames,
                                  int periodFrames, int* error) = 0;
  // Calls tick every periodMs on a thread of its own until tick returns false; null on failure.
  virtual IDsTimer* StartTimer(int periodMs, std::function<bool()> tick) = 0;
};

// The installed system (the ALSA one unless another was installed).
IDsSystem* GetDsSystem();
// Installs a system (null: the ALSA one again); returns the previous one.
IDsSystem* SetDsSystem(IDsSystem* system);
