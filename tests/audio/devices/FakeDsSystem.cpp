/*
 * Simulates playback, capture and a periodic timer on one shared millisecond clock, with no sound
 * hardware involved. The timer thread moves clockMs; the two devices work out their positions from
 * the clock time passed since Start and the system's rate, so without a running timer nothing
 * plays and no new input appears. Opening a device overwrites that one rate, so playback and
 * capture share the last one given. The devices and the timer keep a reference to the system,
 * which must outlive them.
 */
#include "tests/audio/devices/FakeDsSystem.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

class CFakePlayback : public IDsPlayback {
 public:
  CFakePlayback(CFakeDsSystem& system, int channels, int bufferFrames)
      : m_system(system), m_channels(channels), m_buffer(bufferFrames) {}
  int Start() override {
    m_startMs = m_system.clockMs.load();
    m_running = true;
    return 0;
  }
  int Stop() override {
    // Counts what has played up to now while m_running still holds; after the flag is cleared,
    // Advance returns at once.
    Advance();
    m_running = false;
    return 0;
  }
  int64_t Available() override { return m_buffer - Pending(); }
  int Write(const int16_t* frames, int count) override {
    // Has to come before the lock below: Advance takes the same mutex, which is not recursive.
    Advance();
    std::lock_guard<std::mutex> lock(m_system.record.mutex);
    m_system.record.written.insert(m_system.record.written.end(), frames, frames + count * m_channels);
    m_written += count;
    return count;
  }
  int64_t Pending() override {
    Advance();
    return m_written - m_played;
  }

 private:
  // Frames play at the device's rate as the virtual clock moves; never more than were written.
  void Advance() {
    if (!m_running) return;
    // Measured from Start rather than from the previous call, so rounding does not add up. At
    // 44100 Hz, 10 ms give 441 frames.
    const int64_t due = (m_system.clockMs.load() - m_startMs) * m_system.rate / 1000;
    // With 300 frames written and 441 due, 300 have played. The inner max keeps the count from
    // going back.
    m_played = std::min(m_written, std::max(m_played, due));
    std::lock_guard<std::mutex> lock(m_system.record.mutex);
    m_system.record.played = m_played;
  }
  CFakeDsSystem& m_system;
  int m_channels;
  int64_t m_buffer;
  int64_t m_written = 0;
  int64_t m_played = 0;
  int64_t m_startMs = 0;
  bool m_running = false;
};

class CFakeCapture : public IDsCapture {
 public:
  CFakeCapture(CFakeDsSystem& system, int channels) : m_system(system), m_channels(channels) {}
  int Start() override {
    m_startMs = m_system.clockMs.load();
    return 0;
  }
  int Stop() override { return 0; }
  int64_t Available() override { return (m_system.clockMs.load() - m_startMs) * m_system.rate / 1000 - m_read; }
  int Read(int16_t* frames, int count) override {
    if (m_system.readLimit > 0) count = std::min(count, m_system.readLimit);
    // The samples run from 1000 to 1099 and repeat, counted across reads: in stereo, a read after
    // 30 frames starts at 1060. A lost or repeated stretch therefore shows as a jump.
    for (int k = 0; k < count * m_channels; ++k) frames[k] = static_cast<int16_t>(1000 + (m_read * m_channels + k) % 100);
    m_read += count;
    std::lock_guard<std::mutex> lock(m_system.record.mutex);
    m_system.record.captured = m_read;
    return count;
  }

 private:
  CFakeDsSystem& m_system;
  int m_channels;
  int64_t m_startMs = 0;
  int64_t m_read = 0;
};

class CFakeTimer : public IDsTimer {
 public:
  CFakeTimer(CFakeDsSystem& system, int periodMs, std::function<bool()> tick)
      : m_thread([&system, periodMs, tick, this] {
          while (!m_stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            system.clockMs.fetch_add(periodMs);
            {
              // The lock ends before tick runs, because device calls made inside tick take the
              // same mutex.
              std::lock_guard<std::mutex> lock(system.record.mutex);
              ++system.record.ticks;
            }
            if (!tick()) return;
          }
        }) {}
  ~CFakeTimer() override {
    m_stop.store(true);
    // Waits for a tick in progress to return, so the timer must not be deleted from inside its own
    // tick.
    m_thread.join();
  }

 private:
  // Declared before the thread so that it is initialised by the time the thread first reads it.
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace

IDsPlayback* CFakeDsSystem::OpenPlayback(const SDsDeviceDesc& device, int channels, int rateHz, int bufferFrames, int,
                                         int* error) {
  // A description without channels makes the open fail, which lets a test provoke the error path.
  if (device.channels <= 0) {
    *error = -19;
    return nullptr;
  }
  rate = rateHz;
  record.bufferFrames = bufferFrames;
  return new CFakePlayback(*this, channels, bufferFrames);
}

IDsCapture* CFakeDsSystem::OpenCapture(const SDsDeviceDesc& device, int channels, int rateHz, int, int, int* error) {
  if (device.channels <= 0) {
    *error = -19;
    return nullptr;
  }
  rate = rateHz;
  return new CFakeCapture(*this, channels);
}

IDsTimer* CFakeDsSystem::StartTimer(int periodMs, std::function<bool()> tick) {
  record.periodMs = periodMs;
  return new CFakeTimer(*this, periodMs, std::move(tick));
}
