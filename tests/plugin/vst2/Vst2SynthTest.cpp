// The plug-in instance against a recording fake engine and a scripted host.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/mfc/Exceptions.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/vst2/HostInfo.h"
#include "tests/plugin/vst2/Vst2TestKit.h"

using namespace vst2test;

namespace {

// Sample memory for one direction of a block. The fill of 9.0 differs from silence (0.0) and from
// the 0.5 the tests expect of the fake engine, so an unwritten sample can be told from either. The
// pointers refer into data, so a copy of the struct would still point at the original's samples.
struct Buffers {
  explicit Buffers(int channels, int frames) : data(static_cast<size_t>(channels), std::vector<float>(frames, 9.0f)) {
    for (auto& c : data) pointers.push_back(c.data());
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
};

// Builds the host's variable-length event list in raw bytes: the record itself plus one pointer
// for each event, which is enough however many pointers the record already declares. Both the
// block and the events die when this returns, while later blocks still deliver queued events, so
// the instance has to copy what it keeps.
void Events(CVst2Synth& synth, std::vector<VstMidiEvent> midi) {
  std::vector<uint8_t> block(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
  auto* events = reinterpret_cast<VstEvents*>(block.data());
  events->numEvents = static_cast<VstInt32>(midi.size());
  for (size_t i = 0; i < midi.size(); ++i) events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
  synth.processEvents(events);
}

class Vst2SynthTest : public ::testing::Test {
 protected:
  // With no answer to time requests, a time fetch changes nothing and sends no all-sound-off, so
  // the engine's midi record holds just what a test sends. The host is a fixture member and
  // therefore outlives the instances made in the test bodies.
  void SetUp() override { host.timeInfo = false; }
  Instance Make(const StreamSpec& spec = DefaultSpec()) { return MakeInstance(spec, host); }
  FakeHost host;
};

TEST_F(Vst2SynthTest, HeaderAndPinsShapeTheEffectRecord) {
  StreamSpec spec = DefaultSpec();
  spec.header.instrument = 1;
  // The same specification is read once from a plain and once from a zipped stream, and both must
  // give the same effect record.
  for (bool zipped : {false, true}) {
    FakeHost::Current() = &host;
    auto stream = MakeStream(spec, zipped);
    CVst2Synth synth(&FakeHost::Callback, 3, 2, *stream, {}, std::make_unique<RecordingEngine>());
    AEffect* e = synth.getAeffect();
    EXPECT_EQ(e->uniqueID, 0x54775473) << zipped;  // "TwTs"
    EXPECT_EQ(e->numPrograms, 3);
    EXPECT_EQ(e->numParams, 2);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->initialDelay, 32);
    // The flags are compared as a whole, so an additional flag fails here just as a missing one
    // does.
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(synth.getPlugCategory(), kPlugCategSynth);
    EXPECT_EQ(synth.getVendorVersion(), 7);
    EXPECT_EQ(synth.getProgram(), 0);
  }
  EXPECT_EQ(GetHostInfo().product, CString("twtest host"));
}

// The first character lands in the top byte and characters after the fourth are ignored. In the
// last case 0xE9 is a negative char: extended to 0xFFFFFFE9 and shifted by 16 it gives 0xFFE90000,
// whose upper bits cover the 0x61 of the first character, hence 0xFFE9797A.
TEST_F(Vst2SynthTest, UniqueIdNeedsFourCharacters) {
  struct Case {
    const char* text;
    VstInt32 id;
  } cases[] = {{"abcd", 0x61626364}, {"abcdef", 0x61626364}, {"abc", kDefaultUniqueId}, {"", kDefaultUniqueId},
               {"a\xE9yz", static_cast<VstInt32>(0xFFE9797Au)}};  // sign-extended like the four-character macro
  for (const Case& c : cases) {
    StreamSpec spec = DefaultSpec();
    spec.header.idText = c.text;
    EXPECT_EQ(Make(spec).synth->getAeffect()->uniqueID, c.id) << c.text;
  }
}

// A path that leads to a component of the wrong kind is reported, but the instance is still built
// and answers with defaults. A path that leads nowhere, or an empty one, stays silent.
TEST_F(Vst2SynthTest, MisplacedPathsShowTheirMessageAndLeaveDefaults) {
  MessageBoxRecorder boxes;
  StreamSpec spec = DefaultSpec();
  spec.presetPath = {1};  // the delay compensation, not a preset manager
  spec.delayPath = {0};
  Instance i = Make(spec);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Could not find preset manager", "Could not find delay compensation"}));
  char name[64] = {};
  i.synth->getParameterName(0, name);
  EXPECT_STREQ(name, "<no parameters>");
  EXPECT_EQ(i.synth->getAeffect()->initialDelay, 0);

  boxes.Clear();
  spec.presetPath = {7};  // resolves to nothing: no message
  spec.delayPath = {};
  // The instance is destroyed at once; what matters here is which messages its construction left
  // in the recorder.
  Make(spec);
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(Vst2SynthTest, DefaultsWithoutPresetManagerOrPrograms) {
  StreamSpec spec = DefaultSpec();
  spec.presetPath = {};
  Instance i = Make(spec);
  char text[64];
  // Filling the buffer with x leaves it without a terminator, so the first getter must write both
  // its text and the closing zero for the comparison to hold.
  std::memset(text, 'x', sizeof text);
  i.synth->getParameterName(0, text);
  EXPECT_STREQ(text, "<no parameters>");
  i.synth->getParameterLabel(0, text);
  EXPECT_STREQ(text, "<no parameters>");
  i.synth->getParameterDisplay(0, text);
  EXPECT_STREQ(text, "0.0");
  i.synth->getProgramName(text);
  EXPECT_STREQ(text, "<no programs>");
  EXPECT_EQ(i.synth->getParameter(0), 0.0f);
  EXPECT_FALSE(i.synth->canParameterBeAutomated(0));
  void* data = nullptr;
  EXPECT_EQ(i.synth->getChunk(&data, false), 0);
  EXPECT_EQ(i.synth->getAeffect()->flags & effFlagsProgramChunks, 0) << "an empty chunk is never promised";

  // Stored programs 0: the host sees one program, the program operations their defaults.
  spec = DefaultSpec();
  // Only the count in the header changes. The schematic keeps the default preset manager path and
  // program names, which shows that the header's count decides whether programs and chunks are
  // offered.
  spec.header.numPrograms = 0;
  Instance j = Make(spec);
  EXPECT_EQ(j.synth->getAeffect()->numPrograms, 1);
  j.synth->getProgramName(text);
  EXPECT_STREQ(text, "<no programs>");
  EXPECT_FALSE(j.synth->getProgramNameIndexed(0, 0, text));
  EXPECT_EQ(j.synth->getChunk(&data, false), 0);
  EXPECT_EQ(j.synth->getAeffect()->flags & effFlagsProgramChunks, 0);
}

TEST_F(Vst2SynthTest, ParametersProgramsAndChunksGoToThePresetManager) {
  Instance i = Make();
  CVst2Synth& s = *i.synth;
  // The default instance has two parameters, so 1 is the last valid index; 2 and -1 test both
  // sides of the range.
  EXPECT_TRUE(s.canParameterBeAutomated(1));
  EXPECT_FALSE(s.canParameterBeAutomated(2));
  EXPECT_FALSE(s.canParameterBeAutomated(-1));
  char text[32];
  EXPECT_TRUE(s.string2parameter(0, const_cast<char*>("0.25")));
  EXPECT_FLOAT_EQ(s.getParameter(0), 0.25f);
  // A null text is accepted as a call but sets nothing: the value stays at the 0.25 set before.
  EXPECT_TRUE(s.string2parameter(0, nullptr));
  EXPECT_FLOAT_EQ(s.getParameter(0), 0.25f);

  s.setProgram(2);
  EXPECT_EQ(s.getProgram(), 2);
  EXPECT_FLOAT_EQ(s.getParameter(0), 0.9f);
  EXPECT_EQ(s.getProgramNameIndexed(0, 5, text), false);
  EXPECT_TRUE(s.getProgramNameIndexed(0, 1, text));
  EXPECT_STREQ(text, "Two");

  void* data = nullptr;
  const VstInt32 size = s.getChunk(&data, false);
  ASSERT_GT(size, 0);
  // The chunk memory belongs to the plug-in, so it is copied before the following calls can change
  // or reuse it.
  std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  // Moving to program 0 before the bank is restored proves that the bank carries the current
  // program: afterwards the instance must be back on 2, with that program's 0.9 as the live value.
  s.setProgram(0);
  s.setParameter(1, 0.75f);
  EXPECT_EQ(s.setChunk(bank.data(), size, false), 1);
  EXPECT_EQ(s.getProgram(), 2);
  EXPECT_FLOAT_EQ(s.getParameter(0), 0.9f);
  EXPECT_EQ(s.setChunk(bank.data(), 5, false), 0);  // damaged
  VstParameterProperties props{};
  EXPECT_TRUE(s.getParameterProperties(0, &props));
  EXPECT_STREQ(props.label, "Gain");
  EXPECT_EQ(props.flags, kVstParameterUsesFloatStep);
  EXPECT_FALSE(s.getParameterProperties(0, nullptr));
}

// Each stored name is longer than its buffer, except for the product string, which fits. A cut
// text keeps one place for the terminator: 30 letters in a 25-byte buffer leave 24.
TEST_F(Vst2SynthTest, HostTextsStayInsideTheirBuffers) {
  StreamSpec spec = DefaultSpec();
  spec.header.effectName = CString('E', 40) ;
  spec.schematic.parameters[0].name = CString('P', 30);
  spec.schematic.programNames[0] = CString('N', 30);
  Instance i = Make(spec);
  struct Case {
    const char* what;
    size_t size;  // the buffer the host gives
    std::function<void(char*)> call;
    size_t length;  // characters expected
  } cases[] = {
      {"program name", 25, [&](char* b) { i.synth->getProgramName(b); }, 24},
      {"indexed program name", 25, [&](char* b) { i.synth->getProgramNameIndexed(0, 0, b); }, 24},
      {"parameter name", 24, [&](char* b) { i.synth->getParameterName(0, b); }, 23},
      {"effect name", 32, [&](char* b) { i.synth->getEffectName(b); }, 31},
      {"product", 64, [&](char* b) { i.synth->getProductString(b); }, 40},
  };
  for (const Case& c : cases) {
    // The 16 extra bytes behind the size the host gives are guards; any of them changed means the
    // call wrote beyond its limit.
    std::vector<char> buffer(c.size + 16, '#');
    c.call(buffer.data());
    EXPECT_EQ(std::strlen(buffer.data()), c.length) << c.what;
    for (size_t k = c.size; k < buffer.size(); ++k) ASSERT_EQ(buffer[k], '#') << c.what << " wrote past its buffer";
  }
  // Cutting the effect name for one answer leaves the stored name whole.
  char product[65] = {};
  i.synth->getProductString(product);
  EXPECT_EQ(std::strlen(product), 40u);
}

// The general event answers do not depend on the schematic, while the two MIDI answers follow its
// MIDI input and output. The entry with a trailing space shows that the text must match exactly.
TEST_F(Vst2SynthTest, CanDoAnswers) {
  StreamSpec noMidi = DefaultSpec();
  noMidi.schematic.midiInput = noMidi.schematic.midiOutput = false;
  Instance with = Make();
  Instance without = Make(noMidi);
  struct Case {
    const char* text;
    VstInt32 with, without;
  } cases[] = {{"receiveVstEvents", 1, 1},       {"sendVstEvents", 1, 1},          {"receiveVstTimeInfo", 1, 1},
               {"receiveVstMidiEvent", 1, -1},   {"sendVstMidiEvent", 1, -1},      {"bypass", -1, -1},
               {"receiveVstEvents ", -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(with.synth->canDo(const_cast<char*>(c.text)), c.with) << c.text;
    EXPECT_EQ(without.synth->canDo(const_cast<char*>(c.text)), c.without) << c.text;
  }
  EXPECT_EQ(with.synth->canDo(nullptr), -1);
}

TEST_F(Vst2SynthTest, PinsAndSpeakerArrangements) {
  Instance i = Make();
  VstPinProperties pin{};
  EXPECT_TRUE(i.synth->getOutputProperties(1, &pin));
  EXPECT_STREQ(pin.label, "Out R");
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  EXPECT_FALSE(i.synth->getInputProperties(2, &pin));
  // Both pointers start as a non-null dummy value, so the null checks below prove that the
  // refusing call cleared them and did not just leave them alone. The dummy must not be
  // dereferenced.
  VstSpeakerArrangement* in = reinterpret_cast<VstSpeakerArrangement*>(1);
  VstSpeakerArrangement* out = in;
  EXPECT_FALSE(i.synth->getSpeakerArrangement(&in, &out));
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(out, nullptr);
  VstSpeakerArrangement two{};
  two.numChannels = 2;
  EXPECT_FALSE(i.synth->setSpeakerArrangement(&two, &two));  // not WaveLab
}

TEST_F(Vst2SynthTest, AcceptedArrangementNeverWritesMoreChannelsThanTheHostGave) {
  // The product name is set before the instance is made, because the host information is already
  // filled in once construction is over.
  host.product = "WaveLab 11";
  StreamSpec spec = DefaultSpec();
  spec.schematic.outputLabels = {"1", "2", "3"};
  spec.schematic.inputLabels = {"1", "2", "3"};
  Instance i = Make(spec);
  VstSpeakerArrangement two{};
  two.numChannels = 2;
  ASSERT_TRUE(i.synth->setSpeakerArrangement(&two, &two));
  EXPECT_EQ(host.ioChanged, 1);
  EXPECT_EQ(i.synth->getAeffect()->numOutputs, 2);
  // The host hands exactly two channels each way; the engine's third works on scratch memory.
  Buffers inputs(2, 64), outputs(2, 64);
  // These vectors hold exactly two pointers, as the host would pass them. Reading a third one for
  // the engine's extra channel would run past their end.
  std::vector<float*> in(inputs.pointers), out(outputs.pointers);
  i.synth->processReplacing(in.data(), out.data(), 64);
  EXPECT_EQ(outputs.data[1][63], 0.5f);
  // Silence is written on a separate path from the engine's output, so the channel limit has to
  // hold there as well.
  i.synth->MuteOutput();
  i.synth->processReplacing(in.data(), out.data(), 64);
  EXPECT_EQ(outputs.data[1][0], 0.0f);
}

TEST_F(Vst2SynthTest, MidiEventsCutTheBlockInArrivalOrder) {
  // Each queued event ends a piece at its offset, and the pieces of a block add up to its length.
  // An event at 300 outlasts the 256-sample block and waits with 300 - 256 = 44 left, so the next
  // block is cut into 44 and 212. An event at or before the current position yields a piece of
  // length 0, which keeps arrival order without going back in time.
  struct Case {
    const char* name;
    std::vector<int32_t> offsets;   // queued in one processEvents
    std::vector<Piece> pieces;      // of the first 256-sample block
    std::vector<size_t> deliveredAfter;  // pieces seen before each delivered event
    std::vector<Piece> nextPieces;  // of the following block
  } cases[] = {
      {"at 0: delivered at once", {0}, {{0, 256}}, {0}, {{0, 256}}},
      {"at 100", {100}, {{0, 100}, {100, 156}}, {1}, {{0, 256}}},
      {"beyond the block", {300}, {{0, 256}}, {}, {{0, 44}, {44, 212}}},
      {"50 and 300", {50, 300}, {{0, 50}, {50, 206}}, {1}, {{0, 44}, {44, 212}}},
      {"same offset", {80, 80}, {{0, 80}, {80, 0}, {80, 176}}, {1, 2}, {{0, 256}}},
      {"backwards: delivered at the current position", {120, 40}, {{0, 120}, {120, 0}, {120, 136}}, {1, 2}, {{0, 256}}},
      {"two beyond the block keep their distance", {300, 400}, {{0, 256}}, {}, {{0, 44}, {44, 100}, {144, 112}}},
  };
  for (const Case& c : cases) {
    // A fresh instance for each case keeps waiting events of one case out of the next.
    Instance i = Make();
    std::vector<VstMidiEvent> midi;
    for (int32_t d : c.offsets) midi.push_back(NoteOn(d));
    Events(*i.synth, midi);
    Buffers in(2, 256), out(2, 256);
    i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 256);
    // The count is asserted first, since the loop below indexes the recorded pieces by the
    // expected ones.
    ASSERT_EQ(i.engine->pieces.size(), c.pieces.size()) << c.name;
    for (size_t k = 0; k < c.pieces.size(); ++k) {
      EXPECT_EQ(i.engine->pieces[k].offset, c.pieces[k].offset) << c.name << " piece " << k;
      EXPECT_EQ(i.engine->pieces[k].length, c.pieces[k].length) << c.name << " piece " << k;
    }
    std::vector<size_t> after;
    for (auto& [seen, message] : i.engine->midi) after.push_back(seen);
    EXPECT_EQ(after, c.deliveredAfter) << c.name;
    // The pieces are cleared but the midi record is kept, so the final count covers both blocks:
    // an event lost or delivered twice would show there.
    i.engine->pieces.clear();
    i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 256);
    ASSERT_EQ(i.engine->pieces.size(), c.nextPieces.size()) << c.name;
    for (size_t k = 0; k < c.nextPieces.size(); ++k) {
      EXPECT_EQ(i.engine->pieces[k].offset, c.nextPieces[k].offset) << c.name << " next piece " << k;
      EXPECT_EQ(i.engine->pieces[k].length, c.nextPieces[k].length) << c.name << " next piece " << k;
    }
    EXPECT_EQ(i.engine->midi.size(), c.offsets.size()) << c.name;
  }
}

// The queue is bounded at 4096 waiting events. Of 5000, 904 reach the engine immediately, and one
// more sent to the full queue makes 905. Processing 256 samples brings none of the waiting events
// due, so the number stays.
TEST_F(Vst2SynthTest, FarFutureEventsFillTheQueueOnlyUpToItsBoundAndAreNotLost) {
  Instance i = Make();
  const std::vector<VstMidiEvent> far(5000, NoteOn(1000000000));
  Events(*i.synth, far);
  // The first 4096 wait; the rest are delivered at once rather than growing the queue.
  EXPECT_EQ(i.engine->midi.size(), 5000u - 4096u);
  Events(*i.synth, {NoteOn(1000000000)});
  EXPECT_EQ(i.engine->midi.size(), 5000u - 4096u + 1u);
  Buffers in(2, 256), out(2, 256);
  i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 256);
  EXPECT_EQ(i.engine->midi.size(), 5000u - 4096u + 1u);
}

TEST_F(Vst2SynthTest, MutedInstanceWritesSilenceAndStillDeliversEvents) {
  Instance i = Make();
  i.synth->MuteOutput();
  Events(*i.synth, {NoteOn(10)});
  Buffers in(2, 32), out(2, 32);
  i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 32);
  // While muted the engine is not asked for audio at all, yet the event at offset 10 still reaches
  // it. Without that, a note-off arriving during the mute would be lost and its note would hang.
  EXPECT_TRUE(i.engine->pieces.empty());
  EXPECT_EQ(i.engine->midi.size(), 1u);
  for (auto& channel : out.data)
    for (float v : channel) ASSERT_EQ(v, 0.0f);
  i.synth->UnmuteOutput();
  i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 32);
  // The buffer still held the zeros of the muted block, so 0.5 can only come from the engine
  // running again.
  EXPECT_EQ(out.data[0][5], 0.5f);
}

TEST_F(Vst2SynthTest, MidiMessagesAreBuiltFromTheEventBytes) {
  Instance i = Make();
  VstMidiEvent e = NoteOn(0);
  // The status byte splits into the kind 0x90 and the channel nibble 15, which becomes channel 16
  // because CMidiMessage counts channels from 1 here. 0xC5 loses its top bit and becomes 0x45.
  e.midiData[0] = static_cast<char>(0x9F);
  e.midiData[1] = static_cast<char>(0xC5);  // data bytes keep 7 bits
  e.midiData[2] = static_cast<char>(0xFF);
  VstMidiEvent sysex = NoteOn(0);
  sysex.type = kVstSysExType;
  Events(*i.synth, {e, sysex});
  // Two events went in and one came out: the system-exclusive event is skipped, not misread as a
  // short message.
  ASSERT_EQ(i.engine->midi.size(), 1u);
  EXPECT_EQ(i.engine->midi[0].second, CMidiMessage(0x90, 16, 0x45, 0x7F));
}

// The steps build on each other: the message and play-state records are not cleared, so each count
// includes what earlier fetches left. Changing the order changes the expected numbers.
TEST_F(Vst2SynthTest, TimeInformationReachesTheEngineAndThePlaybackValues) {
  host.timeInfo = true;
  host.info.sampleRate = 48000.0;
  host.info.tempo = 140.0;
  host.info.samplePos = 3.0e9;  // beyond 2^31 samples
  host.info.flags = kVstTempoValid;
  Instance i = Make();
  i.synth->UpdateTimeInfo();
  // At 48000 samples a second a minute has 60 * 48000 = 2880000 samples, over which 140 beats are
  // spread.
  EXPECT_DOUBLE_EQ(i.engine->GetBeatsPerSample(), 140.0 / 2880000.0);
  // 3000000000 does not fit a signed 32-bit integer, so the position has to stay 64 bits wide on
  // its whole way to the engine.
  EXPECT_EQ(i.engine->GetSamplePosition(), 3000000000LL);
  EXPECT_FLOAT_EQ(i.engine->GetSampleRate(), 48000.0f);
  // One all-sound-off after construction while stopped; none on later fetches.
  ASSERT_EQ(i.engine->midi.size(), 1u);
  EXPECT_EQ(i.engine->midi[0].second, CMidiMessage(0xB0, 1, 120, 0));
  i.synth->UpdateTimeInfo();
  EXPECT_EQ(i.engine->midi.size(), 1u);
  // Playing without the transport-changed flag changes nothing.
  host.info.flags = kVstTransportPlaying;
  i.synth->UpdateTimeInfo();
  EXPECT_TRUE(i.engine->playStates.empty());
  host.info.flags = kVstTransportPlaying | kVstTransportChanged;
  i.synth->UpdateTimeInfo();
  EXPECT_EQ(i.engine->playStates, std::vector<bool>{true});
  // A suspend re-arms the all-sound-off for the next stopped fetch.
  host.info.flags = kVstTransportChanged;
  i.synth->UpdateTimeInfo();
  i.synth->suspend();
  i.synth->UpdateTimeInfo();
  // One message dates from the first fetch after construction. The fetch at the stop and the one
  // after the suspend add just one more between them.
  EXPECT_EQ(i.engine->midi.size(), 2u);
  // No answer from the host: nothing changes.
  host.timeInfo = false;
  host.info.samplePos = 5.0;
  i.synth->UpdateTimeInfo();
  EXPECT_EQ(i.engine->GetSamplePosition(), 3000000000LL);
  // Positions beyond the 64-bit range are held at its end.
  host.timeInfo = true;
  host.info.samplePos = 1e30;
  i.synth->UpdateTimeInfo();
  // Converting 1e30 straight to a 64-bit integer is undefined in C++, so the limit has to be
  // applied while the value is still a double.
  EXPECT_EQ(i.engine->GetSamplePosition(), INT64_MAX);
}

// A new instance does not count as audio-driven until the host resumes it. The second resume shows
// that a suspend can be undone.
TEST_F(Vst2SynthTest, ResumeMakesTheQueueAudioDrivenAndSuspendStopsIt) {
  Instance i = Make();
  EXPECT_FALSE(i.engine->IsAudioDriven());
  i.synth->resume();
  EXPECT_TRUE(i.engine->IsAudioDriven());
  i.synth->suspend();
  EXPECT_FALSE(i.engine->IsAudioDriven());
  i.synth->resume();
  EXPECT_TRUE(i.engine->IsAudioDriven());
}

TEST_F(Vst2SynthTest, OutgoingMidiIsSentAfterTheBlock) {
  Instance i = Make();
  i.synth->QueueMidiOut(CMidiMessage(0x90, 16, 60, 100));
  // Channel 0 lies below the 1-based range. It has to come out as the first channel, status 0x90,
  // and must not disturb the status bits as a plain 0 - 1 would.
  i.synth->QueueMidiOut(CMidiMessage(0x90, 0, 61, 100));
  EXPECT_TRUE(host.received.empty());
  Buffers in(2, 16), out(2, 16);
  i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 16);
  ASSERT_EQ(host.received.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(host.received[0].midiData[0]), 0x9F);
  EXPECT_EQ(host.received[0].byteSize, 24);
  EXPECT_EQ(host.received[0].deltaFrames, 0);
  EXPECT_EQ(static_cast<uint8_t>(host.received[1].midiData[0]), 0x90);
  i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 16);
  // The count stays at two after a further block, so sending empties the queue.
  EXPECT_EQ(host.received.size(), 2u);
}

// One thread queues while the other processes blocks, which is when queued messages go to the
// host. The total alone tells the outcome: fewer than 20000 means a loss, more means a duplicate.
TEST_F(Vst2SynthTest, OutgoingMidiFromAnotherThreadIsNeitherLostNorDuplicated) {
  Instance i = Make();
  constexpr int kCount = 20000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int n = 0; n < kCount; ++n) i.synth->QueueMidiOut(CMidiMessage(0xB0, 1 + n % 16, n % 128, 0));
    done = true;
  });
  Buffers in(2, 64), out(2, 64);
  while (!done) i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 64);
  producer.join();
  // The producer may queue its last messages after the loop's final block has already sent its
  // share. With the thread joined, this block picks up the remainder.
  i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 64);
  EXPECT_EQ(host.received.size(), static_cast<size_t>(kCount));
}

TEST_F(Vst2SynthTest, AutomationFromTheSchematicTellsTheHostOnce) {
  Instance i = Make();
  i.synth->AutomateParameter(1, 0.6f);
  // A single notification is expected: setting the value on the schematic's behalf must not come
  // back as a second report to the host.
  ASSERT_EQ(host.automated.size(), 1u);
  EXPECT_EQ(host.automated[0].first, 1);
  EXPECT_FLOAT_EQ(host.automated[0].second, 0.6f);
}

// Fails in the middle of audio processing, where the host is the direct caller and could not
// handle a C++ exception.
class ThrowingEngine : public RecordingEngine {
 public:
  void ProcessVstBlock(float**, float**, int32_t, int32_t, bool) override { throw CTextException("File corrupted!"); }
};

TEST_F(Vst2SynthTest, ExceptionsStopAtTheHostEntries) {
  FakeHost::Current() = &host;
  auto stream = MakeStream(DefaultSpec());
  // The instance is created with new because effClose destroys it. Neither synth nor e may be used
  // after the last call.
  auto* synth = new CVst2Synth(&FakeHost::Callback, 3, 2, *stream, {}, std::make_unique<ThrowingEngine>());
  AEffect* e = synth->getAeffect();
  Buffers in(2, 16), out(2, 16);
  // The calls go through the function pointers of the effect record, as a host makes them, since
  // those entries are where exceptions have to stop.
  EXPECT_NO_THROW(e->processReplacing(e, in.pointers.data(), out.pointers.data(), 16));
  EXPECT_NO_THROW(e->process(e, in.pointers.data(), out.pointers.data(), 16));
  EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
}

// The stream is cut near its start, further in and 3 bytes before its end, so that reading fails
// at different depths. Construction has to throw each time; an instance with half-read data must
// not come into being.
TEST_F(Vst2SynthTest, DamagedStreamsFailConstruction) {
  auto whole = MakeStream(DefaultSpec());
  for (uint64_t cut : {uint64_t{3}, uint64_t{40}, whole->GetLength() - 3}) {
    // The bytes are declared before the stream that is built on them, so they remain valid for as
    // long as it is read.
    std::vector<uint8_t> bytes(whole->Bytes().begin(), whole->Bytes().begin() + static_cast<std::ptrdiff_t>(cut));
    CMemFile stream(bytes.data(), bytes.size());
    FakeHost::Current() = &host;
    EXPECT_ANY_THROW(CVst2Synth(&FakeHost::Callback, 3, 2, stream, {}, std::make_unique<RecordingEngine>())) << cut;
  }
}

}  // namespace

namespace {

TEST(Vst2SynthChannels, HostChannelsTheEngineDoesNotWriteComeBackSilent) {
  FakeHost host;
  host.timeInfo = false;
  Instance i = MakeInstance(DefaultSpec(), host);
  // The engine now fills one channel while the effect record still promises the host two. The
  // replacing call must clear the second itself, or the host would hear whatever its buffer held,
  // here 9.0.
  i.engine->outputChannels = 1;
  Buffers in(2, 32), out(2, 32);
  i.synth->processReplacing(in.pointers.data(), out.pointers.data(), 32);
  EXPECT_EQ(out.data[0][31], 0.5f);
  EXPECT_EQ(out.data[1][0], 0.0f);
  EXPECT_EQ(out.data[1][31], 0.0f);
  // The accumulating call leaves what the host had in them.
  out.data[1].assign(32, 9.0f);
  // An accumulating call adds to the host's samples, so a channel without engine output is left
  // alone: clearing it would erase what other sources mixed in. The refill above keeps the length
  // of 32, so the channel's memory does not move and the pointer in out stays valid.
  i.synth->process(in.pointers.data(), out.pointers.data(), 32);
  EXPECT_EQ(out.data[1][0], 9.0f);
}

}  // namespace
