/*
 * Builds a stereo test of wavetable playback: one computed cycle goes into a float array, a
 * builder turns it into a table, and two oscillators read that same table at a low and a high
 * frequency, one for each output. MIDI passes straight through. The components are made and filled
 * first, then linked, then laid out, and null is returned as soon as a component is missing or
 * does not take its data.
 */
#include "tools/twmkplugin/demos/WavetableDemo.h"

#include <cmath>
#include <cstring>
#include <vector>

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

constexpr int kFloatArrayId = 350;
constexpr int kWaveTableId = 1178;
constexpr int kTableReadId = 1184;
constexpr int kCycleLength = 256;
constexpr int kHarmonics = 8;
// The float array's record with the cycle: its count (the record's last four bytes), then the values.
bool LoadCycle(CInst* array) {
  std::vector<uint8_t> tail;
  // Appends four raw bytes in the machine's own order, which suits both the int32_t count and the
  // float values; p must point to at least four bytes.
  auto put = [&tail](const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    tail.insert(tail.end(), b, b + 4);
  };
  const int32_t count = kCycleLength;
  put(&count);
  for (int n = 0; n < kCycleLength; ++n) {
    double v = 0.0;
    // Sums sines of amplitude 1 / k, the start of a sawtooth series. At n = 64 this gives 1 - 1/3
    // + 1/5 - 1/7, about 0.72. The sum is not scaled to 1: at n = 16 it is about 1.65.
    for (int k = 1; k <= kHarmonics; ++k) v += std::sin(2.0 * M_PI * k * n / kCycleLength) / k;
    const auto f = static_cast<float>(v);
    put(&f);
  }
  // The old count of four bytes is replaced by 4 + 256 x 4 = 1028 bytes.
  return ReplaceRecordTail(array, 4, tail);
}

// The value is pasted into the code as text, so it must be a valid expression there. Code that the
// component reports as an error gives null, as does a component that cannot be made.
CInst* Frequency(CSynth& synth, CInstCustom* module, const char* value) {
  auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(kDspCodeId, &synth, module, 0, 0));
  if (!code) return nullptr;
  AddDemoChild(module, code, "Frequency");
  CMultiLineStateData state;
  state.text = CString("streamout y;\ny = ") + value + ";\n";
  code->SetStateData(&state);
  return code->HasError() ? nullptr : code;
}

}  // namespace

CInstCustom* BuildWavetableDemo(CSynth& synth, const CString& label) {
  CInstCustom* top = synth.GetRootModule();
  auto* module = AddDemoChild(top, new CInstCustom(1, &synth, top, 10, 10), label);
  CInst* array = CreatePrimitive(kFloatArrayId, &synth, module, 0, 0);
  CInst* builder = CreatePrimitive(kWaveTableId, &synth, module, 0, 0);
  CInst* left = CreatePrimitive(kTableReadId, &synth, module, 0, 0);
  CInst* right = CreatePrimitive(kTableReadId, &synth, module, 0, 0);
  // All four are tested before any of them is added to the module.
  if (!array || !builder || !left || !right) return nullptr;
  AddDemoChild(module, array, "Cycle");
  AddDemoChild(module, builder, "Table");
  AddDemoChild(module, left, "Oscillator L");
  AddDemoChild(module, right, "Oscillator R");
  if (!LoadCycle(array)) return nullptr;
  // Frequencies as fractions of half the sample rate: 441 Hz and 6615 Hz at 44100 Hz.
  CInst* slow = Frequency(synth, module, "0.02");
  // The eighth harmonic of the slow oscillator lies at 0.16 of half the sample rate. For the fast
  // one the third lies at 0.9 and the fourth already at 1.2, beyond what the rate can carry.
  CInst* fast = Frequency(synth, module, "0.3");
  if (!slow || !fast) return nullptr;
  // The outputs in order from top to bottom, MIDI last, as the layout keeps them.
  CInstAllOut* outL = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 2), "Out L");
  CInstAllOut* outR = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 6), "Out R");
  CInstAllIn* midiIn = AddDemoChild(module, new CInstAllIn(kDemoMidiInputId, &synth, module, 0, 10), "MIDI In");
  CInstAllOut* midiOut = AddDemoChild(module, new CInstAllOut(kDemoMidiOutputId, &synth, module, 0, 10), "MIDI Out");
  module->SortBoundaryPrimitives();
  module->LinkChildren(array, 0, builder, 0);
  module->LinkChildren(builder, 0, left, 0);
  module->LinkChildren(builder, 0, right, 0);
  // The constant y is taken from output 1 of the code component, not from output 0.
  module->LinkChildren(slow, 1, left, 1);
  module->LinkChildren(fast, 1, right, 1);
  module->LinkChildren(left, 0, outL, 0);
  module->LinkChildren(right, 0, outR, 0);
  module->LinkChildren(midiIn, 0, midiOut, 0);
  // The cycle and the table on the first row; below, each oscillator level with its frequency, in
  // the column after the table's.
  CDemoGrid grid;
  grid.Put(0, 0, array);
  grid.Put(0, 1, builder);
  grid.Put(1, 0, slow);
  grid.Put(1, 2, left);
  grid.Put(1, 3, outL);
  grid.Put(2, 0, fast);
  grid.Put(2, 2, right);
  grid.Put(2, 3, outR);
  const Gdiplus::RectF placed = grid.Place(0.0f, 0.0f);
  // The MIDI pair is not in the grid; it goes below the lower edge of what the grid placed.
  PlaceMidiBelow(module, midiIn, midiOut, placed.Y + placed.Height);
  return module;
}
