/*
 * Adapts the engine object to the two interfaces through which its audio and MIDI halves call
 * back. Simple requests go straight to the engine, block processing goes to its timed-event queue,
 * and work for poly sections, sequencer, editor, host and devices goes out through the hook slots
 * with the engine or one of its parts as argument. The runtime context and the queue are fetched
 * on every call and may be null, in which case the request is dropped. The attach functions at the
 * end take another path: they find or create a plug-in component in the root module, then wire it
 * to the far end of a stored link.
 */
#include "engine/synth/SynthAudioBinding.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineHooks.h"
#include "engine/component/Inst.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/InstTicker.h"
#include "engine/component/RuntimeContext.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/TimedEventQueue.h"

int CSynthAudioBinding::GetMuteCounter() { return m_synth->GetMuteCounter(); }
void CSynthAudioBinding::RaiseMute() { m_synth->RaiseMute(); }
void CSynthAudioBinding::LowerMute() { m_synth->LowerMute(); }
void CSynthAudioBinding::RaiseSuspend() { m_synth->RaiseSuspend(); }
void CSynthAudioBinding::LowerSuspend() { m_synth->LowerSuspend(); }
TriggerId CSynthAudioBinding::GetTriggerCounter() { return m_synth->GetTriggerCounter(); }
TriggerId CSynthAudioBinding::NextTriggerId() { return m_synth->NextTriggerId(); }
CMutex& CSynthAudioBinding::GetDeviceMutex() { return m_synth->GetDeviceMutex(); }
CMutex& CSynthAudioBinding::GetAudioLock() { return m_synth->GetAudioLock(); }
const std::vector<IStreamEndPoint*>& CSynthAudioBinding::GetStreamEndPoints() { return m_synth->GetStreamEndPoints(); }
const std::vector<IBufferedInput*>& CSynthAudioBinding::GetBufferedInputs() { return m_synth->GetBufferedInputs(); }
void CSynthAudioBinding::NotifyPreCompileListeners() { m_synth->NotifyPreCompileListeners(); }
void CSynthAudioBinding::NotifyAudioDriverStateChanged() { m_synth->NotifyAudioDriverStateChanged(); }
void CSynthAudioBinding::NotifySampleRateListeners() { m_synth->NotifySampleRateListeners(); }

void CSynthAudioBinding::NotifyPlayStateListeners() {
  if (CRuntimeContext* context = m_synth->GetRuntimeContext()) context->NotifyPlayStateListeners();
}

// Without a runtime context the latch reads as false.
bool CSynthAudioBinding::IsSoundOffLatched() {
  CRuntimeContext* context = m_synth->GetRuntimeContext();
  return context && context->GetAllSoundOffLatch();
}

// The latch lives in the runtime context, so a value set while there is none is lost and a later
// read still gives false.
void CSynthAudioBinding::SetSoundOffLatch(bool latched) {
  if (CRuntimeContext* context = m_synth->GetRuntimeContext()) context->SetAllSoundOffLatch(latched);
}

void CSynthAudioBinding::ClearPolyVoices() {
  // Passing true acquires the audio lock at once, and the destructor releases it after the loop,
  // so one hold covers the whole walk. The rebuild and recompile walks below take no lock of their
  // own.
  CSingleLock lock(&m_synth->GetAudioLock(), true);
  for (CInstVoicesToPoly* section : m_synth->GetPolySections()) EngineHooks().polySections.clearVoices(section);
}

void CSynthAudioBinding::RebuildPolySections(TriggerId stamp) {
  for (CInstVoicesToPoly* section : m_synth->GetPolySections()) EngineHooks().polySections.rebuild(section, stamp);
}

void CSynthAudioBinding::RecompilePolySections(TriggerId stamp) {
  for (CInstVoicesToPoly* section : m_synth->GetPolySections())
    EngineHooks().polySections.recompile(section, stamp);
}

// With no queue nothing is written to the output buffers here, so they keep whatever the caller
// put in them.
void CSynthAudioBinding::RunForAsioBlock(float** outputs, int count, int channels) {
  if (CTimedEventQueue* queue = m_synth->GetTimedEventQueue()) queue->RunForAsioBlock(outputs, count, channels);
}

void CSynthAudioBinding::RunForDirectSoundBlock(int16_t* buffer, int count) {
  if (CTimedEventQueue* queue = m_synth->GetTimedEventQueue()) queue->RunForDirectSoundBlock(buffer, count);
}

void CSynthAudioBinding::SetAudioDriven(bool driven) {
  if (CTimedEventQueue* queue = m_synth->GetTimedEventQueue()) queue->SetAudioDriven(driven);
}

void CSynthAudioBinding::SequencerBeginBlock(int frames) {
  EngineHooks().sequencer.beginBlock(m_synth->GetSequencer(), frames);
}
void CSynthAudioBinding::SequencerPlayTracks() { EngineHooks().sequencer.playTracks(m_synth->GetSequencer()); }
void CSynthAudioBinding::SequencerRecordTracks() { EngineHooks().sequencer.recordTracks(m_synth->GetSequencer()); }
void CSynthAudioBinding::SequencerEndBlock() { EngineHooks().sequencer.endBlock(m_synth->GetSequencer()); }
// Every rate change ends here, so the engine's own copy (read by its timed-event queue) follows.
void CSynthAudioBinding::SequencerSetSampleRate(double rate) {
  // The engine's copy is set before the hook runs, so sequencer code that reads the rate back from
  // the engine already sees the new one. That copy is narrowed to float, while the sequencer
  // receives the full double.
  m_synth->SetSampleRateValue(static_cast<float>(rate));
  EngineHooks().sequencer.setSampleRate(m_synth->GetSequencer(), rate);
}

void CSynthAudioBinding::UpdateWirelessReceivers() { EngineHooks().editor.updateWirelessReceivers(m_synth); }

// Reaches only the direct children of the current module. With no current module the loop is
// skipped, but the preset managers are still updated.
void CSynthAudioBinding::NotifyChildrenOfRecompile() {
  if (CInstCustom* module = m_synth->GetCurrentModule()) {
    for (int i = 0; i < module->GetChildCount(); ++i) {
      CInst* child = module->GetChildAt(i);
      // Empty slots are passed over, and so are nested modules, whose own children therefore get
      // no request from here.
      if (child && !dynamic_cast<CInstCustom*>(child)) child->OnRecompileRequest();
    }
  }
  // The raise and lower must stay paired around the preset update; an early return between them
  // would leave the suspend count raised.
  m_synth->RaiseSuspend();
  EngineHooks().host.updatePresetManagers(m_synth);
  m_synth->LowerSuspend();
}

void CSynthAudioBinding::ReLinkOutputComponent(IAudioOutputProcessing* stage, TriggerId stamp) {
  EngineHooks().audioDevices.reLinkOutputComponent(stage, stamp);
}

void CSynthAudioBinding::RefreshSchematicView() { EngineHooks().editor.refreshSchematicView(m_synth); }
void CSynthAudioBinding::HostUpdateDisplay() { EngineHooks().host.updateDisplay(m_synth); }
void CSynthAudioBinding::HostMute(bool mute) { EngineHooks().host.mute(m_synth, mute); }

// The engine object is itself the receiver, so the pointer is valid for as long as the engine is.
IMIDIInReceiver* CSynthAudioBinding::GetMidiReceiver() { return m_synth; }

void CSynthAudioBinding::NotifyMidiInputPortListeners() {
  for (IMidiInputListener* l : m_synth->GetMidiInputPortListeners()) l->OnMidiPortsChanged();
}

void CSynthAudioBinding::NotifyMidiOutputPortListeners() {
  for (IMidiOutputListener* l : m_synth->GetMidiOutputPortListeners()) l->OnMidiPortsChanged();
}

void CSynthAudioBinding::SetMidiInputActive(bool active) { MidiInputActive = active; }

void CSynthAudioBinding::SendKeyToComponents(bool down, int code, int a, int b) {
  // The engine's own key components get the key first, then those reached through the editor hook;
  // both receive the same four values.
  m_synth->SendKeyToKeyComponents(down, code, a, b);
  EngineHooks().editor.sendKeyToComponents(m_synth, down, code, a, b);
}

void CSynthAudioBinding::SelectPcKeyboardPort() { EngineHooks().midiDevices.selectPcKeyboardPort(m_synth); }

void CSynthAudioBinding::SendVstMidiEvent(CMidiMessage* message) { EngineHooks().host.sendMidiEvent(m_synth, message); }

void CSynthAudioBinding::FillMidiPortTables() { m_synth->FillMidiPortTables(); }

namespace {

// Makes a component of the type in the root module and adds it to the root's contents; null when
// the type has no class or the class is not a plug-in channel component.
IVstChannelComponent* MakeChannelComponent(CSynth* synth, int typeId, int x, int y) {
  CInstCustom* root = synth->GetRootModule();
  // Checked before anything is created, so no component is made that could not be stored.
  if (!root || !root->GetContents()) return nullptr;
  CInst* inst = CreatePrimitive(typeId, synth, root, x, y);
  // The cast of a null pointer yields null, so the single test below covers both an unknown type
  // and a class of the wrong kind. Deleting null is harmless in the first case.
  auto* component = dynamic_cast<IVstChannelComponent*>(inst);
  if (!component) {
    delete inst;
    return nullptr;
  }
  root->GetContents()->AddChild(inst);
  return component;
}

}  // namespace

// A channel is appended on every call, so two calls with the same name ask for two channels.
// Unlike the MIDI pair below, this does not register a new component itself; reuse on the next
// call rests on the audio object reporting it.
bool CSynthAudioBinding::AttachVstAudioInput(const SVstChannelLink& link, const CString& channelName) {
  IVstChannelComponent* component = m_audio.GetVstInput();
  if (!component) component = MakeChannelComponent(m_synth, kVstInputTypeId, 1, 10);
  if (!component) return false;
  const int output = component->AppendChannel(channelName);
  // A link without an instance still leaves the new channel in place, unconnected, and counts as
  // success.
  if (link.instance) m_synth->GetRootModule()->LinkChildren(component->AsInst(), output, link.instance, link.index);
  return true;
}

bool CSynthAudioBinding::AttachVstAudioOutput(const SVstChannelLink& link, const CString& channelName) {
  IVstChannelComponent* component = m_audio.GetVstOutput();
  if (!component) component = MakeChannelComponent(m_synth, kVstOutputTypeId, 200, 10);
  if (!component) return false;
  const int input = component->AppendChannel(channelName);
  // The source comes first in the link call, so the far end leads here. With link index 2 and an
  // appended input 0, output 2 of the far component feeds input 0 of the plug-in output.
  if (link.instance) m_synth->GetRootModule()->LinkChildren(link.instance, link.index, component->AsInst(), input);
  return true;
}

namespace {

// Unlike the channel variant, this accepts whatever class the type yields. The label is set before
// the component joins the root's contents.
CInst* MakeRootComponent(CSynth* synth, int typeId, int x, int y, const CString& label) {
  CInstCustom* root = synth->GetRootModule();
  if (!root || !root->GetContents()) return nullptr;
  CInst* inst = CreatePrimitive(typeId, synth, root, x, y);
  if (!inst) return nullptr;
  inst->SetLabel(label);
  root->GetContents()->AddChild(inst);
  return inst;
}

}  // namespace

bool CSynthAudioBinding::AttachVstMidiInput(const SVstChannelLink& link, const CString& label) {
  // The label is used only on creation; later calls keep the existing component and its label. A
  // failed creation hands null to the setter, and the check below then returns false.
  if (!m_midi.HasVstMidiInput()) m_midi.SetVstMidiInput(MakeRootComponent(m_synth, kVstMidiInputTypeId, 1, 10, label));
  CInst* component = m_midi.GetVstMidiInput();
  if (!component) return false;
  if (link.instance) m_synth->GetRootModule()->LinkChildren(component, 0, link.instance, link.index);
  return true;
}

bool CSynthAudioBinding::AttachVstMidiOutput(const SVstChannelLink& link, const CString& label) {
  if (!m_midi.HasVstMidiOutput())
    m_midi.SetVstMidiOutput(MakeRootComponent(m_synth, kVstMidiOutputTypeId, 1, 10, label));
  CInst* component = m_midi.GetVstMidiOutput();
  if (!component) return false;
  // Every link ends at input 0, so several far outputs share one connector instead of each getting
  // a new channel as in the audio case.
  if (link.instance) m_synth->GetRootModule()->LinkChildren(link.instance, link.index, component, 0);
  return true;
}
