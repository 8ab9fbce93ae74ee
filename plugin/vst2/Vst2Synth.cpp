#include "plugin/vst2/Vst2Synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "engine/midi/MidiDevices.h"
#include "engine/midi/MidiMessage.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/HostNumberText.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/vst2/AEffEditor.h"
#include "asm/run/WaveTables.h"
#include "plugin/base/AppSettings.h"
#include "plugin/payload/SchematicArchive.h"
#include "platform/ui/window/WindowsTimer.h"
#include "plugin/vst2/HostInfo.h"
#include "plugin/vst2/HostText.h"
#include "engine/core/PlaybackInfo.h"
#include "plugin/vst2/PluginStreamReader.h"
#include "plugin/vst2/DispatchPlaces.h"

namespace {

Vst2EditorFactory g_editorFactory = nullptr;
std::atomic<int> g_liveInstances{0};
Vst2EngineFactory g_engineFactory = nullptr;

// Buffer sizes of the host's text answers.
constexpr size_t kParamTextSize = 24;
// Events waiting for a later block. A host that keeps sending offsets far beyond its blocks would
// otherwise grow the queue without end; past this many, an event is delivered at once.
constexpr size_t kMaxQueuedMidiEvents = 4096;
constexpr size_t kProgramNameSize = kVstMaxProgNameLen + 1;
constexpr size_t kEffectNameSize = kVstMaxEffectNameLen;
constexpr size_t kVendorProductSize = kVstMaxVendorStrLen;
constexpr size_t kPinLabelSize = kVstMaxLabelLen;
constexpr size_t kShortLabelSize = kVstMaxShortLabelLen;

constexpr VstInt32 kTimeInfoFilter = kVstTransportChanged | kVstTransportPlaying | kVstPpqPosValid |
                                     kVstTempoValid | kVstBarsValid | kVstTimeSigValid;  // 0x2E03
static_assert(kTimeInfoFilter == 0x2E03);

CMidiMessage MessageOf(const VstMidiEvent& e) {
  const uint8_t status = static_cast<uint8_t>(e.midiData[0]);
  return CMidiMessage(static_cast<uint8_t>(status & 0xF0), (status & 0x0F) + 1,
                      static_cast<uint8_t>(e.midiData[1] & 0x7F), static_cast<uint8_t>(e.midiData[2] & 0x7F));
}

// The host's sample position as a whole number of samples; NaN and values beyond the 64-bit
// range give the nearest representable position instead of an undefined conversion.
int64_t SamplePosition(double position) {
  if (std::isnan(position)) return 0;
  if (position >= 9.2e18) return INT64_MAX;
  if (position <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(position);
}

std::unique_ptr<IVst2Engine> MakeEngine() {
  if (!g_engineFactory) throw std::runtime_error("no engine is available to run the schematic");
  std::unique_ptr<IVst2Engine> engine = g_engineFactory();
  if (!engine) throw std::runtime_error("the engine could not be made");
  return engine;
}

VstInt32 NonZero(int16_t count) { return count == 0 ? 1 : count; }

}  // namespace

void SetVst2EditorFactory(Vst2EditorFactory factory) { g_editorFactory = factory; }
void SetVst2EngineFactory(Vst2EngineFactory factory) { g_engineFactory = factory; }
Vst2EngineFactory GetVst2EngineFactory() { return g_engineFactory; }

CVst2Synth::CVst2Synth(audioMasterCallback audioMaster, int16_t numPrograms, int16_t numParams, CMemFile& stream,
                       const EmbeddedDllMap& dlls)
    : CVst2Synth(audioMaster, numPrograms, numParams, stream, dlls, MakeEngine()) {}

CVst2Synth::CVst2Synth(audioMasterCallback audioMaster, int16_t numPrograms, int16_t numParams, CMemFile& stream,
                       const EmbeddedDllMap& dlls, std::unique_ptr<IVst2Engine> engine)
    : AudioEffectX(audioMaster, NonZero(numPrograms), NonZero(numParams)), m_pEngine(std::move(engine)) {
  m_audioLock = &GlobalAudioLock();
  ++g_liveInstances;
  try {
    Construct(stream, dlls);
  } catch (...) {
    --g_liveInstances;
    throw;
  }
}

void CVst2Synth::Construct(CMemFile& stream, const EmbeddedDllMap& dlls) {
  stream.Seek(0, CFile::begin);
  if (IsZipFile(&stream)) {
    CSchematicArchive container(&stream, true, false);
    if (container.LoadFailed()) throw CTextException("File corrupted!");
    ReadHeader(container.GetArchive(), dlls);
  } else {
    CArchive ar(&stream, CArchive::load);
    ReadHeader(ar, dlls);
    ar.Close();
  }

  // The engine made while the header was read has its own audio lock: the host's calls that must
  // exclude its blocks take that from here on.
  if (CMutex* audio = m_pEngine->GetAudioLock()) m_audioLock = audio;

  // From here on the UI thread ticks the schematic's components: this thread reaches them holding
  // the engine's mutex, After Load included, which thus fires before the entry call returns.
  CMutex* components = m_pEngine->GetComponentLock();
  CSingleLock hold(components, components != nullptr);
  m_pins = m_pEngine->BindHostPins();
  setNumInputs(static_cast<VstInt32>(m_pins.inputLabels.size()));
  setNumOutputs(static_cast<VstInt32>(m_pins.outputLabels.size()));
  m_pEngine->FinishLoad();
  m_presets = m_pEngine->GetPresetManager();
  m_audio = m_pEngine->GetBlockProcessor();
  canProcessReplacing(true);
  if (Presets() && m_numProgramsStored > 0) {
    Presets()->SetCurrentProgram(0);
    m_pEngine->QueueRootRedraw();
  }
  if (Presets()) {
    CSingleLock lock(m_audioLock, true);
    m_parameterTexts.Resize(Presets()->GetParameterCount());
  }
  WriteAllParameterTexts();

  char vendor[65] = {};
  getHostProductString(m_hostProduct);
  getHostVendorString(vendor);
  m_hostProduct[kVstMaxProductStrLen] = vendor[64] = 0;
  SetHostInfo(m_hostProduct, vendor, getHostVendorVersion());

  // The editor is made on the UI thread, which may be waiting for the mutex in a tick meanwhile.
  hold.Unlock();
  if (m_pEngine->HasFrontPanel() && g_editorFactory) {
    if (AEffEditor* e = g_editorFactory(this, m_pEngine.get())) setEditor(e);
  }
  hold.Lock();
  m_pEngine->EndLoadUpdate();
  // Programs are chunks only when there are programs to put in one: a host told so keeps the
  // plug-in's state as its chunk alone, and one host refuses to apply an effect whose chunk is empty.
  programsAreChunks(HasPrograms());
  if (sampleRate != m_lastSampleRate) {
    m_pEngine->SetSampleRate(sampleRate);
    m_lastSampleRate = sampleRate;
  }
  setInitialDelay(m_latency);
  m_pEngine->ReopenMidiPorts();
  m_resumePending = true;
  m_allSoundOffPending = true;
  m_pEngine->SetAudioDriven(false);
  setBlockSize(blockSize);
}

void CVst2Synth::ReadHeader(CArchive& ar, const EmbeddedDllMap& dlls) {
  // The instance's side of each section of the stream; as a local class it shares the access of
  // this member function.
  class CInstanceSections : public IPluginStreamSections {
   public:
    CInstanceSections(CVst2Synth& synth, const EmbeddedDllMap& dlls) : m_synth(synth), m_dlls(dlls) {}
    void HeaderRead(const CPluginHeader& header) override {
      CVst2Synth& s = m_synth;
      s.m_numProgramsStored = static_cast<int16_t>(header.numPrograms);
      s.m_numParamsStored = static_cast<int16_t>(header.numParams);
      if (header.instrument) {
        s.isSynth(true);
        s.m_category = kPlugCategSynth;
      } else {
        s.m_category = kPlugCategEffect;
      }
      VstInt32 id = 0;
      if (header.GetUniqueId(&id)) s.setUniqueID(id);
      s.m_effectName = header.effectName;
      s.m_vendorName = header.vendorName;
      s.m_vendorVersion = header.vendorVersion;
      if (header.waveTablesInMemory) WaveTableMemoryOnly = true;
      // A header without a size leaves the user's setting.
      if (header.maxCodeSize > 0) CAppSettings::SetLastMaxCodeSize(header.maxCodeSize);
      CAppSettings::Instance().m_rubyTimeout = header.rubyTimeout;
      s.m_pEngine->BeginLoad(&s, header, m_dlls, CString(GetPluginFilePath()));
    }
    void LoadBitmapPool(CArchive& ar, int version) override { m_synth.m_pEngine->LoadBitmapPool(ar, version); }
    void LoadRootModule(CArchive& ar, int version) override { m_synth.m_pEngine->LoadRootModule(ar, version); }
    void PresetManagerPath(const std::vector<int32_t>& path) override {
      if (!path.empty() && m_synth.m_pEngine->UsePresetManagerPath(path) == IndexPathLookup::OtherType)
        AfxMessageBox("Could not find preset manager", MB_OK);
    }
    void DelayCompensationPath(const std::vector<int32_t>& path) override {
      if (path.empty()) return;
      int32_t delay = 0;
      IndexPathLookup found = m_synth.m_pEngine->ReadDelayCompensationPath(path, &delay);
      if (found == IndexPathLookup::Found)
        m_synth.m_latency = delay;
      else if (found == IndexPathLookup::OtherType)
        AfxMessageBox("Could not find delay compensation", MB_OK);
    }

   private:
    CVst2Synth& m_synth;
    const EmbeddedDllMap& m_dlls;
  };

  // No window-less timer fires while the schematic loads.
  CWindowsTimersBusyScope timersBusy;
  CInstanceSections sections(*this, dlls);
  ReadPluginStream(ar, m_header, sections);
  m_pEngine->ResolveWirelessPaths();
}

CVst2Synth::~CVst2Synth() {
  if (auto* holder = dynamic_cast<IVst2EngineEditor*>(editor)) holder->DetachEngine();
  std::unique_ptr<IVst2Engine> engine;
  {
    CSingleLock lock(m_audioLock, true);
    m_presets = nullptr;
    m_audio = nullptr;
    engine = std::move(m_pEngine);
  }
  engine.reset();
  FreeEmbeddedDlls(m_payloadLibraries);
  // The process's MIDI devices are shared by every instance: they close with the last one.
  if (--g_liveInstances == 0) {
    CloseAllMidiInDevices();
    CloseAllMidiOutDevices();
  }
}

void CVst2Synth::AdoptPayloadLibraries(EmbeddedDllMap libraries) {
  FreeEmbeddedDlls(m_payloadLibraries);
  m_payloadLibraries = std::move(libraries);
}

// --- State ---------------------------------------------------------------------------------

bool CVst2Synth::OnOwnUiThread() {
  const UiLoop& loop = UiLoop::Instance();
  return loop.IsRunning() && !loop.IsManual() && loop.IsUiThread();
}

VstIntPtr CVst2Synth::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  const DispatchPlace place = DispatchPlaceOf(opcode);
  const UiLoop& loop = UiLoop::Instance();
  const bool marshal = loop.IsRunning() && !loop.IsManual() && !loop.IsUiThread();
  // Closing deletes this instance: nothing of it is touched afterwards.
  if (opcode == effClose)
    return marshal ? DispatchOnUiThread(opcode, index, value, ptr, opt)
                   : AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  VstIntPtr result = 0;
  if (!marshal || place == DispatchPlace::CallerThread) {
    result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  } else if (place == DispatchPlace::UiThread && OnAudioThread()) {
    CSingleLock lock(m_audioLock, true);
    result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  } else {
    result = DispatchOnUiThread(opcode, index, value, ptr, opt);
  }
  // Calls the plug-in's own UI thread queued reach the host from its other threads, never from
  // its audio thread: a display update or size change is the host's user-interface work.
  if (!OnOwnUiThread() && !OnAudioThread()) FlushHostCalls();
  return result;
}

VstIntPtr CVst2Synth::DispatchOnUiThread(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  VstIntPtr result = 0;
  std::exception_ptr failure;
  // Calls the audio thread may also make run under the audio lock here too, so that both see
  // each other's changes whole. The editor's calls and closing keep audio running.
  const bool audioLock = DispatchPlaceOf(opcode) == DispatchPlace::UiThread;
  UiLoop::Instance().RunSync([&] {
    try {
      CSingleLock lock(m_audioLock, audioLock);
      result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
  return result;
}

// --- Calls into the host ----------------------------------------------------------------------

bool CVst2Synth::CallHostWhereDue(const CHostCallQueue::Call& call) {
  if (OnOwnUiThread()) {
    m_hostCalls.Push(call);
    return true;
  }
  // Calls that waited go first, so that the host sees them in the order they arose; the audio
  // thread leaves them to the host's next call from another thread.
  if (m_hostCalls.HasCalls() && !OnAudioThread()) FlushHostCalls();
  return MakeHostCall(call);
}

bool CVst2Synth::MakeHostCall(const CHostCallQueue::Call& call) {
  using Kind = CHostCallQueue::Kind;
  switch (call.kind) {
    case Kind::UpdateDisplay:
      return AudioEffectX::updateDisplay();
    case Kind::IoChanged:
      return AudioEffectX::ioChanged();
    case Kind::WantEvents:
      AudioEffectX::wantEvents(call.index);
      return true;
    case Kind::SizeWindow:
      return AudioEffectX::sizeWindow(call.index, call.value);
    case Kind::BeginEdit:
      return AudioEffectX::beginEdit(call.index);
    case Kind::EndEdit:
      return AudioEffectX::endEdit(call.index);
    case Kind::Automate:
      AutomateNow(call.index, call.opt);
      return true;
  }
  return false;
}

void CVst2Synth::FlushHostCalls() {
  if (!m_hostCalls.HasCalls()) return;
  for (const CHostCallQueue::Call& call : m_hostCalls.Take()) MakeHostCall(call);
}

void CVst2Synth::wantEvents(VstInt32 filter) { CallHostWhereDue({CHostCallQueue::Kind::WantEvents, filter, 0, 0.0f}); }

bool CVst2Synth::ioChanged() { return CallHostWhereDue({CHostCallQueue::Kind::IoChanged, 0, 0, 0.0f}); }

bool CVst2Synth::sizeWindow(VstInt32 width, VstInt32 height) {
  return CallHostWhereDue({CHostCallQueue::Kind::SizeWindow, width, height, 0.0f});
}

bool CVst2Synth::updateDisplay() { return CallHostWhereDue({CHostCallQueue::Kind::UpdateDisplay, 0, 0, 0.0f}); }

bool CVst2Synth::beginEdit(VstInt32 index) { return CallHostWhereDue({CHostCallQueue::Kind::BeginEdit, index, 0, 0.0f}); }

bool CVst2Synth::endEdit(VstInt32 index) { return CallHostWhereDue({CHostCallQueue::Kind::EndEdit, index, 0, 0.0f}); }

void CVst2Synth::close() {
  if (m_pEngine) m_pEngine->NotifyAboutToClose();
}

void CVst2Synth::suspend() {
  m_resumePending = true;
  m_allSoundOffPending = true;
  if (m_pEngine) m_pEngine->SetAudioDriven(false);
}

void CVst2Synth::resume() {
  AudioEffectX::resume();
  if (!m_resumePending) return;
  m_resumePending = false;
  if (!m_pEngine) return;
  m_pEngine->SetAudioDriven(true);
  if (sampleRate != m_lastSampleRate) {
    m_pEngine->SetSampleRate(sampleRate);
    m_lastSampleRate = sampleRate;
  }
}

void CVst2Synth::setBlockSize(VstInt32 size) {
  AudioEffectX::setBlockSize(size);
  const size_t frames = static_cast<size_t>(std::max<VstInt32>(size, 1));
  if (m_scratchIn.size() < frames) m_scratchIn.assign(frames, 0.0f);
  if (m_scratchOut.size() < frames) m_scratchOut.assign(frames, 0.0f);
}

// --- Audio and MIDI ------------------------------------------------------------------------

VstInt32 CVst2Synth::processEvents(VstEvents* events) {
  UpdateTimeInfo();
  if (!events) return 1;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* e = events->events[i];
    if (!e || e->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
    if (midi->deltaFrames <= 0 || m_midiInQueue.size() >= kMaxQueuedMidiEvents)
      DeliverMidi(*midi);
    else
      m_midiInQueue.push_back(*midi);
  }
  return 1;
}

void CVst2Synth::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  m_audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  UpdateTimeInfo();
  ProcessBlock(inputs, outputs, sampleFrames, true);
  WriteStaleParameterTexts(true);
  SendQueuedMidi();
}

void CVst2Synth::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  m_audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  UpdateTimeInfo();
  ProcessBlock(inputs, outputs, sampleFrames, false);
  WriteStaleParameterTexts(true);
  SendQueuedMidi();
}

void CVst2Synth::DeliverMidi(const VstMidiEvent& event) {
  if (m_pEngine) m_pEngine->ReceiveVstMidi(MessageOf(event));
}

void CVst2Synth::PrepareChannels(float** inputs, float** outputs, VstInt32 count) {
  const int32_t hostIn = inputs ? std::max<VstInt32>(cEffect.numInputs, 0) : 0;
  const int32_t hostOut = outputs ? std::max<VstInt32>(cEffect.numOutputs, 0) : 0;
  const int32_t ownIn = m_pEngine ? std::max<int32_t>(m_pEngine->GetVstInputChannelCount(), 0) : 0;
  const int32_t ownOut = m_pEngine ? std::max<int32_t>(m_pEngine->GetVstOutputChannelCount(), 0) : 0;
  const size_t frames = static_cast<size_t>(count);
  if (m_scratchIn.size() < frames) m_scratchIn.assign(frames, 0.0f);
  if (m_scratchOut.size() < frames) m_scratchOut.assign(frames, 0.0f);
  if (ownIn > hostIn) std::fill(m_scratchIn.begin(), m_scratchIn.begin() + static_cast<std::ptrdiff_t>(frames), 0.0f);

  const size_t inCount = static_cast<size_t>(std::max(hostIn, ownIn));
  const size_t outCount = static_cast<size_t>(std::max(hostOut, ownOut));
  m_inputPointers.resize(inCount);
  m_outputPointers.resize(outCount);
  for (size_t c = 0; c < inCount; ++c)
    m_inputPointers[c] = static_cast<int32_t>(c) < hostIn ? inputs[c] : m_scratchIn.data();
  for (size_t c = 0; c < outCount; ++c)
    m_outputPointers[c] = static_cast<int32_t>(c) < hostOut ? outputs[c] : m_scratchOut.data();
  m_engineChannels = ownOut;
  m_hostChannels = hostOut;
}

void CVst2Synth::ProcessBlock(float** inputs, float** outputs, VstInt32 count, bool replacing) {
  if (count <= 0) return;
  PrepareChannels(inputs, outputs, count);
  int32_t pos = 0;
  while (pos != count) {
    if (m_midiInQueue.empty()) {
      ProcessPiece(pos, count - pos, replacing);
      break;
    }
    VstMidiEvent& first = m_midiInQueue.front();
    const int32_t d = first.deltaFrames;
    if (d >= count) {
      // Every queued event lies beyond this block: its offset counts from the next block.
      ProcessPiece(pos, count - pos, replacing);
      for (VstMidiEvent& e : m_midiInQueue) e.deltaFrames -= count;
      break;
    }
    // An offset behind the current position (offsets going backwards) is delivered here.
    const int32_t at = std::max(d, pos);
    ProcessPiece(pos, at - pos, replacing);
    pos = at;
    const VstMidiEvent event = first;
    m_midiInQueue.pop_front();
    DeliverMidi(event);
  }
}

void CVst2Synth::ProcessPiece(int32_t offset, int32_t length, bool replacing) {
  if (length < 0) return;
  if (m_muted || !m_audio) {
    WriteSilence(offset, length);
    return;
  }
  m_audio->ProcessVstBlock(m_inputPointers.data(), m_outputPointers.data(), offset, length, replacing);
  // Host channels the engine does not write carry silence rather than what the buffers held.
  if (!replacing || length <= 0) return;
  for (int32_t c = m_engineChannels; c < m_hostChannels; ++c) {
    float* channel = m_outputPointers[static_cast<size_t>(c)];
    if (channel) std::fill(channel + offset, channel + offset + length, 0.0f);
  }
}

void CVst2Synth::WriteSilence(int32_t offset, int32_t length) {
  if (length <= 0) return;
  // Every channel the host gave; never a scratch channel beyond them.
  for (int32_t c = 0; c < m_hostChannels; ++c) {
    float* channel = m_outputPointers[static_cast<size_t>(c)];
    if (channel) std::fill(channel + offset, channel + offset + length, 0.0f);
  }
}

// --- Host services -------------------------------------------------------------------------

// Under the audio lock: suspend and resume, which may come from another thread, keep the same
// record of the host's state.
void CVst2Synth::UpdateTimeInfo() {
  CSingleLock lock(m_audioLock, m_pEngine != nullptr);
  VstTimeInfo info;
  {
    VstTimeInfo* answer = getTimeInfo(kTimeInfoFilter);
    if (!answer) return;
    info = *answer;
  }
  bool playing = m_lastPlaying;
  double tempo = m_lastTempo;
  const bool offline = getCurrentProcessLevel() == kVstProcessLevelOffline;
  if (info.flags & kVstTransportChanged) playing = (info.flags & kVstTransportPlaying) != 0;
  if (info.flags & kVstTempoValid) {
    tempo = info.tempo;
    SetPlaybackTempo(tempo);
  }
  if (m_pEngine) {
    // The quarter notes per sample first: the output stage takes them with the sample position.
    if ((tempo != m_lastTempo || info.sampleRate != m_lastSampleRate) && info.sampleRate > 0.0)
      m_pEngine->SetBeatsPerSample(tempo / (info.sampleRate * 60.0));
    m_pEngine->SetHostSamplePosition(SamplePosition(info.samplePos));
    if (info.sampleRate != m_lastSampleRate) m_pEngine->SetSampleRate(static_cast<float>(info.sampleRate));
    if (playing != m_lastPlaying) {
      m_pEngine->SetHostPlaying(playing);
      SetPlaybackPlaying(playing);
    } else if (!playing && m_allSoundOffPending) {
      m_pEngine->ReceiveVstMidi(CMidiMessage(0xB0, 1, 120, 0));
    }
    m_allSoundOffPending = false;
  }
  SetPlaybackOffline(offline);
  if ((info.flags & kVstPpqPosValid) && m_pEngine) m_pEngine->SetHostPlayPosition(info.ppqPos);
  if (info.flags & kVstBarsValid) SetPlaybackBarStart(info.barStartPos);
  if (info.flags & kVstTimeSigValid) {
    SetPlaybackTimeSigDenominator(static_cast<double>(info.timeSigDenominator));
    SetPlaybackTimeSigNumerator(static_cast<double>(info.timeSigNumerator));
  }
  m_lastSampleRate = info.sampleRate;
  m_lastTempo = tempo;
  m_lastPlaying = playing;
  NotifyPlaybackInfoListeners(m_pEngine ? m_audioLock : nullptr, &m_playbackSeen);
}

void CVst2Synth::QueueMidiOut(const CMidiMessage& message) {
  VstMidiEvent e{};
  e.type = kVstMidiType;
  e.byteSize = 24;
  const int channel = message.GetChannel();
  uint8_t status = message.GetStatus();
  if (channel >= 1 && channel <= 16) status = static_cast<uint8_t>(status | ((channel - 1) & 0x0F));
  e.midiData[0] = static_cast<char>(status);
  e.midiData[1] = static_cast<char>(message.GetData1());
  e.midiData[2] = static_cast<char>(message.GetData2());
  std::lock_guard<std::mutex> guard(m_midiOutLock);
  m_midiOutQueue.push_back(e);
}

void CVst2Synth::SendQueuedMidi() {
  {
    std::lock_guard<std::mutex> guard(m_midiOutLock);
    if (m_midiOutQueue.empty()) return;
    m_sentEvents.swap(m_midiOutQueue);
    m_midiOutQueue.clear();
  }
  const size_t n = m_sentEvents.size();
  const size_t bytes = offsetof(VstEvents, events) + std::max<size_t>(n, 2) * sizeof(VstEvent*);
  m_sentBlock.assign(bytes, 0);
  auto* block = reinterpret_cast<VstEvents*>(m_sentBlock.data());
  block->numEvents = static_cast<VstInt32>(n);
  block->reserved = 0;
  for (size_t i = 0; i < n; ++i) block->events[i] = reinterpret_cast<VstEvent*>(&m_sentEvents[i]);
  sendVstEventsToHost(block);
}

void CVst2Synth::ResizeEditor() {
  if (!editor || !m_pEngine) return;
  ERect* rect = nullptr;
  if (!editor->getRect(&rect) || !rect) return;
  sizeWindow(rect->right, rect->bottom);
}

void CVst2Synth::SetParameterEditing(int32_t index, bool begin) {
  if (begin)
    beginEdit(index);
  else
    endEdit(index);
}

void CVst2Synth::AutomateParameter(int32_t index, float value) {
  // The schematic changed the value: its text is written now unless another thread holds the
  // audio lock (then after the next audio block), so that no lock is waited for here.
  m_parameterTexts.MarkStale(index);
  WriteStaleParameterTexts(false);
  CallHostWhereDue({CHostCallQueue::Kind::Automate, index, 0, value});
}

void CVst2Synth::UpdateDisplay() {
  m_parameterTexts.MarkAllStale();
  WriteStaleParameterTexts(false);
  updateDisplay();
}

void CVst2Synth::AutomateNow(int32_t index, float value) {
  const std::thread::id self = std::this_thread::get_id();
  if (m_parameterSetThread.load() == self) return;
  std::thread::id none{};
  if (!m_parameterSetThread.compare_exchange_strong(none, self)) return;
  // The preset manager has applied the value already; setParameter would be ignored here.
  CallHost(audioMasterAutomate, index, 0, nullptr, value);
  m_parameterSetThread.store(std::thread::id{});
}

void CVst2Synth::SetInitialDelay(int32_t samples) {
  m_latency = samples;
  setInitialDelay(samples);
}

// --- Parameters ----------------------------------------------------------------------------

// The host's audio thread: the value goes straight to the preset manager, which hands it to the
// preset component, under the audio lock and nothing else.
void CVst2Synth::setParameter(VstInt32 index, float value) {
  IVst2PresetManager* presets = m_presets;
  if (!presets) return;
  const std::thread::id self = std::this_thread::get_id();
  if (m_parameterSetThread.load() == self) return;
  CSingleLock lock(m_audioLock, true);
  std::thread::id none{};
  if (!m_parameterSetThread.compare_exchange_strong(none, self)) return;
  presets->SetParameterValue(index, value);
  WriteParameterText(index);
  m_parameterSetThread.store(std::thread::id{});
}

// Hosts read parameters from their GUI thread while the audio thread sets them and renders: the
// reads walk the same components and links, so they take the audio lock as setParameter does.
float CVst2Synth::getParameter(VstInt32 index) {
  IVst2PresetManager* presets = Presets();
  if (!presets) return 0.0f;
  CSingleLock lock(m_audioLock, true);
  return presets->GetParameterValue(index);
}

namespace {

void WriteParamText(char* text, const CString& value) {
  if (value.IsEmpty()) return;
  CopyHostText(text, kParamTextSize, value);
}

}  // namespace

void CVst2Synth::getParameterName(VstInt32 index, char* text) {
  IVst2PresetManager* presets = Presets();
  CSingleLock lock(m_audioLock, true);
  WriteParamText(text, presets ? presets->GetParameterName(index) : CString("<no parameters>"));
}

void CVst2Synth::getParameterLabel(VstInt32 index, char* text) {
  IVst2PresetManager* presets = Presets();
  CSingleLock lock(m_audioLock, true);
  WriteParamText(text, presets ? presets->GetParameterLabel(index) : CString("<no parameters>"));
}

// The text written where the value last changed: no lock, nothing pulled through the schematic.
void CVst2Synth::getParameterDisplay(VstInt32 index, char* text) {
  if (!text) return;
  if (!Presets()) {
    WriteParamText(text, CString("0.0"));
    return;
  }
  m_parameterTexts.Read(index, text);
}

void CVst2Synth::WriteParameterText(int32_t index) {
  IVst2PresetManager* presets = Presets();
  if (!presets || index < 0 || index >= m_parameterTexts.GetCount()) return;
  char text[CParameterTexts::kTextSize] = {};
  CopyHostText(text, sizeof text, presets->GetParameterDisplay(index));
  m_parameterTexts.Write(index, text);
}

void CVst2Synth::WriteAllParameterTexts() {
  if (!Presets()) return;
  CSingleLock lock(m_audioLock, true);
  for (int32_t i = 0; i < m_parameterTexts.GetCount(); ++i) WriteParameterText(i);
}

void CVst2Synth::WriteStaleParameterTexts(bool wait) {
  if (!m_parameterTexts.HasStale() || !Presets()) return;
  CMutex& audio = *m_audioLock;
  if (wait) {
    audio.lock();
  } else if (!audio.try_lock()) {
    return;
  }
  m_parameterTexts.WriteStale([this](int32_t index) { WriteParameterText(index); });
  audio.unlock();
}

bool CVst2Synth::getParameterProperties(VstInt32 index, VstParameterProperties* p) {
  if (!p) return false;
  p->stepFloat = 0.01f;
  p->smallStepFloat = 0.001f;
  p->largeStepFloat = 0.01f;
  IVst2PresetManager* presets = Presets();
  CString name("<no parameters>");
  if (presets) {
    CSingleLock lock(m_audioLock, true);
    name = presets->GetParameterName(index);
  }
  if (!name.IsEmpty()) {
    CopyHostText(p->label, kPinLabelSize, name);
    CopyHostText(p->shortLabel, kShortLabelSize, name);
  }
  p->flags = kVstParameterUsesFloatStep;
  p->minInteger = p->maxInteger = p->stepInteger = p->largeStepInteger = 0;
  p->category = 0;
  return true;
}

bool CVst2Synth::canParameterBeAutomated(VstInt32 index) {
  if (index < 0) return false;
  IVst2PresetManager* presets = Presets();
  if (!presets) return false;
  CSingleLock lock(m_audioLock, true);
  return index < presets->GetParameterCount();
}

bool CVst2Synth::string2parameter(VstInt32 index, char* text) {
  if (text) setParameter(index, static_cast<float>(ParseHostNumberText(text)));
  return true;
}

// --- Programs and chunks -------------------------------------------------------------------

VstInt32 CVst2Synth::getProgram() { return HasPrograms() ? Presets()->GetCurrentProgram() : 0; }

void CVst2Synth::setProgram(VstInt32 program) {
  if (!HasPrograms()) return;
  Presets()->SetCurrentProgram(program);
  WriteAllParameterTexts();
  m_pEngine->QueueRootRedraw();
}

void CVst2Synth::setProgramName(char* name) {
  if (HasPrograms() && name) Presets()->SetCurrentProgramName(CString(name));
}

void CVst2Synth::getProgramName(char* name) {
  if (!name) return;
  CopyHostText(name, kProgramNameSize, HasPrograms() ? Presets()->GetCurrentProgramName() : CString("<no programs>"));
}

bool CVst2Synth::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
  if (!text) return false;
  const bool programs = HasPrograms();
  CopyHostText(text, kProgramNameSize, programs ? Presets()->GetProgramName(index) : CString("<no programs>"));
  return programs && index >= 0 && index < m_numProgramsStored;
}

VstInt32 CVst2Synth::getChunk(void** data, bool isPreset) {
  if (!data || !HasPrograms()) return 0;
  return Presets()->GetHostChunk(data, isPreset);
}

VstInt32 CVst2Synth::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  IVst2PresetManager* presets = Presets();
  if (!presets || !data || byteSize < 0) return 0;
  const VstInt32 result = presets->SetHostChunk(data, byteSize, isPreset);
  WriteAllParameterTexts();
  return result;
}

// --- Capabilities, pins, names --------------------------------------------------------------

VstInt32 CVst2Synth::canDo(char* text) {
  if (!text) return -1;
  if (!std::strcmp(text, "receiveVstEvents") || !std::strcmp(text, "sendVstEvents") ||
      !std::strcmp(text, "receiveVstTimeInfo"))
    return 1;
  if (!std::strcmp(text, "receiveVstMidiEvent")) return m_pins.midiInput ? 1 : -1;
  if (!std::strcmp(text, "sendVstMidiEvent")) return m_pins.midiOutput ? 1 : -1;
  return -1;
}

bool CVst2Synth::PinProperties(const std::vector<CString>& labels, VstInt32 index, VstPinProperties* p) {
  if (!p || index < 0 || static_cast<size_t>(index) >= labels.size()) return false;
  CopyHostText(p->label, kPinLabelSize, labels[static_cast<size_t>(index)]);
  p->flags = labels.size() >= 2 ? (kVstPinIsActive | kVstPinIsStereo) : kVstPinIsActive;
  return true;
}

bool CVst2Synth::getInputProperties(VstInt32 index, VstPinProperties* p) {
  return PinProperties(m_pins.inputLabels, index, p);
}

bool CVst2Synth::getOutputProperties(VstInt32 index, VstPinProperties* p) {
  return PinProperties(m_pins.outputLabels, index, p);
}

bool CVst2Synth::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) {
  // The host's product string as it answered at construction: asked here, the host would be
  // called from the plug-in's UI thread.
  if (!std::strstr(m_hostProduct, "WaveLab") || !input || !output) return false;
  const bool fewer = input->numChannels < static_cast<VstInt32>(m_pins.inputLabels.size()) ||
                     output->numChannels < static_cast<VstInt32>(m_pins.outputLabels.size());
  if (!fewer || input->numChannels != 2 || output->numChannels != 2) return false;
  {
    CSingleLock lock(m_audioLock, true);
    if (m_pEngine) m_pEngine->SetHostInputChannels(2);
    setNumInputs(2);
    setNumOutputs(2);
    m_inputArrangement = *input;
    m_outputArrangement = *output;
  }
  ioChanged();
  return true;
}

bool CVst2Synth::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) {
  if (!input || !output) return false;
  if (m_inputArrangement.numChannels >= 1 && m_outputArrangement.numChannels >= 1) {
    *input = &m_inputArrangement;
    *output = &m_outputArrangement;
    return true;
  }
  *input = nullptr;
  *output = nullptr;
  return false;
}

bool CVst2Synth::getEffectName(char* name) {
  if (m_effectName.IsEmpty() || !name) return false;
  CopyHostText(name, kEffectNameSize, m_effectName);
  return true;
}

bool CVst2Synth::getVendorString(char* text) {
  if (m_vendorName.IsEmpty() || !text) return false;
  CopyHostText(text, kVendorProductSize, m_vendorName);
  return true;
}

bool CVst2Synth::getProductString(char* text) {
  if (m_effectName.IsEmpty() || !text) return false;
  CopyHostText(text, kVendorProductSize, m_effectName);
  return true;
}
