#pragma once
// Binds the engine's audio and MIDI operations (CSynthAudio, CSynthMidiPorts) to the engine
// object. What they need of subsystems built on the engine (poly sections, the sequencer, the
// output components, the VST MIDI and key components, the plug-in, the editor) comes through the
// engine's hook slots, which those subsystems fill; their defaults do nothing.
#include "engine/core/EngineHooks.h"
#include "engine/midi/MidiInReceiver.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/SynthMidi.h"

class CSynth;

// The far end of a stored channel link of the plug-in's audio: a component of the root module
// and the connector index there (an input for the plug-in input, an output for the plug-in output).
struct SVstChannelLink {
  CInst* instance = nullptr;
  int index = 0;
};

class CSynthAudioBinding : public ISynthAudioHost, public ISynthMidiHost {
 public:
  static constexpr int kVstInputTypeId = 207;
  static constexpr int kVstOutputTypeId = 332;
  static constexpr int kVstMidiInputTypeId = 6;
  static constexpr int kVstMidiOutputTypeId = 331;

  explicit CSynthAudioBinding(CSynth* synth) : m_synth(synth), m_audio(this), m_midi(this) {}
  CSynthAudio& Audio() { return m_audio; }
  CSynthMidiPorts& Midi() { return m_midi; }

  // The plug-in input component (made at grid (1, 10) when there is none) gets a channel output
  // linked to the link's input; false when no component could be made.
  bool AttachVstAudioInput(const SVstChannelLink& link, const CString& channelName);
  // The plug-in output component (made at (200, 10)) gets a channel input linked from the link's
  // output.
  bool AttachVstAudioOutput(const SVstChannelLink& link, const CString& channelName);
  // The plug-in MIDI input component (type 6, made at (1, 10) when there is none, labelled)
  // gets its output 0 linked to the link's input; the MIDI output component (type 331) gets its
  // input 0 linked from the link's output.
  bool AttachVstMidiInput(const SVstChannelLink& link, const CString& label);
  bool AttachVstMidiOutput(const SVstChannelLink& link, const CString& label);

  // ISynthAudioHost
  int GetMuteCounter() override;
  void RaiseMute() override;
  void LowerMute() override;
  void RaiseSuspend() override;
  void LowerSuspend() override;
  TriggerId GetTriggerCounter() override;
  TriggerId NextTriggerId() override;
  CMutex& GetDeviceMutex() override;
  CMutex& GetAudioLock() override;
  const std::vector<IStreamEndPoint*>& GetStreamEndPoints() override;
  const std::vector<IBufferedInput*>& GetBufferedInputs() override;
  void NotifyPreCompileListeners() override;
  void NotifyAudioDriverStateChanged() override;
  void NotifySampleRateListeners() override;
  void NotifyPlayStateListeners() override;
  bool IsSoundOffLatched() override;
  void SetSoundOffLatch(bool latched) override;
  void ClearPolyVoices() override;
  void RebuildPolySections(TriggerId stamp) override;
  void RecompilePolySections(TriggerId stamp) override;
  void RunForAsioBlock(float** outputs, int count, int channels) override;
  void RunForDirectSoundBlock(int16_t* buffer, int count) override;
  void SetAudioDriven(bool driven) override;
  void SequencerBeginBlock(int frames) override;
  void SequencerPlayTracks() override;
  void SequencerRecordTracks() override;
  void SequencerEndBlock() override;
  void SequencerSetSampleRate(double rate) override;
  void UpdateWirelessReceivers() override;
  void NotifyChildrenOfRecompile() override;
  void ReLinkOutputComponent(IAudioOutputProcessing* stage, TriggerId stamp) override;
  void RefreshSchematicView() override;
  void HostUpdateDisplay() override;
  void HostMute(bool mute) override;

  // ISynthMidiHost
  IMIDIInReceiver* GetMidiReceiver() override;
  bool AllSoundOff() override { return m_audio.AllSoundOff(); }
  void NotifyMidiInputPortListeners() override;
  void NotifyMidiOutputPortListeners() override;
  void SetMidiInputActive(bool active) override;
  int GetPcKeyboardChannel() override { return EngineHooks().midiDevices.pcKeyboardChannel(); }
  int GetNavigatorUpdates() override { return EngineHooks().editor.getNavigatorUpdates(); }
  void SetNavigatorUpdates(int value) override { EngineHooks().editor.setNavigatorUpdates(value); }
  void SendKeyToComponents(bool down, int code, int a, int b) override;
  void SelectPcKeyboardPort() override;
  void SendVstMidiEvent(CMidiMessage* message) override;
  void FillMidiPortTables() override;

 private:
  CSynth* m_synth;
  CSynthAudio m_audio;
  CSynthMidiPorts m_midi;
};
