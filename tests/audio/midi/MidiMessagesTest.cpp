// The MIDI message components in a real engine: messages in, outputs fired and values answered,
// each component with its table of cases; the note-name and sysex text helpers on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "audio/midi/InstMidiMessages.h"
#include "audio/midi/MidiNoteNames.h"
#include "audio/midi/SysexText.h"
#include "engine/synth/InstTicker.h"
#include "tests/audio/MidiRig.h"

namespace midimessages {

using Bytes = std::vector<uint8_t>;

TEST(MidiNoteNames, NamesAndKeyValues) {
  struct Row {
    const char* text;
    int name;   // as a note name
    int value;  // as an instrument key value
  };
  for (const Row& r : {Row{"c4", 60, 60}, Row{"A4", 69, 69}, Row{"Db4", 61, 61}, Row{"G8", 115, 115},
                       Row{"G9", 7, 7}, Row{"C-1", 24, 24}, Row{"H4", 60, 60}, Row{"f#3", 54, 54},
                       Row{"  C4\t", 60, 60}, Row{"C40", 72, 72}, Row{"C", 0, 0}, Row{"", 0, 0},
                       Row{"60", 12, 60}, Row{"0", 0, 0}, Row{"127", 132, 127}})
  {
    EXPECT_EQ(ParseNoteName(r.text), r.name) << '"' << r.text << '"';
    EXPECT_EQ(ParseNoteValue(r.text), r.value) << '"' << r.text << '"';
  }
}

TEST(SysexText, HexPairsBothWays) {
  struct Row {
    const char* text;
    Bytes bytes;
  };
  for (const Row& r : {Row{"4110", {0xF0, 0x41, 0x10, 0xF7}}, Row{"F0F7", {0xF0, 0xF7}}, Row{"F7", {0xF0, 0xF7}},
                       Row{"", {0xF0, 0xF7}}, Row{"F0123F7", {0xF0, 0x12, 0xF7}}, Row{"f0417ff7", {0xF0, 0x41, 0x7F, 0xF7}},
                       Row{"ZZ41", {0xF0, 0x00, 0x41, 0xF7}}, Row{"4 1", {0xF0, 0x00, 0xF7}}})
    EXPECT_EQ(SysexFromHexText(r.text), r.bytes) << '"' << r.text << '"';
  const Bytes bytes{0x0A, 0xF0};
  EXPECT_EQ(SysexToHexText(bytes.data(), bytes.size()), "0AF0");
  EXPECT_EQ(SysexToHexText(nullptr, 0), "");
}

class MidiMessages : public MidiRig {};

TEST_F(MidiMessages, ValueReadersFireOnlyOnChange) {
  // Aftertouch and pitch bend: the output fires when the value changes; other statuses are ignored.
  CInst* touch = Make(234);
  CTestInst* touched = Record(touch);
  Short(touch, 0xD0, 3, 40, 0);
  Short(touch, 0xD0, 9, 40, 0);
  Short(touch, 0x90, 3, 41, 0);
  EXPECT_EQ(Fired(touched), (std::vector<int>{0}));
  EXPECT_EQ(touch->R2L_GetInt(0, 0), 40);

  CInst* bend = Make(228);
  EXPECT_EQ(bend->R2L_GetInt(0, 0), 8192);
  CTestInst* bent = Record(bend);
  Short(bend, 0xE0, 1, 127, 127);
  EXPECT_EQ(bend->R2L_GetInt(0, 0), 16383);
  Short(bend, 0xE0, 1, 127, 127);
  EXPECT_EQ(Fired(bent), (std::vector<int>{0}));
  // A link into the Midi input centres it; taking the last one away gives 0.
  auto* source = Adopt(new CTestInst(root, 0, 1, 40));
  source->AddOut(CT_Midi);
  LinkNotified(source, 0, bend, 0);
  EXPECT_EQ(bend->R2L_GetInt(0, 0), 8192);
  Unlink(bend->GetInput(0)->GetLinks().front());
  EXPECT_EQ(bend->R2L_GetInt(0, 0), 0);
}

TEST_F(MidiMessages, ControllerValueOnChangeTriggerOnEveryMatch) {
  CInst* cc = Make(166);
  CTestInst* out = Record(cc);
  CTestInst* feed = Feed(cc, {MidiCCPins::In::kController});
  feed->ints[0] = 7;
  cc->L2R_TriggerId(synth->NextTriggerId(), MidiCCPins::In::kController);
  out->triggers.clear();
  Short(cc, 0xB0, 2, 8, 100);   // another controller
  Short(cc, 0xB0, 2, 7, 100);   // value and trigger
  Short(cc, 0xB0, 5, 7, 100);   // same value: trigger only
  Short(cc, 0xC0, 5, 7, 100);   // not a control change
  using namespace MidiCCPins::Out;
  EXPECT_EQ(Fired(out), (std::vector<int>{kValue, kTrigger, kTrigger}));
  EXPECT_EQ(cc->R2L_GetInt(0, kValue), 100);
  EXPECT_FALSE(MidiInputActive.load());  // the dispatch flag is back to what it was
}

TEST_F(MidiMessages, MonoKeepsHeldNotesInPressOrder) {
  CInst* mono = Make(239);
  CTestInst* out = Record(mono);
  using namespace MidiMonoPins::Out;
  auto state = [&] { return std::vector<int>{mono->R2L_GetInt(0, kNote), mono->R2L_GetInt(0, kHeldCount)}; };
  Short(mono, 0x90, 1, 60, 100);
  Short(mono, 0x90, 1, 64, 100);
  Short(mono, 0x90, 1, 67, 100);
  EXPECT_EQ(state(), (std::vector<int>{67, 3}));
  out->triggers.clear();
  Short(mono, 0x90, 1, 64, 90);  // already held: nothing
  EXPECT_TRUE(out->triggers.empty());
  Short(mono, 0x80, 1, 67, 0);
  EXPECT_EQ(state(), (std::vector<int>{64, 2}));
  EXPECT_EQ(Fired(out), (std::vector<int>{kNote, kHeldCount, kFrequency}));
  Short(mono, 0x90, 1, 60, 0);  // velocity 0 releases
  EXPECT_EQ(state(), (std::vector<int>{64, 1}));
  Short(mono, 0x80, 1, 64, 0);
  EXPECT_EQ(state(), (std::vector<int>{64, 0}));  // the last note stays current
  Short(mono, 0x80, 1, 50, 0);                     // not held: nothing
  EXPECT_EQ(out->triggers.size(), 9u);
  // 1.0 is half the sample rate (44100 Hz here); 440 Hz at note 69, an octave a factor of two.
  Short(mono, 0x90, 1, 69, 1);
  EXPECT_FLOAT_EQ(mono->R2L_GetFloat(0, kFrequency), 440.0f / 22050.0f);
  Short(mono, 0x90, 1, 81, 1);
  EXPECT_NEAR(mono->R2L_GetFloat(0, kFrequency) * 22050.0f, 880.0f, 0.01f);
  EXPECT_NEAR(CInstMidiMono::FrequencyTable()[0], 8.1758f, 0.001f);
  EXPECT_NEAR(CInstMidiMono::FrequencyTable()[127], 12543.85f, 0.1f);
  EXPECT_EQ(mono->R2L_GetInt(0, kFrequency), 0);  // the float truncated
}

TEST_F(MidiMessages, ToIntSplitsShortMessages) {
  CInst* split = Make(235);
  CTestInst* out = Record(split);
  using namespace MidiToIntPins::Out;
  auto values = [&] {
    return std::vector<int>{split->R2L_GetInt(0, kStatus), split->R2L_GetInt(0, kChannel),
                            split->R2L_GetInt(0, kData1), split->R2L_GetInt(0, kData2)};
  };
  Short(split, 0x90, 3, 60, 100);
  EXPECT_EQ(values(), (std::vector<int>{144, 3, 60, 100}));
  EXPECT_EQ(Fired(out), (std::vector<int>{kStatus, kChannel, kData1, kData2, kTrigger}));
  std::set<TriggerId> ids;
  for (const auto& t : out->triggers) ids.insert(t.id);
  EXPECT_EQ(ids.size(), 5u);  // each output its own id
  Send(split, CMidiMessage(0xF8, 0, 0));  // a system message: the whole status byte, channel 0
  EXPECT_EQ(values(), (std::vector<int>{0xF8, 0, 0, 0}));
  Send(split, CMidiMessage(Bytes{0xF0, 0x41, 0xF7}));  // system-exclusive: ignored
  EXPECT_EQ(values(), (std::vector<int>{0xF8, 0, 0, 0}));
  EXPECT_FLOAT_EQ(split->R2L_GetFloat(0, kStatus), 248.0f);
}

TEST_F(MidiMessages, EventBuildsOneMessageFromValues) {
  struct Row {
    int status, channel;
    bool sent;
    uint8_t statusByte;  // of the message sent
    int wantChannel;
  };
  CInst* event = Make(199);
  using namespace MidiEventPins::In;
  CTestInst* feed = Feed(event, {kStatus, kChannel, kData1, kData2, kTrigger});
  CTestInst* out = Record(event);
  feed->ints[2] = 200;  // masked to 7 bits: 72
  feed->ints[3] = 64;
  for (const Row& r : {Row{144, 0, true, 0x90, 1}, Row{144, 20, true, 0x9F, 16}, Row{0x95, 5, true, 0x94, 5},
                       Row{100, 2, true, 0x61, 2}, Row{247, 1, false, 0, 0}, Row{240, 1, false, 0, 0},
                       Row{0xF8, 1, true, 0xF8, 9}, Row{144 + 256, 256 + 3, true, 0x92, 3}}) {
    feed->ints[0] = r.status;
    feed->ints[1] = r.channel;
    out->midiMessages.clear();
    out->midiTriggers.clear();
    const TriggerId id = synth->NextTriggerId();
    event->L2R_TriggerId(id, kTrigger);
    ASSERT_EQ(out->midiMessages.size(), r.sent ? 1u : 0u) << r.status;
    if (!r.sent) continue;
    const CMidiMessage& m = out->midiMessages[0];
    EXPECT_EQ(m.GetChannel(), r.wantChannel) << r.status;
    EXPECT_EQ(m.GetStatusByte(), r.statusByte) << r.status;
    EXPECT_EQ(m.GetData1(), 72);
    EXPECT_EQ(m.GetData2(), 64);
    EXPECT_EQ(out->midiTriggers[0].id, id);  // sent with the incoming id
  }
}

TEST_F(MidiMessages, FiltersPassMatchingMessages) {
  // Channel filter: the same message with the same id, system-exclusive only for channel 0.
  CInst* filter = Make(367);
  CTestInst* feed = Feed(filter, {MidiChannelFilterPins::In::kChannel});
  CTestInst* out = Record(filter);
  feed->ints[0] = 4;
  const TriggerId id = synth->NextTriggerId();
  CMidiMessage passing(0x90, 4, 60, 1);
  filter->L2R_TriggerId2(id, &passing, 0);
  Short(filter, 0x90, 5, 61, 1);
  Send(filter, CMidiMessage(Bytes{0xF0, 0xF7}));
  feed->ints[0] = 0;
  Send(filter, CMidiMessage(Bytes{0xF0, 0x01, 0xF7}));
  ASSERT_EQ(out->midiMessages.size(), 2u);
  EXPECT_EQ(out->midiMessages[0].GetData1(), 60);
  EXPECT_EQ(out->midiMessages[1].GetSysEx(), (Bytes{0xF0, 0x01, 0xF7}));
  EXPECT_EQ(out->midiTriggers[0].id, id);  // passed on with the incoming id

  // Note filter: any status whose data 1 matches goes on from the queue at the current time.
  CInst* note = Make(212);
  CTestInst* noteFeed = Feed(note, {MidiNoteEqualPins::In::kNote});
  CTestInst* noteOut = Record(note);
  noteFeed->ints[0] = 62;
  Short(note, 0xB0, 1, 62, 5);
  Short(note, 0x90, 1, 63, 5);
  EXPECT_TRUE(noteOut->midiMessages.empty());
  RunFrames(1);
  ASSERT_EQ(noteOut->midiMessages.size(), 1u);
  EXPECT_EQ(noteOut->midiMessages[0].GetStatus(), 0xB0);
}

TEST_F(MidiMessages, BufferSendsInArrivalOrderAndClears) {
  CInst* buffer = Make(339);
  CTestInst* controls = Feed(buffer, {MidiBufferPins::In::kSend, MidiBufferPins::In::kClear});
  (void)controls;
  CTestInst* out = Record(buffer);
  Short(buffer, 0x90, 2, 60, 100);
  Send(buffer, CMidiMessage(Bytes{0xF0, 0x41, 0xF7}));
  Short(buffer, 0xE0, 16, 1, 2);
  buffer->L2R_TriggerId(synth->NextTriggerId(), MidiBufferPins::In::kSend);
  ASSERT_EQ(out->midiMessages.size(), 3u);
  EXPECT_EQ(out->midiMessages[0], CMidiMessage(0x90, 2, 60, 100));
  // The system-exclusive one comes back as a status-0 message without data.
  EXPECT_FALSE(out->midiMessages[1].IsSysEx());
  EXPECT_EQ(out->midiMessages[1].GetStatus(), 0);
  EXPECT_EQ(out->midiMessages[1].GetChannel(), 0);
  EXPECT_EQ(out->midiMessages[2], CMidiMessage(0xE0, 16, 1, 2));
  EXPECT_EQ(Fired(out), (std::vector<int>{MidiBufferPins::Out::kSent}));
  buffer->L2R_TriggerId(synth->NextTriggerId(), MidiBufferPins::In::kSend);
  EXPECT_EQ(out->midiMessages.size(), 3u);  // emptied by the send
  Short(buffer, 0x90, 2, 61, 100);
  buffer->L2R_TriggerId(synth->NextTriggerId(), MidiBufferPins::In::kClear);
  buffer->L2R_TriggerId(synth->NextTriggerId(), MidiBufferPins::In::kSend);
  EXPECT_EQ(out->midiMessages.size(), 3u);
}

TEST_F(MidiMessages, SysexTextComponents) {
  CInst* toSysex = Make(506);
  CTestInst* text = Feed(toSysex, {MidiStringToSysexPins::In::kText});
  CTestInst* sent = Record(toSysex);
  CInst* toText = Make(505);
  Link(toSysex, 0, toText, 0);
  CTestInst* shown = Record(toText);
  text->strings[0] = "4110";
  toSysex->L2R_TriggerId(synth->NextTriggerId(), MidiStringToSysexPins::In::kTrigger);
  ASSERT_EQ(sent->midiMessages.size(), 1u);
  EXPECT_EQ(sent->midiMessages[0].GetSysEx(), (Bytes{0xF0, 0x41, 0x10, 0xF7}));
  EXPECT_EQ(toText->R2L_GetString(0, MidiSysexToStringPins::Out::kText), "F04110F7");
  EXPECT_EQ(Fired(shown), (std::vector<int>{MidiSysexToStringPins::Out::kTrigger}));
  Short(toText, 0x90, 1, 60, 1);  // not system-exclusive: kept text, nothing fired
  EXPECT_EQ(toText->R2L_GetString(0, MidiSysexToStringPins::Out::kText), "F04110F7");
  EXPECT_EQ(shown->triggers.size(), 1u);
}

TEST_F(MidiMessages, NoteNameComponentIgnoresARepeatedId) {
  CInst* names = Make(267);
  CTestInst* out = Record(names);
  CTestInst* text = Adopt(new CTestInst(root, 0, 1, 30));
  text->AddOut(CT_String);
  text->strings[0] = "Db4";
  EXPECT_EQ(names->R2L_GetInt(0, 0), 0);  // unlinked
  LinkNotified(text, 0, names, 0);        // the new link triggers a parse
  EXPECT_EQ(names->R2L_GetInt(0, 0), 61);
  text->strings[0] = "A4";
  const TriggerId id = synth->NextTriggerId();
  names->L2R_TriggerId(id, 0);
  text->strings[0] = "C4";
  names->L2R_TriggerId(id, 0);  // the same id again: ignored
  EXPECT_EQ(names->R2L_GetInt(0, 0), 69);
  EXPECT_EQ(out->triggers.size(), 2u);
  Unlink(names->GetInput(0)->GetLinks().front());
  EXPECT_EQ(names->R2L_GetInt(0, 0), 0);
}

// The six readers queue MIDI handed to them as timed events for the GUI thread, after a filter.
TEST_F(MidiMessages, QueuedReadersFilterTimedMidi) {
  struct Row {
    int typeId;
    CMidiMessage passes;
    CMidiMessage stopped;
  };
  const Row rows[] = {
      {234, CMidiMessage(0xD0, 1, 5, 0), CMidiMessage(0xA0, 1, 5, 5)},
      {166, CMidiMessage(0xB0, 1, 0, 9), CMidiMessage(0xB0, 1, 1, 9)},  // controller number 0
      {228, CMidiMessage(0xE0, 1, 5, 5), CMidiMessage(0xD0, 1, 5, 0)},
      {239, CMidiMessage(0x90, 1, 5, 5), CMidiMessage(0xA0, 1, 5, 5)},
      {235, CMidiMessage(0xC0, 1, 5, 0), CMidiMessage(Bytes{0xF0, 0xF7})},
      {505, CMidiMessage(Bytes{0xF0, 0x01, 0xF7}), CMidiMessage(0x90, 1, 5, 5)},
  };
  CTimedEventQueue* queue = synth->GetTimedEventQueue();
  for (const Row& r : rows) {
    CInst* c = Make(r.typeId);
    EXPECT_TRUE(c->SendsMidiOnGuiThread());
    CMidiMessage stopped = r.stopped;
    c->SendMidi(&stopped, 0);
    EXPECT_EQ(queue->GetGuiCount(), 0u) << r.typeId;
    CMidiMessage passes = r.passes;
    c->SendMidi(&passes, 0);
    EXPECT_EQ(queue->GetGuiCount(), 1u) << r.typeId;
    CTestInst* out = Record(c);
    RunFrames(1);
    queue->RunGuiEvents();
    EXPECT_EQ(queue->GetGuiCount(), 0u);
    EXPECT_FALSE(out->triggers.empty()) << r.typeId;  // handled on arrival from the queue
  }
  EXPECT_FALSE(Make(199)->SendsMidiOnGuiThread());
}

}  // namespace midimessages
