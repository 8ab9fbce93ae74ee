/*
 * Serialises a plug-in description into memory, builds a CVst2Synth from it around a recording
 * engine, and answers the synth's host calls with scripted values. A spec passes through WriteBody
 * into a rewound stream, which the synth's constructor takes together with the callback and the
 * engine. The static callback finds its host through one process-wide pointer, so a later
 * MakeInstance redirects earlier instances to its host too, and that host must outlive every call.
 */
#include "tests/plugin/vst2/Vst2TestKit.h"

#include <algorithm>
#include <cstring>

#include "platform/mfc/CArchive.h"
#include "plugin/payload/SchematicArchive.h"

namespace vst2test {

StreamSpec DefaultSpec() {
  StreamSpec s;
  s.header.numPrograms = 3;
  s.header.numParams = 2;
  s.header.idText = "TwTs";
  s.header.effectName = "Test Effect";
  s.header.vendorName = "Test Vendor";
  s.header.vendorVersion = 7;
  s.schematic.inputLabels = {"In L", "In R"};
  s.schematic.outputLabels = {"Out L", "Out R"};
  s.schematic.midiInput = s.schematic.midiOutput = true;
  s.schematic.presetManager = true;
  s.schematic.delay = 32;
  // The counts have to agree with the header: two parameters here, and below three names and three
  // rows of two values for numPrograms = 3.
  s.schematic.parameters = {{"Gain", "dB", 0.5f}, {"Pan", "", 0.25f}};
  s.schematic.programNames = {"One", "Two", "Three"};
  s.schematic.programValues = {{0.5f, 0.25f}, {0.1f, 0.2f}, {0.9f, 0.8f}};
  s.presetPath = {0};
  s.delayPath = {1};
  return s;
}

namespace {

// The format has no gaps or tags added here, so the order of these writes is the layout the reader
// meets.
void WriteBody(CArchive& ar, const StreamSpec& spec) {
  spec.header.Write(ar);
  WriteEmptyBitmapPool(ar);
  spec.schematic.Write(ar);
  WriteIndexPath(ar, spec.presetPath);
  WriteIndexPath(ar, spec.delayPath);
}

}  // namespace

std::unique_ptr<CMemFile> MakeStream(const StreamSpec& spec, bool zipped) {
  auto stream = std::make_unique<CMemFile>();
  if (zipped) {
    CSchematicArchive container(stream.get(), false, false);
    WriteBody(container.GetArchive(), spec);
    container.Close();
  } else {
    CArchive ar(stream.get(), CArchive::store);
    WriteBody(ar, spec);
    ar.Close();
  }
  // The archive is closed by now, and writing left the position at the end; a reader has to start
  // at zero.
  stream->Seek(0, CFile::begin);
  return stream;
}

void RecordingEngine::ReceiveVstMidi(const CMidiMessage& message) {
  // Storing the count of pieces so far keeps the order: a message arriving after two pieces gets
  // 2, so it precedes pieces[2].
  midi.emplace_back(pieces.size(), message);
  CFakeVst2Engine::ReceiveVstMidi(message);
}

void RecordingEngine::ProcessVstBlock(float**, float** outputs, int32_t offset, int32_t count, bool) {
  // Only this piece's frames are filled: offset 32 with count 96 writes samples 32 to 127 and
  // leaves the rest untouched.
  pieces.push_back({offset, count});
  for (int32_t c = 0; c < GetVstOutputChannelCount(); ++c)
    std::fill(outputs[c] + offset, outputs[c] + offset + count, fillValue);
  if (onBlock) onBlock();
}

// Returns a reference to the pointer, so callers can assign through it; null until then, and
// Callback answers 0.
FakeHost*& FakeHost::Current() {
  static FakeHost* current = nullptr;
  return current;
}

VstIntPtr FakeHost::Callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt) {
  FakeHost* h = Current();
  if (!h) return 0;
  switch (opcode) {
    case audioMasterVersion:
      return h->version;
    case audioMasterGetTime:
      return h->timeInfo ? reinterpret_cast<VstIntPtr>(&h->info) : 0;
    case audioMasterGetCurrentProcessLevel:
      return h->processLevel;
    case audioMasterGetProductString:
      std::strncpy(static_cast<char*>(ptr), h->product.c_str(), 63);
      return 1;
    case audioMasterGetVendorString:
      std::strncpy(static_cast<char*>(ptr), h->vendor.c_str(), 63);
      return 1;
    case audioMasterGetVendorVersion:
      return 1;
    case audioMasterProcessEvents: {
      auto* events = static_cast<VstEvents*>(ptr);
      for (VstInt32 i = 0; i < events->numEvents; ++i)
        h->received.push_back(*reinterpret_cast<VstMidiEvent*>(events->events[i]));
      return 1;
    }
    case audioMasterIOChanged:
      ++h->ioChanged;
      return 1;
    case audioMasterAutomate:
      h->automated.emplace_back(index, opt);
      return 1;
    default:
      return 0;
  }
}

Instance MakeInstance(const StreamSpec& spec, FakeHost& host) {
  // Set before the synth is constructed, so a callback made during construction already reaches
  // this host.
  FakeHost::Current() = &host;
  auto stream = MakeStream(spec);
  auto engine = std::make_unique<RecordingEngine>();
  Instance instance;
  // Taken before std::move empties the unique_ptr; the instance doesn't own the engine.
  instance.engine = engine.get();
  instance.synth = std::make_unique<CVst2Synth>(&FakeHost::Callback, static_cast<int16_t>(spec.header.numPrograms),
                                                static_cast<int16_t>(spec.header.numParams), *stream, EmbeddedDllMap{},
                                                std::move(engine));
  return instance;
}

VstMidiEvent NoteOn(int32_t deltaFrames, int note) {
  VstMidiEvent e{};
  e.type = kVstMidiType;
  e.byteSize = sizeof(VstMidiEvent);
  e.deltaFrames = deltaFrames;
  e.midiData[0] = static_cast<char>(0x90);
  e.midiData[1] = static_cast<char>(note);
  e.midiData[2] = 100;
  return e;
}

}  // namespace vst2test
