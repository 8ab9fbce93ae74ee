#pragma once
// What the MIDI components share: their type name and help strings, pulling values from their
// inputs, firing outputs, and MIDI sent from one of their outputs as a timed event of the
// engine's real-time queue (cancelled when the component goes).
#include <cstdint>

#include "engine/core/EngineServices.h"
#include "engine/component/Inst.h"
#include "engine/midi/MidiMessage.h"
#include "platform/mfc/CString.h"

// Posts a copy of the message on the engine's real-time queue, due delaySeconds after the
// current event time; when it runs, the message goes along the links of the component's output.
void PostMidiFromOutput(IEngineServices* engine, CInst* component, int output, const CMidiMessage& message,
                        double delaySeconds);
// Drops every queued event sent from an output of the component (under the audio lock, so that
// none is running while it goes).
void CancelMidiFromOutputs(IEngineServices* engine, CInst* component);

class CInstMidiBase : public CInst {
 public:
  // MIDI queued for the GUI thread comes back through this input index.
  static constexpr int kQueuedMidiIndex = 99;

  CInstMidiBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int nameId, int helpId);
  CString GetTypeName() override;
  CString GetTypeHelp() override;

 protected:
  IEngineServices* Engine();
  static bool IsMidiArrival(int i, int midiInput) { return i == midiInput || i == kQueuedMidiIndex; }
  bool Linked(int input);
  // 0 (or empty) when the input is missing or unlinked.
  int32_t PullInt(int input, TriggerId id);
  CString PullString(int input, TriggerId id);
  void Fire(int output, TriggerId id);
  void SendFrom(int output, TriggerId id, CMidiMessage& message);

 private:
  CSynth* m_pEngine;
  int m_nameId;
  int m_helpId;
};

// The components that take MIDI from timed events only after a filter of their own, then queue
// it for the GUI thread.
class CInstMidiQueuedReader : public CInstMidiBase {
 public:
  using CInstMidiBase::CInstMidiBase;
  bool SendsMidiOnGuiThread() override { return true; }
  void SendMidi(CMidiMessage* message, int i) override;

 protected:
  virtual bool Accepts(const CMidiMessage& message) = 0;
};
