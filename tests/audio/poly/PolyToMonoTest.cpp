// The poly-to-mono ends: their fold code run on voice processes filled by the test (results
// computed here in C++), the empty section, hop masks, the selected process, and two ends on
// one section calling its code once per frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeRunner.h"
#include "asm/run/SnippetCache.h"
#include "tests/audio/AudioEngineRig.h"
#include "audio/poly/InstStreamMonoToPoly.h"
#include "audio/poly/InstStreamPolyToMonoBase.h"
#include "audio/stream/InstStreamVstOutput.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/Symbols303To1199.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/base/ExecutableMemory.h"

namespace polytomono {

using Lanes = std::vector<float>;

// A poly stream component of the test's own, built from a text.
class CPolyCode : public CTextStream {
 public:
  // The inputs count follows the streamin lines of the text: kCounter declares one and takes the
  // default, kCopy declares two and passes 2.
  CPolyCode(CSynth* synth, CInstCustom* parent, const char* className, const char* text, int inputs = 1)
      : CTextStream(synth, parent, className, text, inputs, CT_Poly) {}
};

// RunEnd compiles an end's code a second time, apart from the engine's own program, so a fold can
// be run on hand-filled voice data without processing a host block.
class PolyToMono : public AudioEngineTest {
 protected:
  PolyToMono() : AudioEngineTest(ERunMode::Vst2Plugin) {}
  // The engine goes first: its components still point at the fixture's members.
  ~PolyToMono() override { synth.reset(); }
  // Looked up on each call because some tests replace the engine. The cast gives null while no
  // output is attached, which Section relies on.
  CInst* Output() { return dynamic_cast<CInst*>(synth->GetAudio().GetVstOutput()); }
  // Lays the end out in a mono process of its own, compiles its code alone and runs one frame.
  Lanes RunEnd(CInstStreamPolyToMonoBase* end, int32_t frame = 0) {
    // Allocation starts behind the header and moves offset forward, so its final value is the data
    // size the process is created with. Allocating must therefore come first.
    int32_t offset = SoundDataHeader::kSize;
    end->R2L_AllocateOffsets(end->NewTriggerId(), &offset, 0);
    mono = std::make_unique<CMonoSoundProcess>(synth.get(), offset, false);
    end->R2L_InitData(end->NewTriggerId(), mono.get(), 0);
    std::vector<uint8_t> code(4096);
    // size is the write position throughout: snippet 0 first, then the end's code, which advances
    // size itself, then snippet 1. All of it together must fit into the 4096 bytes.
    int32_t size = CopyStandardSnippetCode(0, code.data(), 1);
    end->R2L_Compile(end->NewTriggerId(), 2, code.data(), &size, 0);
    size += CopyStandardSnippetCode(1, code.data() + size, 1);
    ExecutableMemory program;
    EXPECT_TRUE(program.Load(code.data(), static_cast<size_t>(size)));
    EXPECT_TRUE(CallGeneratedCode(program.Code(), static_cast<uint32_t>(size), frame, mono->GetData()));
    Lanes out(4);
    // Output 0 is one float for each of the four lanes, 16 bytes.
    std::memcpy(out.data(), mono->GetData() + end->R2L_GetOffset(0, 0), 16);
    return out;
  }
  // A section whose voice frequency output feeds the end; the end feeds the host output.
  template <class End>
  End* Section(int typeId) {
    // Attaches an output just once per engine. The checks in this helper are EXPECT, since gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    if (!Output()) {
      EXPECT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
    }
    head = Adopt(new CInstVoicesToPoly(610, synth.get(), root, 10, 10));
    End* end = Adopt(new End(typeId, synth.get(), root, 40, 10));
    Link(head, VoicesToPolyPins::Out::kFrequency, end, 0);
    Link(end, 0, Output(), 0);
    // The links must be in place before this call; afterwards the end has to know the head whose
    // section feeds it.
    synth->CompileAndInitStreams();
    EXPECT_EQ(end->GetSection(), head);
    return end;
  }
  // Two processes: (1, 2, 9, -9) with lanes 2 and 3 masked off, and (3, 0, 0, 0) all on.
  void FillTwoProcesses() {
    // Voices 1 to 4 fill the lanes of the first process, and voice 5 opens a second one. The
    // notices come first because a new voice writes its own frequency, which would overwrite the
    // test values below.
    for (int v = 1; v <= 5; ++v) head->L2R_VoiceNew(0, v, 60, 100, 0, nullptr, 0);
    const auto& active = head->Processes().Active();
    ASSERT_EQ(active.size(), 2u);
    // The masked 9 and -9 would show up as a wrong maximum or minimum if a fold read them. In a
    // sum over all lanes they cancel, so only the per-lane sum of type 1173 reveals such a leak.
    const float values[2][4] = {{1, 2, 9, -9}, {3, 0, 0, 0}};
    const uint32_t masks[2][4] = {{~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, ~0u}};
    for (int p = 0; p < 2; ++p) {
      std::memcpy(active[p]->GetData() + PolyVoiceData::kFrequency, values[p], 16);
      std::memcpy(active[p]->GetData() + SoundDataHeader::kChannelMask, masks[p], 16);
    }
  }

  // Holds the data of the latest run; each new run replaces it.
  std::unique_ptr<CMonoSoundProcess> mono;
  CInstVoicesToPoly* head = nullptr;
};

TEST_F(PolyToMono, FoldsOverProcessesAndLanesIgnoringMaskedLanes) {
  // Expected values computed here from the two processes' masked lanes.
  const float v[2][4] = {{1, 2, 0, 0}, {3, 0, 0, 0}};
  const bool on[2][4] = {{true, true, false, false}, {true, true, true, true}};
  Lanes sum(4, 0.0f), max(4, -INFINITY), min(4, INFINITY);
  // Lane 0 gives sum 3 + 1 = 4, maximum 3, minimum 1; lane 1 gives 0 + 2 = 2, 2 and 0. Lanes 2 and
  // 3 take part in the second process only and end at 0. These small whole numbers add exactly in
  // floats, so the order of the processes cannot change the result.
  for (int p = 1; p >= 0; --p)
    for (int k = 0; k < 4; ++k) {
      if (!on[p][k]) continue;
      sum[k] += v[p][k];
      max[k] = std::max(max[k], v[p][k]);
      min[k] = std::min(min[k], v[p][k]);
    }
  // One total over the lanes: (4 + 0) + (2 + 0) = 6.
  const float plainSum = (sum[0] + sum[2]) + (sum[1] + sum[3]);
  struct Row {
    int type;
    Lanes expected;
  };
  // Types 1173, 1175 and 1174 keep a result per lane, while 8, 1113 and 1112 repeat one result in
  // all four lanes: 6, 3 and 0.
  const Row rows[] = {
      {1173, sum},
      {8, Lanes(4, plainSum)},
      {1175, max},
      {1113, Lanes(4, *std::max_element(max.begin(), max.end()))},
      {1174, min},
      {1112, Lanes(4, *std::min_element(min.begin(), min.end()))},
  };
  // Pins the model itself to numbers worked out by hand, so a slip in the loop above cannot pass
  // unnoticed.
  ASSERT_EQ(sum, (Lanes{4, 2, 0, 0}));
  for (const Row& row : rows) {
    // Every row gets its own engine. Replacing it makes pointers into the old one stale, so root
    // is fetched again here, and Section sets head anew.
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
    CInstStreamPolyToMonoBase* end = nullptr;
    // Each class serves two type ids, and the template argument has to be known at compile time,
    // hence the branches instead of a table entry.
    if (row.type == 8 || row.type == 1173) end = Section<CInstStreamPolyToMono>(row.type);
    if (row.type == 1113 || row.type == 1175) end = Section<CInstStreamPolyToMonoMax>(row.type);
    if (row.type == 1112 || row.type == 1174) end = Section<CInstStreamPolyToMonoMin>(row.type);
    FillTwoProcesses();
    EXPECT_EQ(RunEnd(end), row.expected) << "type " << row.type;
  }
}

TEST_F(PolyToMono, WithoutVoicesTheFoldsGiveTheirEmptyValues) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    CInstStreamPolyToMonoBase* end;
    float expected;
  };
  // With no process to visit, a fold returns its starting value: 0 for the sum, minus infinity for
  // the maximum, plus infinity for the minimum. The selective end gives 0.
  const Row rows[] = {
      {Adopt(new CInstStreamPolyToMono(8, synth.get(), root, 0, 0)), 0.0f},
      {Adopt(new CInstStreamPolyToMonoMax(1113, synth.get(), root, 0, 0)), -inf},
      {Adopt(new CInstStreamPolyToMonoMin(1174, synth.get(), root, 0, 0)), inf},
      {Adopt(new CInstStreamPolyToMonoSelective(1177, synth.get(), root, 0, 0)), 0.0f},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.end->R2L_GetString(0, 0), CString("No compiled yet"));
    // Inputs without links: offset 0 is usable here, the header's first lanes.
    EXPECT_EQ(RunEnd(row.end), Lanes(4, row.expected));
  }
}

TEST_F(PolyToMono, HopMaskFromTheHopInput) {
  struct Row {
    int hop, mask;
  };
  // Each row fits the largest 2^n - 1 that is not above the hop, and 0 for negative hops. For
  // example, 4 gives 3 because 7 is already too large, and 5000 gives 4095 because 8191 is.
  for (Row row : {Row{3, 3}, Row{1, 1}, Row{0, 0}, Row{-2, 0}, Row{4, 3}, Row{5000, 4095}, Row{4096, 4095}})
    EXPECT_EQ(CInstStreamPolyToMonoHop::HopMask(row.hop), row.mask) << row.hop;
}

TEST_F(PolyToMono, SelectivePicksOneProcessByRoundedSelect) {
  // Three processes whose first lanes hold 10, 20 and 30.
  auto* end = Section<CInstStreamPolyToMonoSelective>(1177);
  // Nine voices at four lanes per process make three processes: 4 + 4 + 1.
  for (int v = 1; v <= 9; ++v) head->L2R_VoiceNew(0, v, 60, 100, 0, nullptr, 0);
  const auto& active = head->Processes().Active();
  ASSERT_EQ(active.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    const float lanes[4] = {10.0f * static_cast<float>(p + 1), 1, 1, 1};
    std::memcpy(active[p]->GetData() + PolyVoiceData::kFrequency, lanes, 16);
  }
  // The select value lives at a mono offset the test picks: a spare header slot.
  struct Row {
    float select, expected;
  };
  // 1.6 rounds to index 2, the third process, and -0.4 rounds to 0, the first. An index of -1,
  // NaN, or 3, one past the last process, selects nothing and gives 0.
  for (Row row : {Row{1.6f, 30}, Row{-0.4f, 10}, Row{-1.0f, 0}, Row{NAN, 0}, Row{3.0f, 0}}) {
    // The address must be set before R2L_Compile puts it into the code.
    end->GetCode()->SetVarAddress("inSelect", 0x1200);
    Lanes out;
    {
      int32_t offset = SoundDataHeader::kSize;
      end->R2L_AllocateOffsets(end->NewTriggerId(), &offset, 0);
      // RunEnd cannot be used here: it creates the process and runs the code in one go, leaving no
      // moment to write the select value in between.
      mono = std::make_unique<CMonoSoundProcess>(synth.get(), offset, false);
      const float select[4] = {row.select, 0, 0, 0};
      std::memcpy(mono->GetData() + 0x1200, select, 16);
      std::vector<uint8_t> code(4096);
      int32_t size = CopyStandardSnippetCode(0, code.data(), 1);
      end->R2L_Compile(end->NewTriggerId(), 2, code.data(), &size, 0);
      size += CopyStandardSnippetCode(1, code.data() + size, 1);
      ExecutableMemory program;
      ASSERT_TRUE(program.Load(code.data(), static_cast<size_t>(size)));
      ASSERT_TRUE(CallGeneratedCode(program.Code(), static_cast<uint32_t>(size), 0, mono->GetData()));
      out.resize(4);
      std::memcpy(out.data(), mono->GetData() + end->R2L_GetOffset(0, 0), 16);
    }
    EXPECT_EQ(out[0], row.expected) << row.select;
  }
}

TEST_F(PolyToMono, TwoEndsOnOneSectionRunItOncePerFrame) {
  // The section counts its frames; both ends show the count of voice 1 through the host output.
  const char* const kCounter =
      "streamin in0; streamout out0; float runs = 0; float one = 1;"
      "stage2; movaps xmm0, runs; addps xmm0, one; movaps runs, xmm0; movaps out0, xmm0;";
  // Two attachments, for the links to inputs 0 and 1 of the output below.
  for (int c = 0; c < 2; ++c) ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  head = Adopt(new CInstVoicesToPoly(610, synth.get(), root, 10, 10));
  auto* counter = Adopt(new CPolyCode(synth.get(), root, "PolyFrameCounter", kCounter));
  auto* left = Adopt(new CInstStreamPolyToMono(8, synth.get(), root, 40, 10));
  auto* right = Adopt(new CInstStreamPolyToMono(8, synth.get(), root, 40, 20));
  // kCounter never reads in0; this link only ties the counter to the head's section.
  Link(head, VoicesToPolyPins::Out::kPitch, counter, 0);
  Link(counter, 0, left, 0);
  Link(counter, 0, right, 0);
  Link(left, 0, Output(), 0);
  Link(right, 0, Output(), 1);
  synth->CompileAndInitStreams();
  ASSERT_EQ(head->EndPoints().size(), 2u);
  // One voice uses lane 0. The counter's packed add counts in the idle lanes too, but the fold
  // skips them; otherwise the first frame would show 4 instead of 1.
  head->L2R_VoiceNew(0, 1, 60, 100, 0, nullptr, 0);
  // Filled with -1, which the count never reaches, so a sample that was not written stands out.
  std::vector<float> l(3, -1.0f), r(3, -1.0f);
  float* outs[2] = {l.data(), r.data()};
  synth->GetAudio().ProcessVstBlock(nullptr, outs, 0, 3, true);
  // If each end ran the section's code for itself, the count would rise by two per frame and the
  // channels would differ.
  EXPECT_EQ(l, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(r, (std::vector<float>{1, 2, 3}));
  // Find gives -1 when the text is absent, so this checks that the end now reports a code size.
  EXPECT_NE(left->R2L_GetString(0, 0).Find("Code Size="), -1);
}

TEST_F(PolyToMono, MonoValueReachesEveryVoiceFromTheNextFrame) {
  // Host input (5, 6, ...) -> mono-to-poly -> a voice copy that also reads the head -> end -> out.
  const char* const kCopy = "streamin in0; streamin in1; streamout out0; movaps xmm0, in0; movaps out0, xmm0;";
  ASSERT_TRUE(synth->AttachVstAudioInput(SVstChannelLink{}, "In"));
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  CInst* input = dynamic_cast<CInst*>(synth->GetAudio().GetVstInput());
  head = Adopt(new CInstVoicesToPoly(610, synth.get(), root, 10, 10));
  auto* toPoly = Adopt(new CInstStreamMonoToPoly(1167, synth.get(), root, 10, 30));
  auto* copy = Adopt(new CPolyCode(synth.get(), root, "PolyCopyFirst", kCopy, 2));
  auto* end = Adopt(new CInstStreamPolyToMono(1173, synth.get(), root, 40, 10));
  Link(input, 0, toPoly, 0);
  Link(toPoly, 0, copy, 0);
  // The copy ignores in1; the link is what puts it into the head's section.
  Link(head, VoicesToPolyPins::Out::kPitch, copy, 1);
  Link(copy, 0, end, 0);
  Link(end, 0, Output(), 0);
  synth->CompileAndInitStreams();
  ASSERT_EQ(head->EndPoints().size(), 1u);
  head->L2R_VoiceNew(0, 1, 60, 100, 0, nullptr, 0);
  CPolySoundProcess* voices = head->Processes().Active()[0];
  std::vector<float> in{5, 6}, out(2);
  float* ins[1] = {in.data()};
  float* outs[1] = {out.data()};
  // Reads the copy's output straight from the voice's data, so the four lanes are seen before the
  // fold.
  auto value = [&] {
    Lanes lanes(4);
    std::memcpy(lanes.data(), voices->GetData() + copy->GetOutputOffsets()[0], 16);
    return lanes;
  };
  // The block is processed one frame per call so that the lanes can be inspected in between. In
  // this frame the host's 5 has not reached the voices yet.
  synth->GetAudio().ProcessVstBlock(ins, outs, 0, 1, true);
  EXPECT_EQ(value(), (Lanes{1, 2, 3, 4}));
  // The host input is 6 now, but the voices show the 5 of the frame before. With a single voice,
  // the sum in lane 0 is that same 5.
  synth->GetAudio().ProcessVstBlock(ins, outs, 1, 1, true);
  EXPECT_EQ(value(), (Lanes{5, 5, 5, 5}));
  EXPECT_EQ(out[1], 5.0f);
}

// The sum's x86_64 code as GNU objdump reads it: the entry loaded through the cell's address, the
// data table at an 8-byte stride, loop state kept across the call, no register above rdi.
TEST(PolyToMonoCode, SixtyFourBitFormAsObjdumpReadsIt) {
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(PolyToMonoCodeText("CInstStreamPolyToMono"), 2));
  ASSERT_NE(block, nullptr);
  // The code is only disassembled, never run, so these addresses need not point at memory. They
  // are too large for 32 bits, which forces the full 64-bit moves looked for below. Binding comes
  // before the copy, so that the copied bytes contain them.
  ASSERT_TRUE(block->BindSymbol("p_codeMem", 0x1111111111111110LL));
  ASSERT_TRUE(block->BindSymbol("p_dataMems", 0x1111111111111120LL));
  ASSERT_TRUE(block->BindSymbol("p_nProcesses", 0x1111111111113120LL));
  std::vector<uint8_t> code(static_cast<size_t>(block->GetStageSize(1)));
  block->CopyStageCode(code.data(), 1);
  const std::string bin = ::testing::TempDir() + "polytomono64.bin";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // objdump opens it.
  std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(code.data()), static_cast<std::streamsize>(code.size()));
  // A raw binary has no headers, so the format and the machine must be given, and -D disassembles
  // everything as code.
  FILE* pipe = popen(("objdump -D -b binary -mi386:x86-64 -M intel --no-show-raw-insn " + bin).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char line[512];
  while (fgets(line, sizeof line, pipe)) listing += line;
  // popen succeeds once a shell starts, so a missing or failing objdump shows only in this exit
  // status.
  ASSERT_EQ(pclose(pipe), 0) << listing;
  // Only the presence of each instruction is checked, not its position or order. The spacing has
  // to match objdump's column layout exactly.
  for (const char* expected : {"movabs rax,0x1111111111113120", "mov    ebx,DWORD PTR [rax]",
                               "movabs rsi,0x1111111111111120", "movabs rax,0x1111111111111110",
                               "mov    rdi,QWORD PTR [rax]", "mov    rdx,QWORD PTR [rsi+rax*8]", "call   rdi",
                               "push   rcx", "pop    rcx", "mov    rbp,QWORD PTR [rsi+rax*8]"})
    EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
  // objdump prints (bad) for bytes it cannot decode, so its absence means the whole code reads as
  // valid instructions.
  for (const char* high : {"r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "(bad)"})
    EXPECT_EQ(listing.find(high), std::string::npos) << high << "\n" << listing;
}

}  // namespace polytomono
