/*
 * Joins a whole engine to its surroundings: MIDI devices, the host's audio block and the plug-in's
 * output component. MIDI bytes are fed into an in-memory backend and arrive at listeners through
 * the engine's ports, while audio blocks pass through the engine's event queue to a stage that
 * records the runs it is asked for. The fixture exchanges the process-wide MIDI backend, run mode
 * and queue options, so an engine has to be built after it and destroyed before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/midi/MidiDevices.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/component/RuntimeContext.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/SynthMidi.h"
#include "engine/component/TimedEventBase.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/midi/MemoryMidiBackend.h"

namespace {

// Keeps a copy of each message, so the test can look at them after the call that delivered them
// has returned.
class CListener : public IMidiInputListener {
 public:
  CListener() : IMidiInputListener(nullptr) {}
  void OnMidiMessage(CMidiMessage* message) override { messages.push_back(*message); }
  void OnMidiPortsChanged() override {}
  void SelectMidiPort(int) override {}
  void OnMidiPortFailed(int) override {}
  std::vector<CMidiMessage> messages;
};

// Acts as the plug-in output and as its processing stage at once by returning itself from
// GetOutputStage. It makes no sound and only records the first frame and length of each run.
class CCountingStage : public IAudioOutputProcessing, public IVstStreamOutput {
 public:
  CMonoSoundProcess* GetSoundProcess() override { return nullptr; }
  bool IsReady() override { return ready; }
  void CompileAndInit() override { ready = true; }
  void InitData(TriggerId) override {}
  int64_t GetSamplePosition() override { return 0; }
  void RunInitCode() override {}
  void RunFrames(int first, int count, int) override { runs.push_back({first, count}); }
  CInst* AsInst() override { return nullptr; }
  int AppendChannel(const CString&) override { return 0; }
  int GetChannelCount() override { return 1; }
  IAudioOutputProcessing* GetOutputStage() override { return this; }
  void SetOutputs(float**, bool) override {}
  bool ready = false;
  std::vector<std::pair<int, int>> runs;
};

class CMarkEvent : public CTimedEventBase {
 public:
  CMarkEvent(double time, CCountingStage* stage) : CTimedEventBase(nullptr, time), m_stage(stage) {}
  // Writes the impossible run {-1, -1} into the same list as the audio runs, which makes the
  // event's place among them visible.
  void Execute() override { m_stage->runs.push_back({-1, -1}); }

 private:
  CCountingStage* m_stage;
};

// Stand-ins of a source of audio and of the plug-in's audio output component.
class CMonoSource : public CInst {
 public:
  CMonoSource(CSynth* synth, CInstCustom* parent) : CInst(1, synth, parent, 50, 10) {
    Outputs().push_back(new CConnectorOut(this, 0, 0, 0));
    // The same data type number as the inputs made by AppendChannel below, to which this output
    // gets linked.
    Outputs().back()->SetDataType(6);
  }
};

class CVstOutputComponent : public CInst, public IVstStreamOutput {
 public:
  // Takes plain ints, as the factory calls it, and narrows them to the types CInst expects.
  CVstOutputComponent(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
        m_synth(synth) {
    // The component announces itself on construction and withdraws in its destructor, so the
    // engine's audio part does not keep a pointer to a destroyed output.
    m_synth->GetAudio().SetVstOutput(this);
  }
  ~CVstOutputComponent() override { m_synth->GetAudio().ClearVstOutput(this); }
  CInst* AsInst() override { return this; }
  int AppendChannel(const CString& name) override {
    Inputs().push_back(new CConnectorIn(this, GetInputCount(), 0, 0));
    Inputs().back()->SetDataType(6);
    Inputs().back()->SetName(name);
    // The new input is already counted here, so the index of the channel is the count less one: 0
    // for the first, 1 for the second.
    return GetInputCount() - 1;
  }
  int GetChannelCount() override { return GetInputCount(); }
  IAudioOutputProcessing* GetOutputStage() override { return nullptr; }
  void SetOutputs(float**, bool) override {}

 private:
  CSynth* m_synth;
};

class SynthBinding : public ::testing::Test {
 protected:
  SynthBinding() : backend({"Keys", "Pads"}, {"Synth"}) {
    // The backend is exchanged before the device tables are reset, so that the tables are filled
    // from it and not from the devices of the machine.
    previous = SetMidiBackend(&backend);
    ResetMidiDeviceTables();
    savedRunMode = RunMode;
    SetRunMode(ERunMode::Editor);
    savedOptions = CTimedEventQueue::DefaultOptions();
    // Without the tick thread the queue moves only when a test drives it.
    CTimedEventQueue::DefaultOptions().tickThread = false;
  }
  ~SynthBinding() override {
    CTimedEventQueue::DefaultOptions() = savedOptions;
    SetRunMode(savedRunMode);
    // The tables are reset again before the old backend returns, so nothing read from the
    // in-memory one remains.
    ResetMidiDeviceTables();
    SetMidiBackend(previous);
  }
  CMemoryMidiBackend backend;
  IMidiBackend* previous;
  ERunMode savedRunMode;
  CTimedEventQueue::Options savedOptions;
};

}  // namespace

TEST_F(SynthBinding, DeviceMidiReachesThePortOfTheEngine) {
  CSynth synth;
  CListener listener;
  // The backend has two inputs but the engine counts three. Its port numbers are one above the
  // backend's, so port 2 below is device 1.
  EXPECT_EQ(synth.GetMidiPorts().GetInputCount(), 3);
  ASSERT_TRUE(synth.GetMidiPorts().OpenMidiInput(2, &listener));
  // One feed holds two messages. The first is packed with the status in the lowest byte: 0x91,
  // 0x30, 0x40 give 0x00403091. The second is controller 120, All Sound Off.
  backend.FeedInput(1, {0x91, 0x30, 0x40, 0xB1, 120, 0});
  ASSERT_EQ(listener.messages.size(), 2u);
  EXPECT_EQ(listener.messages[0].GetShortMsg(), 0x00403091u);
  // The control change silenced the engine; the latch holds until cleared.
  EXPECT_TRUE(synth.GetRuntimeContext()->GetAllSoundOffLatch());
  EXPECT_FALSE(synth.AllSoundOff());
  synth.ClearSoundOffLatch();
  EXPECT_TRUE(synth.AllSoundOff());
}

TEST_F(SynthBinding, ClosingOneEngineKeepsTheDevicesOfAnother) {
  CListener a, b;
  // Held by pointer so that the test can choose when this engine closes, after the other one.
  auto* first = new CSynth();
  {
    CSynth second;
    ASSERT_TRUE(first->GetMidiPorts().OpenMidiInput(1, &a));
    ASSERT_TRUE(second.GetMidiPorts().OpenMidiInput(1, &b));
    ASSERT_TRUE(second.GetMidiPorts().OpenMidiInput(2, &b));
    // Three openings but two devices: the input that both engines use is opened once.
    EXPECT_EQ(backend.OpenInputCount(), 2);
  }
  // The second engine took only its own device along; the shared one stays open and still delivers
  // to the first.
  EXPECT_EQ(backend.OpenInputCount(), 1);
  backend.FeedInput(0, {0x90, 1, 1});
  EXPECT_EQ(a.messages.size(), 1u);
  delete first;
  EXPECT_EQ(backend.OpenInputCount(), 0);
}

TEST_F(SynthBinding, HostBlockThroughTheEngineQueue) {
  CSynth synth;
  CCountingStage output;
  synth.GetAudio().SetVstOutput(&output);
  synth.CompileAndInitStreams();
  EXPECT_TRUE(output.ready);
  EXPECT_EQ(synth.GetTriggerCounter(), 1);
  // Due one and a half samples into the block, so the block must be split around it.
  synth.PostTimedEvent(new CMarkEvent(1.5 / synth.GetSampleRate(), &output));
  float channel[64] = {};
  float* outputs[1] = {channel};
  synth.GetAudio().ProcessVstBlock(nullptr, outputs, 0, 64, true);
  // The event at 1.5 falls between samples 1 and 2: samples 0 and 1 run singly, then the event,
  // then the remaining 62 from sample 2 on. Together 1 + 1 + 62 make the 64 asked for.
  const std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 1}, {-1, -1}, {2, 62}};
  EXPECT_EQ(output.runs, expected);
  // The stage is declared after the engine and is destroyed first, so it must be withdrawn while
  // it still exists.
  synth.GetAudio().ClearVstOutput(&output);
}

TEST_F(SynthBinding, PluginOutputChannelsAreAttached) {
  // The engine creates its output component through this table, so the class has to be registered
  // before the first channel is attached.
  GetPrimitiveFactoryTable()->RegisterId(332, "CInstStreamVstOutput", &MakePrimitive<CVstOutputComponent>);
  CSynth synth;
  CInstCustom* root = synth.GetRootModule();
  auto* source = new CMonoSource(&synth, root);
  root->GetContents()->AddChild(source);
  EXPECT_EQ(synth.GetAudio().GetVstOutputChannelCount(), 0);
  ASSERT_TRUE(synth.AttachVstAudioOutput(SVstChannelLink{source, 0}, "Left"));
  // The first call made the component; this one finds it and adds a second channel, so there is
  // one output with two inputs.
  ASSERT_TRUE(synth.AttachVstAudioOutput(SVstChannelLink{source, 0}, "Right"));
  auto* output = dynamic_cast<CVstOutputComponent*>(synth.GetAudio().GetVstOutput());
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->GetX(), 200);
  EXPECT_EQ(output->GetY(), 10);
  EXPECT_EQ(synth.GetAudio().GetVstOutputChannelCount(), 2);
  EXPECT_EQ(output->GetInput(1)->GetName(), CString("Right"));
  // Both channels were taken from the same source output, which therefore carries two links.
  EXPECT_EQ(source->GetOutputAt(0)->GetLinkCount(), 2);
  EXPECT_EQ(root->GetContents()->GetLinks().size(), 2u);
  // Without a class for the plug-in input nothing is made.
  EXPECT_FALSE(synth.AttachVstAudioInput(SVstChannelLink{source, 0}, "In"));
}
