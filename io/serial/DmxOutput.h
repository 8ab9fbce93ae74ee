#pragma once
// Sends DMX512 frames (a break, the start code 0 and 512 channel bytes) again and again from a
// thread of its own at raised priority, so the lights keep their values between updates. The
// channel values sit in a double buffer: the UI thread writes one half while the frame thread
// copies the other, each under a short lock.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "io/serial/DmxPort.h"

class CDmxOutput {
 public:
  static constexpr int kChannels = 512;
  static constexpr int kFramePauseMs = 30;
  static constexpr int kSettleMs = 1000;
  // How the output waits; null waits on the real clock (a close ends the wait at once).
  using Pause = void (*)(int ms);

  CDmxOutput();
  ~CDmxOutput();
  CDmxOutput(const CDmxOutput&) = delete;
  CDmxOutput& operator=(const CDmxOutput&) = delete;

  // Opens the interface with that index and starts the frames: 1 when open; 0 when no device
  // opened; a negative step number when configuring failed (the device is closed again then).
  int Open(int index);
  void Close();
  void SetChannels(const uint8_t* channels);

  static Pause SetPause(Pause pause);

 private:
  void SendFrames();
  void Wait(int ms);

  uint8_t m_startCode = 0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::mutex m_bufferLock;
  std::array<uint8_t, 2 * kChannels> m_buffer{};
  bool m_firstHalf = false;  // true: the first half was written last
  std::unique_ptr<IDmxPort> m_port;
  int m_state = 0;
  bool m_opened = false;
  std::mutex m_waitLock;
  std::condition_variable m_wake;
};
