// Conversion, unpacking, selection, Sin1/Tan1 and the host-value streams on a mono section.
#include <cmath>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "audio/primitives/InstStreamConvert.h"
#include "audio/primitives/InstStreamHostValue.h"
#include "audio/stream/InstStreamVstOutput.h"
#include "engine/component/RuntimeContext.h"
#include "engine/core/PlaybackInfo.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/SynthAudioBinding.h"
#include "tests/audio/StreamPrimRig.h"

namespace streamconvert {
using namespace streamrig;
using F4 = std::array<float, 4>;
using D4 = std::array<double, 4>;

// Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0f, and a NaN
// pattern such as 0x7FC00123 can be written with a payload that no float literal gives.
float Bits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

TEST(StreamConvert, ToDoubleWidensAndUnpackSpreadsLanesOverOutputs) {
  {
    Rig rig;
    CCapture* capture = rig.Chain(rig.Make(520), 1, false, CT_MonoDouble);
    // 0.1f has no exact binary form, so the widened value must be about 0.10000000149, the float's
    // own value, and not the double 0.1. That is why the expectation casts in[k] rather than
    // repeating the literals as doubles.
    const F4 in{0.1f, -std::numeric_limits<float>::infinity(), 3.0f, -0.0f};
    rig.feed->Set(0, in);
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(SameValue(capture->Last<double>()[k], static_cast<double>(in[k]))) << k;
  }
  for (bool isDouble : {false, true}) {
    // A fresh rig per output, so that one capture on one output shows which lane that output
    // carries.
    for (int output = 0; output < 4; ++output) {
      Rig rig;
      CInst* unpack = rig.Make(isDouble ? 1131 : 206);
      rig.feed = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 1, isDouble));
      // The feed's output is retyped to the packed four-channel type before it is linked, which is
      // why this chain is put together by hand and compiled explicitly.
      rig.feed->GetOutputAt(0)->SetDataType(isDouble ? CT_Mono4Double : CT_Mono4);
      rig.Link(rig.feed, 0, unpack, 0);
      CCapture* capture = rig.Adopt(new CCapture(rig.root, isDouble ? CT_MonoDouble : CT_Mono));
      rig.Link(unpack, output, capture, 0);
      capture->CompileAndInit();
      if (isDouble) rig.feed->Set(0, D4{1.5, 2.5, 3.5, 4.5}); else rig.feed->Set(0, F4{1, 2, 3, 4});
      capture->RunFrames(0, 1, 1);
      const double lane0 = isDouble ? capture->Last<double>()[0] : capture->Last<float>()[0];
      // Output k must carry input lane k in its lane 0. For output 2 the float feed gives 3 = 2 +
      // 1.0 and the double feed gives 3.5 = 2 + 1.5.
      EXPECT_EQ(lane0, output + (isDouble ? 1.5 : 1.0)) << isDouble << " output " << output;
    }
  }
}

TEST(StreamSelect, NonZeroLanesPickTheSecondInputBitForBit) {
  // b[0] is a quiet NaN with a payload. It compares unequal to itself, so the checks below compare
  // bytes; an ordinary equality would reject even a correct copy.
  const F4 a{1, 2, 3, 4}, b{Bits(0x7FC00123u), -0.0f, 7, 8};
  // Condition lanes: all ones (a NaN), 0.0, the float 1.0, -0.0 (equal to zero).
  const std::array<uint32_t, 4> condition{0xFFFFFFFFu, 0u, 0x3F800000u, 0x80000000u};
  // The condition is tested as a number, not by its sign bit. Lane 2 (1.0, sign clear) picks b and
  // lane 3 (-0.0, sign set) picks a; a selection by the top bit would get both of these lanes the
  // wrong way round.
  const bool picksB[4] = {true, false, true, false};
  for (bool isDouble : {false, true}) {
    Rig rig;
    CInst* select = rig.Make(isDouble ? 1140 : 1139);
    CFeed* values = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 2, isDouble));
    // The condition comes from a feed of its own that stays 32 bits wide in the double case too,
    // so one mask lane steers one 64-bit value.
    CFeed* mask = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 1, false, 1));
    rig.Link(values, 0, select, 0);
    rig.Link(values, 1, select, 1);
    // Input 0 is the value for a zero condition, input 1 the value for a non-zero one, and input 2
    // the condition itself.
    rig.Link(mask, 0, select, 2);
    CCapture* capture = rig.Adopt(new CCapture(rig.root, isDouble ? CT_MonoDouble : CT_Mono));
    rig.Link(select, 0, capture, 0);
    capture->CompileAndInit();
    mask->Set(0, condition);
    D4 da, db;
    // The float values are widened once, and the results are later compared with these same
    // doubles, so whatever widening does to the NaN cannot upset the byte comparison.
    for (int k = 0; k < 4; ++k) da[k] = a[k], db[k] = b[k];
    if (isDouble) {
      values->Set(0, da);
      values->Set(1, db);
    } else {
      values->Set(0, a);
      values->Set(1, b);
    }
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      if (isDouble) {
        const double want = picksB[k] ? db[k] : da[k];
        const double got = capture->Last<double>()[k];
        EXPECT_EQ(std::memcmp(&got, &want, 8), 0) << "double lane " << k;
      } else {
        const float want = picksB[k] ? b[k] : a[k];
        const float got = capture->Last<float>()[k];
        EXPECT_EQ(std::memcmp(&got, &want, 4), 0) << "lane " << k;
      }
    }
  }
}

TEST(StreamTrig, Sin1AndTan1ThroughTheTables) {
  const float* sine = GetSineTableF();
  const double* dsine = GetSineTableD();
  // Phases count in cycles. 1.25 must wrap to the same table entry as 0.25, and -0.25 must wrap
  // upwards to three quarters of a cycle.
  const F4 phases{0.25f, 1.25f, -0.25f, 0.1f};
  for (bool isDouble : {false, true}) {
    Rig rig;
    CCapture* capture = rig.Chain(rig.Make(isDouble ? 1145 : 42), 1, isDouble, isDouble ? CT_MonoDouble : CT_Mono);
    if (isDouble) rig.feed->Set(0, D4{0.25, 1.25, -0.25, 0.1}); else rig.feed->Set(0, phases);
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      // One cycle is 65536 table steps, and the mask wraps negative indices as well: 1.25 gives
      // 81920 & 65535 = 16384, and -0.25 gives -16384 & 65535 = 49152. 0.1 gives 6553.6, which
      // rounds to entry 6554.
      const int i = static_cast<int>(std::nearbyint(isDouble ? std::array<double, 4>{0.25, 1.25, -0.25, 0.1}[k] * 65536.0
                                                             : phases[k] * 65536.0f)) & 65535;
      const double got = isDouble ? capture->Last<double>()[k] : capture->Last<float>()[k];
      // Exact equality holds because the primitive returns the nearest table entry; interpolating
      // between entries would fail on the 0.1 lane.
      EXPECT_EQ(got, isDouble ? dsine[i] : sine[i]) << k;
    }
    // A check that does not depend on the index formula above: three quarters of a cycle is the
    // sine's minimum.
    EXPECT_EQ(isDouble ? capture->Last<double>()[2] : capture->Last<float>()[2], -1.0);
  }
  {
    // The double Cos1 reads "dcosine", a quarter cycle into the double sine table.
    Rig rig;
    CCapture* capture = rig.Chain(rig.Make(1146), 1, true, CT_MonoDouble);
    rig.feed->Set(0, D4{0.0, 0.25, 0.5, 0.3});
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      const double x = std::array<double, 4>{0.0, 0.25, 0.5, 0.3}[k];
      // The wrap comes before the quarter-cycle offset, so the highest index is 65535 + 16384 =
      // 81919 and the table has to extend a quarter cycle past its full one. For x = 0.5 the entry
      // is 32768 + 16384 = 49152.
      EXPECT_EQ(capture->Last<double>()[k], dsine[(static_cast<int>(std::nearbyint(x * 65536.0)) & 65535) + 16384]) << x;
      // The tolerance covers the rounding of the phase: half a table step is about 4.8e-5 radians,
      // and the cosine changes by no more than that.
      EXPECT_NEAR(capture->Last<double>()[k], std::cos(2 * M_PI * x), 1e-4) << x;
    }
  }
  for (bool isDouble : {false, true}) {
    Rig rig;
    CCapture* capture = rig.Chain(rig.Make(isDouble ? 1147 : 44), 1, isDouble, isDouble ? CT_MonoDouble : CT_Mono);
    if (isDouble) rig.feed->Set(0, D4{0.125, 0.25, 0.0, -0.1}); else rig.feed->Set(0, F4{0.125f, 0.25f, 0.0f, -0.1f});
    capture->RunFrames(0, 1, 1);
    const double t0 = isDouble ? capture->Last<double>()[0] : capture->Last<float>()[0];
    const double t1 = isDouble ? capture->Last<double>()[1] : capture->Last<float>()[1];
    const double t3 = isDouble ? capture->Last<double>()[3] : capture->Last<float>()[3];
    // An eighth of a cycle falls exactly on entry 8192, where sine and cosine are equal, so this
    // bound can be far tighter than the one for lane 3.
    EXPECT_NEAR(t0, 1.0, 1e-6) << isDouble;
    EXPECT_GT(std::fabs(t1), 1e4) << isDouble;  // a quarter cycle divides by the cosine's zero entry
    // -0.1 cycle is -0.2 pi radians. It is 6553.6 steps and rounds to 6554; the 0.4 step of error,
    // magnified by the slope of the tangent, comes to about 6e-5.
    EXPECT_NEAR(t3, std::tan(-0.2 * M_PI), 1e-4) << isDouble;
  }
}

TEST(StreamHostValue, PlaybackCellsInEveryLaneAndPlayingAsAMask) {
  // The playback cells are shared by the whole process, so the test resets them before use and
  // again at its end to keep its values out of other tests.
  ResetPlaybackInfo();
  SetPlaybackTempo(120.0);
  SetPlaybackTimeSigNumerator(3.0);
  SetPlaybackTimeSigDenominator(8.0);
  SetPlaybackBarStart(12.5);
  // The play position is each engine's own: the process-wide cell is not what the streams read.
  SetPlaybackPpqPosition(0.75);
  SetPlaybackPlaying(true);
  struct Row {
    int typeId, output;
    bool isDouble;
    double want;
  };
  // One component may offer two cells: type 469 gives the numerator 3 on output 0 and the
  // denominator 8 on output 1. One third is not exact in binary, so the float row expects the
  // value narrowed to float while the double row expects full precision.
  for (const Row row : {Row{470, 0, false, 120}, Row{1156, 0, true, 120}, Row{469, 0, false, 3}, Row{469, 1, false, 8},
                        Row{1155, 1, true, 8}, Row{468, 0, false, 12.5}, Row{1154, 0, true, 12.5},
                        Row{467, 0, false, static_cast<float>(1.0 / 3.0)}, Row{1153, 0, true, 1.0 / 3.0}}) {
    Rig rig;
    // This differs on purpose from the 0.75 in the process-wide cell, so a stream that read the
    // shared position would fail the rows that want one third.
    rig.synth->GetRuntimeContext()->SetPlayPosition(1.0 / 3.0);
    CInst* source = rig.Make(row.typeId);
    CCapture* capture = rig.Adopt(new CCapture(rig.root, row.isDouble ? CT_MonoDouble : CT_Mono));
    rig.Link(source, row.output, capture, 0);
    capture->CompileAndInit();
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      // Widening a float to double is exact, so one comparison in double serves both widths
      // without a tolerance.
      const double got = row.isDouble ? capture->Last<double>()[k] : capture->Last<float>()[k];
      EXPECT_EQ(got, row.want) << row.typeId << " lane " << k;
    }
    // The same value must also come back through the message-side float query, not just through
    // the compiled stream.
    if (row.typeId == 467) {
      EXPECT_EQ(source->R2L_GetFloat(rig.synth->NextTriggerId(), 0), static_cast<float>(1.0 / 3.0));
    }
  }
  Rig rig;
  CCapture* capture = rig.Adopt(new CCapture(rig.root, CT_MonoBoolean));
  rig.Link(rig.Make(1142), 0, capture, 0);
  capture->CompileAndInit();
  capture->RunFrames(0, 1, 1);
  EXPECT_EQ(capture->Last<uint32_t>(), (std::array<uint32_t, 4>{~0u, ~0u, ~0u, ~0u}));
  // The flag is changed without recompiling. The second run therefore shows that the compiled code
  // reads the cell as it runs and has no value built in.
  SetPlaybackPlaying(false);
  capture->RunFrames(0, 1, 1);
  EXPECT_EQ(capture->Last<uint32_t>(), (std::array<uint32_t, 4>{0, 0, 0, 0}));
  ResetPlaybackInfo();
}

// Each engine's sample position follows its own active process; none: 0.
TEST(StreamHostValue, SamplePositionFollowsItsOwnEngine) {
  // Both engines live through the whole test, so state shared between them would show.
  Rig a, b;
  float seen[2] = {-1, -1};
  Rig* rigs[2] = {&a, &b};
  for (int e = 0; e < 2; ++e) {
    CInst* pos = rigs[e]->Make(180);
    // The output has to be attached first, because the next line fetches it from the engine to
    // link the position to it.
    ASSERT_TRUE(rigs[e]->synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
    auto* out = dynamic_cast<CInst*>(rigs[e]->synth->GetAudio().GetVstOutput());
    rigs[e]->Link(pos, 0, out, 0);
    if (e == 0) {
      // Before any sound process the cell reads the zero float.
      CCapture* capture = rigs[e]->Adopt(new CCapture(rigs[e]->root, CT_Mono));
      rigs[e]->Link(pos, 0, capture, 0);
      capture->CompileAndInit();
      capture->RunFrames(0, 1, 1);
      EXPECT_EQ(capture->Last<float>()[0], 0.0f);
    }
    rigs[e]->synth->CompileAndInitStreams();
    // Set after the streams are compiled. Both engines get their host time before either processes
    // a block, so with a shared position both would report 5000.
    rigs[e]->synth->GetAudio().GetActiveAudioOutput()->SetHostTime(e == 0 ? 100 : 5000, 0.0);
  }
  for (int e = 0; e < 2; ++e) {
    // Filled with -1, a value neither engine should deliver, so that a block which writes nothing
    // is noticed.
    std::vector<float> buffer(4, -1.0f);
    float* channels[] = {buffer.data()};
    rigs[e]->synth->GetAudio().ProcessVstBlock(nullptr, channels, 0, 4, true);
    // The first frame of the block carries the position given to SetHostTime, 100 or 5000.
    seen[e] = buffer[0];
  }
  EXPECT_EQ(seen[0], 100.0f);
  EXPECT_EQ(seen[1], 5000.0f);
}

TEST(StreamConvertCode, SixtyFourBitFormsDecodeCleanly) {
  const std::pair<std::string, std::string> texts[] = {
      {"todouble", CInstStreamToDouble::BuildText()},   {"unpack", CInstStreamUnpack::BuildText()},
      {"unpackd", CInstStreamUnpackDouble::BuildText()}, {"select", CInstStreamSelect::BuildText()},
      {"selectd", CInstStreamSelectDouble::BuildText()}, {"sin1", CInstStreamSin1::BuildText()},
      {"sin1d", CInstStreamSin1Double::BuildText()},    {"cos1d", CInstStreamCos1Double::BuildText()},     {"tan1", CInstStreamTan1::BuildText()},
      {"tan1d", CInstStreamTan1Double::BuildText()},     {"host", CInstStreamHostValue::Text(false, false)},
      {"host2", CInstStreamHostValue::Text(false, true)}, {"hostd", CInstStreamHostValue::Text(true, false)},
      {"hostd2", CInstStreamHostValue::Text(true, true)}, {"samplepos", CInstStreamSamplePos::Text(false)},
      {"sampleposd", CInstStreamSamplePos::Text(true)}};
  // With argument 1 a text has to assemble and no more; with argument 2 its code is also extracted
  // and disassembled.
  for (const auto& [tag, text] : texts) {
    EXPECT_NE(std::unique_ptr<CAsmMem>(CAsmCompiler::Compile(CString(text.c_str()), 1)), nullptr) << tag;
    std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(CString(text.c_str()), 2));
    ASSERT_NE(block, nullptr) << tag;
    // The names are bound on every block, whichever of them its text uses. The value has bits set
    // above the lower 32, so the decoded code holds a full-width address.
    for (const char* symbol : {"p_address", "p_addressNum", "p_addressDen", "p_sampleIndexAddress"})
      block->BindSymbol(symbol, 0x4433221100FFEE00LL);
    std::vector<uint8_t> code(static_cast<size_t>(block->GetStageSize(1)));
    block->CopyStageCode(code.data(), 1);
    const std::string listing = Objdump(code, "streamconvert" + tag);
    // An empty listing would pass the search for "(bad)" below, so a disassembly that produced
    // nothing has to stop the test here.
    ASSERT_FALSE(listing.empty()) << tag;
    EXPECT_EQ(listing.find("(bad)"), std::string::npos) << tag << "\n" << listing;
  }
}

}  // namespace streamconvert
