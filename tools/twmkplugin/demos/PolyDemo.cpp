#include "tools/twmkplugin/demos/PolyDemo.h"

#include "audio/poly/InstStreamEnvelope.h"
#include "audio/poly/InstStreamPolyToMonoBase.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "audio/poly/VoiceAllocators.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "dsp/component/InstStreamCode.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/DemoSchematic.h"

namespace {
constexpr int kAllocatorId = 365;
constexpr int kVoicesToPolyId = 610;
constexpr int kEnvelopeId = 481;
constexpr int kSumId = 8;
// The stage keeper's "hold" is true for good: a Boolean NOT answers true for the trigger on its
// input, and the after-load trigger makes it announce that once the plug-in has loaded (the stage
// keeper reads its hold input when that input fires).
constexpr int kBoolNotId = 256;

// A sine at the voice frequency (phase in cycles moves on by half the normalised frequency per
// frame) times a linear envelope: 5 ms up while the gate is on, 20 ms down after it, in frames of
// the host's sample rate; "done" once the envelope has fallen back to 0.
const char kVoiceCode[] =
    "polyin freq, vel;\npolyboolin gate;\npolyin samplerate;\npolyout y;\npolyboolout done;\n"
    "float phase, env, up, down;\n"
    "up = 200 / samplerate;\ndown = 50 / samplerate;\n"
    "phase = phase + freq * 0.5;\nphase = phase >= 1 ? phase - 1 : phase;\n"
    "env = gate ? env + up : env - down;\nenv = env > 1 ? 1 : env;\nenv = env < 0 ? 0 : env;\n"
    "y = sin1(phase) * env * 0.25 * vel;\ndone = env <= 0;\n";
// Passes the voice on and reads the stage so that the stage keeper belongs to the section.
const char kJoinCode[] = "polyin a, stage;\npolyout o;\no = a + stage * 0;\n";

CInstStreamCode* AddCode(CSynth& synth, CInstCustom* module, const char* text, const CString& label) {
  auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(kDspCodeId, &synth, module, 0, 0));
  if (!code) return nullptr;
  AddDemoChild(module, code, label);
  CMultiLineStateData state;
  state.text = text;
  code->SetStateData(&state);
  return code->HasError() ? nullptr : code;
}
}  // namespace

CInstCustom* BuildPolyDemo(CSynth& synth, const CString& label) {
  CInstCustom* top = synth.GetRootModule();
  auto* module = AddDemoChild(top, new CInstCustom(1, &synth, top, 10, 40), label);
  CInst* midiIn = AddDemoChild(module, new CInstAllIn(kDemoMidiInputId, &synth, module, 0, 0), "MIDI In");
  CInst* left = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 0), "Out L");
  CInst* right = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 0), "Out R");
  CInst* allocator = CreatePrimitive(kAllocatorId, &synth, module, 0, 0);
  CInst* head = CreatePrimitive(kVoicesToPolyId, &synth, module, 0, 0);
  CInst* envelope = CreatePrimitive(kEnvelopeId, &synth, module, 0, 0);
  CInst* sum = CreatePrimitive(kSumId, &synth, module, 0, 0);
  CInst* loaded = CreatePrimitive(kAfterLoadId, &synth, module, 0, 0);
  CInst* hold = CreatePrimitive(kBoolNotId, &synth, module, 0, 0);
  CInst* rate = CreatePrimitive(kSampleRateId, &synth, module, 0, 0);
  if (!allocator || !head || !envelope || !sum || !loaded || !hold || !rate) return nullptr;
  AddDemoChild(module, allocator, "Voices");
  AddDemoChild(module, head, "Poly");
  AddDemoChild(module, envelope, "Stage");
  AddDemoChild(module, sum, "Sum");
  AddDemoChild(module, loaded, "Loaded");
  AddDemoChild(module, hold, "Hold on");
  AddDemoChild(module, rate, "Sample Rate");
  CInstStreamCode* voice = AddCode(synth, module, kVoiceCode, "Voice");
  CInstStreamCode* join = AddCode(synth, module, kJoinCode, "Join");
  if (!voice || !join) return nullptr;
  // The voice path from left to right on the upper row; on the lower one the stage keeper, below
  // the link from the voice to the join, with its hold before it.
  CDemoGrid grid;
  grid.Put(0, 0, midiIn);
  grid.Put(0, 1, allocator);
  grid.Put(0, 2, head);
  grid.Put(0, 2, rate);
  grid.Put(0, 3, voice);
  grid.Put(0, 5, join);
  grid.Put(0, 6, sum);
  grid.Put(0, 7, left);
  grid.Put(0, 7, right);
  grid.Put(1, 2, loaded);
  grid.Put(1, 3, hold);
  grid.Put(1, 4, envelope);
  grid.Place(0.0f, 0.0f);
  module->SortBoundaryPrimitives();
  module->LinkChildren(midiIn, 0, allocator, MidiToVoicesPins::In::kMidi);
  module->LinkChildren(allocator, MidiToVoicesPins::Out::kVoices, head, VoicesToPolyPins::In::kVoices);
  // The code component's connectors follow the declarations: inputs freq, vel, gate,
  // samplerate; outputs after its first (the error text): y, done.
  module->LinkChildren(head, VoicesToPolyPins::Out::kFrequency, voice, 0);
  module->LinkChildren(head, VoicesToPolyPins::Out::kVelocity, voice, 1);
  module->LinkChildren(head, VoicesToPolyPins::Out::kGate, voice, 2);
  module->LinkChildren(rate, 0, voice, 3);
  module->LinkChildren(voice, 2, envelope, StreamEnvelopePins::In::kDone);
  // A released voice lasts until its envelope is done.
  module->LinkChildren(loaded, AfterLoadPins::Out::kLoaded, hold, 0);
  module->LinkChildren(hold, 0, envelope, StreamEnvelopePins::In::kHold);
  module->LinkChildren(voice, 1, join, 0);
  module->LinkChildren(envelope, StreamEnvelopePins::Out::kStage, join, 1);
  module->LinkChildren(join, 1, sum, PolyToMonoPins::In::kPoly);
  module->LinkChildren(sum, PolyToMonoPins::Out::kMono, left, 0);
  module->LinkChildren(sum, PolyToMonoPins::Out::kMono, right, 0);
  return module;
}
