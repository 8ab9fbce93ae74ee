/*
 * Two pass-through classes, one for the general engine hooks and one for the audio engine hooks,
 * let subsystems stack their additions. Each object holds a pointer to the hooks before it, and a
 * call travels from the newest object back until an override does not pass it on or the defaults
 * are reached. With B built on A and C built on B, a call on C that none of them keeps runs
 * through C, B and A in that order. The two chains are independent of each other.
 */
#pragma once
// Hooks that pass every call on to the hooks installed before them. A subsystem that adds to the
// engine's hooks derives from these, overrides what it adds and passes the call on through Next().
#include <vector>

#include "engine/core/EngineHooks.h"
#include "engine/synth/SynthAudioBinding.h"

// Every hook of the base class needs a forwarding line here. The base can be instantiated, so a
// hook added there without one still compiles, but its default would run at this link and the
// hooks further back would not hear of the call.
class CForwardingEngineHooks : public IEngineHooks {
 public:
  // A null next selects the object's own defaults, so m_next is never null and the forwarding
  // methods need no test. As m_next may point into this same object, the object has to stay where
  // it was built.
  explicit CForwardingEngineHooks(IEngineHooks* next) : m_next(next ? next : &m_defaults) {}
  IEngineSequencer* CreateSequencer(CSynth* s) override { return m_next->CreateSequencer(s); }
  // Where a hook returns a value, an override can take the list or pointer from Next() and extend
  // or replace it before returning.
  std::vector<CString> GetMidiInputDevices() override { return m_next->GetMidiInputDevices(); }
  std::vector<CString> GetMidiOutputDevices() override { return m_next->GetMidiOutputDevices(); }
  void CloseMidiPorts(CSynth* s) override { m_next->CloseMidiPorts(s); }
  void ReleaseAudioDevices(CSynth* s) override { m_next->ReleaseAudioDevices(s); }
  void DetachWirelessReceivers(CInstWirelessOut* w) override { m_next->DetachWirelessReceivers(w); }
  void ClearPolyVoices(CInstVoicesToPoly* section) override { m_next->ClearPolyVoices(section); }
  IBlockOutputStage* GetAsioOutputStage(CSynth* s) override { return m_next->GetAsioOutputStage(s); }
  IBlockOutputStage* GetDirectSoundOutputStage(CSynth* s) override { return m_next->GetDirectSoundOutputStage(s); }
  void CollectFinishedPolyVoices(CInstVoicesToPoly* section) override { m_next->CollectFinishedPolyVoices(section); }
  void PassVoiceValue(CInstVoicesToPoly* section, int32_t polyOffset, float value) override {
    m_next->PassVoiceValue(section, polyOffset, value);
  }
  bool HaltScriptComponent(CInst* c) override { return m_next->HaltScriptComponent(c); }
  bool ShutdownScriptComponent(CInst* c) override { return m_next->ShutdownScriptComponent(c); }
  CTimedEventBase* MakePlayStateEvent(CInst* c, bool playing) override { return m_next->MakePlayStateEvent(c, playing); }
  void NotifyDllUnloaded(CSynth* s, const CString& name) override { m_next->NotifyDllUnloaded(s, name); }
  void FlushViewRedraws(CSynth* s, const std::vector<CInst*>& list) override { m_next->FlushViewRedraws(s, list); }
  void RecordStateForUndo(CSynth* s, CInst* c, CStateData* state) override { m_next->RecordStateForUndo(s, c, state); }

 protected:
  // An override continues the chain through this. Calling the hook by its plain name would enter
  // the same override again.
  IEngineHooks& Next() { return *m_next; }

 private:
  IEngineHooks m_defaults;
  // Not owned: the earlier hooks have to live at least as long as this object.
  IEngineHooks* m_next;
};

// Built like the class above, with the same rule: a hook added to the audio base needs its
// forwarding line here.
class CForwardingAudioEngineHooks : public IAudioEngineHooks {
 public:
  explicit CForwardingAudioEngineHooks(IAudioEngineHooks* next) : m_next(next ? next : &m_defaults) {}
  void RebuildPolySection(CInstVoicesToPoly* s, TriggerId stamp) override { m_next->RebuildPolySection(s, stamp); }
  void RecompilePolySection(CInstVoicesToPoly* s, TriggerId stamp) override { m_next->RecompilePolySection(s, stamp); }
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

 protected:
  // The previous audio hooks, or the defaults at the end of the chain; a reference, since there is
  // always one.
  IAudioEngineHooks& Next() { return *m_next; }

 private:
  IAudioEngineHooks m_defaults;
  IAudioEngineHooks* m_next;
};
