/*
 * Implements the audio device layer on ALSA: it lists PCMs, opens them as playback or capture
 * streams and runs a periodic timer thread. OpenPcm configures a handle in non-blocking mode, and
 * the stream object that receives it drops and closes it when destroyed. Stream calls return frame
 * counts or negative ALSA errors, with a full or empty buffer reported as 0 frames. GetDsSystem
 * hands out this layer unless SetDsSystem has installed another one.
 */
#include "platform/audiodev/AlsaDsSystem.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/base/AlsaApi.h"

namespace {

// Opens a PCM for interleaved 16-bit frames; null on failure with the ALSA error in *error.
snd_pcm_t* OpenPcm(const std::string& key, snd_pcm_stream_t stream, int channels, int rate, int bufferFrames,
                   int periodFrames, int* error) {
  snd_pcm_t* pcm = nullptr;
  if (!OpenAlsaLibrary()) {
    if (error) *error = -ENOENT;
    return nullptr;
  }
  int err = Alsa().snd_pcm_open(&pcm, key.c_str(), stream, SND_PCM_NONBLOCK);
  if (err < 0) {
    if (error) *error = err;
    return nullptr;
  }
  snd_pcm_hw_params_t* hw;
  TW_ALSA_ALLOCA(snd_pcm_hw_params, &hw);
  snd_pcm_uframes_t buffer = static_cast<snd_pcm_uframes_t>(bufferFrames);
  snd_pcm_uframes_t period = static_cast<snd_pcm_uframes_t>(periodFrames);
  unsigned exactRate = static_cast<unsigned>(rate);
  // The first failing step ends the chain with its code in err. Access, format, channels and rate
  // must be met exactly, while period and buffer size may be moved to the nearest size the device
  // supports. The final call applies the set to the PCM.
  if ((err = Alsa().snd_pcm_hw_params_any(pcm, hw)) < 0 ||
      (err = Alsa().snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
      (err = Alsa().snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) < 0 ||
      (err = Alsa().snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(channels))) < 0 ||
      (err = Alsa().snd_pcm_hw_params_set_rate(pcm, hw, exactRate, 0)) < 0 ||
      (err = Alsa().snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr)) < 0 ||
      (err = Alsa().snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer)) < 0 || (err = Alsa().snd_pcm_hw_params(pcm, hw)) < 0) {
    Alsa().snd_pcm_close(pcm);
    if (error) *error = err;
    return nullptr;
  }
  snd_pcm_sw_params_t* sw;
  TW_ALSA_ALLOCA(snd_pcm_sw_params, &sw);
  // Runs after the hardware parameters are applied, since period and buffer now hold the sizes
  // actually chosen. A failure here is not fatal: the PCM keeps its default software settings.
  if (Alsa().snd_pcm_sw_params_current(pcm, sw) == 0) {
    // Playback starts once a period is queued, so a restart after an underrun needs no call.
    Alsa().snd_pcm_sw_params_set_start_threshold(pcm, sw, stream == SND_PCM_STREAM_PLAYBACK ? period : buffer);
    Alsa().snd_pcm_sw_params(pcm, sw);
  }
  if ((err = Alsa().snd_pcm_prepare(pcm)) < 0) {
    Alsa().snd_pcm_close(pcm);
    if (error) *error = err;
    return nullptr;
  }
  return pcm;
}

// Opens the device briefly to see what it accepts: 2 if stereo is possible, otherwise 1 for mono,
// and 0 if it cannot be opened or takes neither. The test calls return 0 for a supported count.
int TrialChannels(const std::string& key, snd_pcm_stream_t stream) {
  snd_pcm_t* pcm = nullptr;
  if (!OpenAlsaLibrary() || Alsa().snd_pcm_open(&pcm, key.c_str(), stream, SND_PCM_NONBLOCK) < 0) return 0;
  snd_pcm_hw_params_t* hw;
  TW_ALSA_ALLOCA(snd_pcm_hw_params, &hw);
  int channels = 0;
  if (Alsa().snd_pcm_hw_params_any(pcm, hw) >= 0) {
    if (Alsa().snd_pcm_hw_params_test_channels(pcm, hw, 2) == 0)
      channels = 2;
    else if (Alsa().snd_pcm_hw_params_test_channels(pcm, hw, 1) == 0)
      channels = 1;
  }
  Alsa().snd_pcm_close(pcm);
  return channels;
}

// Playback stream that owns its PCM handle. Underruns are repaired inside Available and Write, so
// a caller can go on writing after one.
class CAlsaPlayback : public IDsPlayback {
 public:
  CAlsaPlayback(snd_pcm_t* pcm, int channels) : m_pcm(pcm), m_channels(channels) {}
  ~CAlsaPlayback() override {
    Alsa().snd_pcm_drop(m_pcm);
    Alsa().snd_pcm_close(m_pcm);
  }
  int Start() override {
    // ALSA refuses to start playback with an empty buffer, so an explicit start happens only when
    // frames are queued. Otherwise 0 is returned, and a prepared stream starts by itself once the
    // start threshold is reached.
    if (Alsa().snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED && Pending() > 0) return Alsa().snd_pcm_start(m_pcm);
    return 0;
  }
  int Stop() override { return Alsa().snd_pcm_drop(m_pcm); }
  int64_t Available() override {
    snd_pcm_sframes_t n = Alsa().snd_pcm_avail_update(m_pcm);
    // -EPIPE reports an underrun and -ESTRPIPE a suspended device. If recovery fails, the original
    // error is returned.
    if (n == -EPIPE || n == -ESTRPIPE) {
      // Ran dry: start over from an empty buffer.
      if (Alsa().snd_pcm_recover(m_pcm, static_cast<int>(n), 1) < 0) return n;
      n = Alsa().snd_pcm_avail_update(m_pcm);
    }
    return n;
  }
  int Write(const int16_t* frames, int count) override {
    snd_pcm_sframes_t n = Alsa().snd_pcm_writei(m_pcm, frames, static_cast<snd_pcm_uframes_t>(count));
    // A full buffer is no error in non-blocking mode: 0 tells the caller that nothing was taken.
    // The count returned can also be smaller than the one asked for.
    if (n == -EAGAIN) return 0;
    // An underrun is recovered and the same frames are offered once more, so they are not lost.
    if (n == -EPIPE && Alsa().snd_pcm_recover(m_pcm, static_cast<int>(n), 1) == 0)
      n = Alsa().snd_pcm_writei(m_pcm, frames, static_cast<snd_pcm_uframes_t>(count));
    return static_cast<int>(n);
  }
  int64_t Pending() override {
    // The delay means something only while the stream is running or prepared; in other states
    // nothing counts as waiting to be played.
    if (Alsa().snd_pcm_state(m_pcm) != SND_PCM_STATE_RUNNING && Alsa().snd_pcm_state(m_pcm) != SND_PCM_STATE_PREPARED) return 0;
    snd_pcm_sframes_t delay = 0;
    if (Alsa().snd_pcm_delay(m_pcm, &delay) < 0) return 0;
    // The delay can be negative after an underrun, so it is held at 0.
    return delay > 0 ? delay : 0;
  }

 private:
  snd_pcm_t* m_pcm;
  int m_channels;
};

// Capture stream that owns its PCM handle. It has to be running before frames arrive, so Start
// starts it directly, and does nothing if it already runs.
class CAlsaCapture : public IDsCapture {
 public:
  explicit CAlsaCapture(snd_pcm_t* pcm) : m_pcm(pcm) {}
  ~CAlsaCapture() override {
    Alsa().snd_pcm_drop(m_pcm);
    Alsa().snd_pcm_close(m_pcm);
  }
  int Start() override { return Alsa().snd_pcm_state(m_pcm) == SND_PCM_STATE_RUNNING ? 0 : Alsa().snd_pcm_start(m_pcm); }
  int Stop() override { return Alsa().snd_pcm_drop(m_pcm); }
  int64_t Available() override {
    snd_pcm_sframes_t n = Alsa().snd_pcm_avail_update(m_pcm);
    if (n == -EPIPE || n == -ESTRPIPE) {
      // Recovery leaves the PCM prepared but not running, so unlike playback it needs an explicit
      // start before new frames come in.
      if (Alsa().snd_pcm_recover(m_pcm, static_cast<int>(n), 1) < 0 || Alsa().snd_pcm_start(m_pcm) < 0) return n;
      n = Alsa().snd_pcm_avail_update(m_pcm);
    }
    return n;
  }
  int Read(int16_t* frames, int count) override {
    snd_pcm_sframes_t n = Alsa().snd_pcm_readi(m_pcm, frames, static_cast<snd_pcm_uframes_t>(count));
    // No frames ready yet is reported as 0; other errors stay negative.
    return n == -EAGAIN ? 0 : static_cast<int>(n);
  }

 private:
  snd_pcm_t* m_pcm;
};

// Calls m_tick on its own thread at each expiry until the callback returns false or the destructor
// signals m_wake. It owns both descriptors.
class CTimerFdTimer : public IDsTimer {
 public:
  CTimerFdTimer(int timerFd, int wakeFd, std::function<bool()> tick)
      : m_timer(timerFd), m_wake(wakeFd), m_tick(std::move(tick)), m_thread([this] { Run(); }) {}
  ~CTimerFdTimer() override {
    // The wake-up ends the endless poll. The thread must be joined before the descriptors are
    // closed, because Run still uses them, so the object must not be destroyed from inside its own
    // tick.
    const uint64_t one = 1;
    if (::write(m_wake, &one, sizeof one) < 0) {
    }
    if (m_thread.joinable()) m_thread.join();
    ::close(m_timer);
    ::close(m_wake);
  }

 private:
  void Run() {
    pollfd fds[2] = {{m_timer, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Checked before the timer, so no further tick starts once a stop is seen, even if both are
      // ready.
      if (fds[1].revents) return;
      // The read clears the expiry, without which poll would return at once again. Expirations
      // missed during a slow tick are merged: with a 10 ms period, three that pile up give one
      // call, not three.
      uint64_t expirations = 0;
      if (::read(m_timer, &expirations, sizeof expirations) < 0) continue;
      if (!m_tick()) return;
    }
  }
  int m_timer;
  int m_wake;
  std::function<bool()> m_tick;
  // Must stay the last member: the thread starts during construction and uses the members above,
  // which are initialised in declaration order.
  std::thread m_thread;
};

}  // namespace

std::vector<SDsDeviceDesc> CAlsaDsSystem::List(bool playback) {
  std::vector<SDsDeviceDesc> devices;
  void** hints = nullptr;
  if (!OpenAlsaLibrary() || Alsa().snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return devices;
  const snd_pcm_stream_t stream = playback ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE;
  for (void** h = hints; *h; ++h) {
    char* name = Alsa().snd_device_name_get_hint(*h, "NAME");
    char* ioid = Alsa().snd_device_name_get_hint(*h, "IOID");
    // ALSA gives no IOID for a PCM that works in both directions, so a null one fits either list.
    const bool fits = !ioid || std::strcmp(ioid, playback ? "Output" : "Input") == 0;
    if (name && fits) {
      SDsDeviceDesc d;
      d.key = name;
      d.name = name;
      d.primary = d.key == "default";
      // A device that fails the trial open is still listed, with 0 channels.
      d.channels = TrialChannels(d.key, stream);
      devices.push_back(d);
    }
    // The hint strings are allocated by ALSA and belong to the caller; free accepts the null ones.
    std::free(name);
    std::free(ioid);
  }
  Alsa().snd_device_name_free_hint(hints);
  return devices;
}

IDsPlayback* CAlsaDsSystem::OpenPlayback(const SDsDeviceDesc& device, int channels, int rate, int bufferFrames,
                                         int periodFrames, int* error) {
  snd_pcm_t* pcm = OpenPcm(device.key, SND_PCM_STREAM_PLAYBACK, channels, rate, bufferFrames, periodFrames, error);
  return pcm ? new CAlsaPlayback(pcm, channels) : nullptr;
}

IDsCapture* CAlsaDsSystem::OpenCapture(const SDsDeviceDesc& device, int channels, int rate, int bufferFrames,
                                       int periodFrames, int* error) {
  snd_pcm_t* pcm = OpenPcm(device.key, SND_PCM_STREAM_CAPTURE, channels, rate, bufferFrames, periodFrames, error);
  return pcm ? new CAlsaCapture(pcm) : nullptr;
}

IDsTimer* CAlsaDsSystem::StartTimer(int periodMs, std::function<bool()> tick) {
  // A zero period must be refused, since a timerfd given a zero first expiry is disarmed and would
  // never tick.
  if (periodMs <= 0 || !tick) return nullptr;
  const int timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  if (timerFd < 0) return nullptr;
  const int wakeFd = ::eventfd(0, EFD_CLOEXEC);
  if (wakeFd < 0) {
    ::close(timerFd);
    return nullptr;
  }
  itimerspec spec{};
  // Splits milliseconds into seconds and nanoseconds, which must stay below one second: 1500 ms
  // gives 1 s and 500000000 ns. The first tick comes one full period after the start.
  spec.it_interval.tv_sec = periodMs / 1000;
  spec.it_interval.tv_nsec = static_cast<long>(periodMs % 1000) * 1000000L;
  spec.it_value = spec.it_interval;
  if (::timerfd_settime(timerFd, 0, &spec, nullptr) < 0) {
    ::close(timerFd);
    ::close(wakeFd);
    return nullptr;
  }
  // From here the timer object closes both descriptors.
  return new CTimerFdTimer(timerFd, wakeFd, std::move(tick));
}

namespace {
std::atomic<IDsSystem*> g_installed{nullptr};
}

IDsSystem* GetDsSystem() {
  static CAlsaDsSystem alsa;
  IDsSystem* s = g_installed.load();
  return s ? s : &alsa;
}

// Returns the previously installed system, or null if there was none; passing null brings back the
// ALSA layer. Nothing is deleted here.
IDsSystem* SetDsSystem(IDsSystem* system) { return g_installed.exchange(system); }
