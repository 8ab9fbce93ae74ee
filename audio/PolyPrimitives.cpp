/*
 * Registers the polyphonic stream components and connects the engine to them. The engine calls out
 * through two hook objects, one for general services and one for audio; each is wrapped here in a
 * class that does the poly work first and then passes the call to the object installed before.
 * Calls with no poly part are forwarded unchanged, so wrappers can be stacked in a chain.
 */
#include "audio/PolyPrimitives.h"

#include "audio/InstStreamEnvelope.h"
#include "audio/InstStreamMonoToPoly.h"
#include "audio/InstStreamPolyToMonoBase.h"
#include "audio/InstVoicesToPoly.h"
#include "audio/VoiceAllocators.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineHooks.h"
#include "engine/synth/SynthAudioBinding.h"

namespace {
// The engine reaches poly sections only through its hooks; whatever was installed before keeps
// answering everything else.
class CPolyEngineHooks : public IEngineHooks {
 public:
  // With nothing installed before, calls end at m_defaults, a plain IEngineHooks. m_next is
  // therefore never null and the forwarding methods need no check.
  explicit CPolyEngineHooks(IEngineHooks* next) : m_next(next ? next : &m_defaults) {}
  // From here on each override must forward to m_next with the same arguments. One left out would
  // fall to the base class and cut off the hooks installed earlier.
  IEngineSequencer* CreateSequencer(CSynth* s) override { return m_next->CreateSequencer(s); }
  std::vector<CString> GetMidiInputDevices() override { return m_next->GetMidiInputDevices(); }
  std::vector<CString> GetMidiOutputDevices() override { return m_next->GetMidiOutputDevices(); }
  void CloseMidiPorts(CSynth* s) override { m_next->CloseMidiPorts(s); }
  void ReleaseAudioDevices(CSynth* s) override { m_next->ReleaseAudioDevices(s); }
  void DetachWirelessReceivers(CInstWirelessOut* w) override { m_next->DetachWirelessReceivers(w); }
  // Empties the section's voice processes before the next hook hears of it. A null section skips
  // the local work but is still forwarded, as in the other poly methods.
  void ClearPolyVoices(CInstVoicesToPoly* section) override {
    if (section) section->Processes().Clear();
    m_next->ClearPolyVoices(section);
  }
  void RenderAudio(CSynth* s, float** outputs, int first, int count, bool replacing) override {
    m_next->RenderAudio(s, outputs, first, count, replacing);
  }
  IBlockOutputStage* GetAsioOutputStage(CSynth* s) override { return m_next->GetAsioOutputStage(s); }
  IBlockOutputStage* GetDirectSoundOutputStage(CSynth* s) override { return m_next->GetDirectSoundOutputStage(s); }
  // Has the section's process list collect the voices that have finished, then passes the call on.
  void CollectFinishedPolyVoices(CInstVoicesToPoly* section) override {
    if (section) section->Processes().CollectFinishedVoices();
    m_next->CollectFinishedPolyVoices(section);
  }
  // Writes one value at the same offset in all voices of the section. SetValueInAllVoices takes
  // raw 32-bit words, so the float's bits are copied, not converted: 1.0f arrives as 0x3F800000,
  // not as 1.
  void PassVoiceValue(CInstVoicesToPoly* section, int32_t polyOffset, float value) override {
    if (section) {
      uint32_t bits;
      static_assert(sizeof bits == sizeof value);
      __builtin_memcpy(&bits, &value, sizeof bits);
      section->SetValueInAllVoices(polyOffset, bits);
    }
    m_next->PassVoiceValue(section, polyOffset, value);
  }
  bool HaltScriptComponent(CInst* c) override { return m_next->HaltScriptComponent(c); }
  CTimedEventBase* MakePlayStateEvent(CInst* c, bool playing) override { return m_next->MakePlayStateEvent(c, playing); }
  void NotifyDllUnloaded(CSynth* s, const CString& name) override { m_next->NotifyDllUnloaded(s, name); }
  void FlushViewRedraws(CSynth* s, const std::vector<CInst*>& list) override { m_next->FlushViewRedraws(s, list); }
  void RecordStateForUndo(CSynth* s, CInst* c, CStateData* state) override { m_next->RecordStateForUndo(s, c, state); }

 private:
  // Held by value, so the fallback lives exactly as long as the wrapper that points to it.
  IEngineHooks m_defaults;
  IEngineHooks* m_next;
};

// The same kind of wrapper for the audio hooks: only the rebuild and recompile of a poly section
// are handled here, and the rest goes straight to m_next.
class CPolyAudioHooks : public IAudioEngineHooks {
 public:
  explicit CPolyAudioHooks(IAudioEngineHooks* next) : m_next(next ? next : &m_defaults) {}
  // The section is rebuilt before the next hook is told, and both get the same stamp.
  // RecompilePolySection follows the same order with Recompile.
  void RebuildPolySection(CInstVoicesToPoly* s, TriggerId stamp) override {
    if (s) s->Rebuild(stamp);
    m_next->RebuildPolySection(s, stamp);
  }
  void RecompilePolySection(CInstVoicesToPoly* s, TriggerId stamp) override {
    if (s) s->Recompile(stamp);
    m_next->RecompilePolySection(s, stamp);
  }
  void SequencerBeginBlock(IEngineSequencer* s, int frames) override { m_next->SequencerBeginBlock(s, frames); }
  void SequencerPlayTracks(IEngineSequencer* s) override { m_next->SequencerPlayTracks(s); }
  void SequencerRecordTracks(IEngineSequencer* s) override { m_next->SequencerRecordTracks(s); }
  void SequencerEndBlock(IEngineSequencer* s) override { m_next->SequencerEndBlock(s); }
  void SequencerSetSampleRate(IEngineSequencer* s, double rate) override { m_next->SequencerSetSampleRate(s, rate); }
  void ReLinkOutputComponent(IAudioOutputProcessing* o, TriggerId stamp) override {
    m_next->ReLinkOutputComponent(o, stamp);
  }
  void UpdateWirelessReceivers(CSynth* s) override { m_next->UpdateWirelessReceivers(s); }
  void UpdatePresetManagers(CSynth* s) override { m_next->UpdatePresetManagers(s); }
  void RefreshSchematicView(CSynth* s) override { m_next->RefreshSchematicView(s); }
  void HostUpdateDisplay(CSynth* s) override { m_next->HostUpdateDisplay(s); }
  void HostMute(CSynth* s, bool mute) override { m_next->HostMute(s, mute); }
  int GetPcKeyboardChannel() override { return m_next->GetPcKeyboardChannel(); }
  int GetNavigatorUpdates() override { return m_next->GetNavigatorUpdates(); }
  void SetNavigatorUpdates(int value) override { m_next->SetNavigatorUpdates(value); }
  void SendKeyToComponents(CSynth* s, bool down, int code, int a, int b) override {
    m_next->SendKeyToComponents(s, down, code, a, b);
  }
  void SelectPcKeyboardPort(CSynth* s) override { m_next->SelectPcKeyboardPort(s); }
  void SendVstMidiEvent(CSynth* s, CMidiMessage* m) override { m_next->SendVstMidiEvent(s, m); }

 private:
  IAudioEngineHooks m_defaults;
  IAudioEngineHooks* m_next;
};

// Wraps the installed hooks once, however often registration runs. A second wrapper would point to
// the first, and each call would then do its poly work twice. The flag is a plain bool, so calls
// must not overlap.
void InstallPolyHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The current hooks are fetched before the new object replaces them, which links the chain. The
  // wrappers are not deleted here and have to stay alive as long as they are installed.
  SetEngineHooks(new CPolyEngineHooks(&GetEngineHooks()));
  SetAudioEngineHooks(new CPolyAudioHooks(&GetAudioEngineHooks()));
}
}  // namespace

// Fills the factory table first, then installs the hooks. Each row ties a class name to the
// function that builds it; the name is plain text that the compiler does not compare with the
// template argument, so the two must be kept equal by hand.
void RegisterPolyPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstVoicesToPoly", &MakePrimitive<CInstVoicesToPoly>},
      {"CInstStreamMonoToPoly", &MakePrimitive<CInstStreamMonoToPoly>},
      {"CInstStreamEnvelope", &MakePrimitive<CInstStreamEnvelope>},
      {"CInstMidiToVoices", &MakePrimitive<CInstMidiToVoices>},
      {"CInstMidiToMultiVoice", &MakePrimitive<CInstMidiToMultiVoice>},
      {"CInstStreamPolyToMono", &MakePrimitive<CInstStreamPolyToMono>},
      {"CInstStreamPolyToMonoMax", &MakePrimitive<CInstStreamPolyToMonoMax>},
      {"CInstStreamPolyToMonoMin", &MakePrimitive<CInstStreamPolyToMonoMin>},
      {"CInstStreamPolyToMonoHop", &MakePrimitive<CInstStreamPolyToMonoHop>},
      {"CInstStreamPolyToMonoSelective", &MakePrimitive<CInstStreamPolyToMonoSelective>},
  });
  InstallPolyHooks();
}
