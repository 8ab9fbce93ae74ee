/*
 * Builds a module that plays a wave file frame by frame. A wave load component holds the file's
 * samples and passes them as a memory block to a wave read component, which a small DSP code
 * counter indexes, and the left and right values go to two Mono outputs. The file is read before
 * anything is made, so an unreadable one leaves the root module unchanged. A failure sets *error
 * and returns null.
 */
#include "tools/twmkplugin/SampleDemo.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/mem/InstStreamWaveRead.h"
#include "audio/wavefile/InstWaveLoad.h"
#include "audio/mem/MemBuffer.h"
#include "audio/wavefile/WaveFilePrimitives.h"
#include "catalogue/PrimitiveFactory.h"
#include "dsp/InstStreamCode.h"
#include "codeedit/MultiLineStateData.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "tools/twmkplugin/DemoSchematic.h"

namespace {

constexpr int kWaveLoadId = 340;
constexpr int kWaveReadId = 451;
constexpr int kDspCodeId = 154;
// The wave load record ends with the rate, the channels and the float count, then the floats.
constexpr size_t kEmptySampleFields = 12;

// The wave load component's record with the file's samples in place of none.
bool LoadSamples(CInst* load, const WaveFileSamples& samples) {
  // The three fields take 12 bytes, the same size as the empty record's ending that they replace.
  // With a count of 4 floats the tail is 12 + 4 * 4 = 28 bytes.
  const int32_t fields[3] = {samples.rate, samples.channels, static_cast<int32_t>(samples.count)};
  std::vector<uint8_t> tail(sizeof fields + samples.count * sizeof(float));
  std::memcpy(tail.data(), fields, sizeof fields);
  std::memcpy(tail.data() + sizeof fields, samples.samples, samples.count * sizeof(float));
  return ReplaceRecordTail(load, kEmptySampleFields, tail);
}

}  // namespace

CInstCustom* BuildSampleDemo(CSynth& synth, const CString& label, const CString& path, CString* error) {
  WaveFileSamples samples;
  if (ReadWaveFileSamples(path, &samples) != WaveReadResult::kRead) {
    *error = "the file gives no samples";
    return nullptr;
  }
  CInstCustom* top = synth.GetRootModule();
  auto* module = AddDemoChild(top, new CInstCustom(1, &synth, top, 10, 10), label);
  CInst* load = CreatePrimitive(kWaveLoadId, &synth, module, 2, 2);
  CInst* reader = CreatePrimitive(kWaveReadId, &synth, module, 30, 2);
  auto* frame = dynamic_cast<CInstStreamCode*>(CreatePrimitive(kDspCodeId, &synth, module, 12, 12));
  if (!load || !reader || !frame) {
    // ReadWaveFileSamples leaves the sample buffer to this function, so it is freed on this early
    // exit as well as after the copy below.
    FreeMemBuffer(samples.samples);
    *error = "a component could not be made";
    return nullptr;
  }
  AddDemoChild(module, load, "Sample");
  AddDemoChild(module, reader, "Player");
  AddDemoChild(module, frame, "Frame");
  const bool loaded = LoadSamples(load, samples);
  // LoadSamples has copied the floats into its own tail by now, so the buffer can go before the
  // result is checked.
  FreeMemBuffer(samples.samples);
  // The frame count from 0; exact in a float for 2^24 frames (over six minutes at 44100 Hz).
  CMultiLineStateData state;
  // The first frame gives index 0, the next 1. At 16777216 adding 1 no longer changes a float, so
  // the index stays there.
  state.text = "streamout index;\nfloat n;\nindex = n;\nn = n + 1;\n";
  frame->SetStateData(&state);
  if (!loaded || frame->HasError()) {
    *error = loaded ? "the frame counter did not translate" : "the samples could not be stored";
    return nullptr;
  }
  CInstAllOut* outL = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 60, 2), "Out L");
  CInstAllOut* outR = AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 60, 6), "Out R");
  CInstAllIn* midiIn = AddDemoChild(module, new CInstAllIn(kDemoMidiInputId, &synth, module, 1, 40), "MIDI In");
  CInstAllOut* midiOut = AddDemoChild(module, new CInstAllOut(kDemoMidiOutputId, &synth, module, 60, 40), "MIDI Out");
  module->SortBoundaryPrimitives();
  // The code component's output 0 is its own; the declared stream outputs follow.
  module->LinkChildren(load, WaveLoadPins::Out::kBlock, reader, WaveReadPins::In::kMem);
  // Output 1 is index, the one streamout in the text above, so this link needs the translation to
  // have succeeded.
  module->LinkChildren(frame, 1, reader, WaveReadPins::In::kIndex);
  module->LinkChildren(reader, WaveReadPins::Out::kLeft, outL, 0);
  module->LinkChildren(reader, WaveReadPins::Out::kRight, outR, 0);
  module->LinkChildren(midiIn, 0, midiOut, 0);
  return module;
}
