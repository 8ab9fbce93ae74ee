/*
 * Builds two small demo modules inside the root module, one around oscillators and one around the
 * host's time. Both builders begin with the same frame of two Mono outputs and a MIDI
 * pass-through, then create their components and test them for null before linking any of them.
 * Links run from a source's output number to a target's input number. Layout comes last: the
 * components and audio outputs go into a grid, and the rectangle that the grid returns tells where
 * the MIDI pair can stand below it.
 */
#include "tools/twmkplugin/demos/OscDemo.h"

#include "audio/primitives/InstStreamFilter.h"
#include "audio/primitives/InstStreamHostValue.h"
#include "audio/primitives/InstStreamMath.h"
#include "audio/primitives/InstStreamOsc.h"
#include "audio/primitives/InstStreamPitchToFreq.h"
#include "catalogue/PrimitiveFactory.h"
#include "dsp/component/InstStreamCode.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/DemoSchematic.h"

namespace {

constexpr int kSineId = 33;
constexpr int kSawId = 27;
constexpr int kPitchToFreqId = 35;
constexpr int kMultiplyId = 20;
constexpr int kBiquadId = 40;
constexpr int kBiquadCoefsId = 41;
constexpr int kPlayPositionId = 467;
constexpr int kBarStartId = 468;
// The code component's output 0 is its error text; its first declared stream output is output 1.
constexpr int kConstantOut = 1;

// A DSP code component whose one stream output is the constant.
CInst* Constant(CSynth& synth, CInstCustom* module, const char* label, const char* value) {
  // The cast keeps a null pointer null, so the one test below covers both a component that could
  // not be created and one of another class.
  auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(kDspCodeId, &synth, module, 0, 0));
  if (!code) return nullptr;
  AddDemoChild(module, code, label);
  CMultiLineStateData state;
  // The value is pasted into DSP source as text, so it has to be a valid expression there: "69"
  // becomes "streamout y;", then "y = 69;". As y is the only declared output, it is the one
  // kConstantOut addresses.
  state.text = CString("streamout y;\ny = ") + value + ";\n";
  code->SetStateData(&state);
  // The error state is read only after the code has been set, so text that does not translate
  // comes back as null, like a component that could not be made.
  return code->HasError() ? nullptr : code;
}

// Passes a failed creation on as null instead of labelling it, which lets the builders create a
// whole group first and test it in one condition.
CInst* Primitive(CSynth& synth, CInstCustom* module, int typeId, const char* label) {
  CInst* inst = CreatePrimitive(typeId, &synth, module, 0, 0);
  return inst ? AddDemoChild(module, inst, label) : nullptr;
}

// The module with its two Mono outputs and MIDI passed through. The outputs stand in order from
// top to bottom, MIDI last, as the layout keeps them.
struct DemoFrame {
  CInstCustom* module;
  CInstAllOut* left;
  CInstAllOut* right;
  CInstAllIn* midiIn;
  CInstAllOut* midiOut;
};

DemoFrame MakeFrame(CSynth& synth, const CString& label) {
  CInstCustom* top = synth.GetRootModule();
  auto* module = AddDemoChild(top, new CInstCustom(1, &synth, top, 10, 10), label);
  // The last arguments 2, 6 and 10 put the three outputs in order from top to bottom; they are set
  // before SortBoundaryPrimitives runs.
  CInstAllOut* left = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 2), "Out L");
  CInstAllOut* right = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 6), "Out R");
  CInstAllIn* midiIn = AddDemoChild(module, new CInstAllIn(kDemoMidiInputId, &synth, module, 0, 10), "MIDI In");
  CInstAllOut* midiOut = AddDemoChild(module, new CInstAllOut(kDemoMidiOutputId, &synth, module, 0, 10), "MIDI Out");
  module->SortBoundaryPrimitives();
  module->LinkChildren(midiIn, 0, midiOut, 0);
  // The order here must follow the fields of DemoFrame. Left and right have the same type, so
  // swapping them would still compile and exchange the channels.
  return {module, left, right, midiIn, midiOut};
}

}  // namespace

CInstCustom* BuildOscDemo(CSynth& synth, const CString& label) {
  const DemoFrame frame = MakeFrame(synth, label);
  CInstCustom* module = frame.module;
  CInst* pitch = Constant(synth, module, "Pitch", "69");
  CInst* gain = Constant(synth, module, "Gain", "0.5");
  CInst* cutoff = Constant(synth, module, "Cutoff", "0.05");
  CInst* q = Constant(synth, module, "Q", "1");
  CInst* freq = Primitive(synth, module, kPitchToFreqId, "Frequency");
  CInst* sine = Primitive(synth, module, kSineId, "Sine");
  CInst* level = Primitive(synth, module, kMultiplyId, "Level");
  CInst* saw = Primitive(synth, module, kSawId, "Saw");
  CInst* coefs = Primitive(synth, module, kBiquadCoefsId, "Coefficients");
  CInst* filter = Primitive(synth, module, kBiquadId, "Low-pass");
  // All ten components are tested before the first link, so LinkChildren is not called with a null
  // one.
  if (!pitch || !gain || !cutoff || !q || !freq || !sine || !level || !saw || !coefs || !filter) return nullptr;
  module->LinkChildren(pitch, kConstantOut, freq, kPitchIn);
  module->LinkChildren(freq, kFrequencyOut, sine, kOscFrequencyIn);
  // The multiplier takes the sine on one input and the Gain constant on the other: a sample of 0.8
  // leaves as 0.8 * 0.5 = 0.4.
  module->LinkChildren(sine, kOscOut, level, kStreamMathIn0);
  module->LinkChildren(gain, kConstantOut, level, kStreamMathIn1);
  module->LinkChildren(level, kStreamMathOut0, frame.left, 0);
  // The converter's output feeds the sawtooth as well as the sine, so changing the Pitch constant
  // moves both channels together.
  module->LinkChildren(freq, kFrequencyOut, saw, kOscFrequencyIn);
  module->LinkChildren(cutoff, kConstantOut, coefs, kCoefsCutoffIn);
  module->LinkChildren(q, kConstantOut, coefs, kCoefsQIn);
  module->LinkChildren(saw, kOscOut, filter, kBiquadIn);
  // The generator has one output for each of the filter's five coefficients, and they are linked
  // by name. Crossing two of them would still link but give a different filter.
  module->LinkChildren(coefs, kCoefsB0Out, filter, kBiquadB0);
  module->LinkChildren(coefs, kCoefsB1Out, filter, kBiquadB1);
  module->LinkChildren(coefs, kCoefsB2Out, filter, kBiquadB2);
  module->LinkChildren(coefs, kCoefsA1Out, filter, kBiquadA1);
  module->LinkChildren(coefs, kCoefsA2Out, filter, kBiquadA2);
  module->LinkChildren(filter, kBiquadOut, frame.right, 0);
  // Every link joins neighbouring columns: the sine and its level on the upper row, the sawtooth
  // and its filter on the middle one, the filter's coefficients and their constants below.
  CDemoGrid grid;
  grid.Put(0, 0, pitch);
  grid.Put(0, 1, freq);
  grid.Put(0, 2, sine);
  // Gain shares the sine's cell because both feed the multiplier in column 3. Cutoff and Q share a
  // cell in the same way, before the coefficient generator.
  grid.Put(0, 2, gain);
  grid.Put(0, 3, level);
  grid.Put(0, 4, frame.left);
  grid.Put(1, 2, saw);
  grid.Put(1, 3, filter);
  grid.Put(1, 4, frame.right);
  grid.Put(2, 1, cutoff);
  grid.Put(2, 1, q);
  grid.Put(2, 2, coefs);
  const Gdiplus::RectF placed = grid.Place(0.0f, 0.0f);
  // The MIDI pair is not in the grid, so it needs the result of Place: the top plus the height is
  // the bottom edge, for example 0 + 30 = 30.
  PlaceMidiBelow(module, frame.midiIn, frame.midiOut, placed.Y + placed.Height);
  return module;
}

// Needs no constants or code components: each host value goes straight to one output, so the grid
// has one row per channel, with the source left of its output.
CInstCustom* BuildHostTimeDemo(CSynth& synth, const CString& label) {
  const DemoFrame frame = MakeFrame(synth, label);
  CInst* position = Primitive(synth, frame.module, kPlayPositionId, "Position");
  CInst* barStart = Primitive(synth, frame.module, kBarStartId, "Bar start");
  if (!position || !barStart) return nullptr;
  frame.module->LinkChildren(position, kHostValueOut, frame.left, 0);
  frame.module->LinkChildren(barStart, kHostValueOut, frame.right, 0);
  CDemoGrid grid;
  grid.Put(0, 0, position);
  grid.Put(0, 1, frame.left);
  grid.Put(1, 0, barStart);
  grid.Put(1, 1, frame.right);
  const Gdiplus::RectF placed = grid.Place(0.0f, 0.0f);
  PlaceMidiBelow(frame.module, frame.midiIn, frame.midiOut, placed.Y + placed.Height);
  return frame.module;
}
