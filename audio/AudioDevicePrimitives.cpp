/*
 * Makes the audio device primitives available to the program and connects the engine to the ASIO
 * and DirectSound outputs. Registration passes a table of class names and maker functions to the
 * primitive factory, then puts a forwarding hook object in front of the engine hooks already in
 * place and sets the two backend singletons. From then on, a request for an output stage is
 * answered from the synth's own audio object where possible, and every other hook call goes
 * unchanged to the earlier hooks.
 */
#include "audio/AudioDevicePrimitives.h"

#include "audio/AsioHost.h"
#include "audio/DirectSound.h"
#include "audio/InstAudioDeviceControls.h"
#include "audio/InstStreamDeviceOut.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineHooks.h"
#include "engine/synth/Synth.h"
#include "engine/synth/SynthAudio.h"

namespace {

// The engine reaches the device output stages through its hooks; the hooks installed before keep
// answering everything else.
class CDeviceEngineHooks : public IEngineHooks {
 public:
  // With a null next, calls go to the plain IEngineHooks member, so m_next is never null and the
  // forwarders need no check.
  explicit CDeviceEngineHooks(IEngineHooks* next) : m_next(next ? next : &m_defaults) {}
  IEngineSequencer* CreateSequencer(CSynth* s) override { return m_next->CreateSequencer(s); }
  std::vector<CString> GetMidiInputDevices() override { return m_next->GetMidiInputDevices(); }
  std::vector<CString> GetMidiOutputDevices() override { return m_next->GetMidiOutputDevices(); }
  void CloseMidiPorts(CSynth* s) override { m_next->CloseMidiPorts(s); }
  void ReleaseAudioDevices(CSynth* s) override { m_next->ReleaseAudioDevices(s); }
  void DetachWirelessReceivers(CInstWirelessOut* w) override { m_next->DetachWirelessReceivers(w); }
  void ClearPolyVoices(CInstVoicesToPoly* section) override { m_next->ClearPolyVoices(section); }
  void RenderAudio(CSynth* s, float** outputs, int first, int count, bool replacing) override {
    m_next->RenderAudio(s, outputs, first, count, replacing);
  }
  IBlockOutputStage* GetAsioOutputStage(CSynth* s) override {
    // A null synth, a null output or an output that does not implement IBlockOutputStage all fall
    // through to the earlier hooks, because dynamic_cast yields null for the last two.
    if (s)
      if (auto* stage = dynamic_cast<IBlockOutputStage*>(s->GetAudio().GetAsioOutput())) return stage;
    return m_next->GetAsioOutputStage(s);
  }
  IBlockOutputStage* GetDirectSoundOutputStage(CSynth* s) override {
    if (s)
      if (auto* stage = dynamic_cast<IBlockOutputStage*>(s->GetAudio().GetDirectSoundOutput())) return stage;
    return m_next->GetDirectSoundOutputStage(s);
  }
  void CollectFinishedPolyVoices(CInstVoicesToPoly* section) override { m_next->CollectFinishedPolyVoices(section); }
  void PassVoiceValue(CInstVoicesToPoly* section, int32_t polyOffset, float value) override {
    m_next->PassVoiceValue(section, polyOffset, value);
  }
  bool HaltScriptComponent(CInst* c) override { return m_next->HaltScriptComponent(c); }
  CTimedEventBase* MakePlayStateEvent(CInst* c, bool playing) override { return m_next->MakePlayStateEvent(c, playing); }
  void NotifyDllUnloaded(CSynth* s, const CString& name) override { m_next->NotifyDllUnloaded(s, name); }
  void FlushViewRedraws(CSynth* s, const std::vector<CInst*>& list) override { m_next->FlushViewRedraws(s, list); }
  void RecordStateForUndo(CSynth* s, CInst* c, CStateData* state) override { m_next->RecordStateForUndo(s, c, state); }

 private:
  IEngineHooks m_defaults;
  IEngineHooks* m_next;
};

void InstallDeviceBackends() {
  // Without this guard a second call would wrap the hook object in another one, lengthening the
  // forwarding chain each time.
  static bool installed = false;
  if (installed) return;
  installed = true;
  // GetEngineHooks is evaluated before SetEngineHooks runs, so the new object forwards to the
  // previous hooks and not to itself. It is never deleted here.
  SetEngineHooks(new CDeviceEngineHooks(&GetEngineHooks()));
  SetAsioBackend(&CAsioHost::Instance());
  SetDirectSoundBackend(&CDirectSound::Instance());
}

}  // namespace

void RegisterAudioDevicePrimitives() {
  RegisterPrimitiveClasses({
      {"CInstStreamAsioOut", &MakePrimitive<CInstStreamAsioOut>},
      {"CInstStreamDirectSoundOut", &MakePrimitive<CInstStreamDirectSoundOut>},
      {"CInstAudioDevices", &MakePrimitive<CInstAudioDevices>},
      {"CInstAudioSelect", &MakePrimitive<CInstAudioSelect>},
      {"CInstClearAudio", &MakePrimitive<CInstClearAudio>},
      {"CInstSampleRate", &MakePrimitive<CInstSampleRate>},
      {"CInstSetSampleRate", &MakePrimitive<CInstSetSampleRate>},
  });
  // Repeated calls submit the class table again, but the hooks and backends are installed only the
  // first time.
  InstallDeviceBackends();
}
