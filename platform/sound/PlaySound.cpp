/*
 * Hands each sound request to a single backend and, unless one is installed, streams WAV files to
 * ALSA. PlaySoundA builds the request and picks the backend; the default player is created on
 * first use. That player stops and joins its old worker, reads the file on the calling thread,
 * then gives the samples to a new worker, so two sounds never overlap. An atomic flag is how a
 * caller ends a running worker.
 */
#include "platform/sound/PlaySound.h"


#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/base/AlsaApi.h"
#include "platform/sound/WavFile.h"

namespace {

// Also the stop granularity: the worker checks for a stop between writes, and 1024 frames last
// about 23 ms at 44100 Hz.
constexpr snd_pcm_uframes_t kFramesPerWrite = 1024;
constexpr unsigned kLatencyMicroseconds = 100000;

// Streams one sound at a time to the default ALSA device on its own worker thread. A new call
// first stops the sound playing. Without a device nothing is heard and nothing is reported.
class CAlsaSoundPlayer : public ISoundBackend {
 public:
  // A std::thread destroyed while still joinable terminates the process, so the worker is joined
  // here.
  ~CAlsaSoundPlayer() override { StopCurrent(); }

  // The lock is held throughout, including the wait for a synchronous sound, so a second caller
  // gets in only after that sound ends. The old sound stops before the file is read, so an
  // unreadable file still silences it.
  bool Play(const SoundRequest& request) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    StopCurrent();
    if (request.path.empty()) return true;
    std::optional<WavSound> sound = ReadWavFile(request.path);
    if (!sound) return false;
    const bool loop = (request.flags & SND_LOOP) != 0;
    // A looping sound never ends, so it never blocks the caller.
    const bool wait = (request.flags & SND_ASYNC) == 0 && !loop;
    // Cleared only once the old worker is joined; any earlier and that worker could miss its stop.
    m_stop = false;
    // Shared with the worker, because an asynchronous sound outlives this call.
    auto shared = std::make_shared<WavSound>(std::move(*sound));
    m_worker = std::thread([this, shared, loop] { Stream(*shared, loop); });
    if (wait) m_worker.join();
    return true;
  }

 private:
  void StopCurrent() {
    m_stop = true;
    if (m_worker.joinable()) m_worker.join();
  }

  static snd_pcm_format_t FormatOf(const WavSound& sound) {
    if (sound.isFloat) return SND_PCM_FORMAT_FLOAT_LE;
    switch (sound.bitsPerSample) {
      case 8: return SND_PCM_FORMAT_U8;
      case 16: return SND_PCM_FORMAT_S16_LE;
      // WAV packs 24-bit samples into three bytes, without padding to four.
      case 24: return SND_PCM_FORMAT_S24_3LE;
      default: return SND_PCM_FORMAT_S32_LE;
    }
  }

  void Stream(const WavSound& sound, bool loop) {
    snd_pcm_t* pcm = nullptr;
    if (!OpenAlsaLibrary()) return;
    // Opened without blocking so that a busy device does not hold the worker; then blocking writes.
    if (Alsa().snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
    Alsa().snd_pcm_nonblock(pcm, 0);
    if (Alsa().snd_pcm_set_params(pcm, FormatOf(sound), SND_PCM_ACCESS_RW_INTERLEAVED,
                                  static_cast<unsigned>(sound.channels), static_cast<unsigned>(sound.sampleRate), 1,
                                  kLatencyMicroseconds) < 0) {
      Alsa().snd_pcm_close(pcm);
      return;
    }
    const size_t frameBytes = static_cast<size_t>(sound.BytesPerFrame());
    const size_t frames = frameBytes ? sound.samples.size() / frameBytes : 0;
    // With no whole frame to write, a looping sound would spin here forever, so this counts as a
    // failure.
    bool failed = frames == 0;
    do {
      size_t done = 0;
      while (!failed && done < frames && !m_stop) {
        const snd_pcm_uframes_t count = std::min<snd_pcm_uframes_t>(kFramesPerWrite, frames - done);
        snd_pcm_sframes_t written = Alsa().snd_pcm_writei(pcm, sound.samples.data() + done * frameBytes, count);
        // A successful recovery returns 0, so done stays where it is and the same block is written
        // again.
        if (written < 0) written = Alsa().snd_pcm_recover(pcm, static_cast<int>(written), 1);
        if (written < 0) failed = true;
        else done += static_cast<size_t>(written);
      }
    } while (loop && !failed && !m_stop);
    // Drop discards what is still queued; drain waits until it has been heard, so a synchronous
    // call returns after the last sample.
    if (m_stop || failed)
      Alsa().snd_pcm_drop(pcm);
    else
      Alsa().snd_pcm_drain(pcm);
    Alsa().snd_pcm_close(pcm);
  }

  std::mutex m_mutex;
  std::thread m_worker;
  std::atomic<bool> m_stop{false};
};

std::mutex g_backendMutex;
ISoundBackend* g_backend = nullptr;

ISoundBackend& DefaultBackend() {
  static CAlsaSoundPlayer player;
  return player;
}

}  // namespace

ISoundBackend* SetSoundBackend(ISoundBackend* backend) {
  std::lock_guard<std::mutex> lock(g_backendMutex);
  ISoundBackend* previous = g_backend;
  g_backend = backend;
  return previous;
}

bool PlaySoundA(const char* path, unsigned flags) {
  SoundRequest request;
  if (path) request.path = path;
  request.flags = path && *path ? flags : 0;
  ISoundBackend* backend;
  {
    std::lock_guard<std::mutex> lock(g_backendMutex);
    // Copied out so that a long synchronous sound does not keep SetSoundBackend waiting; the
    // backend must therefore outlive the call.
    backend = g_backend;
  }
  return (backend ? *backend : DefaultBackend()).Play(request);
}

// Recorders nest: each puts back the backend it replaced, so they must be destroyed in reverse
// order of creation.
SoundRecorder::SoundRecorder() : m_previous(SetSoundBackend(this)) {}
SoundRecorder::~SoundRecorder() { SetSoundBackend(m_previous); }

bool SoundRecorder::Play(const SoundRequest& request) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_requests.push_back(request);
  return true;
}

std::vector<SoundRequest> SoundRecorder::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

void SoundRecorder::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_requests.clear();
}
