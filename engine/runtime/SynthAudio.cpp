/*
 * Runs an engine's audio: blocks arrive from the plug-in host, an ASIO driver or DirectSound, and
 * pass through the buffered inputs, the output stage and the stream end points. Rendering happens
 * under the engine's audio lock; buffered inputs and end points are called from copies of their
 * lists after the lock is released. The rest compiles the stream code, holds compiles back during
 * bulk updates, and starts and stops devices. The global AudioDriverState says which device runs,
 * and a switch between ASIO and DirectSound goes through Stopped.
 */
#include "engine/runtime/SynthAudio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "asm/run/CodeFaultRecord.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/core/RunMode.h"
#include "engine/runtime/SynthMidi.h"
#include "engine/runtime/TimedEventQueue.h"

namespace {

std::atomic<IAsioBackend*> g_asio{nullptr};
std::atomic<IDirectSoundBackend*> g_directSound{nullptr};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The engine's audio lock for a scope.
class CAudioLock {
 public:
  // The mutex must be re-entrant: CompileAndInitStreams and AllSoundOff take this lock twice on
  // one thread.
  explicit CAudioLock(ISynthAudioHost* host) : m_lock(host->GetAudioLock()) { m_lock.Lock(); }
  ~CAudioLock() { m_lock.Unlock(); }
  CAudioLock(const CAudioLock&) = delete;
  CAudioLock& operator=(const CAudioLock&) = delete;

 private:
  CMutex& m_lock;
};

// Device start and stop: the engine's audio lock, then the process-wide one, which guards what
// the device back ends share (the driver state, the ASIO bindings, a device thread's block).
class CDeviceLock {
 public:
  explicit CDeviceLock(ISynthAudioHost* host) : m_engine(host) { GlobalAudioLock().Lock(); }
  ~CDeviceLock() { GlobalAudioLock().Unlock(); }
  CDeviceLock(const CDeviceLock&) = delete;
  CDeviceLock& operator=(const CDeviceLock&) = delete;

 private:
  // As a member it is locked before the constructor's body takes the process-wide lock, and
  // unlocked after the destructor's body has released that one. Code that needs both locks must
  // keep this order, or two threads could block each other.
  CAudioLock m_engine;
};

}  // namespace

IAsioBackend* GetAsioBackend() { return g_asio.load(); }
IAsioBackend* SetAsioBackend(IAsioBackend* backend) { return g_asio.exchange(backend); }
IDirectSoundBackend* GetDirectSoundBackend() { return g_directSound.load(); }
IDirectSoundBackend* SetDirectSoundBackend(IDirectSoundBackend* backend) { return g_directSound.exchange(backend); }

SAsioBindings& AsioBindings() {
  static SAsioBindings bindings;
  return bindings;
}

namespace {
template <typename Query>
int AsioSize(Query query) {
  IAsioBackend* asio = GetAsioBackend();
  return AudioDriverState == EAudioDriverState::Asio && asio ? query(asio) : 0;
}
}  // namespace

int GetAsioBufferGranularity() { return AsioSize([](IAsioBackend* a) { return a->GetBufferGranularity(); }); }
int GetAsioMaxBufferSize() { return AsioSize([](IAsioBackend* a) { return a->GetMaxBufferSize(); }); }
int GetAsioMinBufferSize() { return AsioSize([](IAsioBackend* a) { return a->GetMinBufferSize(); }); }
int GetAsioPreferredBufferSize() { return AsioSize([](IAsioBackend* a) { return a->GetPreferredBufferSize(); }); }

CMutex* AsioEngineBlockLock() {
  CSynthAudio* engine = AsioBindings().engine;
  return engine ? &engine->GetBlockLock() : nullptr;
}

void ProcessAsioBlock(float** inputs, float** outputs, int count, int inChannels, int outChannels) {
  CSynthAudio* engine = AsioBindings().engine;
  if (!engine || !AsioBindings().output) {
    for (int c = 0; c < outChannels; ++c)
      if (outputs && outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(count));
    return;
  }
  engine->ProcessAsio(inputs, outputs, count, inChannels, outChannels);
}

CBlockListCopies::CBlockListCopies() {
  // Room for the lists of a large schematic before the first block.
  m_buffered.reserve(64);
  m_endPoints.reserve(64);
}

// Copies the host's list so that its members can be called after the lock is released, while the
// list may change. Call it with the audio lock held; the reference shows the copy until the next
// take overwrites it.
const std::vector<IBufferedInput*>& CBlockListCopies::TakeBufferedInputs(ISynthAudioHost& host) {
  const std::vector<IBufferedInput*>& list = host.GetBufferedInputs();
  m_buffered.assign(list.begin(), list.end());
  return m_buffered;
}

const std::vector<IStreamEndPoint*>& CBlockListCopies::TakeEndPoints(ISynthAudioHost& host) {
  const std::vector<IStreamEndPoint*>& list = host.GetStreamEndPoints();
  m_endPoints.assign(list.begin(), list.end());
  return m_endPoints;
}

CSynthAudio::~CSynthAudio() {
  // A driver block after this would otherwise reach a destroyed engine.
  if (AsioBindings().engine == this) AsioBindings() = SAsioBindings();
}

// --- Components ----------------------------------------------------------------------------------

void CSynthAudio::SetVstInput(IVstStreamInput* input) {
  CAudioLock lock(m_host);
  m_vstInput = input;
}

void CSynthAudio::ClearVstInput(IVstStreamInput* input) {
  CAudioLock lock(m_host);
  // Clears only its own registration, so a component that goes after its successor has registered
  // does not take the successor away.
  if (m_vstInput == input) m_vstInput = nullptr;
}

void CSynthAudio::SetVstOutput(IVstStreamOutput* output) {
  CAudioLock lock(m_host);
  m_vstOutput = output;
}

void CSynthAudio::ClearVstOutput(IVstStreamOutput* output) {
  CAudioLock lock(m_host);
  if (m_vstOutput == output) m_vstOutput = nullptr;
}

void CSynthAudio::SetHostInputChannels(int count) {
  if (m_vstInput) m_vstInput->SetHostInputChannels(count);
}

// --- Blocks --------------------------------------------------------------------------------------

void CSynthAudio::ZeroVstOutputs(float** outputs, int first, int count, int channels) {
  if (!outputs || count <= 0) return;
  for (int c = 0; c < channels; ++c)
    if (outputs[c]) std::memset(outputs[c] + first, 0, sizeof(float) * static_cast<size_t>(count));
}

namespace {

// A host block's frames go to the VST output component's stage; the one-frame steps before due
// events render only while the engine is not muted.
class CVstRenderer final : public IBlockRenderer {
 public:
  CVstRenderer(CSynthAudio& audio, ISynthAudioHost& host, float** outputs, int first, bool replacing)
      : m_audio(audio), m_host(host), m_outputs(outputs), m_first(first), m_replacing(replacing) {}
  bool RendersStep() override { return m_host.GetMuteCounter() <= 0; }
  // The queue counts frames from the start of the piece: a piece at host frame 512 and a run at
  // frame 10 write from 522.
  void RenderFrames(int first, int count) override { m_audio.RenderHostFrames(m_outputs, m_first + first, count, m_replacing); }

 private:
  CSynthAudio& m_audio;
  ISynthAudioHost& m_host;
  float** m_outputs;
  int m_first;
  bool m_replacing;
};

}  // namespace

// Splits a long host block so that no piece exceeds kMaxPieceFrames: twice that plus 5 frames
// become two full pieces and one of 5. A block of exactly that size goes through whole.
void CSynthAudio::ProcessVstBlock(float** inputs, float** outputs, int first, int count, bool replacing) {
  while (count > kMaxPieceFrames) {
    ProcessVstPiece(inputs, outputs, first, kMaxPieceFrames, replacing);
    first += kMaxPieceFrames;
    count -= kMaxPieceFrames;
  }
  ProcessVstPiece(inputs, outputs, first, count, replacing);
}

// Under the lock it hands over the host's input pointers and copies the list of buffered inputs,
// which are then called unlocked. Locked again, the event queue renders through CVstRenderer,
// which comes back into RenderHostFrames; the end points follow unlocked. Without an output
// component at the start, the host's buffers are left untouched.
void CSynthAudio::ProcessVstPiece(float** inputs, float** outputs, int first, int count, bool replacing) {
  int channels = 0;
  const std::vector<IBufferedInput*>* buffered = nullptr;
  {
    CAudioLock lock(m_host);
    if (!m_vstOutput) return;
    channels = m_vstOutput->GetChannelCount();
    if (m_host->GetMuteCounter() > 0) {
      ZeroVstOutputs(outputs, first, count, channels);
      return;
    }
    if (m_vstInput) m_vstInput->SetBlock(inputs, first, count);
    buffered = &m_vstLists.TakeBufferedInputs(*m_host);
  }
  for (IBufferedInput* b : *buffered) b->OnBufferedBlock(count);
  // The output component is looked at again under the lock: it may have gone meanwhile.
  bool ready = false;
  bool muted = false;
  const std::vector<IStreamEndPoint*>* endPoints = nullptr;
  {
    CAudioLock lock(m_host);
    IAudioOutputProcessing* stage = m_vstOutput ? m_vstOutput->GetOutputStage() : nullptr;
    ready = stage && stage->IsReady();
    if (ready && m_queue) {
      m_queue->SetAudioDriven(true);
      CVstRenderer renderer(*this, *m_host, outputs, first, replacing);
      m_queue->RunBlock(count, renderer);
    }
    // The host's buffers are valid only during its call: nothing keeps a pointer to them.
    if (m_vstInput) m_vstInput->SetBlock(nullptr, 0, 0);
    if (m_vstOutput) m_vstOutput->SetOutputs(nullptr, replacing);
    // The mute counter changes under the lock (bulk updates on the UI thread): read it here.
    muted = m_host->GetMuteCounter() > 0;
    endPoints = &m_vstLists.TakeEndPoints(*m_host);
  }
  for (IStreamEndPoint* e : *endPoints) e->OnBlockDone(count);
  // The channel count was read at the start, so the buffers can still be silenced when the output
  // component has gone meanwhile.
  if (muted || !ready) ZeroVstOutputs(outputs, first, count, channels);
}

void CSynthAudio::RenderHostFrames(float** outputs, int first, int count, bool replacing) {
  if (!m_vstOutput) return;
  m_vstOutput->SetOutputs(outputs, replacing);
  if (IAudioOutputProcessing* stage = m_vstOutput->GetOutputStage())
    stage->RunFrames(first, count, m_vstOutput->GetChannelCount());
}

const std::vector<IBufferedInput*>& CSynthAudio::TakeDeviceBufferedInputs() {
  CAudioLock lock(m_host);
  // Device blocks have lists of their own, so a host block on another thread cannot overwrite the
  // copy that a device thread is walking through.
  return m_deviceLists.TakeBufferedInputs(*m_host);
}

const std::vector<IStreamEndPoint*>& CSynthAudio::TakeDeviceEndPoints() {
  CAudioLock lock(m_host);
  return m_deviceLists.TakeEndPoints(*m_host);
}

void CSynthAudio::MeasureBlock(int64_t startNs, int count) {
  const float busy = static_cast<float>(NowNs() - startNs) * 1e-9f;
  // 480 frames at 48000 Hz are 0.01 s of audio; 2,000,000 ns spent on them count as 0.002 s, a
  // fifth of the time before scaling by the processor count.
  m_cpuLoad.AddMeasurement(busy, static_cast<float>(count) / m_sampleRate);
}

// The order follows the samples: the sequencer plays and the inputs are filled before the engine
// runs, and the end points and track recording come after it. A muted engine still runs its block,
// but its output is then overwritten with silence.
void CSynthAudio::ProcessAsio(float** inputs, float** outputs, int count, int inChannels, int outChannels) {
  auto zero = [&] {
    for (int c = 0; c < outChannels; ++c)
      if (outputs && outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(count));
  };
  const int64_t start = NowNs();
  m_host->SequencerBeginBlock(count);
  m_host->SequencerPlayTracks();
  for (IBufferedInput* b : TakeDeviceBufferedInputs()) b->OnBufferedBlock(count);
  SAsioBindings& bound = AsioBindings();
  if (bound.input && AudioDriverState == EAudioDriverState::Asio) bound.input->TakeInputBuffers(inputs, count, inChannels);
  if (bound.output && AudioDriverState == EAudioDriverState::Asio) {
    CAudioLock lock(m_host);
    m_host->RunForAsioBlock(outputs, count, outChannels);
    if (m_host->GetMuteCounter() > 0) zero();
  } else {
    zero();
  }
  for (IStreamEndPoint* e : TakeDeviceEndPoints()) e->OnBlockDone(count);
  m_host->SequencerRecordTracks();
  m_host->SequencerEndBlock();
  MeasureBlock(start, count);
}

// A frame is two 16-bit samples, so 256 frames are 1024 bytes. When the engine is muted or no
// output device is chosen, the block ends early with silence, and neither the sequencer nor the
// load measurement sees it.
void CSynthAudio::ProcessDirectSoundBlock(int16_t* buffer, int count) {
  auto zero = [&] {
    if (buffer) std::memset(buffer, 0, sizeof(int16_t) * 2 * static_cast<size_t>(count));
  };
  {
    CAudioLock lock(m_host);
    if (m_host->GetMuteCounter() > 0 || !m_dsOut || m_dsOut->GetSelectedIndex() < 0) {
      zero();
      return;
    }
  }
  const int64_t start = NowNs();
  m_host->SequencerBeginBlock(count);
  m_host->SequencerPlayTracks();
  for (IBufferedInput* b : TakeDeviceBufferedInputs()) b->OnBufferedBlock(count);
  IAudioOutputProcessing* stage = m_dsOut ? m_dsOut->GetOutputStage() : nullptr;
  if (m_dsOut && AudioDriverState == EAudioDriverState::DirectSound && stage && stage->IsReady()) {
    CAudioLock lock(m_host);
    m_host->RunForDirectSoundBlock(buffer, count);
    if (m_host->GetMuteCounter() > 0) zero();
  } else {
    zero();
  }
  for (IStreamEndPoint* e : TakeDeviceEndPoints()) e->OnBlockDone(count);
  m_host->SequencerRecordTracks();
  m_host->SequencerEndBlock();
  MeasureBlock(start, count);
}

void CSynthAudio::CaptureDirectSoundInput(const int16_t* samples, int count) {
  if (!m_dsIn || AudioDriverState != EAudioDriverState::DirectSound || m_dsIn->GetSelectedIndex() < 0) return;
  CAudioLock lock(m_host);
  m_dsIn->ConvertInputSamples(samples, count);
}

// --- Compilation and updates ---------------------------------------------------------------------

IAudioOutputProcessing* CSynthAudio::GetActiveAudioOutput() const {
  // The VST output comes first whatever device runs, even when its stage is null. ASIO counts only
  // with a chosen driver, while DirectSound is not asked for a selection.
  if (m_vstOutput) return m_vstOutput->GetOutputStage();
  if (m_asioOut && AudioDriverState == EAudioDriverState::Asio && m_asioOut->GetSelectedIndex() >= 0) return m_asioOut->GetOutputStage();
  if (m_dsOut && AudioDriverState == EAudioDriverState::DirectSound) return m_dsOut->GetOutputStage();
  return nullptr;
}

CMonoSoundProcess* CSynthAudio::GetActiveSoundProcess() const {
  IAudioOutputProcessing* stage = GetActiveAudioOutput();
  return stage ? stage->GetSoundProcess() : nullptr;
}

int64_t CSynthAudio::GetSamplePosition() const {
  IAudioOutputProcessing* stage = GetActiveAudioOutput();
  return stage ? stage->GetSamplePosition() : 0;
}

// Does nothing without an active output stage or while an update holds compiles back; the compile
// count then stays as it is. The old process reports its removal and the voices are cleared before
// the poly sections are rebuilt, and the stage compiles last.
void CSynthAudio::CompileAndInitStreams() {
  if (m_holdCompile) return;
  IAudioOutputProcessing* stage = GetActiveAudioOutput();
  if (!stage) return;
  {
    CAudioLock lock(m_host);
    if (CMonoSoundProcess* process = stage->GetSoundProcess()) process->NotifyRemoved();
    {
      CAudioLock again(m_host);
      m_host->ClearPolyVoices();
    }
    m_host->RebuildPolySections(m_host->GetTriggerCounter());
    stage->CompileAndInit();
  }
  m_host->NextTriggerId();
  m_compiled = true;
  ++m_compileCount;
}

void CSynthAudio::ClearAudio() {
  m_host->NotifyPreCompileListeners();
  CompileAndInitStreams();
}

void CSynthAudio::RequestRecompile(bool full, bool updateWireless, bool notifyChildren) {
  // A request during an update is dropped, not remembered; the recompile in EndUpdate has to make
  // up for it.
  if (m_holdRecompile) return;
  CAudioLock lock(m_host);
  if (updateWireless) m_host->UpdateWirelessReceivers();
  if (full) {
    m_host->NotifyPreCompileListeners();
    CompileAndInitStreams();
  }
  if (notifyChildren) m_host->NotifyChildrenOfRecompile();
}

void CSynthAudio::ReLinkStreams(TriggerId stamp) {
  if (!m_compiled) return;
  if (IAudioOutputProcessing* stage = GetActiveAudioOutput()) m_host->ReLinkOutputComponent(stage, stamp);
}

// Opens a bulk edit that EndUpdate must close with the same choices: with recompileAfterwards
// false a count goes up that only EndUpdate with recompile false lowers, and stopAudio must be
// undone likewise. Compiles are refused until then, so a series of edits costs one compile at the
// end.
void CSynthAudio::BeginUpdate(bool recompileAfterwards, bool stopAudio, bool clearVoices) {
  if (stopAudio) {
    CSingleLock devices(&m_host->GetDeviceMutex(), true);
    if (IDirectSoundBackend* ds = GetDirectSoundBackend()) ds->Pause();
    if (IAsioBackend* asio = GetAsioBackend()) asio->Hold();
    m_host->HostMute(true);
    ++m_devicesSuspended;
  }
  if (stopAudio) m_host->RaiseMute();
  {
    CAudioLock lock(m_host);
    m_host->RaiseSuspend();
    m_holdCompile = true;
    m_holdRecompile = true;
    if (clearVoices) m_host->ClearPolyVoices();
  }
  if (!recompileAfterwards) ++m_updatesWithoutRecompile;
}

void CSynthAudio::EndUpdate(bool recompile, bool stopAudio, bool repaint, bool fullCompile) {
  {
    CAudioLock lock(m_host);
    m_host->LowerSuspend();
    // Lifted before the compile below, because CompileAndInitStreams returns at once while the
    // hold is set.
    m_holdCompile = false;
    m_holdRecompile = false;
    if (stopAudio) m_host->LowerMute();
  }
  if (!recompile) {
    --m_updatesWithoutRecompile;
  } else {
    if (fullCompile) {
      m_host->NotifyPreCompileListeners();
      CompileAndInitStreams();
    } else {
      const TriggerId stamp = m_host->NextTriggerId();
      CAudioLock lock(m_host);
      m_host->RecompilePolySections(stamp);
      ReLinkStreams(stamp);
    }
    if (repaint) m_host->RefreshSchematicView();
    m_host->HostUpdateDisplay();
  }
  // Only what a BeginUpdate suspended is resumed, so the pause and hold counts never go below
  // where they started.
  if (stopAudio && m_devicesSuspended > 0) {
    CSingleLock devices(&m_host->GetDeviceMutex(), true);
    --m_devicesSuspended;
    if (IDirectSoundBackend* ds = GetDirectSoundBackend()) ds->Resume();
    if (IAsioBackend* asio = GetAsioBackend()) asio->Release();
    m_host->HostMute(false);
  }
}

// Silences the engine without a compile: the voices are cleared, and the active stage sets up its
// data and runs its init code again under a new stamp. While the latch is set, a further call does
// nothing and returns false.
bool CSynthAudio::AllSoundOff() {
  if (m_host->IsSoundOffLatched()) return false;
  {
    CAudioLock lock(m_host);
    m_host->NotifyPlayStateListeners();
    {
      CAudioLock again(m_host);
      m_host->ClearPolyVoices();
    }
    if (IAudioOutputProcessing* stage = GetActiveAudioOutput()) {
      const TriggerId stamp = m_host->NextTriggerId();
      stage->InitData(stamp);
      stage->RunInitCode();
    }
  }
  m_host->SetSoundOffLatch(true);
  return true;
}

// --- Devices -------------------------------------------------------------------------------------

bool CSynthAudio::DevicesAllowed() const { return !IsPluginRunTime() || DeviceAccessPermitted; }

bool CSynthAudio::HasAsioDriverSelected() const {
  if (m_asioOut) return m_asioOut->GetSelectedIndex() >= 0;
  return m_asioIn && m_asioIn->GetSelectedIndex() >= 0;
}

bool CSynthAudio::HasDirectSoundDeviceSelected() const {
  if (m_dsOut) return m_dsOut->GetSelectedIndex() >= 0;
  return m_dsIn && m_dsIn->GetSelectedIndex() >= 0;
}

// Differs from HasAsioDriverSelected: with the output at -1 and the input at 2, that method says
// false while this one returns 2.
int CSynthAudio::GetAsioDriverIndex() const {
  if (m_asioOut && m_asioOut->GetSelectedIndex() != -1) return m_asioOut->GetSelectedIndex();
  if (m_asioIn) return m_asioIn->GetSelectedIndex();
  return -1;
}

int CSynthAudio::GetDirectSoundInputIndex() const { return m_dsIn ? m_dsIn->GetSelectedIndex() : -1; }
int CSynthAudio::GetDirectSoundOutputIndex() const { return m_dsOut ? m_dsOut->GetSelectedIndex() : -1; }

bool CSynthAudio::IsAudioActive() const {
  if (AudioDriverState == EAudioDriverState::Asio && m_asioOut && m_asioOut->GetSelectedIndex() >= 0) return true;
  if (AudioDriverState == EAudioDriverState::DirectSound && m_dsOut) return true;
  return IsExportedRunTime();
}

// Leaves the running device first, then opens the driver under the device lock. DirectSound is
// stopped with true, since StopDirectSound(false) would start it again at once; a running ASIO
// driver is reopened without telling the components that it closed.
void CSynthAudio::StartAsio(bool requestedByInput) {
  if (!DevicesAllowed() || (!m_asioIn && !m_asioOut)) return;
  ClearCodeFault();
  if (AudioDriverState == EAudioDriverState::Stopped) {
    CompileAndInitStreams();
  } else if (AudioDriverState == EAudioDriverState::DirectSound) {
    StopDirectSound(true);
  } else if (AudioDriverState == EAudioDriverState::Asio) {
    StopAsio(false);
  }
  CDeviceLock lock(m_host);
  // Tested again under the lock, since another thread may have started a device after the steps
  // above.
  if (AudioDriverState == EAudioDriverState::Stopped) {
    IAudioDeviceComponent* selector = requestedByInput && m_asioIn ? m_asioIn : m_asioOut;
    if (!selector) return;
    const int index = selector->GetSelectedIndex();
    if (index >= 0) {
      // Bound before the driver starts, as its first block would otherwise find no engine and play
      // silence.
      AsioBindings() = SAsioBindings{m_asioIn, m_asioOut, this};
      if (IAsioBackend* asio = GetAsioBackend()) {
        asio->Open(index, nullptr);
        asio->Start();
      }
      AudioDriverState = EAudioDriverState::Asio;
      IAudioDeviceComponent* other = requestedByInput ? m_asioOut : m_asioIn;
      if (other) other->OnDeviceOpened(index);
      m_host->NotifyAudioDriverStateChanged();
    }
  }
  if (AudioDriverState == EAudioDriverState::Asio && m_asioOut) m_host->SetAudioDriven(true);
}

void CSynthAudio::StopAsio(bool resetSelections) {
  if (!DevicesAllowed() || AudioDriverState != EAudioDriverState::Asio) return;
  CSingleLock devices(&m_host->GetDeviceMutex(), true);
  CDeviceLock lock(m_host);
  // Unbound under the process-wide lock before the driver is stopped, so a block that looks for
  // its engine from here on gets silence.
  AsioBindings() = SAsioBindings();
  if (IAsioBackend* asio = GetAsioBackend()) asio->Stop();
  AudioDriverState = EAudioDriverState::Stopped;
  if (resetSelections) {
    if (m_asioIn) m_asioIn->OnDeviceClosed();
    if (m_asioOut) m_asioOut->OnDeviceClosed();
  }
  m_host->NotifyAudioDriverStateChanged();
  m_host->SetAudioDriven(false);
}

void CSynthAudio::StartDirectSound() {
  if (!DevicesAllowed() || (!m_dsOut && !m_dsIn)) return;
  ClearCodeFault();
  if (AudioDriverState == EAudioDriverState::Stopped) {
    CompileAndInitStreams();
  } else if (AudioDriverState == EAudioDriverState::Asio) {
    StopAsio(true);
  } else if (AudioDriverState == EAudioDriverState::DirectSound) {
    // Stops and starts again by itself, through a nested StartDirectSound that begins at Stopped.
    // When that succeeds, the test below ends this outer call.
    StopDirectSound(false);
  }
  if (AudioDriverState != EAudioDriverState::Stopped) return;
  CDeviceLock lock(m_host);
  const int in = GetDirectSoundInputIndex();
  const int out = GetDirectSoundOutputIndex();
  IDirectSoundBackend* ds = GetDirectSoundBackend();
  if (ds) ds->SetEngine(this);
  // The state changes only when the back end reports success; listeners are told either way. With
  // in -1 and out 0 a start is tried, with both at -1 it is not.
  if ((in >= 0 || out >= 0) && ds && ds->Start(in, out, static_cast<int>(m_sampleRate))) AudioDriverState = EAudioDriverState::DirectSound;
  m_host->NotifyAudioDriverStateChanged();
  if (AudioDriverState == EAudioDriverState::DirectSound && out >= 0) m_host->SetAudioDriven(true);
}

// With true the components are told that the device closed; with false it is started again with
// the selected devices. That restart runs while both locks are held and takes them again, so both
// must be re-entrant.
void CSynthAudio::StopDirectSound(bool resetSelections) {
  if (!DevicesAllowed() || AudioDriverState != EAudioDriverState::DirectSound) return;
  CDeviceLock lock(m_host);
  m_host->SetAudioDriven(false);
  if (IDirectSoundBackend* ds = GetDirectSoundBackend()) ds->Stop();
  AudioDriverState = EAudioDriverState::Stopped;
  if (resetSelections) {
    if (m_dsOut) m_dsOut->OnDeviceClosed();
    if (m_dsIn) m_dsIn->OnDeviceClosed();
  } else {
    StartDirectSound();
  }
  m_host->NotifyAudioDriverStateChanged();
}

// Returns false when the rate is unchanged, and then tells nobody, but also when the ASIO driver
// refuses it. A refusal puts the old rate back and reopens the driver. The new rate is stored
// first because a DirectSound restart opens the device with m_sampleRate.
bool CSynthAudio::SetSampleRate(float rate, bool force) {
  if (!force && rate == m_sampleRate) return false;
  const float old = m_sampleRate;
  m_sampleRate = rate;
  bool result = true;
  if (AudioDriverState == EAudioDriverState::Asio) {
    IAsioBackend* asio = GetAsioBackend();
    if (asio && !asio->SetSampleRate(static_cast<int>(rate))) {
      result = false;
      StopAsio(false);
      m_sampleRate = old;
      StartAsio(true);
    }
  }
  if (AudioDriverState == EAudioDriverState::DirectSound) {
    StopDirectSound(false);
    StartDirectSound();
  }
  m_host->SequencerSetSampleRate(m_sampleRate);
  m_host->NotifySampleRateListeners();
  return result;
}

// Takes over the rate the running device reports; a rate of 0 becomes kDefaultSampleRate, as
// MeasureBlock divides by the rate.
void CSynthAudio::UpdateSampleRate(bool force) {
  float rate = m_sampleRate;
  if (AudioDriverState == EAudioDriverState::Asio) {
    if (IAsioBackend* asio = GetAsioBackend()) rate = asio->GetSampleRate();
  } else if (AudioDriverState == EAudioDriverState::DirectSound) {
    if (IDirectSoundBackend* ds = GetDirectSoundBackend()) rate = ds->GetSampleRate();
  }
  if (rate == 0.0f) rate = kDefaultSampleRate;
  SetSampleRate(rate, force);
}

void CSynthAudio::ClearCodeFault() {
  ClearCodeFaultRecord();
  ClearCodeFaultRecord(&m_faultRecord);
  m_crashText.Empty();
}

void CSynthAudio::ReportStreamCodeCrash() {
  // The text doubles as a latch: after one report, further calls return here until ClearCodeFault
  // empties it.
  if (!m_crashText.IsEmpty()) return;
  // True matters here: false would restart DirectSound, and its start clears the fault record
  // before it is read below.
  StopDirectSound(true);
  StopAsio(true);
  uintptr_t base, address;
  uint32_t size;
  {
    CAudioLock lock(m_host);
    SCodeFaultRecord* record = &m_faultRecord;
    base = record->codeBase.load();
    size = record->codeSize.load();
    address = record->faultAddress.load();
  }
  if (address == 0) return;
  m_crashText = "Stream assmembler code caused a crash\r\n";
  if (base != 0 && address >= base && address < base + size) {
    // The listing is split at the fault, with the marker between the parts. For base 0x1000, size
    // 0x200 and address 0x1100, off is 256 and the first part gets 156 as its third argument; for
    // off 40 it gets 0, since the unsigned subtraction would wrap.
    const uint32_t off = static_cast<uint32_t>(address - base);
    if (off > 0) m_crashText += DisassembleListing(base, off, off > 100 ? off - 100 : 0, 400);
    m_crashText += ">>>  ";
    m_crashText += DisassembleListing(base, size, off, 60);
  }
  for (IAudioDeviceComponent* c : {m_dsOut, m_asioOut}) {
    if (c) c->FireStatus(m_host->NextTriggerId());
  }
}

// Both back ends are told to let go of this engine; the bindings are cleared only when they are
// its own, as another engine may hold them.
void CSynthAudio::ReleaseDevices() {
  if (IAsioBackend* asio = GetAsioBackend()) asio->ReleaseEngine(this);
  if (IDirectSoundBackend* ds = GetDirectSoundBackend()) ds->ReleaseEngine(static_cast<IDirectSoundEngine*>(this));
  if (AsioBindings().engine == this) AsioBindings() = SAsioBindings();
}
