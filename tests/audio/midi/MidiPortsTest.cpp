// The MIDI port components against the in-memory MIDI back end in a plug-in engine (device n is
// port n): device lists, port-by-index components, the two selectors and the host MIDI output;
// and the note event's note off on the engine's queue.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/midi/InstMidiMessages.h"
#include "audio/midi/InstMidiNoteEvent.h"
#include "audio/midi/InstMidiPorts.h"
#include "audio/midi/InstMidiVstOutput.h"
#include "engine/midi/MidiDevices.h"
#include "engine/runtime/SynthMidi.h"
#include "engine/runtime/VstPlugin.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/midi/MemoryMidiBackend.h"
#include "tests/audio/MidiRig.h"
#include "tests/support/TestSupport.h"

namespace midiports {

using Bytes = std::vector<uint8_t>;

class MidiPorts : public MidiRig {
 protected:
  MidiPorts() : MidiRig(ERunMode::Vst2Plugin), backend({"In A", "In B"}, {"Out A", "Out B"}) {
    previous = SetMidiBackend(&backend);
    ResetMidiDeviceTables();
    synth.reset();
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
  }
  ~MidiPorts() override {
    synth.reset();
    ResetMidiDeviceTables();
    SetMidiBackend(previous);
  }
  CSynthMidiPorts& Ports() { return synth->GetMidiPorts(); }
  // A port-by-index component whose index input is fed with the given port.
  CInst* ByIndex(int typeId, int port, CTestInst** out) {
    CInst* c = Make(typeId);
    *out = Record(c);
    const int input = typeId == 512 ? int{MidiInSelectPins::In::kPortIndex} : int{MidiOutSelectPins::In::kPortIndex};
    auto* feed = Adopt(new CTestInst(root, 0, 1, 30));
    feed->AddOut(CT_Int);
    feed->ints[0] = port;
    Link(feed, 0, c, input);
    c->L2R_TriggerId(synth->NextTriggerId(), input);
    return c;
  }
  // A selector read from a stored record choosing the given ports, then inserted.
  CMidiPortSelectorBase* LoadedSelector(int typeId, const std::vector<int32_t>& ports) {
    auto* sel = static_cast<CMidiPortSelectorBase*>(Make(typeId));
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar << 12.0f << 8.0f << static_cast<int32_t>(ports.size());
      for (int32_t p : ports) ar << p;
      ar.Close();
    }
    const std::vector<uint8_t> bytes = file.Bytes();
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    sel->LoadState(ar, 161);
    sel->OnInsert();
    return sel;
  }
  static bool WaitFor(const std::function<bool()>& done) { return twtest::WaitUntil(done); }

  CMemoryMidiBackend backend;
  IMidiBackend* previous = nullptr;
};

TEST_F(MidiPorts, TwoComponentsAskingForOnePort) {
  CTestInst* firstOut = nullptr;
  CTestInst* secondOut = nullptr;
  auto* first = static_cast<CInstMidiInSelect*>(ByIndex(512, 1, &firstOut));
  auto* second = static_cast<CInstMidiInSelect*>(ByIndex(512, 1, &secondOut));
  using namespace MidiInSelectPins::Out;
  EXPECT_EQ(first->GetCurrentPort(), 1);
  EXPECT_EQ(Fired(firstOut), (std::vector<int>{kCurrentPort}));
  EXPECT_TRUE(backend.IsInputOpen(1));
  EXPECT_EQ(second->GetCurrentPort(), -1);
  EXPECT_EQ(Fired(secondOut), (std::vector<int>{kCurrentPort, kFailure}));
  EXPECT_EQ(secondOut->triggers[0].id, secondOut->triggers[1].id);  // one id for both
  // Out of range: no port and no failure.
  secondOut->triggers.clear();
  second->SelectMidiPort(7);
  EXPECT_EQ(Fired(secondOut), (std::vector<int>{kCurrentPort}));
  // The port lost: both outputs fire; a port the component does not hold changes nothing.
  firstOut->triggers.clear();
  first->OnMidiPortFailed(0);
  EXPECT_TRUE(firstOut->triggers.empty());
  first->OnMidiPortFailed(1);
  EXPECT_EQ(first->GetCurrentPort(), -1);
  EXPECT_EQ(Fired(firstOut), (std::vector<int>{kCurrentPort, kFailure}));
  EXPECT_TRUE(Ports().IsMidiInputFree(1));

  // Outputs the same way; MIDI goes to the current port.
  CTestInst* outA = nullptr;
  CTestInst* outB = nullptr;
  auto* sender = static_cast<CInstMidiOutSelect*>(ByIndex(513, 0, &outA));
  auto* refused = static_cast<CInstMidiOutSelect*>(ByIndex(513, 0, &outB));
  EXPECT_EQ(sender->GetCurrentPort(), 0);
  EXPECT_EQ(refused->GetCurrentPort(), -1);
  EXPECT_EQ(Fired(outB), (std::vector<int>{MidiOutSelectPins::Out::kCurrentPort, MidiOutSelectPins::Out::kFailure}));
  Short(sender, 0x90, 1, 60, 100, MidiOutSelectPins::In::kMidi);
  Short(refused, 0x90, 1, 61, 100, MidiOutSelectPins::In::kMidi);
  EXPECT_EQ(backend.SentBytes(0), (Bytes{0x90, 60, 100}));
}

TEST_F(MidiPorts, UnlinkedIndexHoldsNoPortAfterLoad) {
  auto* in = static_cast<CInstMidiInSelect*>(Make(512));
  in->SelectMidiPort(0);
  EXPECT_EQ(in->GetCurrentPort(), 0);
  in->RefreshLinks();
  EXPECT_EQ(in->GetCurrentPort(), -1);
  EXPECT_TRUE(Ports().IsMidiInputFree(0));
}

TEST_F(MidiPorts, DeviceListsFollowTheFreeFlags) {
  CInst* inputs = Make(514);
  CInst* outputs = Make(515);
  CTestInst* inFired = Record(inputs);
  CTestInst* outFired = Record(outputs);
  using namespace MidiDevicesPins::Out;
  EXPECT_EQ(inputs->R2L_GetInt(0, kPortCount), 2);
  EXPECT_EQ(*inputs->R2L_GetStringArray(0, kNames), (StringArray{"In A", "In B"}));
  EXPECT_EQ(*outputs->R2L_GetStringArray(0, kNames), (StringArray{"Out A", "Out B"}));
  EXPECT_EQ(*inputs->R2L_GetIntArray(0, kFreeFlags), (IntArray{1, 1}));
  inputs->RefreshLinks();
  EXPECT_EQ(Fired(inFired), (std::vector<int>{kPortCount, kNames, kFreeFlags}));
  inFired->triggers.clear();

  CTestInst* taker = nullptr;
  CInst* select = ByIndex(512, 1, &taker);
  EXPECT_EQ(*inputs->R2L_GetIntArray(0, kFreeFlags), (IntArray{1, 0}));
  EXPECT_EQ(Fired(inFired), (std::vector<int>{kFreeFlags}));
  EXPECT_TRUE(outFired->triggers.empty());  // the output table did not change
  // Letting the port go (the component removed) fires each list of that direction once.
  inFired->triggers.clear();
  root->GetContents()->RemoveChild(select);
  delete select;
  EXPECT_EQ(*inputs->R2L_GetIntArray(0, kFreeFlags), (IntArray{1, 1}));
  EXPECT_EQ(Fired(inFired), (std::vector<int>{kFreeFlags}));
  EXPECT_TRUE(outFired->triggers.empty());
}

TEST_F(MidiPorts, SelectorLoadedWithTakenOrMissingPortsOpensOnlyFreeOnes) {
  CTestInst* taker = nullptr;
  ByIndex(512, 0, &taker);
  CMidiPortSelectorBase* sel = LoadedSelector(144, {0, 1, 5});
  EXPECT_FALSE(sel->IsSelected(0));  // taken by the other component
  EXPECT_FALSE(sel->IsSelected(5));  // no such port
  EXPECT_TRUE(sel->IsSelected(1));
  EXPECT_TRUE(backend.IsInputOpen(1));
  EXPECT_EQ(sel->GetOptions(), (std::vector<CString>{"In A", "In B"}));
  EXPECT_TRUE(sel->IsOptionDisabled(0));
  // Port lost, then the take-port notice.
  auto* input = static_cast<CInstMidiInputSelector*>(sel);
  input->OnMidiPortFailed(1);
  EXPECT_FALSE(sel->IsSelected(1));
  EXPECT_TRUE(Ports().IsMidiInputFree(1));
  input->SelectMidiPort(1);
  EXPECT_TRUE(sel->IsSelected(1));
  EXPECT_EQ(Ports().GetInputPort(1).listener, static_cast<IMidiInputListener*>(input));

  // Device MIDI from a chosen port reaches the Midi output through the real-time queue.
  CTestInst* out = Record(sel);
  ASSERT_TRUE(backend.FeedInput(1, {0x90, 64, 90}));
  ASSERT_TRUE(WaitFor([&] { return synth->GetTimedEventQueue()->GetRealTimeCount() == 1; }));
  EXPECT_TRUE(out->midiMessages.empty());
  RunFrames(1);
  ASSERT_EQ(out->midiMessages.size(), 1u);
  EXPECT_EQ(out->midiMessages[0], CMidiMessage(0x90, 1, 64, 90));

  // Removed, the selector lets its port go; inserted again, it takes it back.
  root->GetContents()->RemoveChild(sel);
  EXPECT_TRUE(Ports().IsMidiInputFree(1));
  root->GetContents()->InsertChildAt(sel);
  EXPECT_FALSE(Ports().IsMidiInputFree(1));
}

TEST_F(MidiPorts, OutputSelectorSendsToEveryChosenPort) {
  CMidiPortSelectorBase* sel = LoadedSelector(330, {1, 0});
  EXPECT_TRUE(sel->IsSelected(0) && sel->IsSelected(1));
  EXPECT_FALSE(sel->IsRoundedAtRight());
  EXPECT_EQ(sel->GetThemeBase(), 299);
  Short(sel, 0xB0, 2, 7, 99);
  EXPECT_EQ(backend.SentBytes(0), (Bytes{0xB1, 7, 99}));
  EXPECT_EQ(backend.SentBytes(1), (Bytes{0xB1, 7, 99}));
  sel->ToggleOption(0);
  EXPECT_TRUE(Ports().IsMidiOutputFree(0));
  EXPECT_EQ(sel->GetNoOptionsText(), "<no devices>");
}

class RecordingPlugin : public IVstPlugin {
 public:
  void SetInitialDelay(int32_t) override {}
  void ParameterEdit(int32_t, bool) override {}
  void SetParameterAutomated(int32_t, float) override {}
  void SendMidiEvent(const CMidiMessage& message) override { sent.push_back(message); }
  std::vector<CMidiMessage> sent;
};

TEST_F(MidiPorts, HostOutputQueuesForTheHostAndIsForgotten) {
  RecordingPlugin plugin;
  synth->SetPlugin(&plugin);
  ASSERT_TRUE(synth->AttachVstMidiOutput(SVstChannelLink{nullptr, 0}, "MIDI Out"));
  CInst* output = Ports().GetVstMidiOutput();
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->GetTypeId(), 331);
  Short(output, 0x90, 1, 60, 100);
  Send(output, CMidiMessage(Bytes{0xF0, 0x7E, 0xF7}));
  ASSERT_EQ(plugin.sent.size(), 2u);
  EXPECT_EQ(plugin.sent[0], CMidiMessage(0x90, 1, 60, 100));
  EXPECT_TRUE(plugin.sent[1].IsSysEx());
  root->GetContents()->RemoveChild(output);
  delete output;
  EXPECT_FALSE(Ports().HasVstMidiOutput());
  synth->SetPlugin(nullptr);
}

// The note event: note on at once, note off from the engine's queue after the duration.
TEST_F(MidiPorts, NoteEventSendsItsNoteOffFromTheQueue) {
  CInst* event = Make(263);
  using namespace MidiNoteEventPins::In;
  CTestInst* feed = Feed(event, {kChannel, kNote, kDuration});
  feed->ints[0] = 3;
  feed->ints[1] = 62;
  feed->ints[2] = 250;  // ms
  for (int input : {kChannel, kNote, kDuration}) event->L2R_TriggerId(synth->NextTriggerId(), input);
  CTestInst* out = Record(event);
  event->L2R_TriggerId(synth->NextTriggerId(), kTrigger);
  ASSERT_EQ(out->midiMessages.size(), 1u);
  EXPECT_EQ(out->midiMessages[0], CMidiMessage(0x90, 3, 62, 127));  // velocity unlinked: its default
  RunFrames(11024);  // 249.98 ms
  EXPECT_EQ(out->midiMessages.size(), 1u);
  RunFrames(2);
  ASSERT_EQ(out->midiMessages.size(), 2u);
  EXPECT_EQ(out->midiMessages[1], CMidiMessage(0x80, 3, 62, 0));

  // Removed before its note off: nothing more is sent, nothing is left on the queue.
  event->L2R_TriggerId(synth->NextTriggerId(), kTrigger);
  EXPECT_EQ(synth->GetTimedEventQueue()->GetRealTimeCount(), 1u);
  root->GetContents()->RemoveChild(event);
  delete event;
  EXPECT_EQ(synth->GetTimedEventQueue()->GetRealTimeCount(), 0u);
  RunFrames(22050);
  EXPECT_EQ(out->midiMessages.size(), 3u);
}

}  // namespace midiports
