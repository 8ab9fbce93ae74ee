// Oscillators and generators on a mono section: each lane fed its own frequency, phase offset
// and sync pattern over many frames and compared with a float model of the documented steps
// (table rows chosen with the same approximate reciprocal); the sine checked against sox.
#include <xmmintrin.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "audio/primitives/InstStreamGenerator.h"
#include "audio/primitives/InstStreamOsc.h"
#include "tests/audio/StreamPrimRig.h"

namespace streamosc {
using namespace streamrig;
using F4 = std::array<float, 4>;

// Runs the compiled code of oscillators, ramp, impulse, counter and array reader and compares each
// lane with values computed here. A feed supplies four lane values per input, the instance under
// test turns them into a signal, and a capture compiles the chain and holds the output. Inputs are
// set before RunFrames, and the scalar model is stepped once for the same frame, so both sides
// keep phase and sync memory in step. The oscillator models are compared exactly, so they must
// keep the same precision and order of operations. The last test only compiles and disassembles
// the code texts.
const uint32_t kTrue = 0xFFFFFFFFu;

// Only the approximate instruction itself will do here: where 1 / x is close to a whole number, as
// for 0.01, an exact division could truncate to the neighbouring table row.
float Rcp(float x) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x))); }
// cvttps2dq / cvtps2dq: out-of-range and NaN give INT_MIN.
int32_t Trunc(float x) { return (x >= -2147483648.0f && x < 2147483648.0f) ? static_cast<int32_t>(x) : INT32_MIN; }
// In the default rounding mode nearbyint takes ties to the even number, as the conversion
// instruction does: 2.5 gives 2 and 3.5 gives 4, where std::round would give 3 and 4.
int32_t Nearest(float x) {
  return (x >= -2147483648.0f && x < 2147483648.0f) ? static_cast<int32_t>(std::nearbyint(x)) : INT32_MIN;
}

// One lane of an oscillator: phase state and sync memory.
struct Phase {
  // Start phase of the next frame in cycles. It stays between -1 and 1, and a negative frequency
  // keeps it at or below 0.
  float ramp = 0;
  // Sync level of the previous frame. It starts false, so a sync that is already true in the first
  // frame counts as an edge.
  bool lastSync = false;
  // Returns the start phase of the frame and advances the state.
  float Step(float f, bool sync) {
    // Only the change from false to true restarts the phase; a sync that is held lets the
    // oscillator run on.
    const bool edge = sync && !lastSync;
    lastSync = sync;
    const float p = edge ? 0.0f : ramp;
    // A frequency of 1 means half a cycle per frame, so 0.3 advances the phase by 0.15.
    const float sum = p + f * 0.5f;
    // The whole part is cut towards zero, not floored: 1.02 becomes 0.02 and -1.02 becomes -0.02.
    // Flooring would give 0.98 for the latter and no longer match the lane with negative
    // frequency.
    ramp = sum - static_cast<float>(Trunc(sum));
    return p;
  }
};

TEST(StreamOsc, SawAndTriangleFollowTheTableChoiceInterpolationAndSyncEdges) {
  const F4 freq{0.0f, 0.3f, 0.01f, -0.05f}, offset{0.0f, 0.1f, 0.25f, -0.3f};
  for (int typeId : {72, 165}) {
    const float* table = typeId == 165 ? GetTriangleTableF(true) : GetSawTableF(true);
    Rig rig;
    CInst* osc = rig.Make(typeId);
    EXPECT_EQ(osc->GetTypeId(), typeId == 72 ? 27 : 165);  // the retired saw ids load as 27
    rig.feed = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 3, false, 4));
    for (int k = 0; k < 3; ++k) rig.Link(rig.feed, k, osc, k);
    CCapture* capture = rig.Adopt(new CCapture(rig.root, CT_Mono));
    rig.Link(osc, 0, capture, 0);
    capture->CompileAndInit();
    ASSERT_TRUE(capture->IsReady());
    Phase phases[4];
    rig.feed->Set(0, freq);
    rig.feed->Set(1, offset);
    for (int frame = 0; frame < 60; ++frame) {
      // Lane 1 pulses at frames 5 and 20; lane 2 turns true at 10 and stays.
      const bool sync[4] = {false, frame == 5 || frame == 20, frame >= 10, frame % 2 == 1};
      // Sync travels as a mask per lane, all bits set or none, not as the number 1.
      rig.feed->Set(2, std::array<uint32_t, 4>{sync[0] ? kTrue : 0, sync[1] ? kTrue : 0, sync[2] ? kTrue : 0,
                                               sync[3] ? kTrue : 0});
      capture->RunFrames(0, 1, 1);
      const F4 got = capture->Last<float>();
      for (int k = 0; k < 4; ++k) {
        const float r = Rcp(freq[k]);
        // Picks a row of 2048 entries from the reciprocal of the frequency. Frequency 0 gives
        // infinity, which the limit turns into row 1023. For -0.05 the reciprocal is about -20; it
        // passes the limit, and the mask wraps it to a row near the end, -20 & 1023 = 1004.
        const int32_t row = (Trunc(r < 1023.0f ? r : 1023.0f) & 1023) << 11;
        const float p = phases[k].Step(freq[k], sync[k]);
        const float pos = (p + offset[k]) * 2048.0f;
        const int32_t n = Nearest(pos);
        // Both indexes are masked within the row, so entry 2047 is paired with entry 0 of the same
        // row and not with the start of the next. Negative positions wrap as well: -1 & 2047 =
        // 2047.
        const float s1 = table[row + (n & 2047)], s2 = table[row + ((n + 1) & 2047)];
        // As n is the nearest entry, n - pos lies between -0.5 and 0.5. Position 10.25 mixes
        // entries 10 and 11 as 0.75 and 0.25, while 10.75 starts from entry 11 and extends the
        // line from 12 through 11 backwards by 0.25. Another form of the same formula could round
        // differently and fail the exact comparison.
        ASSERT_EQ(got[k], s1 + (s1 - s2) * (static_cast<float>(n) - pos)) << typeId << " frame " << frame << " lane " << k;
      }
    }
    EXPECT_EQ(phases[0].ramp, 0.0f);  // frequency 0 stands still
  }
  // The rows the model chose: frequency 0 reads the last row, 0.3 row 3.
  EXPECT_EQ(Trunc(std::min(Rcp(0.3f), 1023.0f)), 3);
}

TEST(StreamOsc, DoubleSawAndTriangleChooseTheRowByExactDivision) {
  const std::array<double, 4> freq{0.0, 0.3, 0.01, -0.05}, offset{0.0, 0.1, 0.25, -0.3};
  for (int typeId : {1149, 1150}) {
    const double* table = typeId == 1150 ? GetTriangleTableD(true) : GetSawTableD(true);
    Rig rig;
    CInst* osc = rig.Make(typeId);
    CFeed* values = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 2, true));
    // The sync input takes 32-bit masks even on the double oscillators, so it can't share the feed
    // of double values.
    CFeed* syncFeed = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 1, false, 1));
    rig.Link(values, 0, osc, 0);
    rig.Link(values, 1, osc, 1);
    rig.Link(syncFeed, 0, osc, 2);
    CCapture* capture = rig.Adopt(new CCapture(rig.root, CT_MonoDouble));
    rig.Link(osc, 0, capture, 0);
    capture->CompileAndInit();
    values->Set(0, freq);
    values->Set(1, offset);
    double ramp[4] = {};
    bool last[4] = {};
    for (int frame = 0; frame < 60; ++frame) {
      const bool sync[4] = {false, frame == 5 || frame == 20, frame >= 10, frame % 2 == 1};
      syncFeed->Set(0, std::array<uint32_t, 4>{0, sync[1] ? kTrue : 0, sync[2] ? kTrue : 0, sync[3] ? kTrue : 0});
      capture->RunFrames(0, 1, 1);
      for (int k = 0; k < 4; ++k) {
        // Dividing by frequency 0 gives infinity, which the next line limits to 1023. For 0.01 the
        // quotient is exactly 100.0 in double precision, so lane 2 can name its row below, which
        // the approximate reciprocal of the float form would not guarantee.
        const double r = 1.0 / freq[k];
        const double limited = r < 1023.0 ? r : 1023.0;
        // The range check comes before the cast because converting an out-of-range double to
        // int32_t is undefined in C++. Here -0.05 gives -20, hence row 1004.
        const int32_t row = ((limited >= -2147483648.0 && limited < 2147483648.0 ? static_cast<int32_t>(limited) : INT32_MIN) & 1023) << 11;
        if (k == 2) {
          EXPECT_EQ(row >> 11, 100);  // 0.01 reads row 100
        }
        const bool edge = sync[k] && !last[k];
        last[k] = sync[k];
        const double p = edge ? 0.0 : ramp[k];
        const double sum = p + freq[k] * 0.5;
        ramp[k] = sum - std::trunc(sum);
        const double pos = (p + offset[k]) * 2048.0;
        const int32_t n = static_cast<int32_t>(std::nearbyint(pos));
        const double s1 = table[row + (n & 2047)], s2 = table[row + ((n + 1) & 2047)];
        ASSERT_EQ(capture->Last<double>()[k], s1 + (s1 - s2) * (static_cast<double>(n) - pos))
            << typeId << " frame " << frame << " lane " << k;
      }
    }
  }
}

TEST(StreamOsc, SineAndCos1ReadTheTableWithoutInterpolation) {
  const float* sine = GetSineTableF();
  const F4 freq{0.0f, 0.02f, 0.3f, -0.01f}, offset{0.25f, 0.0f, 0.0f, 0.5f};
  Rig rig;
  CInst* osc = rig.Make(33);
  rig.feed = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 3, false, 4));
  for (int k = 0; k < 3; ++k) rig.Link(rig.feed, k, osc, k);
  CCapture* capture = rig.Adopt(new CCapture(rig.root, CT_Mono));
  rig.Link(osc, 0, capture, 0);
  capture->CompileAndInit();
  rig.feed->Set(0, freq);
  rig.feed->Set(1, offset);
  Phase phases[4];
  for (int frame = 0; frame < 200; ++frame) {
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      // The offset is added after Step, so it moves the point that is read without building up in
      // the ramp. Sync stays false here; its edges are covered by the double form below.
      const float p = phases[k].Step(freq[k], false) + offset[k];
      const float got = capture->Last<float>()[k];
      ASSERT_EQ(got, sine[Nearest(p * 65536.0f) & 65535]) << frame << " lane " << k;
      // With 65536 entries per cycle the nearest one is at most half an entry away, an error of
      // about pi / 65536 = 0.00005, which fits the tolerance of 0.0001.
      ASSERT_NEAR(got, std::sin(2 * M_PI * p), 1e-4) << frame << " lane " << k;
    }
  }
  EXPECT_EQ(capture->Last<float>()[0], 1.0f);  // offset 0.25 at frequency 0: sine[16384]

  // The double form: the same steps in double precision over "dsine".
  const double* dsine = GetSineTableD();
  Rig drig;
  CInst* dosc = drig.Make(1148);
  CFeed* dvalues = drig.Adopt(new CFeed(drig.synth.get(), drig.root, 2, true));
  CFeed* dsync = drig.Adopt(new CFeed(drig.synth.get(), drig.root, 1, false, 1));
  drig.Link(dvalues, 0, dosc, 0);
  drig.Link(dvalues, 1, dosc, 1);
  drig.Link(dsync, 0, dosc, 2);
  CCapture* dcapture = drig.Adopt(new CCapture(drig.root, CT_MonoDouble));
  drig.Link(dosc, 0, dcapture, 0);
  dcapture->CompileAndInit();
  const std::array<double, 4> dfreq{0.0, 0.02, 0.3, -0.01}, doffset{0.25, 0.0, 0.1, 0.5};
  dvalues->Set(0, dfreq);
  dvalues->Set(1, doffset);
  double dramp[4] = {};
  bool dlast[4] = {};
  for (int frame = 0; frame < 100; ++frame) {
    // Lane 1 gets a pulse of one frame and lane 2 a level that stays on, so each of them restarts
    // once, at frames 30 and 50.
    const bool sync[4] = {false, frame == 30, frame >= 50, false};
    dsync->Set(0, std::array<uint32_t, 4>{0, sync[1] ? kTrue : 0, sync[2] ? kTrue : 0, 0});
    dcapture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      const bool edge = sync[k] && !dlast[k];
      dlast[k] = sync[k];
      const double p = edge ? 0.0 : dramp[k];
      const double sum = p + dfreq[k] * 0.5;
      dramp[k] = sum - std::trunc(sum);
      const int i = static_cast<int>(std::nearbyint((p + doffset[k]) * 65536.0)) & 65535;
      ASSERT_EQ(dcapture->Last<double>()[k], dsine[i]) << "double frame " << frame << " lane " << k;
    }
  }

  Rig cos;
  CCapture* c = cos.Chain(cos.Make(43), 1, false, CT_Mono);
  for (const F4& in : {F4{0.0f, 0.125f, 0.5f, -0.25f}, F4{1.75f, 0.3f, -0.7f, 12.01f}}) {
    cos.feed->Set(0, in);
    c->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      // A cosine is the sine a quarter cycle, 16384 entries, further on. The quarter is added
      // after the mask, so the index can pass the end of the first cycle: -0.25 gives 49152 +
      // 16384 = 65536. The table therefore has to continue for a quarter cycle, up to index 81919.
      EXPECT_EQ(c->Last<float>()[k], sine[(Nearest(in[k] * 65536.0f) & 65535) + 16384]) << in[k];
      EXPECT_NEAR(c->Last<float>()[k], std::cos(2 * M_PI * in[k]), 1e-4) << in[k];
    }
  }
}

// sox's 441 Hz sine against the oscillator at 0.02 (the unit is half the sample rate).
TEST(StreamOsc, SineMatchesSoxAtFourHundredFortyOneHertz) {
  const std::string wav = ::testing::TempDir() + "sox441.wav";
  const std::string command = "sox -n -r 44100 -e floating-point -b 32 " + wav + " synth 1 sine 441";
  ASSERT_EQ(std::system(command.c_str()), 0) << "sox is needed (scripts/packages/audio.txt)";
  std::ifstream file(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Skips the 12 bytes of RIFF header and then walks the chunks, since other chunks may stand
  // between the format and the samples and a fixed data offset would not hold.
  size_t at = 12;
  std::vector<float> reference;
  while (at + 8 <= bytes.size()) {
    uint32_t size;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::string(&bytes[at], 4) == "data") {
      reference.resize(size / 4);
      std::memcpy(reference.data(), &bytes[at + 8], reference.size() * 4);
      break;
    }
    // Each chunk has an 8-byte header, and an odd size is followed by a padding byte that the size
    // leaves out: size 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  ASSERT_EQ(reference.size(), 44100u);
  float peak = 0;
  // The oscillator's sine reaches 1, so it is scaled by the peak of the reference below. The
  // comparison then judges frequency, phase and shape but not gain.
  for (float v : reference) peak = std::max(peak, std::fabs(v));

  Rig rig;
  CCapture* capture = rig.Chain(rig.Make(33), 1, false, CT_Mono);
  rig.feed->Set(0, F4{0.02f, 0.02f, 0.02f, 0.02f});
  // One second of frames, the length sox was asked for, so an error in the frequency adds up over
  // 441 cycles before the mean is taken.
  capture->RunFrames(0, 44100, 1);
  const std::vector<float> ours = capture->Lane<float>(0);
  ASSERT_EQ(ours.size(), reference.size());
  double sum = 0;
  for (size_t k = 0; k < ours.size(); ++k) sum += std::pow(ours[k] * peak - reference[k], 2);
  EXPECT_LT(std::sqrt(sum / static_cast<double>(ours.size())), 1e-3);
}

TEST(StreamGenerator, RampWrapsOncePerFrameAndRestartsOnARisingReset) {
  const F4 freq{2.0f, 3.0f, 0.1f, -0.2f};
  Rig rig;
  CCapture* capture = rig.Chain(rig.Make(32), 2, false, CT_Mono, 2);
  rig.feed->Set(0, freq);
  float cnt[4] = {}, seen3[3] = {};
  bool prev[4] = {};
  for (int frame = 0; frame < 40; ++frame) {
    const bool reset = frame >= 7 && frame < 9;  // lane 2 only
    rig.feed->Set(1, std::array<uint32_t, 4>{0, 0, reset ? kTrue : 0, 0});
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      // Reset is held for frames 7 and 8 but restarts the ramp at 7 only: lane 2 gives 0 there and
      // 0.05 at frame 8.
      const bool r = k == 2 && reset, edge = r && !prev[k];
      prev[k] = r;
      const float p = edge ? 0.0f : cnt[k];
      float c = p + freq[k] * 0.5f;
      // At most one cycle is taken off per frame, and only at the upper end. Frequency 3 adds 1.5
      // and loses 1, so it still climbs by 0.5 per frame; below 0 nothing is added back.
      if (!(c < 1.0f)) c -= 1.0f;
      cnt[k] = c;
      ASSERT_EQ(capture->Last<float>()[k], p) << frame << " lane " << k;
    }
    if (frame < 3) seen3[frame] = capture->Last<float>()[1];
  }
  EXPECT_EQ(capture->Last<float>()[0], 0.0f);  // 2.0: one whole cycle per frame
  EXPECT_EQ(seen3[2], 1.0f);                   // 3.0: 0, 0.5, 1.0 ... never fully wrapped
  // Lane 3 falls by 0.1 per frame and gives about -3.9 in the last of the 40 frames.
  EXPECT_LT(capture->Last<float>()[3], -3.0f);  // negative frequencies never wrap
}

TEST(StreamGenerator, ImpulseOncePerSoundProcess) {
  Rig rig;
  CCapture* capture = rig.Chain(rig.Make(36), 0, false, CT_Mono);
  capture->RunFrames(0, 3, 1);
  EXPECT_EQ(capture->Lane<float>(3), (std::vector<float>{1, 0, 0}));
  capture->CompileAndInit();  // a new sound process starts with its own impulse
  // Drops the three frames of the first run, so that the lane read below holds the second run
  // alone.
  capture->frames.clear();
  capture->RunFrames(0, 2, 1);
  EXPECT_EQ(capture->Lane<float>(0), (std::vector<float>{1, 0}));
}

TEST(StreamGenerator, CounterCountsInComponentMemoryResetsAndStopsAtTwoToThe24) {
  for (bool isDouble : {false, true}) {
    Rig rig;
    CInst* counter = rig.Make(isDouble ? 1144 : 343);
    CCapture* capture = rig.Chain(counter, 0, false, isDouble ? CT_MonoDouble : CT_Mono);
    capture->RunFrames(0, 3, 1);
    std::vector<double> counted;
    if (isDouble) counted = capture->Lane<double>(3);
    else for (float v : capture->Lane<float>(3)) counted.push_back(v);
    // The count is put out before it is raised, so the first frame gives 0.
    EXPECT_EQ(counted, (std::vector<double>{0, 1, 2}));
    counter->L2R_TriggerId(rig.synth->NextTriggerId(), kCounterResetIn);
    capture->RunFrames(0, 1, 1);
    EXPECT_EQ(isDouble ? capture->Last<double>()[0] : capture->Last<float>()[0], 0.0);
    capture->CompileAndInit();  // the count survives a rebuild
    capture->RunFrames(0, 1, 1);
    EXPECT_EQ(isDouble ? capture->Last<double>()[0] : capture->Last<float>()[0], 1.0);
  }
  Rig rig;
  CCapture* capture = rig.Chain(rig.Make(343), 0, false, CT_Mono);
  capture->keepAll = false;
  // In single precision 16777216 + 1 rounds back to 16777216. The run goes past that point; a
  // count that went on would end at 16777220.
  capture->RunFrames(0, (1 << 24) + 5, 1);
  EXPECT_EQ(capture->Last<float>()[0], 16777216.0f);
}

TEST(StreamGenerator, FloatArrayReadMasksTheIndexAndRefillsOnlyWhatArrives) {
  Rig rig;
  CInst* reader = rig.Make(1129);
  auto* source = rig.Adopt(new CTestInst(rig.root));
  source->AddOut(CT_FloatArray);
  source->floatArrays[0] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  rig.Link(source, 0, reader, kArrayIn);
  rig.feed = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 1, false));
  rig.Link(rig.feed, 0, reader, kArrayIndexIn);
  CCapture* capture = rig.Adopt(new CCapture(rig.root, CT_Mono));
  rig.Link(reader, 0, capture, 0);
  capture->CompileAndInit();
  reader->L2R_TriggerId(rig.synth->NextTriggerId(), kArrayIn);
  auto read = [&](F4 index) {
    rig.feed->Set(0, index);
    capture->RunFrames(0, 1, 1);
    return capture->Last<float>();
  };
  // The index is rounded to the nearest even number on a tie, so 2.5 reads entry 2 and 3.5 entry
  // 4, and then masked: 2049 & 2047 = 1.
  EXPECT_EQ(read(F4{3, 2.5f, 3.5f, 2049}), (F4{13, 12, 14, 11}));
  // Masking turns -1 into 2047, the last entry. Entries that the ten values did not reach read as
  // 0.
  EXPECT_EQ(read(F4{-1, 10, 2047, 9}), (F4{0, 0, 0, 19}));
  // A shorter array replaces only its own values; an empty one changes nothing.
  source->floatArrays[0] = {-1, -2};
  reader->L2R_TriggerId(rig.synth->NextTriggerId(), kArrayIn);
  EXPECT_EQ(read(F4{0, 1, 2, 9}), (F4{-1, -2, 12, 19}));
  source->floatArrays[0] = {};
  reader->RefreshLinks();
  EXPECT_EQ(read(F4{0, 1, 2, 9}), (F4{-1, -2, 12, 19}));
}

TEST(StreamOscCode, SixtyFourBitFormsDecodeCleanlyAndTablesAreReachedThroughRax) {
  const std::pair<std::string, std::string> texts[] = {
      {"saw", CInstStreamOscSaw::BuildText("sawtooth")}, {"sawd", CInstStreamOscSawDouble::BuildText("dsawtooth")}, {"tri", CInstStreamOscSaw::BuildText("triangle")},
      {"sine", CInstStreamOscSine::BuildText()},         {"sined", CInstStreamOscSineDouble::BuildText()},         {"cos1", CInstStreamCos1::BuildText()},
      {"ramp", CInstStreamRamp::kCodeText},              {"impulse", CInstStreamImpulse::kCodeText},
      {"counter", CInstStreamCounter::kCodeText},        {"counterd", CInstStreamCounterDouble::kCodeText},
      {"array", CInstStreamFloatArrayRead::kCodeText}};
  for (const auto& [tag, text] : texts) {
    std::unique_ptr<CAsmMem> thirtyTwo(CAsmCompiler::Compile(CString(text.c_str()), 1));
    EXPECT_NE(thirtyTwo, nullptr) << tag << " (32-bit text)";
    std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(CString(text.c_str()), 2));
    ASSERT_NE(block, nullptr) << tag;
    // This address does not fit into 32 bits, so the 64-bit code has to carry it in full. It
    // needn't point to real memory, since the code is disassembled and not run. Binding comes
    // before the copy so that the listing includes the address.
    for (const char* symbol : {"p_counter", "p_buffer"}) block->BindSymbol(symbol, 0x7766554433221100LL);
    std::vector<uint8_t> code(static_cast<size_t>(block->GetStageSize(1)));
    block->CopyStageCode(code.data(), 1);
    const std::string listing = Objdump(code, "streamosc" + tag);
    ASSERT_FALSE(listing.empty()) << tag;
    // Objdump prints this mark for bytes it can't decode as an instruction.
    EXPECT_EQ(listing.find("(bad)"), std::string::npos) << tag << "\n" << listing;
    if (text.find("fld [rax+rsi*4]") != std::string::npos) {
      EXPECT_NE(listing.find("fld    DWORD PTR [rax+rsi*4]"), std::string::npos) << tag << "\n" << listing;
    }
  }
}

}  // namespace streamosc
