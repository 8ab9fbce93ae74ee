#include "tools/twmkplugin/demos/SampleDemo.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/mem/InstStreamWaveRead.h"
#include "audio/wavefile/InstWaveLoad.h"
#include "audio/mem/MemBuffer.h"
#include "audio/wavefile/WaveFilePrimitives.h"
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

constexpr int kWaveLoadId = 340;
constexpr int kWaveReadId = 451;
// The wave load record ends with the rate, the channels and the float count, then the floats.
constexpr size_t kEmptySampleFields = 12;

// The wave load component's record with the file's samples in place of none.
bool LoadSamples(CInst* load, const WaveFileSamples& samples) {
  const int32_t fields[3] = {samples.rate, samples.channels, static_cast<int32_t>(samples.count)};
  std::vector<uint8_t> tail(sizeof fields + samples.count * sizeof(float));
  std::memcpy(tail.data(), fields, sizeof fields);
  std::memcpy(tail.data() + sizeof fields, samples.samples, samples.count * sizeof(float));
  return ReplaceRecordTail(load, kEmptySampleFields, tail);
}

// The reader plays one or two channels: of a file with more, channels 0 and 1 are kept.
bool KeepFirstTwoChannels(WaveFileSamples* samples) {
  if (samples->channels <= 2) return true;
  const auto channels = static_cast<size_t>(samples->channels);
  const size_t frames = samples->count / channels;
  auto* pairs = static_cast<float*>(AllocateMemBuffer(frames * 2 * sizeof(float)));
  if (!pairs) return false;
  for (size_t f = 0; f < frames; ++f) {
    pairs[2 * f] = samples->samples[f * channels];
    pairs[2 * f + 1] = samples->samples[f * channels + 1];
  }
  FreeMemBuffer(samples->samples);
  samples->samples = pairs;
  samples->count = static_cast<uint32_t>(frames * 2);
  samples->channels = 2;
  return true;
}

// The frame counter: the frame index for the reader, and a gate of 1 while the index lies in the
// file and 0 after it. The count runs on in double precision past the end; the index and the
// frame count in the text are exact for 2^24 frames (over six minutes at 44100 Hz).
CString FrameCode(size_t frames) {
  CString text;
  text.Format("streamout index, gate;\ndouble n;\nindex = n;\ngate = n < %zu ? 1 : 0;\nn = n + 1;\n", frames);
  return text;
}

// The reader holds its last frame past the end: the gate silences both channels there.
const char kGateCode[] = "streamin l, r, g;\nstreamout left, right;\nleft = l * g;\nright = r * g;\n";

}  // namespace

CInstCustom* BuildSampleDemo(CSynth& synth, const CString& label, const CString& path, CString* error) {
  WaveFileSamples samples;
  if (ReadWaveFileSamples(path, &samples) != WaveReadResult::kRead) {
    *error = "the file gives no samples";
    return nullptr;
  }
  if (!KeepFirstTwoChannels(&samples)) {
    FreeMemBuffer(samples.samples);
    *error = "the samples could not be stored";
    return nullptr;
  }
  const size_t frames = samples.count / static_cast<size_t>(samples.channels);
  CInstCustom* top = synth.GetRootModule();
  auto* module = AddDemoChild(top, new CInstCustom(1, &synth, top, 10, 10), label);
  CInst* load = CreatePrimitive(kWaveLoadId, &synth, module, 0, 0);
  CInst* reader = CreatePrimitive(kWaveReadId, &synth, module, 0, 0);
  auto* frame = dynamic_cast<CInstStreamCode*>(CreatePrimitive(kDspCodeId, &synth, module, 0, 0));
  auto* gate = dynamic_cast<CInstStreamCode*>(CreatePrimitive(kDspCodeId, &synth, module, 0, 0));
  if (!load || !reader || !frame || !gate) {
    FreeMemBuffer(samples.samples);
    *error = "a component could not be made";
    return nullptr;
  }
  AddDemoChild(module, load, "Sample");
  AddDemoChild(module, reader, "Player");
  AddDemoChild(module, frame, "Frame");
  AddDemoChild(module, gate, "Gate");
  const bool loaded = LoadSamples(load, samples);
  FreeMemBuffer(samples.samples);
  CMultiLineStateData state;
  state.text = FrameCode(frames);
  frame->SetStateData(&state);
  state.text = kGateCode;
  gate->SetStateData(&state);
  if (!loaded || frame->HasError() || gate->HasError()) {
    *error = loaded ? "the frame counter or the gate did not translate" : "the samples could not be stored";
    return nullptr;
  }
  // The outputs in order from top to bottom, MIDI last, as the layout keeps them.
  CInstAllOut* outL = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 2), "Out L");
  CInstAllOut* outR = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 0, 6), "Out R");
  CInstAllIn* midiIn = AddDemoChild(module, new CInstAllIn(kDemoMidiInputId, &synth, module, 0, 10), "MIDI In");
  CInstAllOut* midiOut = AddDemoChild(module, new CInstAllOut(kDemoMidiOutputId, &synth, module, 0, 10), "MIDI Out");
  module->SortBoundaryPrimitives();
  // A code component's output 0 is its own; the declared stream outputs follow, and its inputs
  // are the declared ones in order.
  module->LinkChildren(load, WaveLoadPins::Out::kBlock, reader, WaveReadPins::In::kMem);
  module->LinkChildren(frame, 1, reader, WaveReadPins::In::kIndex);
  module->LinkChildren(reader, WaveReadPins::Out::kLeft, gate, 0);
  module->LinkChildren(reader, WaveReadPins::Out::kRight, gate, 1);
  module->LinkChildren(frame, 2, gate, 2);
  module->LinkChildren(gate, 1, outL, 0);
  module->LinkChildren(gate, 2, outR, 0);
  module->LinkChildren(midiIn, 0, midiOut, 0);
  // The samples, the player and the gate on the first row, the frame counter below the samples.
  CDemoGrid grid;
  grid.Put(0, 0, load);
  grid.Put(0, 1, reader);
  grid.Put(0, 2, gate);
  grid.Put(0, 3, outL);
  grid.Put(0, 3, outR);
  grid.Put(1, 0, frame);
  const Gdiplus::RectF placed = grid.Place(0.0f, 0.0f);
  PlaceMidiBelow(module, midiIn, midiOut, placed.Y + placed.Height);
  return module;
}
