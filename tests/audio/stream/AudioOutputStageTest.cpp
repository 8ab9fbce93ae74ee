// The output stage: rebuild, compile and run a chain of small stream components frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeFaultRecord.h"
#include "audio/stream/AudioOutputStage.h"
#include "audio/stream/InstStreamBase.h"
#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/modules/InstCustom.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/engine/kit/EngineTestKit.h"

namespace stagetest {

// Runs chains of text-assembled components through an output stage and compares the frames that
// come out. CTestOutput stands at the end of a chain: CompileAndInit builds the programs and the
// data block, RunFrames executes the main program frame by frame, and StoreFrame copies the
// outcome from the data block into frames. Components are linked before the build that should
// include them, since a later link does not change a program already built. Code is cached by
// class name, so one name has to go with one text.
class CTestStream : public CInstStreamBase {
 public:
  CTestStream(CInstCustom* parent, const char* className, const char* text, int inputs)
      : CInstStreamBase(0, parent->GetSynth(), parent, 0, 0) {
    Outputs().push_back(new CConnectorOut(this, 0, 4, 3));
    Outputs().back()->SetDataType(CT_Mono);
    for (int k = 0; k < inputs; ++k) {
      Inputs().push_back(new CConnectorIn(this, k, 0, static_cast<int16_t>(2 * k + 3)));
      Inputs().back()->SetDataType(CT_Mono);
    }
    if (!UseCachedCode(className)) SetCode(className, text);
  }
};

// An output component with one Mono input whose frames (lane 0, and the position lane) it keeps.
class CTestOutput : public CTestInst, public CAudioOutputStage {
 public:
  explicit CTestOutput(CInstCustom* parent) : CTestInst(parent) { AddIn(CT_Mono); }
  CInst* GetInst() override { return this; }
  void StoreFrame(int index, int) override {
    CMonoSoundProcess* p = CAudioOutputStage::GetSoundProcess();
    // A fresh id per frame, because passes over the components do their work only once per id.
    const int32_t offset = GetInput(0)->GetOffset(NewTriggerId());
    float value, position;
    // Copies lane 0 alone, the first 4 of the 16 bytes of a Mono value; memcpy avoids reading the
    // bytes through a float pointer.
    std::memcpy(&value, p->GetData() + offset, 4);
    std::memcpy(&position, p->GetData() + SoundDataHeader::kFramePosition, 4);
    frames.push_back({index, value, position});
  }
  struct Frame {
    int index;
    float value;
    float position;
  };
  std::vector<Frame> frames;
};

// Settings whose maximum code size no program fits in.
class TinyCodeSettings : public IEngineSettings {
 public:
  int32_t GetTriggerLimit() const override { return 1000; }
  bool GetDisplayExactFloats() const override { return false; }
  bool GetSavePositionsAsBytes() const override { return false; }
  float GetLinkCurvature() const override { return 0.5f; }
  int32_t GetMaxCodeSize() const override { return 8; }
};

// The destructor's body runs before synth is destroyed, so the components go while the engine they
// were given still exists. synth also has to be declared first, because root's initialiser uses
// it.
struct Net {
  CFakeSynth synth;
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
  ~Net() { delete root; }
};

TEST(AudioOutputStage, RunsTheChainOncePerFrameAndAdvancesTheHostPosition) {
  Net n;
  auto* level = Add(n.root, new CTestStream(n.root, "StageLevel",
                                            "streamout out0; float level = 3; movaps xmm0, level; movaps out0, xmm0;", 0));
  // Adds the frame index to the level, so that each frame differs.
  auto* gain = Add(n.root, new CTestStream(n.root, "StageCount",
                                           "streamin in0; streamout out0; cvtsi2ss xmm1, ecx; shufps xmm1, xmm1, 0;"
                                           "movaps xmm0, in0; addps xmm0, xmm1; movaps out0, xmm0;", 1));
  auto* out = Add(n.root, new CTestOutput(n.root));
  Connect(n.root, level, 0, gain, 0);
  Connect(n.root, gain, 0, out, 0);

  EXPECT_FALSE(out->IsReady());
  out->RunFrames(0, 2, 1);
  EXPECT_TRUE(out->frames.empty());  // nothing runs before the first build

  out->SetHostTime(100, 0.25);
  out->CompileAndInit();
  ASSERT_TRUE(out->IsReady());
  ASSERT_NE(out->CAudioOutputStage::GetSoundProcess(), nullptr);
  EXPECT_EQ(out->GetSamplePosition(), 0);

  out->RunFrames(5, 3, 1);  // host stopped: the position stays
  ASSERT_EQ(out->frames.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(out->frames[k].index, 5 + k);
    // ecx counts the frames since the build, not the index passed to RunFrames: indices 5, 6, 7
    // see 0, 1, 2, giving 3, 4, 5.
    EXPECT_EQ(out->frames[k].value, 3.0f + k);
    EXPECT_EQ(out->frames[k].position, 100.0f);
  }
  n.synth.runtime->SetHostPlaying(true);
  out->frames.clear();
  out->RunFrames(0, 2, 1);
  ASSERT_EQ(out->frames.size(), 2u);
  // Three frames have already run, so ecx is 3 here and 3 + 3 = 6, although the index passed in is
  // 0 again.
  EXPECT_EQ(out->frames[0].value, 6.0f);
  EXPECT_EQ(out->frames[0].position, 100.0f);
  EXPECT_EQ(out->frames[1].position, 101.0f);
  EXPECT_EQ(out->GetHostSamplePosition(), 102);
  EXPECT_DOUBLE_EQ(out->GetPlayPosition(), 0.5);
  // This count includes the frames run while stopped: 3 + 2 = 5.
  EXPECT_EQ(out->GetSamplePosition(), 5);

  out->CompileAndInit();  // a rebuild starts the frame index again
  out->frames.clear();
  out->RunFrames(0, 1, 1);
  EXPECT_EQ(out->frames[0].value, 3.0f);
}

TEST(AudioOutputStage, WithoutStreamCodeTheProgramOnlyReturns) {
  Net n;
  auto* out = Add(n.root, new CTestOutput(n.root));
  out->CompileAndInit();
  ASSERT_TRUE(out->IsReady());
  // An input without a link does not stop the build: StoreFrame is still called for each of the
  // four frames.
  out->RunFrames(0, 4, 1);
  EXPECT_EQ(out->frames.size(), 4u);
  uint32_t mask;
  std::memcpy(&mask, out->CAudioOutputStage::GetSoundProcess()->GetData() + SoundDataHeader::kChannelMask, 4);
  EXPECT_EQ(mask, 0xFFFFFFFFu);
}

TEST(AudioOutputStage, InitProgramRunsStageZeroOnceAfterTheRebuild) {
  Net n;
  auto* counter = Add(n.root, new CTestStream(n.root, "StageInitCounter",
                                              "streamout out0; float v = 1; stage0; movaps xmm0, v; addps xmm0, v;"
                                              "movaps v, xmm0; stage2; movaps xmm0, v; movaps out0, xmm0;", 0));
  auto* out = Add(n.root, new CTestOutput(n.root));
  Connect(n.root, counter, 0, out, 0);
  out->CompileAndInit();
  out->RunFrames(0, 2, 1);
  ASSERT_EQ(out->frames.size(), 2u);
  EXPECT_EQ(out->frames[0].value, 2.0f);  // the start value doubled once by the init program
  // Were stage 0 part of the frame program, v would double again with each frame and show 4, then
  // 8.
  EXPECT_EQ(out->frames[1].value, 2.0f);
}

TEST(AudioOutputStage, ProgramLargerThanTheMaximumKeepsTheLastGoodOne) {
  Net n;
  MessageBoxRecorder boxes;
  auto* level = Add(n.root, new CTestStream(n.root, "StageLevel",
                                            "streamout out0; float level = 3; movaps xmm0, level; movaps out0, xmm0;", 0));
  auto* out = Add(n.root, new CTestOutput(n.root));
  out->CompileAndInit();  // the first program: no stream code yet
  Connect(n.root, level, 0, out, 0);
  {
    TinyCodeSettings tiny;
    // tiny dies at the end of this block, so the previous settings go back before that; otherwise
    // the engine would be left with a pointer to a dead object.
    IEngineSettings* saved = SetEngineSettings(&tiny);
    out->Compile(out->NewTriggerId());
    SetEngineSettings(saved);
  }
  // Neither program fits in 8 bytes: one message each.
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{CAudioOutputStage::kMainTooLarge, CAudioOutputStage::kInitTooLarge}));
  ASSERT_TRUE(out->IsReady());
  out->RunFrames(0, 1, 1);  // the old program runs: the level never reaches its output
  ASSERT_EQ(out->frames.size(), 1u);
  EXPECT_EQ(out->frames[0].value, 0.0f);
  // With the normal settings back, the same chain fits. InitData must follow, because it writes
  // the start value 3 that the program loads.
  out->Compile(out->NewTriggerId());
  out->InitData(out->NewTriggerId());
  out->RunFrames(0, 1, 1);
  EXPECT_EQ(out->frames[1].value, 3.0f);
}

TEST(AudioOutputStage, FaultInTheCodeSilencesTheOutputUntilTheRecordIsCleared) {
  Net n;
  // n counts the runs. The first makes it 1, which is not 2, so the jump to ok skips the load; the
  // second makes it 2, falls through and reads address 0. out0 is written before that, so the 3 is
  // already in place when the fault comes.
  auto* bad = Add(n.root, new CTestStream(n.root, "StageFault",
                                          "streamout out0; float level = 3; int n; movaps xmm0, level; movaps out0, xmm0;"
                                          "mov eax, n; add eax, 1; mov n, eax; cmp eax, 2; jne ok; mov eax, 0; mov eax, [eax]; ok:", 0));
  auto* out = Add(n.root, new CTestOutput(n.root));
  Connect(n.root, bad, 0, out, 0);
  out->CompileAndInit();
  out->RunFrames(0, 3, 1);
  ASSERT_EQ(out->frames.size(), 3u);
  EXPECT_EQ(out->frames[0].value, 3.0f);
  EXPECT_EQ(out->frames[1].value, 0.0f);  // faulted after writing its output: silent, not held
  EXPECT_EQ(out->frames[2].value, 0.0f);  // skipped while the fault is recorded
  EXPECT_NE(n.synth.faultRecord.faultAddress.load(), 0u);
  EXPECT_EQ(GetCodeFaultRecord()->faultAddress.load(), 0u);  // the engine's own record, not the process's
  // While the record is set the stage skips the code, so it is cleared before the next run; a
  // single frame then stays short of the second one, where the text faults.
  ClearCodeFaultRecord(&n.synth.faultRecord);
  out->CompileAndInit();
  out->frames.clear();
  out->RunFrames(0, 1, 1);
  EXPECT_EQ(out->frames[0].value, 3.0f);
}

}  // namespace stagetest
