#pragma once
// The device layer over ALSA PCM: devices from the PCM name hints (playback, then capture; the
// "default" PCM is the primary device), channel counts from a trial open, interleaved S16_LE
// streams, and a timerfd thread as the periodic timer.
#include "platform/audiodev/DsDeviceLayer.h"

class CAlsaDsSystem : public IDsSystem {
 public:
  std::vector<SDsDeviceDesc> ListPlaybackDevices() override { return List(true); }
  std::vector<SDsDeviceDesc> ListCaptureDevices() override { return List(false); }
  IDsPlayback* OpenPlayback(const SDsDeviceDesc& device, int channels, int rate, int bufferFrames, int periodFrames,
                            int* error) override;
  IDsCapture* OpenCapture(const SDsDeviceDesc& device, int channels, int rate, int bufferFrames, int periodFrames,
                          int* error) override;
  IDsTimer* StartTimer(int periodMs, std::function<bool()> tick) override;

 private:
  static std::vector<SDsDeviceDesc> List(bool playback);
};
