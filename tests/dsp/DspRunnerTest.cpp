// The program runner on hand-written assembler text: data layout, start values, the order of
// the stages, the frame index and faults.
#include "dsp/translator/DspProgramRunner.h"

#include <cstring>
#include <vector>
#include <gtest/gtest.h>

#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeFpuUse.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(DspRunner, LaysOutOutputsInputsThenVariablesAfterTheHeader) {
  CDspProgramRunner runner;
  ASSERT_TRUE(runner.LoadAssembler("float v=1.5; streamin a; streamdoubleout y; double w; int k; streamout x;"
                                   "float arr[3]; movaps xmm0,a; movaps x,xmm0;"))
      << runner.Error().GetString();
  EXPECT_EQ(runner.VarOffset("y"), 12608);  // outputs in declaration order
  EXPECT_EQ(runner.VarOffset("x"), 12608 + 32);
  EXPECT_EQ(runner.VarOffset("a"), 12608 + 48);  // then inputs
  EXPECT_EQ(runner.VarOffset("v"), 12608 + 64);  // then the rest in the block's order
  EXPECT_EQ(runner.VarOffset("w"), 12608 + 80);
  EXPECT_EQ(runner.VarOffset("k"), 12608 + 112);
  EXPECT_EQ(runner.VarOffset("arr"), 12608 + 128);
  EXPECT_EQ(runner.VarOffset("missing"), -1);
  EXPECT_GE(runner.Data()->Size(), 12608u + 176u);
  float v[4];
  ASSERT_TRUE(runner.GetFloatLanes("v", v));
  for (float lane : v) EXPECT_EQ(lane, 1.5f);
}

TEST(DspRunner, RunsStageZeroOnceThenStagesOneTwoThreePerFrame) {
  // Each stage appends its digit to trace; stage 0 runs once at load and at every reset.
  CDspProgramRunner runner;
  ASSERT_TRUE(runner.LoadAssembler(
      "int trace, frame;"
      "stage3; mov eax,trace; imul eax,eax,10; add eax,3; mov trace,eax;"
      "stage1; mov eax,trace; imul eax,eax,10; add eax,1; mov trace,eax;"
      "stage0; mov eax,trace; add eax,9; mov trace,eax;"
      "stage2; mov eax,trace; imul eax,eax,10; add eax,2; mov trace,eax; mov frame,ecx;"))
      << runner.Error().GetString();
  int32_t lanes[4];
  ASSERT_TRUE(runner.GetIntLanes("trace", lanes));
  EXPECT_EQ(lanes[0], 9);
  ASSERT_TRUE(runner.RunFrames(1));
  ASSERT_TRUE(runner.GetIntLanes("trace", lanes));
  EXPECT_EQ(lanes[0], 9123);
  ASSERT_TRUE(runner.RunFrames(2));
  ASSERT_TRUE(runner.GetIntLanes("frame", lanes));
  EXPECT_EQ(lanes[0], 2);  // ecx holds the index of the frame being run
  EXPECT_EQ(runner.FrameIndex(), 3);
  ASSERT_TRUE(runner.Reset());
  ASSERT_TRUE(runner.GetIntLanes("trace", lanes));
  EXPECT_EQ(lanes[0], 9);
  EXPECT_EQ(runner.FrameIndex(), 0);
}

// Whether the frame loop must empty the x87 stack after each frame is read from the built code:
// packed arithmetic, comparisons, table reads and the int multiply hold no x87 instruction, the
// logarithms and the power operator do.
TEST(DspRunner, TranslatedCodeTouchesX87OnlyWhereAFunctionComputesThere) {
  struct SCase {
    const char* code;
    bool touches;
  };
  const SCase cases[] = {
      {"streamout y; float p, k; int s; p = p + k; p = p >= 1 ? p - 1 : p; s = s * 1664525 + 1013904223;"
       "y = sin1(p) + float(s) * 4.656612873e-10;",
       false},
      {"streamout y; float a; y = ln(a + 1);", true},
      {"streamout y; float a, b; y = a ^ b;", true},
  };
  for (const SCase& c : cases) {
    CDspProgramRunner runner;
    ASSERT_TRUE(runner.LoadDsp(c.code)) << runner.Error().GetString();
    bool touches = false;
    for (int stage : {1, 2, 3}) {
      const std::vector<uint8_t>& code = runner.Block()->StageBuffer(stage);
      touches = touches || CodeMayTouchX87(code.data(), code.size());
    }
    EXPECT_EQ(touches, c.touches) << c.code;
    ASSERT_TRUE(runner.RunFrames(20)) << runner.Error().GetString();
  }
}

TEST(DspRunner, HeaderIsThatOfANewMonoProcess) {
  CDspProgramRunner runner;
  ASSERT_TRUE(runner.LoadAssembler(
      "int id, mask, pos, gate;"
      "movaps xmm0,_CHANNEL_GLOBAL_ID_OFFSET; movaps id,xmm0;"
      "movaps xmm0,_CHANNEL_MASK_OFFSET; movaps mask,xmm0;"
      "movaps xmm0,_CHANNEL_GATE_OFFSET; movaps gate,xmm0;"
      "mov eax,_FRAME_POS_OFFSET; mov pos,eax;"))
      << runner.Error().GetString();
  ASSERT_TRUE(runner.RunFrames(5));
  int32_t lanes[4];
  ASSERT_TRUE(runner.GetIntLanes("id", lanes));
  for (int32_t lane : lanes) EXPECT_EQ(lane, -1);
  ASSERT_TRUE(runner.GetIntLanes("mask", lanes));
  for (int32_t lane : lanes) EXPECT_EQ(lane, -1);
  ASSERT_TRUE(runner.GetIntLanes("gate", lanes));
  for (int32_t lane : lanes) EXPECT_EQ(lane, 0);
  ASSERT_TRUE(runner.GetIntLanes("pos", lanes));
  EXPECT_EQ(lanes[0], 4);
}

TEST(DspRunner, SetsAndReadsLanesOfEachKind) {
  CDspProgramRunner runner;
  ASSERT_TRUE(runner.LoadAssembler(
      "streamin f; streamdoublein d; int i, b; float fo; double dout; int io, bo; float arr[2];"
      "movaps xmm0,f; addps xmm0,xmm0; movaps fo,xmm0;"
      "movapd xmm0,d[0]; movapd xmm1,d[2]; addpd xmm0,xmm0; addpd xmm1,xmm1; movapd dout[0],xmm0; movapd dout[2],xmm1;"
      "movaps xmm0,i; paddd xmm0,xmm0; movaps io,xmm0;"
      "movaps xmm0,b; xorps xmm0,i; movaps bo,xmm0;"))
      << runner.Error().GetString();
  const float f[4] = {1.5f, -2.0f, 0.25f, 1e30f};
  const double d[4] = {1.0 / 3.0, -1e300, 0.0, 2.5};
  const int32_t i[4] = {1, -7, 1 << 30, 0};
  const bool b[4] = {true, false, true, false};
  ASSERT_TRUE(runner.SetFloatLanes("f", f));
  ASSERT_TRUE(runner.SetDoubleLanes("d", d));
  ASSERT_TRUE(runner.SetIntLanes("i", i));
  ASSERT_TRUE(runner.SetBoolLanes("b", b));
  ASSERT_TRUE(runner.RunFrames());
  float fo[4];
  double dout[4];
  int32_t io[4], bo[4];
  ASSERT_TRUE(runner.GetFloatLanes("fo", fo));
  ASSERT_TRUE(runner.GetDoubleLanes("dout", dout));
  ASSERT_TRUE(runner.GetIntLanes("io", io));
  ASSERT_TRUE(runner.GetIntLanes("bo", bo));
  for (int lane = 0; lane < 4; ++lane) {
    SCOPED_TRACE(lane);
    EXPECT_EQ(fo[lane], f[lane] + f[lane]);
    EXPECT_EQ(dout[lane], d[lane] + d[lane]);
    EXPECT_EQ(io[lane], static_cast<int32_t>(static_cast<uint32_t>(i[lane]) * 2u));
    EXPECT_EQ(bo[lane], (b[lane] ? -1 : 0) ^ i[lane]);
  }
  // A float lane of a double variable, a double lane of a float one, an array and an unknown
  // name are refused.
  EXPECT_FALSE(runner.SetFloatLanes("d", f));
  EXPECT_FALSE(runner.SetDoubleLanes("f", d));
  EXPECT_FALSE(runner.GetDoubleLanes("fo", dout));
  EXPECT_FALSE(runner.SetFloatLanes("arr", f));
  EXPECT_FALSE(runner.GetIntLanes("nothing", io));
}

TEST(DspRunner, FaultStopsTheRunUntilReset) {
  CDspProgramRunner runner;
  twtest::DebugCapture capture;
  ASSERT_TRUE(runner.LoadAssembler("int n; mov eax,n; add eax,1; mov n,eax; cmp eax,3; jne ok; mov eax,0; mov eax,[eax]; ok:"))
      << runner.Error().GetString();
  EXPECT_TRUE(runner.RunFrames(2));
  EXPECT_FALSE(runner.RunFrames(1));
  EXPECT_NE(runner.Error().Find("faulted at byte"), -1) << runner.Error().GetString();
  EXPECT_NE(capture.Text().find("Assembler Exception at 0x"), std::string::npos);
  EXPECT_FALSE(runner.RunFrames(1));
  int32_t n[4];
  ASSERT_TRUE(runner.GetIntLanes("n", n));
  EXPECT_EQ(n[0], 3);
  // A reset starts over with the start values and no recorded fault.
  ASSERT_TRUE(runner.Reset());
  EXPECT_EQ(GetCodeFaultRecord()->faultAddress.load(), 0u);
  EXPECT_TRUE(runner.RunFrames(2));
  ASSERT_TRUE(runner.GetIntLanes("n", n));
  EXPECT_EQ(n[0], 2);
  ClearCodeFaultRecord();
}

TEST(DspRunner, CapturedRunHandsOnLaneZeroOfEachNumberOutputPerFrame) {
  // n counts the frames; x = n, y = n + 1/3 as a double, b a mask output that is not captured.
  // The run faults when n reaches 2600.
  CDspProgramRunner runner;
  twtest::DebugCapture capture;
  ASSERT_TRUE(runner.LoadAssembler(
      "streamout x; streamboolout b; streamdoubleout y; int n; double third=0.33333333333333333;"
      "mov eax,n; add eax,1; mov n,eax; cmp eax,2600; jne ok; mov eax,0; mov eax,[eax]; ok:"
      "movaps xmm1,n; cvtdq2ps xmm0,xmm1; movaps x,xmm0; movaps b,xmm1;"
      "cvtdq2pd xmm0,xmm1; addpd xmm0,third[0]; movapd y[0],xmm0; movapd y[2],xmm0;"))
      << runner.Error().GetString();
  ASSERT_EQ(runner.CapturedOutputs().size(), 2u);
  EXPECT_EQ(runner.CapturedOutputs()[0], "x");
  EXPECT_EQ(runner.CapturedOutputs()[1], "y");
  // More frames than the capture ring has rows, in two calls.
  std::vector<float> lanes(2 * 2600, -1.0f);
  ASSERT_TRUE(runner.RunFramesCaptured(1500, lanes.data())) << runner.Error().GetString();
  ASSERT_TRUE(runner.RunFramesCaptured(1000, lanes.data() + 2 * 1500)) << runner.Error().GetString();
  EXPECT_EQ(runner.FramesRun(), 1000);
  EXPECT_EQ(runner.FrameIndex(), 2500);
  for (int frame = 0; frame < 2500; ++frame) {
    ASSERT_EQ(lanes[2 * frame], static_cast<float>(frame + 1)) << frame;
    ASSERT_EQ(lanes[2 * frame + 1], static_cast<float>(frame + 1 + 0.33333333333333333)) << frame;
  }
  // The fault ends the run: the frames before it are handed on, the rest of the call is dropped.
  EXPECT_FALSE(runner.RunFramesCaptured(200, lanes.data() + 2 * 2500));
  EXPECT_EQ(runner.FramesRun(), 99);
  EXPECT_EQ(lanes[2 * 2598], 2599.0f);
  EXPECT_EQ(lanes[2 * 2599], -1.0f);
  EXPECT_NE(runner.Error().Find("(frame 2599)"), -1) << runner.Error().GetString();
  EXPECT_NE(capture.Text().find("Assembler Exception at 0x"), std::string::npos);
  EXPECT_FALSE(runner.RunFrames(1));
  EXPECT_EQ(runner.FramesRun(), 0);
  ClearCodeFaultRecord();
}

TEST(DspRunner, TextThatDoesNotAssembleIsRefused) {
  CDspProgramRunner runner;
  twtest::DebugCapture capture;
  EXPECT_FALSE(runner.LoadAssembler("movaps xmm0,xmm1; bogus xmm0;"));
  EXPECT_FALSE(runner.IsLoaded());
  EXPECT_NE(runner.Error().Find("ASM Code Error near: bogus"), -1) << runner.Error().GetString();
  // The assembler's own message still reaches the debug output.
  EXPECT_NE(capture.Text().find("ASM Code Error near: bogus"), std::string::npos);
  EXPECT_FALSE(runner.RunFrames(1));
  // A jump to a missing label empties the block; that is refused as well.
  EXPECT_FALSE(runner.LoadAssembler("jmp nowhere;"));
}

}  // namespace
