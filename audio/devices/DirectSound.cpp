/*
 * Runs a 16-bit audio stream on playback and capture devices, with a periodic timer instead of a
 * blocking thread. Start opens a stream and starts it; each TimerTick then calls ServicePass,
 * which moves whole blocks from capture through the callback to playback. The callback leads to
 * the bound engine, or writes silence when paused or when the locks can't be had. Stopping is a
 * handshake: StopStream raises a flag, a later tick lets the output drain and signals back. The
 * device list is shared by all streams and its positions serve as device ids.
 */
#include "audio/devices/DirectSound.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>

#include "audio/devices/DeviceThreadLock.h"
#include "engine/core/EngineAudio.h"
#include "platform/ui/dialogs/MessageBox.h"

// State of one open stream, used by the controlling thread and by the timer's ticks. The atomics
// carry the signals between them; the plain fields are set up before the timer starts.
struct CDirectSoundStream {
  uint32_t magic = CDirectSound::kStreamMagic;
  int framesPerBuffer = 0;
  int requestedBuffers = 0;
  double sampleRate = 0;
  int inputChannels = 0;
  int outputChannels = 0;
  int inputDevice = -1;
  int outputDevice = -1;
  int inputFormat = 0;
  int outputFormat = 0;
  DirectSoundCallback callback = nullptr;
  void* user = nullptr;
  unsigned flags = 0;
  std::vector<uint8_t> inputUser;
  std::vector<uint8_t> outputUser;
  // Device data.
  bool hasDeviceData = false;
  std::unique_ptr<IDsPlayback> playback;
  std::unique_ptr<IDsCapture> capture;
  int numberOfBuffers = 0;
  int bytesPerBuffer = 0;
  int timerPeriod = 0;
  // A single block of interleaved samples serves both directions, so it is sized for the larger
  // channel count.
  std::vector<int16_t> native;
  std::unique_ptr<IDsTimer> timer;
  std::atomic<bool> active{false};
  std::atomic<bool> stopRequested{false};
  // Keeps a tick from entering ServicePass while another is still in it.
  std::atomic<bool> insideService{false};
  std::atomic<bool> outputRunning{false};
  std::atomic<double> frameCount{0};
  int64_t framesWritten = 0;
  // The stop event (manual reset).
  std::mutex stopMutex;
  std::condition_variable stopCv;
  // Guarded by stopMutex once the timer runs; it stays set, so a wait that begins after the signal
  // returns at once.
  bool stopSignalled = false;
};

namespace {

// Bytes per sample for a single format flag. Combined or unknown flags give 0, which OpenStream
// refuses.
int SampleSize(int format) {
  switch (format) {
    case 1:
    case 4:
    case 8:
      return 4;
    case 2:
      return 2;
    case 16:
      return 3;
    case 32:
    case 64:
      return 1;
    default:
      return 0;
  }
}

void Box(const char* text, unsigned type) { AfxMessageBox(text, type); }

}  // namespace

CDirectSound& CDirectSound::Instance() {
  static CDirectSound ds;
  return ds;
}

// --- Device list ---------------------------------------------------------------------------------

int CDirectSound::BuildDeviceList() {
  // Playback devices come first and capture devices after them, and the position is the id: with 3
  // playback devices the first capture device has id 3. Ids held from before a rebuild may
  // therefore mean another device.
  m_devices.clear();
  m_defaultInput = m_defaultOutput = -1;
  IDsSystem* system = GetDsSystem();
  for (const SDsDeviceDesc& d : system->ListPlaybackDevices()) {
    DirectSoundDeviceInfo info;
    info.device = d;
    info.hasGuid = !d.primary;
    info.name = CString(d.name.c_str());
    info.maxOutputChannels = d.channels;
    if (d.primary && m_defaultOutput < 0) m_defaultOutput = static_cast<int>(m_devices.size());
    m_devices.push_back(info);
  }
  for (const SDsDeviceDesc& d : system->ListCaptureDevices()) {
    DirectSoundDeviceInfo info;
    info.device = d;
    info.hasGuid = !d.primary;
    info.name = CString(d.name.c_str());
    info.maxInputChannels = d.channels;
    if (d.primary && m_defaultInput < 0) m_defaultInput = static_cast<int>(m_devices.size());
    m_devices.push_back(info);
  }
  m_listBuilt = true;
  return kNoError;
}

void CDirectSound::EnsureDeviceList() {
  if (!m_listBuilt) BuildDeviceList();
}

void CDirectSound::GetInputDeviceNames(std::vector<CString>& names, std::vector<int>& ids) {
  EnsureDeviceList();
  // Names and ids are appended in step to whatever the vectors already hold; the ids are list
  // positions, not positions in the result.
  for (size_t i = 0; i < m_devices.size(); ++i) {
    if (m_devices[i].maxInputChannels > 0) {
      names.push_back(m_devices[i].name);
      ids.push_back(static_cast<int>(i));
    }
  }
}

void CDirectSound::GetOutputDeviceNames(std::vector<CString>& names, std::vector<int>& ids) {
  EnsureDeviceList();
  for (size_t i = 0; i < m_devices.size(); ++i) {
    if (m_devices[i].maxOutputChannels > 0) {
      names.push_back(m_devices[i].name);
      ids.push_back(static_cast<int>(i));
    }
  }
}

int CDirectSound::CountDevices() {
  EnsureDeviceList();
  return static_cast<int>(m_devices.size());
}

const DirectSoundDeviceInfo* CDirectSound::GetDeviceInfo(int id) {
  EnsureDeviceList();
  // The pointer refers into the list and is invalid once the list is rebuilt or cleared.
  return id >= 0 && id < static_cast<int>(m_devices.size()) ? &m_devices[static_cast<size_t>(id)] : nullptr;
}

int CDirectSound::GetDefaultInputDevice() {
  EnsureDeviceList();
  return m_defaultInput;
}

int CDirectSound::GetDefaultOutputDevice() {
  EnsureDeviceList();
  return m_defaultOutput;
}

int CDirectSound::Initialize() {
  // Counts users; a list already built by an earlier query is kept.
  if (m_useCount++ == 0 && !m_listBuilt) return BuildDeviceList();
  return kNoError;
}

void CDirectSound::Terminate() {
  if (m_useCount <= 0) return;
  // The last user drops the list, so the next query enumerates the devices again. Surplus calls
  // are stopped above and can't make the count negative.
  if (--m_useCount == 0) {
    m_devices.clear();
    m_listBuilt = false;
    m_defaultInput = m_defaultOutput = -1;
  }
}

// --- Stream --------------------------------------------------------------------------------------

int CDirectSound::OpenStream(CDirectSoundStream** out, int inputDevice, int inputChannels, int inputFormat,
                             void* inputDriverData, int outputDevice, int outputChannels, int outputFormat,
                             void* outputDriverData, double sampleRate, int framesPerBuffer, int numberOfBuffers,
                             unsigned flags, DirectSoundCallback callback, void* user) {
  if (flags > 3) return kInvalidFlag;
  if (!out) return kBadStreamPtr;
  if (inputDriverData || outputDriverData) return kHostError;
  if (inputDevice < 0 && outputDevice < 0) return kInvalidDevice;
  // Counting builds the list if necessary, which OpenDevices relies on when it indexes m_devices
  // directly.
  const int count = CountDevices();
  if (inputDevice >= count || outputDevice >= count) {
    Box("CDirectSound::OpenStream> invalid device id", MB_OK);
    return kInvalidDevice;
  }
  // A negative id means that the direction is not used, and its channel count is ignored.
  if (inputDevice < 0) inputChannels = 0;
  if (outputDevice < 0) outputChannels = 0;
  if (inputChannels <= 0 && outputChannels <= 0) return kInvalidChannelCount;
  if (inputDevice >= 0) {
    if (SampleSize(inputFormat) == 0) return kSampleFormatNotSupported;
    if (inputChannels <= 0) return kInvalidChannelCount;
  }
  if (outputDevice >= 0) {
    if (SampleSize(outputFormat) == 0) return kSampleFormatNotSupported;
    if (outputChannels <= 0) return kInvalidChannelCount;
  }
  if (!callback) return kNullCallback;
  if (framesPerBuffer <= 0) return kBufferTooSmall;
  auto* s = new CDirectSoundStream();
  s->framesPerBuffer = framesPerBuffer;
  s->requestedBuffers = numberOfBuffers;
  s->sampleRate = sampleRate;
  s->inputChannels = inputChannels;
  s->outputChannels = outputChannels;
  s->inputDevice = inputDevice;
  s->outputDevice = outputDevice;
  s->inputFormat = inputFormat;
  s->outputFormat = outputFormat;
  s->callback = callback;
  s->user = user;
  s->flags = flags;
  if (sampleRate < 1000.0 || sampleRate > 200000.0) {
    delete s;
    return kInvalidSampleRate;
  }
  if (inputDevice >= 0)
    s->inputUser.assign(static_cast<size_t>(inputChannels * SampleSize(inputFormat) * framesPerBuffer), 0);
  if (outputDevice >= 0)
    s->outputUser.assign(static_cast<size_t>(outputChannels * SampleSize(outputFormat) * framesPerBuffer), 0);
  const int result = OpenDevices(s);
  if (result != kNoError) {
    // The stream was never started, so this only frees it; the caller gets null and the error
    // code.
    CloseStream(s);
    *out = nullptr;
    return result;
  }
  *out = s;
  return kNoError;
}

int CDirectSound::OpenDevices(CDirectSoundStream* s) {
  const int channels = std::max(s->inputChannels, s->outputChannels);
  if (channels < 1) return kInvalidChannelCount;
  // Two bytes per sample, as the device side is 16-bit whatever the user formats are.
  s->bytesPerBuffer = s->framesPerBuffer * channels * 2;
  s->native.assign(static_cast<size_t>(s->framesPerBuffer) * static_cast<size_t>(channels), 0);
  // 120 ms of latency, at least two buffers and at least the requested number.
  const double msPerBuffer = s->framesPerBuffer * 1000.0 / s->sampleRate;
  // With 512 frames at 44100 Hz a buffer lasts 11.6 ms, so 120 / 11.6 truncates to 10 and one more
  // makes 11 buffers.
  int buffers = static_cast<int>(120.0 / msPerBuffer) + 1;
  buffers = std::max({buffers, 2, s->requestedBuffers});
  // Computed in 64 bits so that many requested buffers can't wrap past the size limits below.
  const int64_t total = static_cast<int64_t>(buffers) * s->bytesPerBuffer;
  if (total <= 3) return kBufferTooSmall;
  if (total >= 0x10000000) return kBufferTooBig;
  s->numberOfBuffers = buffers;
  const int rate = static_cast<int>(s->sampleRate + 0.5);
  const int bufferFrames = buffers * s->framesPerBuffer;
  IDsSystem* system = GetDsSystem();
  int error = 0;
  int result = kNoError;
  if (s->outputDevice >= 0 && s->outputChannels > 0) {
    s->playback.reset(system->OpenPlayback(m_devices[static_cast<size_t>(s->outputDevice)].device, s->outputChannels,
                                           rate, bufferFrames, s->framesPerBuffer, &error));
    // Another device with enough channels stands in for one that does not open.
    for (size_t i = 0; !s->playback && i < m_devices.size(); ++i) {
      if (static_cast<int>(i) == s->outputDevice || m_devices[i].maxOutputChannels < s->outputChannels) continue;
      s->playback.reset(system->OpenPlayback(m_devices[i].device, s->outputChannels, rate, bufferFrames,
                                             s->framesPerBuffer, &error));
    }
    if (!s->playback) result = kHostError;
  }
  if (result == kNoError && s->inputDevice >= 0 && s->inputChannels > 0) {
    s->capture.reset(system->OpenCapture(m_devices[static_cast<size_t>(s->inputDevice)].device, s->inputChannels, rate,
                                         bufferFrames, s->framesPerBuffer, &error));
    // The fallback search runs backwards because capture devices are at the end of the list.
    for (size_t i = m_devices.size(); !s->capture && i-- > 0;) {
      if (static_cast<int>(i) == s->inputDevice || m_devices[i].maxInputChannels < s->inputChannels) continue;
      s->capture.reset(system->OpenCapture(m_devices[i].device, s->inputChannels, rate, bufferFrames,
                                           s->framesPerBuffer, &error));
    }
    if (!s->capture) result = kHostError;
  }
  // One direction failing gives up both, even if playback did open. hasDeviceData then stays
  // false, and StartStream refuses the stream.
  if (result != kNoError) {
    s->playback.reset();
    s->capture.reset();
    s->native.clear();
    Box("DirectSound Error : Couldn't open audio device", MB_ICONERROR);
    return result;
  }
  s->hasDeviceData = true;
  return kNoError;
}

// Processes as many whole blocks as the devices can take now. A nonzero result comes only from the
// callback or an exception and makes TimerTick stop the stream; device errors return kNoError, so
// the stream goes on.
int CDirectSound::ServicePass(CDirectSoundStream* s) {
  int64_t frames = -1;
  if (s->capture) frames = s->capture->Available();
  if (s->playback) {
    const int64_t empty = s->playback->Available();
    // With both directions in use, the smaller count decides, so a block is neither read before it
    // has arrived nor written without room.
    frames = frames < 0 ? empty : std::min(frames, empty);
  }
  if (frames < 0) return kNoError;  // a device error: later ticks try again
  // At most half the buffers are handled in one pass: with 11 buffers of 512 frames, 4000
  // available frames make 7 blocks, cut to 5. Leftover frames wait for the next tick.
  int64_t blocks = std::min<int64_t>(frames / s->framesPerBuffer, s->numberOfBuffers / 2);
  for (; blocks > 0; --blocks) {
    int16_t* native = s->native.data();
    if (s->capture) {
      const int got = s->capture->Read(native, s->framesPerBuffer);
      if (got < 0) return kNoError;
      // A short read leaves silence in the rest of the block, never the last block's output.
      if (got < s->framesPerBuffer)
        std::fill(native + static_cast<size_t>(got) * s->inputChannels,
                  native + static_cast<size_t>(s->framesPerBuffer) * s->inputChannels, int16_t{0});
    }
    int result = 0;
    try {
      // Input and output are the same memory in a two-way stream, so the callback must consume the
      // input before it writes output.
      result = s->callback(s->capture ? native : nullptr, s->playback ? native : nullptr, s->framesPerBuffer, s->user);
    } catch (...) {
      Box("Error closing Direct Sound", MB_OK);
      return 1;
    }
    if (result != 0) return result;
    // Load and store are enough here, because only the thread in the service pass advances the
    // count.
    s->frameCount.store(s->frameCount.load() + s->framesPerBuffer);
    if (s->playback) {
      const int written = s->playback->Write(native, s->framesPerBuffer);
      if (written < 0) return kNoError;
      s->framesWritten += written;
    }
  }
  return kNoError;
}

// Returns true while the timer is to go on. The tick that finds the stream inactive signals
// StopStream and returns false.
bool CDirectSound::TimerTick(CDirectSoundStream* s) {
  if (s->active.load() && !s->insideService.load()) {
    if (!s->stopRequested.load()) {
      s->insideService.store(true);
      const int result = ServicePass(s);
      s->insideService.store(false);
      if (result != 0) s->stopRequested.store(true);
    }
    // A stop lets the frames handed over play out first.
    if (s->stopRequested.load() && (!s->playback || s->playback->Pending() <= 0)) s->active.store(false);
  } else if (s->stopRequested.load()) {
    s->active.store(false);
  }
  if (s->active.load()) return true;
  {
    // Setting the flag under the mutex keeps the signal from slipping between the waiter's check
    // and its sleep.
    std::lock_guard<std::mutex> lock(s->stopMutex);
    s->stopSignalled = true;
  }
  s->stopCv.notify_all();
  return false;
}

int CDirectSound::StartStream(CDirectSoundStream* s) {
  if (!s || s->magic != kStreamMagic) return kBadStreamPtr;
  if (!s->hasDeviceData) return kInternalError;
  // The state of an earlier run is cleared before the devices start; a leftover stop request would
  // make the first tick wind the stream down.
  s->frameCount.store(0);
  s->framesWritten = 0;
  s->stopRequested.store(false);
  s->stopSignalled = false;
  if (s->capture && s->capture->Start() < 0) return kHostError;
  if (s->playback) {
    // The engine fills the buffer ahead before it plays.
    ServicePass(s);
    if (s->playback->Start() < 0) return kHostError;
    s->outputRunning.store(true);
  }
  // Must precede the timer: a tick that finds active false signals the end and returns false.
  s->active.store(true);
  // A quarter of the buffers passes between ticks. With 11 buffers of 512 frames at 44100 Hz, 11 /
  // 4 gives 2 and the period is 23 ms; fewer than 4 buffers count as one.
  int period = static_cast<int>(1000.0 * std::max(1, s->numberOfBuffers / 4) * s->framesPerBuffer / s->sampleRate);
  period = std::clamp(period, 10, 100);
  s->timerPeriod = period;
  // The timer's function holds the bare stream pointer, so the timer has to go before the stream
  // is deleted.
  s->timer.reset(GetDsSystem()->StartTimer(period, [this, s] { return TimerTick(s); }));
  if (!s->timer) {
    s->active.store(false);
    return kHostError;
  }
  return kNoError;
}

// Asks the ticks to finish and waits for their signal, but no longer than kStopWaitMs, so output
// that does not drain can't hold the caller forever.
int CDirectSound::StopStream(CDirectSoundStream* s) {
  if (!s || s->magic != kStreamMagic) return kBadStreamPtr;
  s->stopRequested.store(true);
  if (s->timer) {
    std::unique_lock<std::mutex> lock(s->stopMutex);
    s->stopCv.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [s] { return s->stopSignalled; });
  }
  // The timer goes before the devices are stopped, since its ticks use them.
  s->timer.reset();
  s->active.store(false);
  if (s->capture) s->capture->Stop();
  s->outputRunning.store(false);
  if (s->playback) s->playback->Stop();
  return kNoError;
}

// Ends a running stream first and then frees it; the caller's pointer is invalid afterwards.
int CDirectSound::CloseStream(CDirectSoundStream* s) {
  if (!s) return kBadStreamPtr;
  if (s->timer) StopStream(s);
  s->playback.reset();
  s->capture.reset();
  delete s;
  return kNoError;
}

int CDirectSound::GetBufferCount(const CDirectSoundStream* s) { return s ? s->numberOfBuffers : 0; }
int CDirectSound::GetTimerPeriod(const CDirectSoundStream* s) { return s ? s->timerPeriod : 0; }
double CDirectSound::GetFrameCount(const CDirectSoundStream* s) { return s ? s->frameCount.load() : 0.0; }

// --- Back end ------------------------------------------------------------------------------------

bool CDirectSound::Start(int inputId, int outputId, int sampleRate) {
  // An open stream is kept as it is, even if other devices or another rate are asked for.
  if (m_open) return true;
  Initialize();
  // The default may itself be -1 when there is no primary device; that direction is then left out,
  // and OpenStream fails only if both are missing.
  if (inputId < 0) inputId = GetDefaultInputDevice();
  if (outputId < 0) outputId = GetDefaultOutputDevice();
  CDirectSoundStream* stream = nullptr;
  // Zero requested buffers leaves the count to the latency rule in OpenDevices.
  int result = OpenStream(&stream, inputId, 2, kSampleFormat16, nullptr, outputId, 2, kSampleFormat16, nullptr,
                          sampleRate, kFramesPerBuffer, 0, 1, &CDirectSound::StreamCallback, nullptr);
  if (result == kNoError) {
    // Set before the start because StartStream already runs the callback to fill the buffer, and
    // EngineCallback gives silence while m_stream is null.
    m_stream = stream;
    result = StartStream(stream);
    if (result != kNoError) {
      // A stream that opened but did not start is released at once.
      CloseStream(stream);
      m_stream = nullptr;
    }
  }
  if (result == kNoError) {
    m_open = true;
    return true;
  }
  // Balances Initialize after a failure; after a success Stop does it.
  Terminate();
  Box(result == kInvalidSampleRate ? "DirectSound Error: The specified sample rate is not supported"
                                   : "DirectSound Error: Direct Sound could not be started",
      MB_ICONERROR);
  return false;
}

void CDirectSound::Stop() {
  if (!m_open) return;
  m_open = false;
  // m_stream is cleared only after the close, so the last blocks can still reach the engine while
  // the stream winds down.
  CloseStream(m_stream);
  m_stream = nullptr;
  Terminate();
}

float CDirectSound::GetSampleRate() { return m_open && m_stream ? static_cast<float>(m_stream->sampleRate) : 0.0f; }

// Pauses nest: two calls need two Resume calls before the engine is heard again.
void CDirectSound::Pause() { m_pause.fetch_add(1); }

void CDirectSound::Resume() {
  int value = m_pause.load();
  // A failed exchange reloads value, so the loop retries with the current count and never takes it
  // below zero.
  while (value > 0 && !m_pause.compare_exchange_weak(value, value - 1)) {
  }
}

void CDirectSound::ReleaseEngine(void* engine) {
  if (!engine || m_engine.load() != engine) return;
  // The stream is stopped before the engine is unbound; an engine other than the bound one has no
  // effect here.
  Stop();
  m_engine.store(nullptr);
}

void CDirectSound::SetOwnerEngine(IEngineAudio* engine) {
  if (!engine || engine == m_owner) return;
  IEngineAudio* previous = m_owner;
  m_owner = engine;
  // The first owner is started without a check for a selected device; on a later change the
  // previous owner stops first and the new one starts only if it has a device selected.
  if (!previous) {
    engine->StartDirectSound();
    return;
  }
  previous->StopDirectSound(false);
  if (engine->HasDirectSoundDeviceSelected()) engine->StartDirectSound();
}

void CDirectSound::ForgetOwnerEngine(IEngineAudio* engine) {
  if (engine && engine == m_owner) m_owner = nullptr;
}

int CDirectSound::StreamCallback(const int16_t* input, int16_t* output, int frames, void*) {
  return Instance().EngineCallback(input, output, frames);
}

// Returns 0 in all cases, so neither a pause nor a missed lock ends the stream. While paused,
// captured input is dropped as well.
int CDirectSound::EngineCallback(const int16_t* input, int16_t* output, int frames) {
  IDirectSoundEngine* engine = m_engine.load();
  CDirectSoundStream* s = m_stream;
  if (m_pause.load() <= 0 && s && engine) {
    // The main thread may hold the process-wide audio lock while it waits for this stream to stop.
    CDeviceThreadLock lock(s->stopRequested, [](void* e) { return &static_cast<IDirectSoundEngine*>(e)->GetBlockLock(); }, engine);
    // The lock is not owned only when a stop was requested while waiting; the block then falls
    // through to silence.
    if (lock.Owns()) {
      // Capture is handed over first, because processing the output overwrites the shared block.
      if (input) engine->CaptureDirectSoundInput(input, frames);
      if (output) engine->ProcessDirectSoundBlock(output, frames);
      return 0;
    }
  }
  // The factor 2 is the channel count that Start opens, so 512 frames clear 2048 bytes.
  if (output) std::memset(output, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
  return 0;
}
