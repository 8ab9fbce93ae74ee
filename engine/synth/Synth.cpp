/*
 * Implements the engine that holds a schematic together: it owns the root module, sequencer, event
 * queue, run-time context and audio binding, and keeps the lists through which components learn of
 * events. Components put themselves on these lists and the Notify methods walk them. Audio and
 * MIDI calls go on to the binding, directly or through CSynthAudioServices, the view of the engine
 * offered to components. The audio lock guards the lists used during sound blocks, and the
 * run-time context's lock guards the redraw queue. Parts refer to one another, so the order in the
 * constructor and destructor matters.
 */
#include "engine/synth/Synth.h"

#include <algorithm>

#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineHooks.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/moduletypes/EditorMainWindow.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/core/Listeners.h"
#include "engine/core/RunMode.h"
#include "engine/runtime/SynthMidi.h"
#include "engine/component/RuntimeContext.h"
#include "engine/moduletypes/SaveProgress.h"
#include "engine/core/StateData.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/runtime/TimedEvent.h"
#include "engine/runtime/VstPlugin.h"
#include "engine/runtime/CentralTicker.h"

namespace {

// The search keeps an entry from being listed twice, so a single removal is enough however often
// it was added. New entries go to the end, which makes the order of registration the order of
// notification.
template <typename C, typename T>
void AddUniqueEntry(C& c, T* entry) {
  if (std::find(c.begin(), c.end(), entry) == c.end()) c.push_back(entry);
}

// An absent entry is ignored, so ForgetInstance and component destructors can call this without
// knowing whether the component ever registered. Erasing upsets a loop that is standing on the
// entry, which is why some walks use a copy of their list.
template <typename C, typename T>
void RemoveEntry(C& c, T* entry) {
  auto it = std::find(c.begin(), c.end(), entry);
  if (it != c.end()) c.erase(it);
}

// The central tickers hold the engine mutex of their first subscriber while they tick.
// The sends under way on this thread, by engine: a thread is inside sends of one engine at a time
// but for a nested host call, so a few slots do. A raise that finds no free slot is not counted
// (the send then reads as outside one), and its lower finds nothing to lower.
struct SThreadSendDepth {
  // The pointer counts only while depth is above 0. A slot at depth 0 is free whatever engine it
  // still names, so lowering never has to clear it.
  const CSynth* engine = nullptr;
  int depth = 0;
};
constexpr int kSendDepthSlots = 4;
// Each thread has its own slots, so they need no lock, and a depth raised on one thread cannot be
// seen or lowered on another.
thread_local SThreadSendDepth t_sendDepths[kSendDepthSlots];

// Finds the engine's slot or, with claim set, takes a free one. A claimed slot still has depth 0,
// so the caller must raise it or it stays free.
SThreadSendDepth* SendDepthSlot(const CSynth* engine, bool claim) {
  SThreadSendDepth* free = nullptr;
  for (SThreadSendDepth& slot : t_sendDepths) {
    // A match wins even after a free slot has been passed: with slot 0 free and slot 1 at depth 2
    // for this engine, slot 1 is returned. Taking the first free slot at once would split one
    // engine's count over two slots.
    if (slot.depth > 0 && slot.engine == engine) return &slot;
    if (slot.depth == 0 && !free) free = &slot;
  }
  if (!claim || !free) return nullptr;
  free->engine = engine;
  return free;
}

void LockTickerEngine(CSynth* engine) { engine->LockEngine(); }
void UnlockTickerEngine(CSynth* engine) { engine->UnlockEngine(); }

// True when a module below the given one holds the sync id.
bool ModuleHoldsSyncId(CInstCustom* module, int16_t id) {
  // The given module's own id is not tested, only those below it. A module without contents ends
  // the recursion.
  if (!module || !module->GetContents()) return false;
  for (CInst* child : module->GetContents()->GetChildren()) {
    // The module test is what makes the cast below valid.
    if (!child || !child->IsModule()) continue;
    auto* sub = static_cast<CInstCustom*>(child);
    if (sub->GetSyncId() == id || ModuleHoldsSyncId(sub, id)) return true;
  }
  return false;
}

}  // namespace

// The engine's audio and MIDI ports as components reach them: the audio operations and port table
// of the binding, the poly-section registry and device listeners of the engine.
class CSynthAudioServices final : public IEngineAudio, public IEngineMidiPorts {
 public:
  // Keeps only a reference; the engine owns this object and must outlive it.
  explicit CSynthAudioServices(CSynth& synth) : m_synth(synth) {}

  // IEngineAudio
  void SetVstInput(IVstStreamInput* input) override { Audio().SetVstInput(input); }
  void ClearVstInput(IVstStreamInput* input) override { Audio().ClearVstInput(input); }
  void SetVstOutput(IVstStreamOutput* output) override { Audio().SetVstOutput(output); }
  void ClearVstOutput(IVstStreamOutput* output) override { Audio().ClearVstOutput(output); }
  void CompileAndInitStreams() override { Audio().CompileAndInitStreams(); }
  void RequestRecompile(bool full, bool updateWireless, bool notifyChildren) override {
    Audio().RequestRecompile(full, updateWireless, notifyChildren);
  }
  void ReLinkStreams(TriggerId stamp) override { Audio().ReLinkStreams(stamp); }
  CMonoSoundProcess* GetActiveSoundProcess() override { return Audio().GetActiveSoundProcess(); }
  int64_t GetSamplePosition() const override { return Audio().GetSamplePosition(); }
  void SetAsioInput(IAudioDeviceComponent* c) override { Audio().SetAsioInput(c); }
  void SetAsioOutput(IAudioDeviceComponent* c) override { Audio().SetAsioOutput(c); }
  void SetDirectSoundInput(IAudioDeviceComponent* c) override { Audio().SetDirectSoundInput(c); }
  void SetDirectSoundOutput(IAudioDeviceComponent* c) override { Audio().SetDirectSoundOutput(c); }
  IAudioDeviceComponent* GetAsioInput() const override { return Audio().GetAsioInput(); }
  IAudioDeviceComponent* GetAsioOutput() const override { return Audio().GetAsioOutput(); }
  IAudioDeviceComponent* GetDirectSoundInput() const override { return Audio().GetDirectSoundInput(); }
  IAudioDeviceComponent* GetDirectSoundOutput() const override { return Audio().GetDirectSoundOutput(); }
  // Compares the engine recorded in the ASIO bindings with this engine's audio part, so it answers
  // whether this engine is the one bound, not whether ASIO is running.
  bool IsAsioEngine() const override { return AsioBindings().engine == &Audio(); }
  bool HasAsioDriverSelected() const override { return Audio().HasAsioDriverSelected(); }
  bool HasDirectSoundDeviceSelected() const override { return Audio().HasDirectSoundDeviceSelected(); }
  int GetAsioDriverIndex() const override { return Audio().GetAsioDriverIndex(); }
  int GetDirectSoundInputIndex() const override { return Audio().GetDirectSoundInputIndex(); }
  int GetDirectSoundOutputIndex() const override { return Audio().GetDirectSoundOutputIndex(); }
  bool IsAudioActive() const override { return Audio().IsAudioActive(); }
  void StartAsio(bool requestedByInput) override { Audio().StartAsio(requestedByInput); }
  void StopAsio(bool resetSelections) override { Audio().StopAsio(resetSelections); }
  void StartDirectSound() override { Audio().StartDirectSound(); }
  void StopDirectSound(bool resetSelections) override { Audio().StopDirectSound(resetSelections); }
  int NotifyAudioDeviceListeners() override { return m_synth.NotifyAudioDeviceListeners(); }
  float GetSampleRate() const override { return Audio().GetSampleRate(); }
  bool SetSampleRate(float rate, bool force) override { return Audio().SetSampleRate(rate, force); }
  void UpdateSampleRate(bool force) override { Audio().UpdateSampleRate(force); }
  const CString& GetCrashText() const override { return Audio().GetCrashText(); }
  CCpuLoadMeter& GetCpuLoadMeter() override { return Audio().GetCpuLoadMeter(); }
  // The registry of poly sections is kept by the engine itself, so these calls go to m_synth and
  // not to the audio part.
  void AddVoicesToPoly(CInstVoicesToPoly* section) override { m_synth.AddVoicesToPoly(section); }
  void RemoveVoicesToPoly(CInstVoicesToPoly* section) override { m_synth.RemoveVoicesToPoly(section); }
  const std::set<CInstVoicesToPoly*>& GetPolySections() const override { return m_synth.GetPolySections(); }
  void ClearSoundOffLatch() override { m_synth.ClearSoundOffLatch(); }

  // IEngineMidiPorts
  int GetInputCount() const override { return Ports().GetInputCount(); }
  int GetOutputCount() const override { return Ports().GetOutputCount(); }
  bool OpenMidiInput(int port, IMidiInputListener* listener) override { return Ports().OpenMidiInput(port, listener); }
  bool DetachMidiInput(int port, IMidiInputListener* listener) override {
    return Ports().DetachMidiInput(port, listener);
  }
  bool RemoveMidiInputListener(IMidiInputListener* listener) override { return Ports().RemoveMidiInputListener(listener); }
  bool IsMidiInputFree(int port) const override { return Ports().IsMidiInputFree(port); }
  void GetMidiInputNames(std::vector<CString>& names) const override { Ports().GetMidiInputNames(names); }
  bool OpenMidiOutput(int port, IMidiOutputListener* listener) override {
    return Ports().OpenMidiOutput(port, listener);
  }
  bool SendMidiOutput(int port, CMidiMessage* message) override { return Ports().SendMidiOutput(port, message); }
  bool DetachMidiOutput(int port, IMidiOutputListener* listener) override {
    return Ports().DetachMidiOutput(port, listener);
  }
  bool RemoveMidiOutputListener(IMidiOutputListener* listener) override {
    return Ports().RemoveMidiOutputListener(listener);
  }
  bool IsMidiOutputFree(int port) const override { return Ports().IsMidiOutputFree(port); }
  void GetMidiOutputNames(std::vector<CString>& names) const override { Ports().GetMidiOutputNames(names); }
  void ForgetVstMidiOutput(CInst* component) override { Ports().ForgetVstMidiOutput(component); }
  void SendVstMidiEvent(const CMidiMessage& message) override { m_synth.SendVstMidiEvent(message); }

 private:
  // Both parts are fetched anew for each call through the engine's audio binding, so a call is
  // possible only while that binding exists.
  CSynthAudio& Audio() const { return m_synth.GetAudio(); }
  CSynthMidiPorts& Ports() const { return m_synth.GetMidiPorts(); }

  CSynth& m_synth;
};

// Gives the depth for the calling thread only. Without a slot the answer is 0, and no slot is
// taken just for asking.
int CSynth::GetSendDepth() const {
  const SThreadSendDepth* slot = SendDepthSlot(this, false);
  return slot ? slot->depth : 0;
}

// Must be paired with LowerSendDepth on the same thread. Two raises and one lower leave depth 1;
// the second lower brings it to 0, which also frees the slot for another engine.
void CSynth::RaiseSendDepth() {
  if (SThreadSendDepth* slot = SendDepthSlot(this, true)) ++slot->depth;
}

void CSynth::LowerSendDepth() {
  if (SThreadSendDepth* slot = SendDepthSlot(this, false)) --slot->depth;
}

// --- Life cycle ----------------------------------------------------------------------------------

CSynth::CSynth() {
  SetTickerEngineLock(&LockTickerEngine, &UnlockTickerEngine);
  // 1-2: path, queues, mutexes, maps, registries, pool and port tables are members.
  // 3: crash text empty; sequencer and timed-event queue with this engine as owner (the queue's
  // tick starts at once), then the run-time context.
  m_pSequencer = EngineHooks().sequencer.create(this);
  m_pEventQueue = new CTimedEventQueue(this);
  m_pRuntimeContext = new CRuntimeContext(&m_audioLock);
  // 4: counters, sample rate and device pointers are member defaults.
  m_pAudio = new CSynthAudioBinding(this);
  // The queue is made before the audio binding, so the two are connected here; the destructor
  // breaks this connection before it deletes the queue.
  m_pAudio->Audio().SetTimedEventQueue(m_pEventQueue);
  m_pAudioServices = std::make_unique<CSynthAudioServices>(*this);
  // 5: the MIDI port tables are filled when a port is first counted, listed or opened
  // (CSynthMidiPorts::EnsureTables).
  // 6-7: key state and TriggerId counter are cleared; the root module becomes the current module.
  m_pRootModule = new CInstCustom(0, this, nullptr, 10, 10);
  m_pCurrentModule = m_pRootModule;
  // 8
  CompileAndInitStreams();
}

// Stops the activity first and frees the parts afterwards. Deleting the root module can run
// component destructors that call back into this engine: CInstKeyDown takes itself off the key
// list, and CInstMidiVstInput asks for the MIDI ports. The lists and the audio binding must
// therefore still exist at that point, which is why the binding is deleted last.
CSynth::~CSynth() {
  // 1: events stay queued but no longer run.
  m_pEventQueue->Pause();
  m_closing = true;
  // 2
  DetachAllWirelessReceivers(m_wirelessOutputs);
  // 3
  m_pAudio->Midi().CloseMidiPorts();
  EngineHooks().midiDevices.closePorts(this);
  for (CMidiPortEntry& e : m_midiIn) e.open = false;
  for (CMidiPortEntry& e : m_midiOut) e.open = false;
  m_pAudio->Audio().ReleaseDevices();
  EngineHooks().audioDevices.release(this);
  // 4: under the audio lock no block after this point produces sound.
  {
    CSingleLock audio(&m_audioLock, true);
    // Raised without a matching decrease, because the engine does not play again.
    ++m_muteCounter;
    {
      // Locks a second time on the same thread, so the audio lock has to be a recursive one.
      CSingleLock again(&m_audioLock, true);
      // Walks a copy of the set, so that a section leaving the registry while its voices are
      // cleared does not upset the loop.
      for (CInstVoicesToPoly* section : std::vector<CInstVoicesToPoly*>(m_polySections.begin(), m_polySections.end()))
        EngineHooks().polySections.clearVoices(section);
    }
    CInstCustom* root = m_pRootModule;
    // The pointers are cleared before the delete, so code called back from the modules'
    // destructors finds no root or current module instead of one that is half destroyed.
    // OnFrontPanelResized, for instance, then returns early.
    m_pRootModule = nullptr;
    m_pCurrentModule = nullptr;
    delete root;
    delete m_pSequencer;
    m_pSequencer = nullptr;
  }
  // 5: the queue's Stop ends its tick thread before the events go.
  delete m_pRuntimeContext;
  // Set to null because ForgetInstance and UpdateGoalProgress test this pointer before they use
  // the context.
  m_pRuntimeContext = nullptr;
  m_pEventQueue->Stop();
  // The audio part has to let go of the queue before the queue is deleted.
  m_pAudio->Audio().SetTimedEventQueue(nullptr);
  delete m_pEventQueue;
  // From here on CancelTimedEvents does nothing and GetEventTime returns 0.0.
  m_pEventQueue = nullptr;
  delete m_pAudio;
  m_pAudio = nullptr;
  // 6: the remaining members (bitmap pool, containers, mutexes) go with the object.
}

// Asks the hooks for the device names and copies them into the port tables, then lets the binding
// fill in its side.
void CSynth::FillMidiPortTables() {
  std::vector<CString> inputs = EngineHooks().midiDevices.inputDevices();
  std::vector<CString> outputs = EngineHooks().midiDevices.outputDevices();
  // The counts are capped at the size of the tables, so surplus devices are left out and the loops
  // below cannot run past the end. With two inputs found, entries 0 and 1 get a name and the rest
  // stay as they were.
  m_midiInCount = static_cast<int>(std::min<size_t>(inputs.size(), kMidiPortCount));
  m_midiOutCount = static_cast<int>(std::min<size_t>(outputs.size(), kMidiPortCount));
  for (int i = 0; i < m_midiInCount; ++i) m_midiIn[i].deviceName = inputs[static_cast<size_t>(i)];
  for (int i = 0; i < m_midiOutCount; ++i) m_midiOut[i].deviceName = outputs[static_cast<size_t>(i)];
  m_pAudio->Midi().FillMidiInputPorts();
  m_pAudio->Midi().FillMidiOutputPorts();
}

void CSynth::ReceiveMidi(int device, CMidiMessage* message) { m_pAudio->Midi().ReceiveMidi(device, message); }

// Nothing is compiled until an audio output component exists.
void CSynth::CompileAndInitStreams() { m_pAudio->Audio().CompileAndInitStreams(); }

CSynthAudio& CSynth::GetAudio() { return m_pAudio->Audio(); }
CSynthMidiPorts& CSynth::GetMidiPorts() { return m_pAudio->Midi(); }

// The tables are filled on first use, so EnsureTables has to come before the read. The port number
// goes through ClampPort before it is used as an index. The returned reference points into the
// engine's own table and is valid no longer than the engine.
const CMidiPortEntry& CSynth::GetMidiInputPort(int port) const {
  m_pAudio->Midi().EnsureTables();
  return m_midiIn[ClampPort(port)];
}

const CMidiPortEntry& CSynth::GetMidiOutputPort(int port) const {
  m_pAudio->Midi().EnsureTables();
  return m_midiOut[ClampPort(port)];
}

int CSynth::GetMidiInputDeviceCount() const {
  m_pAudio->Midi().EnsureTables();
  return m_midiInCount;
}

int CSynth::GetMidiOutputDeviceCount() const {
  m_pAudio->Midi().EnsureTables();
  return m_midiOutCount;
}
// This and GetMidiPortServices return the same object under two interfaces. The engine keeps
// ownership, so callers must not delete it.
IEngineAudio* CSynth::GetAudioServices() { return m_pAudioServices.get(); }
IEngineMidiPorts* CSynth::GetMidiPortServices() { return m_pAudioServices.get(); }
void CSynth::ReceiveVstMidi(CMidiMessage* message) { m_pAudio->Midi().ReceiveVstMidi(message); }
void CSynth::BeginUpdate(bool recompileAfterwards, bool stopAudio, bool clearVoices) {
  m_pAudio->Audio().BeginUpdate(recompileAfterwards, stopAudio, clearVoices);
}
void CSynth::EndUpdate(bool recompile, bool stopAudio, bool repaint, bool fullCompile) {
  m_pAudio->Audio().EndUpdate(recompile, stopAudio, repaint, fullCompile);
}
void CSynth::RequestRecompile(bool full, bool updateWireless, bool notifyChildren) {
  m_pAudio->Audio().RequestRecompile(full, updateWireless, notifyChildren);
}
void CSynth::ClearAudio() { m_pAudio->Audio().ClearAudio(); }
bool CSynth::AllSoundOff() { return m_pAudio->Audio().AllSoundOff(); }
void CSynth::ClearSoundOffLatch() { m_pAudio->Audio().ClearSoundOffLatch(); }
bool CSynth::AttachVstAudioInput(const SVstChannelLink& link, const CString& channelName) {
  return m_pAudio->AttachVstAudioInput(link, channelName);
}
bool CSynth::AttachVstAudioOutput(const SVstChannelLink& link, const CString& channelName) {
  return m_pAudio->AttachVstAudioOutput(link, channelName);
}
bool CSynth::AttachVstMidiInput(const SVstChannelLink& link, const CString& label) {
  return m_pAudio->AttachVstMidiInput(link, label);
}
bool CSynth::AttachVstMidiOutput(const SVstChannelLink& link, const CString& label) {
  return m_pAudio->AttachVstMidiOutput(link, label);
}

// A sound process set on the engine itself takes precedence; the audio part's own is used only
// when there is none.
CMonoSoundProcess* CSynth::GetActiveSoundProcess() {
  return m_pActiveSoundProcess ? m_pActiveSoundProcess : m_pAudio->Audio().GetActiveSoundProcess();
}

// Runs the RefreshLinks that components asked for with QueueForRelink. A CInstKeyDown, for
// example, reads its enable input here, when the links it depends on exist. The queue is not
// emptied by this method.
void CSynth::RelinkPendingInstances() {
  for (CInst* inst : m_relinkQueue) inst->RefreshLinks();
}

// Until the counter reaches 32767 the id is simply its value: at 5 the call returns 5 and leaves
// 6. The value 32767 is never handed out; it sends the counter back to 1, which also keeps the
// 16-bit increment from overflowing. After that, each call searches for a free id.
int16_t CSynth::NewModuleId() {
  if (m_syncIdCounter == 32767 || m_syncIdsWrapped) {
    if (m_syncIdCounter == 32767) {
      m_syncIdCounter = 1;
      m_syncIdsWrapped = true;
    }
    // Once the ids ran out, ids that no module holds any more are reused.
    auto unused = [this](int id) { return !ModuleHoldsSyncId(m_pRootModule, static_cast<int16_t>(id)); };
    // Zero means that nothing has been found yet, which works because the search never tries 0.
    // Each candidate costs a walk through the module tree, up to the first module that holds it.
    int found = 0;
    // Searches from the counter upwards and then from 1 up to the counter, so no id is tried
    // twice. With the counter at 100 and ids 100 and 101 in use, 102 is found and returned, and
    // the counter ends at 103.
    for (int id = m_syncIdCounter; id <= 32766 && !found; ++id)
      if (unused(id)) found = id;
    for (int id = 1; id < m_syncIdCounter && !found; ++id)
      if (unused(id)) found = id;
    // When all ids from 1 to 32766 are in use, found is still 0: the call returns 0 and the next
    // search starts at 1.
    m_syncIdCounter = static_cast<int16_t>(found);
  }
  return m_syncIdCounter++;
}

// Setting the state it already has fires nothing, so listeners are triggered only by a real
// change.
void CSynth::SetEditorOpen(bool open) {
  if (m_editorOpen == open) return;
  // Stored before the triggers go out, so a component that asks for the editor state in response
  // gets the new one.
  m_editorOpen = open;
  // A trigger may cause a component to leave the list, so a copy is walked. Components without an
  // output 0 are passed over.
  for (CInst* inst : std::vector<CInst*>(m_editorStateList.begin(), m_editorStateList.end()))
    if (CConnectorOut* out = inst->GetOutputAt(0)) out->Trigger(NextTriggerId());
}

// Without a plug-in object this call and the three host calls below do nothing.
void CSynth::SetHostInitialDelay(int32_t samples) {
  if (m_pPlugin) m_pPlugin->SetInitialDelay(samples);
}

void CSynth::HostParameterEdit(int32_t index, bool begin) {
  if (m_pPlugin) m_pPlugin->ParameterEdit(index, begin);
}

void CSynth::HostSetParameterAutomated(int32_t index, float value) {
  if (m_pPlugin) m_pPlugin->SetParameterAutomated(index, value);
}

void CSynth::SendVstMidiEvent(const CMidiMessage& message) {
  if (m_pPlugin) m_pPlugin->SendMidiEvent(message);
}

// --- Timed events --------------------------------------------------------------------------------

void CSynth::PostTimedEvent(CTimedEventBase* event) { m_pEventQueue->Post(event); }
// The event is queued before the window is told, so a window that looks at the queue at once will
// find it.
void CSynth::PostGuiEvent(CTimedEventBase* event) {
  m_pEventQueue->PostGui(event);
  if (ISchematicWindow* window = m_pSchematicWnd) window->OnGuiEventPosted();
}
void CSynth::CancelTimedEvents(CInst* inst, bool discard) {
  if (m_pEventQueue) m_pEventQueue->CancelEvents(inst, discard);
}
double CSynth::GetEventTime() const { return m_pEventQueue ? m_pEventQueue->GetClock() : 0.0; }

// The event carries the current event time, so it is due without delay. The index is narrowed to
// 16 bits and must lie between 0 and 65535 to arrive unchanged.
void CSynth::PostGuiMidiEvent(CInst* target, int index, const CMidiMessage& message) {
  auto* event = new CTimedEventMIDI(target);
  event->SetMessage(message);
  event->SetIndex(static_cast<uint16_t>(index));
  event->SetTime(GetEventTime());
  PostGuiEvent(event);
}

void CSynth::PostPlayStateEvent(CInst* component, bool playing) {
  CTimedEventBase* event = EngineHooks().scriptHost.makePlayStateEvent(component, playing);
  // The script host may supply no event, and then nothing is posted. A null component is allowed
  // here and leaves the event without a source.
  if (!event) return;
  event->SetSource(component ? component->GetOutputAt(0) : nullptr);
  event->SetTime(GetEventTime());
  PostTimedEvent(event);
}

// --- Registries ----------------------------------------------------------------------------------

void CSynth::AddStreamEndPoint(IStreamEndPoint* l) {
  // The end points are walked during sound blocks, so the list may change only under the audio
  // lock.
  CSingleLock audio(&m_audioLock, true);
  AddUniqueEntry(m_streamEndPoints, l);
}
void CSynth::RemoveStreamEndPoint(IStreamEndPoint* l) {
  CSingleLock audio(&m_audioLock, true);
  RemoveEntry(m_streamEndPoints, l);
}
void CSynth::AddBufferedInput(IBufferedInput* l) {
  CSingleLock audio(&m_audioLock, true);
  AddUniqueEntry(m_bufferedInputs, l);
}
void CSynth::RemoveBufferedInput(IBufferedInput* l) {
  CSingleLock audio(&m_audioLock, true);
  RemoveEntry(m_bufferedInputs, l);
}
// This pair and the similar ones below take no lock, so a caller must not add or remove an entry
// while another thread walks the same list.
void CSynth::AddMainSoundProcessListener(IMainSoundProcessListener* l) { AddUniqueEntry(m_mainSoundListeners, l); }
void CSynth::RemoveMainSoundProcessListener(IMainSoundProcessListener* l) { RemoveEntry(m_mainSoundListeners, l); }
void CSynth::AddAudioDeviceListener(IAudioDeviceListener* l) { AddUniqueEntry(m_audioDeviceListeners, l); }
void CSynth::RemoveAudioDeviceListener(IAudioDeviceListener* l) { RemoveEntry(m_audioDeviceListeners, l); }
void CSynth::AddSampleRateListener(ISampleRateListener* l) { AddUniqueEntry(m_sampleRateListeners, l); }
void CSynth::RemoveSampleRateListener(ISampleRateListener* l) { RemoveEntry(m_sampleRateListeners, l); }
void CSynth::AddMidiInputPortListener(IMidiInputListener* l) { AddUniqueEntry(m_midiInListeners, l); }
void CSynth::RemoveMidiInputPortListener(IMidiInputListener* l) { RemoveEntry(m_midiInListeners, l); }
void CSynth::AddMidiOutputPortListener(IMidiOutputListener* l) { AddUniqueEntry(m_midiOutListeners, l); }
void CSynth::RemoveMidiOutputPortListener(IMidiOutputListener* l) { RemoveEntry(m_midiOutListeners, l); }
void CSynth::AddPreCompileListener(IPreCompileListener* l) { AddUniqueEntry(m_preCompileListeners, l); }
void CSynth::RemovePreCompileListener(IPreCompileListener* l) { RemoveEntry(m_preCompileListeners, l); }
void CSynth::AddAfterLoadListener(IAfterLoadListener* l) { AddUniqueEntry(m_afterLoadListeners, l); }
void CSynth::RemoveAfterLoadListener(IAfterLoadListener* l) { RemoveEntry(m_afterLoadListeners, l); }
void CSynth::AddAboutToCloseListener(IAboutToCloseListener* l) { AddUniqueEntry(m_aboutToCloseListeners, l); }
void CSynth::RemoveAboutToCloseListener(IAboutToCloseListener* l) { RemoveEntry(m_aboutToCloseListeners, l); }
// The sections are kept in a set, which refuses duplicates by itself and gives PassVoiceValue a
// quick lookup.
void CSynth::AddVoicesToPoly(CInstVoicesToPoly* section) { m_polySections.insert(section); }
void CSynth::RemoveVoicesToPoly(CInstVoicesToPoly* section) { m_polySections.erase(section); }
void CSynth::AddWirelessOutput(CInstWirelessOut* output) { AddUniqueEntry(m_wirelessOutputs, output); }
void CSynth::RemoveWirelessOutput(CInstWirelessOut* output) { RemoveEntry(m_wirelessOutputs, output); }
void CSynth::UpdateWirelessReceivers() {
  // Holding the audio lock keeps other holders of it, such as code that changes the end points,
  // out while the receivers are updated.
  CSingleLock audio(&m_audioLock, true);
  UpdateAllWirelessReceivers(m_wirelessOutputs);
}
void CSynth::ResolveWirelessPaths() { ResolveAllWirelessPaths(m_wirelessOutputs); }

// The result says only whether a manager was given: a second registration of the same one also
// returns true but adds nothing.
bool CSynth::RegisterPresetManager(CInstPresetManager* manager) {
  if (!manager) return false;
  AddUniqueEntry(m_presetManagers, manager);
  return true;
}

bool CSynth::UnregisterPresetManager(CInstPresetManager* manager) {
  if (!manager) return false;
  RemoveEntry(m_presetManagers, manager);
  return true;
}

void CSynth::AddKeyDownListener(CInstKeyDown* c) { AddUniqueEntry(m_keyDown, c); }
void CSynth::RemoveKeyDownListener(CInstKeyDown* c) { RemoveEntry(m_keyDown, c); }
void CSynth::AddKeyUpListener(CInstKeyUp* c) { AddUniqueEntry(m_keyUp, c); }
void CSynth::RemoveKeyUpListener(CInstKeyUp* c) { RemoveEntry(m_keyUp, c); }
// The list is changed before the progress component is told, because its Update reads the size of
// this list. Adding a goal that is already listed still causes an update.
void CSynth::AddTeachingGoal(CInstAllTeachingGoal* goal) {
  AddUniqueEntry(m_teachingGoals, goal);
  UpdateGoalProgress();
}

void CSynth::RemoveTeachingGoal(CInstAllTeachingGoal* goal) {
  RemoveEntry(m_teachingGoals, goal);
  UpdateGoalProgress();
}

// Returns the component that held the place before the call, even when it is a different one and
// therefore stays. A caller can compare the result with its own pointer to learn whether it was
// the holder.
IGoalProgress* CSynth::ForgetGoalProgress(IGoalProgress* component) {
  IGoalProgress* old = m_goalProgress;
  if (old == component) m_goalProgress = nullptr;
  return old;
}

void CSynth::UpdateGoalProgress() {
  // Changes made while the run-time context is counting are not reported one by one; the component
  // shows them at the next update after the counting has ended.
  if (m_pRuntimeContext && m_pRuntimeContext->IsCounting()) return;
  if (m_goalProgress) m_goalProgress->Update();
}
void CSynth::AddMouseUpWaiter(CInst* inst) { AddUniqueEntry(m_mouseUpWaiters, inst); }
void CSynth::RemoveMouseUpWaiter(CInst* inst) { RemoveEntry(m_mouseUpWaiters, inst); }
void CSynth::AddEditorStateListener(CInst* inst) { AddUniqueEntry(m_editorStateList, inst); }
void CSynth::RemoveEditorStateListener(CInst* inst) { RemoveEntry(m_editorStateList, inst); }

void CSynth::NotifyAfterLoad() {
  // Walks the list itself, so a listener must not take itself off it from inside OnAfterLoad. The
  // same holds for the other Notify walks over listeners below, except NotifyAboutToClose.
  for (IAfterLoadListener* l : m_afterLoadListeners) l->OnAfterLoad();
}

void CSynth::NotifyMainSoundProcessListeners() {
  for (IMainSoundProcessListener* l : m_mainSoundListeners) l->OnMainSoundProcess();
}

// Each listener is called, but only the last answer is returned: answers of 2 and then 5 give 5.
// With no listeners the result is 0.
int CSynth::NotifyAudioDeviceListeners() {
  int result = 0;
  for (IAudioDeviceListener* l : m_audioDeviceListeners) result = l->OnAudioDeviceListChanged();
  return result;
}

void CSynth::NotifyAudioDriverStateChanged() {
  CSingleLock audio(&m_audioLock, true);
  for (IAudioDeviceListener* l : m_audioDeviceListeners) l->OnAudioDriverStateChanged();
}

void CSynth::NotifySampleRateListeners() {
  for (ISampleRateListener* l : m_sampleRateListeners) l->OnSampleRateChanged();
}

void CSynth::NotifyPreCompileListeners() {
  for (IPreCompileListener* l : m_preCompileListeners) l->OnPreCompile();
}

void CSynth::NotifyAboutToClose() {
  // A listener leaves the list when told (tickers do): walk a copy.
  for (IAboutToCloseListener* l : std::vector<IAboutToCloseListener*>(m_aboutToCloseListeners)) l->OnAboutToClose();
}

// --- Services for components and modules -------------------------------------------------------------

bool CSynth::IsSaveCancelled() const { return m_pSaveProgress && m_pSaveProgress->IsCancelled(); }

// Removes the pointers to the component held in the redraw queue, the selection and the mouse and
// view state. It has to run before the component's memory goes, or a later redraw or mouse-up
// would reach a dead object.
void CSynth::ForgetInstance(CInst* inst) {
  {
    // Once the destructor has deleted the run-time context there is no lock to take; the lock
    // object then gets a null pointer and is told not to lock.
    CSingleLock lock(m_pRuntimeContext ? &m_pRuntimeContext->GetLock() : nullptr, m_pRuntimeContext != nullptr);
    m_redrawRequests.erase(inst);
    m_redrawFlags.erase(inst);
    m_redrawWhole.erase(inst);
  }
  RemoveEntry(m_mouseUpWaiters, inst);
  if (m_captureHolder == inst) m_captureHolder = nullptr;
  RemoveEntry(m_editorStateList, inst);
  // Entries are set to null and not erased, so the other selected components keep their positions.
  // Code that reads the selection must expect nulls.
  for (CInst*& s : m_selection)
    if (s == inst) s = nullptr;
  if (m_pPanelUnderMouse && static_cast<CInst*>(m_pPanelUnderMouse) == inst) m_pPanelUnderMouse = nullptr;
  if (m_pCurrentView == inst) m_pCurrentView = nullptr;
}

// The test for a current view matters: without it, an area with no owner would match while no view
// is set.
bool CSynth::IsCurrentWindowArea(const CWndArea* area) const {
  return area && m_pCurrentView && area->GetOwner() == m_pCurrentView;
}

void CSynth::OnFrontPanelResized(CInstModuleGui* panel) {
  CInstCustom* module = panel ? panel->GetParent() : nullptr;
  if (!module) return;
  // With device access permitted, the editing application's main window fits itself to a panel
  // of the shown module instead.
  if (IsEditorRunMode() && DeviceAccessPermitted) {
    // Only a module placed directly in the shown module counts; panels nested deeper leave the
    // window as it is.
    if (m_pCurrentModule && module->GetParent() == m_pCurrentModule) SendZoomNotification(this, 0.0f);
    return;
  }
  // Outside the editor the same rule applies to the root module: only a panel of a module directly
  // below it resizes a window. The plug-in's editor goes first, and the second window host is
  // asked only when there is no plug-in.
  if (!m_pRootModule || module->GetParent() != m_pRootModule) return;
  if (m_pPlugin)
    m_pPlugin->ResizeEditor();
  else if (m_pSecondWindowHost)
    m_pSecondWindowHost->OnFrontPanelResized(panel);
}

// Takes ownership of the state. With a schematic window, the state goes to the editor hook for the
// undo record. Without one there is nothing to undo, so it is applied to the component directly
// and deleted.
void CSynth::RecordStateForUndo(CInst* inst, CStateData* state) {
  if (!m_pSchematicWnd) {
    // SetStateData must not keep the pointer, as the state is deleted on the next line. A null
    // state is accepted and has no effect.
    if (inst && state) inst->SetStateData(state);
    delete state;
    return;
  }
  EngineHooks().editor.recordStateForUndo(this, inst, state);
}

SCodeFaultRecord* CSynth::GetCodeFaultRecord() { return m_pAudio->Audio().GetCodeFaultRecord(); }
bool CSynth::IsCompileHeld() const { return m_pAudio->Audio().IsCompileHeld(); }

void CSynth::PassVoiceValue(CInstVoicesToPoly* section, int32_t polyOffset, float value) {
  // A section may have gone since the value was sent. The lookup compares addresses without
  // touching the object, so a value for a section no longer registered is dropped.
  if (m_polySections.count(section)) EngineHooks().polySections.passVoiceValue(section, polyOffset, value);
}

void CSynth::NotifyDllUnloaded(const CString& dllName) { EngineHooks().dllComponents.notifyUnloaded(this, dllName); }

// Does nothing when another module is current, so a module that goes away cannot clear a view it
// does not own.
void CSynth::ClearCurrentModule(CInstCustom* module) {
  if (m_pCurrentModule == module) m_pCurrentModule = nullptr;
}

// Only notes the area; the drawing waits for FlushViewRedraws. A request is dropped, not kept for
// later, when the schematic window is absent or hidden or while the context is counting.
void CSynth::QueueViewRedraw(CInst* inst, const Gdiplus::RectF& area, int merge) {
  if (!m_pSchematicWnd || !m_pSchematicWnd->IsVisible()) return;
  if (m_pRuntimeContext && m_pRuntimeContext->IsCounting()) return;
  CSingleLock lock(&m_pRuntimeContext->GetLock(), true);
  QueueRedrawLocked(inst, area, merge != 0);
}

void CSynth::FlushViewRedraws() {
  std::set<CInst*> whole;
  std::map<CInst*, std::vector<Gdiplus::RectF>> areas;
  {
    CSingleLock lock(&m_pRuntimeContext->GetLock(), true);
    // The queue is taken over by swapping under the lock, and the drawing below runs without it.
    // Threads that ask for a redraw meanwhile are not held up, and their requests land in the
    // emptied queue for the next flush.
    whole.swap(m_redrawWhole);
    areas.swap(m_redrawRequests);
    m_redrawFlags.clear();
  }
  std::vector<CInst*> instances(whole.begin(), whole.end());
  for (auto& request : areas) instances.push_back(request.first);
  // An empty rectangle stands for the whole component. One component queued whole and another with
  // three areas make four calls to RedrawInstanceArea, followed by one call to the editor hook
  // that lists both.
  for (CInst* inst : whole) RedrawInstanceArea(inst, Gdiplus::RectF());
  for (auto& request : areas)
    for (const Gdiplus::RectF& area : request.second) RedrawInstanceArea(request.first, area);
  if (!instances.empty()) EngineHooks().editor.flushViewRedraws(this, instances);
}

// Counts entries per component, not areas: three areas queued for one component and a whole redraw
// for another give 2.
size_t CSynth::GetQueuedRedrawCount() {
  CSingleLock lock(&m_pRuntimeContext->GetLock(), true);
  return m_redrawRequests.size() + m_redrawWhole.size();
}

void CSynth::ForgetExportSettings(CInstCustom* module) {
  ForgetExeExportSettings(module);
  ForgetPluginExportSettings(module);
}

// --- Audio blocks ------------------------------------------------------------------------------

IBlockOutputStage* CSynth::GetAsioOutputStage() { return EngineHooks().audioDevices.asioOutputStage(this); }
IBlockOutputStage* CSynth::GetDirectSoundOutputStage() { return EngineHooks().audioDevices.directSoundOutputStage(this); }

// Takes no lock itself and walks the list directly, so the caller must hold the audio lock that
// guards adding and removing end points. NotifyBlockEventsDone depends on the same rule.
void CSynth::NotifyBlockStart(int frames) {
  for (IStreamEndPoint* p : m_streamEndPoints) p->OnBlockStart(frames);
}

void CSynth::NotifyBlockEventsDone(int frames) {
  for (IStreamEndPoint* p : m_streamEndPoints) p->OnBlockEventsDone(frames);
}

// The set itself is walked here, unlike in the destructor, so collecting voices must not take the
// section out of the registry.
void CSynth::CollectFinishedPolyVoices() {
  for (CInstVoicesToPoly* section : m_polySections) EngineHooks().polySections.collectFinishedVoices(section);
}

bool CSynth::HaltRunawayComponent(CInst* inst) { return EngineHooks().scriptHost.haltComponent(inst); }
