#pragma once
// A DirectSound-shaped device system on a virtual clock: the timer thread moves the clock on by
// one period per tick (a millisecond of real time apart), and each playback device plays what it
// was given at its rate as the clock moves.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audiodev/DsDeviceLayer.h"

struct SFakeDsRecord {
  std::mutex mutex;
  std::vector<int16_t> written;  // every frame handed to playback, interleaved
  int64_t played = 0;            // frames played so far
  int bufferFrames = 0;          // as opened
  int periodMs = 0;              // of the last timer
  int ticks = 0;
  int64_t captured = 0;          // frames read from capture
};

class CFakeDsSystem : public IDsSystem {
 public:
  std::vector<SDsDeviceDesc> playback;
  std::vector<SDsDeviceDesc> capture;
  SFakeDsRecord record;

  std::vector<SDsDeviceDesc> ListPlaybackDevices() override { return playback; }
  std::vector<SDsDeviceDesc> ListCaptureDevices() override { return capture; }
  IDsPlayback* OpenPlayback(const SDsDeviceDesc& device, int channels, int rate, int bufferFrames, int periodFrames,
                            int* error) override;
  IDsCapture* OpenCapture(const SDsDeviceDesc& device, int channels, int rate, int bufferFrames, int periodFrames,
                          int* error) override;
  IDsTimer* StartTimer(int periodMs, std::function<bool()> tick) override;

  // Virtual milliseconds since the timer started.
  std::atomic<int64_t> clockMs{0};
  int rate = 0;
  int readLimit = 0;  // frames one capture read gives at most (0: all asked for)
};
