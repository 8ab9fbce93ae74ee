// The mono wave writer inside real sections driven through host blocks: in a poly section every
// voice writes its own lane (voice pitch as the index, voice velocity as the value), finished and
// free lanes write nothing; in a mono section only lane 0 writes. The block comes from the real
// memory producer, made before or after the section is compiled.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/mem/InstMemCreate.h"
#include "audio/poly/InstStreamPolyToMonoBase.h"
#include "audio/mem/InstStreamWaveWrite.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "tests/audio/AudioEngineRig.h"
#include "tests/audio/StreamPrimRig.h"
#include "tests/engine/kit/EngineTestKit.h"

namespace polywriter {

constexpr int kFloats = 16;

class PolyWriter : public AudioEngineTest {
 protected:
  PolyWriter() : AudioEngineTest(ERunMode::Vst2Plugin) {
    EXPECT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
    size = Adopt(new CTestInst(root));
    size->AddOut(CT_Int);
    size->ints[0] = kFloats * 4;
    memory = Adopt(new CInstMemCreate(344, synth.get(), root, 2, 2));
    writer = Adopt(new CInstStreamWaveWriteMono(355, synth.get(), root, 30, 10));
    Link(size, 0, memory, MemCreatePins::In::kSize);
    Link(memory, MemCreatePins::Out::kBlock, writer, WaveWriteMonoPins::In::kMem);
  }
  ~PolyWriter() override { synth.reset(); }

  CInst* Output() { return dynamic_cast<CInst*>(synth->GetAudio().GetVstOutput()); }
  void CreateBlock() {
    memory->L2R_TriggerId(memory->NewTriggerId(), MemCreatePins::In::kCreate);
    ASSERT_NE(memory->R2L_GetMem(0, 0), nullptr);
  }
  std::vector<float> Samples() {
    std::vector<float> samples(kFloats);
    std::memcpy(samples.data(), memory->R2L_GetMem(0, 0)->GetData(), sizeof(float) * kFloats);
    return samples;
  }
  void ClearSamples() { std::memset(memory->R2L_GetMem(0, 0)->GetData(), 0, sizeof(float) * kFloats); }
  float RunFrame() {
    float out = -1.0f;
    float* outs[1] = {&out};
    synth->GetAudio().ProcessVstBlock(nullptr, outs, 0, 1, true);
    return out;
  }

  CTestInst* size = nullptr;
  CInstMemCreate* memory = nullptr;
  CInstStreamWaveWriteMono* writer = nullptr;
};

// Head (pitch, velocity) -> writer (index, value) -> sum -> host output.
class PolyWriterSection : public PolyWriter, public ::testing::WithParamInterface<bool> {
 protected:
  void Build() {
    const bool blockFirst = GetParam();
    if (blockFirst) CreateBlock();
    head = Adopt(new CInstVoicesToPoly(610, synth.get(), root, 10, 10));
    auto* sum = Adopt(new CInstStreamPolyToMono(8, synth.get(), root, 50, 10));
    Link(head, VoicesToPolyPins::Out::kPitch, writer, WaveWriteMonoPins::In::kIndex);
    Link(head, VoicesToPolyPins::Out::kVelocity, writer, WaveWriteMonoPins::In::kValue);
    Link(writer, WaveWriteMonoPins::Out::kValue, sum, PolyToMonoPins::In::kPoly);
    Link(sum, PolyToMonoPins::Out::kMono, Output(), 0);
    synth->CompileAndInitStreams();
    ASSERT_EQ(head->EndPoints().size(), 1u);
    // Made after compilation, the block reaches the spare processes and the template through
    // the reference refresh.
    if (!blockFirst) CreateBlock();
  }
  float Velocity(int process, int lane) {
    float v;
    std::memcpy(&v, head->Processes().Active()[static_cast<size_t>(process)]->GetData() + PolyVoiceData::kVelocity + 4 * lane, 4);
    return v;
  }
  CInstVoicesToPoly* head = nullptr;
};

TEST_P(PolyWriterSection, EveryVoiceWritesItsLaneAndOnlyLiveLanesInsideTheBlockWrite) {
  Build();
  // Four voices on notes 5, 6, 7, 8 fill the four lanes of one process.
  const int velocities[4] = {10, 20, 30, 40};
  for (int v = 0; v < 4; ++v) head->L2R_VoiceNew(0, v + 1, 5 + v, velocities[v], 0, nullptr, 0);
  ASSERT_EQ(head->Processes().Active().size(), 1u);
  const float out = RunFrame();
  std::vector<float> expected(kFloats, 0.0f);
  for (int lane = 0; lane < 4; ++lane) expected[static_cast<size_t>(5 + lane)] = Velocity(0, lane);
  EXPECT_EQ(Samples(), expected);
  EXPECT_GT(expected[5], 0.0f);
  // The values pass through to the sum.
  EXPECT_FLOAT_EQ(out, expected[5] + expected[6] + expected[7] + expected[8]);

  // A fifth voice (note 9) opens a second process whose lanes 1-3 are free; a sixth (note 100)
  // lies past the block's end. Voice 2 (note 6) is released and finishes at the collection.
  head->L2R_VoiceNew(0, 5, 9, 50, 0, nullptr, 0);
  head->L2R_VoiceNew(0, 6, 100, 60, 0, nullptr, 0);
  head->L2R_VoiceRelease(0, 2, 6, 0, 0, 0);
  head->Processes().CollectFinishedVoices();
  ASSERT_EQ(head->Processes().Active().size(), 2u);
  ClearSamples();
  RunFrame();
  std::fill(expected.begin(), expected.end(), 0.0f);
  expected[5] = Velocity(0, 0);
  expected[7] = Velocity(0, 2);
  expected[8] = Velocity(0, 3);
  expected[9] = Velocity(1, 0);
  EXPECT_EQ(Samples(), expected);
}

INSTANTIATE_TEST_SUITE_P(BlockMadeBeforeOrAfterCompiling, PolyWriterSection, ::testing::Bool());

TEST_F(PolyWriter, InAMonoSectionOnlyLaneZeroWrites) {
  CreateBlock();
  auto* feed = Adopt(new streamrig::CFeed(synth.get(), root, 2, false));
  Link(feed, 0, writer, WaveWriteMonoPins::In::kIndex);
  Link(feed, 1, writer, WaveWriteMonoPins::In::kValue);
  Link(writer, WaveWriteMonoPins::Out::kValue, Output(), 0);
  synth->CompileAndInitStreams();
  feed->Set<float>(0, {5, 6, 7, 8});
  feed->Set<float>(1, {1, 2, 3, 4});
  EXPECT_EQ(RunFrame(), 1.0f);
  std::vector<float> expected(kFloats, 0.0f);
  expected[5] = 1.0f;
  EXPECT_EQ(Samples(), expected);
}

}  // namespace polywriter
