// The signal analyser on a real engine: a poly code of the test's own (its initialisation sets a
// count, every frame outputs the count and raises it) analysed over n frames; the listing, the
// cycle counts, the one-frame minimum, the unlinked input, and code too large for its buffers.
#include <gtest/gtest.h>

#include <string>

#include "audio/primitives/InstSignalAnalyser.h"
#include "catalogue/PrimitiveFactory.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/audio/AudioEngineRig.h"
#include "tests/engine/kit/EngineTestKit.h"

namespace analyser {
using namespace SignalAnalyserPins;

// Initialisation: count = 10; every frame: out0 = count + frame index, count + 1.
const char* const kCountCode =
    "streamin in0; streamout out0; float count = 0; float start = 10; float one = 1;"
    "stage0; movaps xmm0, start; movaps count, xmm0;"
    "stage2; cvtsi2ss xmm1, ecx; shufps xmm1, xmm1, 0; movaps xmm0, count; addps xmm1, xmm0; movaps out0, xmm1;"
    "addps xmm0, one; movaps count, xmm0;";

class SignalAnalyser : public AudioEngineTest {
 protected:
  SignalAnalyser() : AudioEngineTest(ERunMode::Vst2Plugin) {
    analyser = dynamic_cast<CInstSignalAnalyser*>(Adopt(CreatePrimitive(145, synth.get(), root, 40, 10)));
    frames = Adopt(new CTestInst(root));
    frames->AddOut(CT_Int);
    Link(frames, 0, analyser, In::kFrames);
  }
  ~SignalAnalyser() override { synth.reset(); }
  void Feed(const char* className, const std::string& text) {
    auto* code = Adopt(new CTextStream(synth.get(), root, className, text.c_str(), 0, CT_Poly));
    Link(code, 0, analyser, In::kPoly);
  }
  void Run(int n) {
    frames->ints[0] = n;
    analyser->L2R_TriggerId(synth->NextTriggerId(), In::kTrigger);
  }
  FloatArray Values() { return *analyser->R2L_GetFloatArray(0, Out::kValues); }
  FloatArray Cycles() { return *analyser->R2L_GetFloatArray(0, Out::kCycles); }

  CInstSignalAnalyser* analyser = nullptr;
  CTestInst* frames = nullptr;
  MessageBoxRecorder boxes;
};

TEST_F(SignalAnalyser, RunsTheInputsCodeOnAPrivateVoiceFrameByFrame) {
  ASSERT_NE(analyser, nullptr);
  EXPECT_EQ(analyser->R2L_GetString(0, Out::kListing), CString());  // nothing before the first run
  Feed("AnalyserCount", kCountCode);
  Run(5);
  // Lane 0 of the input in each frame: the initialisation ran once, the frame index is i.
  EXPECT_EQ(Values(), (FloatArray{10, 12, 14, 16, 18}));
  ASSERT_EQ(Cycles().size(), 5u);
  for (float c : Cycles()) EXPECT_GT(c, 0.0f);
  const std::string listing = analyser->R2L_GetString(0, Out::kListing).GetString();
  EXPECT_EQ(listing.rfind("***** Init ***** \r\n", 0), 0u) << listing;
  EXPECT_NE(listing.find("\r\n***** Sample Rate ***** \r\n"), std::string::npos);
  EXPECT_NE(listing.find("cvtsi2ss"), std::string::npos) << listing;
  // The triggers brought the outputs: every analysis starts from the initialisation again.
  Run(3);
  EXPECT_EQ(Values(), (FloatArray{10, 12, 14}));
  // Below two frames: one frame.
  for (int n : {0, 1, -7}) {
    Run(n);
    EXPECT_EQ(Values(), FloatArray{10}) << n;
    EXPECT_EQ(Cycles().size(), 1u);
    EXPECT_EQ(analyser->GetFrameCount(), 1);
  }
  EXPECT_TRUE(boxes.Texts().empty());
  // Unlinking forgets the compiled state.
  analyser->DetachLinks();
  EXPECT_FALSE(analyser->IsCompiled());
  EXPECT_EQ(analyser->R2L_GetString(0, Out::kListing), CString());
  analyser->ReattachLinks();
}

TEST_F(SignalAnalyser, AnUnlinkedInputRunsOnlyPrologueAndEpilogue) {
  Run(2);
  const int32_t emptySize = analyser->GetMainCodeSize();
  EXPECT_GT(emptySize, 0);
  EXPECT_EQ(analyser->GetInitCodeSize(), emptySize);
  EXPECT_EQ(Values().size(), 2u);
  Feed("AnalyserCountToo", kCountCode);
  Run(2);
  EXPECT_GT(analyser->GetMainCodeSize(), emptySize);
}

// 31000 three-byte moves: above the 90000-byte mark but inside the buffer, so the message comes
// and the code still runs; 41000 do not fit the buffer: the message comes, nothing is written or
// run, and the value stays as the initialisation left it.
TEST_F(SignalAnalyser, CodeAboveTheMarkIsReportedAndCodeBeyondTheBufferIsNotRun) {
  const std::string head = "streamin in0; streamout out0; float v = 3; float one = 1;";
  std::string body;
  for (int k = 0; k < 31000; ++k) body += "movaps xmm1, xmm2;";
  Feed("AnalyserLarge", head + body + "movaps xmm0, v; movaps out0, xmm0; addps xmm0, one; movaps v, xmm0;");
  Run(3);
  EXPECT_GT(analyser->GetMainCodeSize(), CInstSignalAnalyser::kWarningSize);
  EXPECT_LE(analyser->GetMainCodeSize(), CInstSignalAnalyser::kBufferSize);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{CInstSignalAnalyser::kTooLargeText});
  EXPECT_EQ(Values(), (FloatArray{3, 4, 5}));

  boxes.Clear();
  analyser->GetInputs()[In::kPoly]->DetachLinks();
  std::string more;
  for (int k = 0; k < 41000; ++k) more += "movaps xmm1, xmm2;";
  Feed("AnalyserTooLarge", head + more + "movaps xmm0, v; movaps out0, xmm0; addps xmm0, one; movaps v, xmm0;");
  Run(3);
  EXPECT_GT(analyser->GetMainCodeSize(), CInstSignalAnalyser::kBufferSize);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{CInstSignalAnalyser::kTooLargeText});
  EXPECT_EQ(Values(), (FloatArray{0, 0, 0}));
  const std::string listing = analyser->R2L_GetString(0, Out::kListing).GetString();
  EXPECT_EQ(listing.find("movaps"), std::string::npos);
}

}  // namespace analyser
