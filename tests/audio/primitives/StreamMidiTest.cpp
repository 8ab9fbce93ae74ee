// MIDI controller streams: messages into the value block, the block through the frame code.
#include "audio/primitives/InstStreamMidiValue.h"
#include "engine/midi/MidiMessage.h"
#include "tests/audio/StreamPrimRig.h"

namespace streammidi {
using namespace streamrig;

// Sends MIDI messages straight into a controller instance and reads the value back from compiled
// frame code. The constructor links the instance to a mono capture and compiles the pair; Send
// triggers the message input and then runs one frame, so the result has gone through the value
// block and not just the message handler. A message carries no lane, which is why the four lanes
// must agree.
struct Source {
  Rig rig;
  CInst* inst;
  CCapture* capture;
  explicit Source(int typeId) : inst(rig.Make(typeId)) {
    capture = rig.Adopt(new CCapture(rig.root, CT_Mono));
    rig.Link(inst, 0, capture, 0);
    capture->CompileAndInit();
  }
  float Send(uint8_t status, int channel, uint8_t data1, uint8_t data2) {
    CMidiMessage message(status, channel, data1, data2);
    inst->L2R_TriggerId2(rig.synth->NextTriggerId(), &message, kMidiIn);
    return Shown();
  }
  float Shown() {
    capture->RunFrames(0, 1, 1);
    const auto lanes = capture->Last<float>();
    EXPECT_TRUE(lanes[0] == lanes[1] && lanes[1] == lanes[2] && lanes[2] == lanes[3]);
    return lanes[0];
  }
};

TEST(StreamMidi, PitchBendAndChannelPressureScaling) {
  struct Row {
    int typeId;
    uint8_t status, data1, data2;
    float want;
  };
  // The second data byte holds the high seven bits of a bend: 64 x 128 + 0 = 8192, and 8192 / 8192
  // - 1 = 0. The largest bend, 127 x 128 + 127 = 16383, stays just under 1.
  for (const Row row : {Row{1188, 0xE0, 0, 64, 0.0f}, Row{1188, 0xE0, 127, 127, 16383.0f / 8192.0f - 1.0f},
                        Row{1188, 0xE0, 0, 0, -1.0f}, Row{1187, 0xD0, 127, 0, 1.0f}, Row{1187, 0xD0, 0, 0, 0.0f}}) {
    Source s(row.typeId);
    EXPECT_EQ(s.Send(row.status, 5, row.data1, row.data2), row.want) << row.typeId;
    // Other messages leave the value.
    EXPECT_EQ(s.Send(0x90, 5, 60, 100), row.want) << row.typeId;
  }
  EXPECT_NEAR(16383.0f / 8192.0f - 1.0f, 0.99988f, 1e-5f);
}

TEST(StreamMidi, ControlChangeDefaultsUntilItsControllerArrivesOnAnyChannel) {
  Source s(1186);
  auto* inputs = s.rig.Adopt(new CTestInst(s.rig.root));
  inputs->AddOut(CT_Int);
  inputs->AddOut(CT_Float);
  inputs->ints[0] = 7;
  inputs->floats[1] = 0.5f;
  s.rig.Link(inputs, 0, s.inst, kCCNumberIn);
  s.inst->L2R_TriggerId(s.rig.synth->NextTriggerId(), kCCNumberIn);
  EXPECT_EQ(s.Shown(), 0.0f);                     // the default
  EXPECT_EQ(s.Send(0xB0, 3, 8, 127), 0.0f);       // another controller
  EXPECT_EQ(s.Send(0xB0, 3, 7, 127), 1.0f);       // channel 3
  // A minimum of 0.5 leaves full scale at 1, so only the zero sent below tells it apart: 0.5 + 0.5
  // x 0.
  s.rig.Link(inputs, 1, s.inst, kCCMinimumIn);
  s.inst->L2R_TriggerId(s.rig.synth->NextTriggerId(), kCCMinimumIn);
  EXPECT_EQ(s.Shown(), 1.0f);                     // 0.5 + 0.5 x 1
  EXPECT_EQ(s.Send(0xB0, 10, 7, 0), 0.5f);        // channel 10
}

}  // namespace streammidi
