// The plug-in's audio input and output on a real engine: host blocks in, stream code, host blocks
// out; channel limits, replacing and accumulating, relinks, removal; the input's x86_64 code
// checked against GNU objdump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "tests/audio/AudioEngineRig.h"
#include "audio/stream/InstStreamVstInput.h"
#include "audio/stream/InstStreamVstOutput.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/Symbols303To1199.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/component/RuntimeContext.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/runtime/TimedEventQueue.h"

namespace vststream {

// Sends host sample blocks through a real CSynth and compares what reaches the host's output
// buffers. The usual path is to attach input and output channels to the engine, link components
// between them, call CompileAndInitStreams, then hand ProcessVstBlock arrays of channel pointers
// from Buffers. Links come before the build, so that the program contains them. The last argument
// of ProcessVstBlock chooses between replacing what the buffers hold and adding to it. The final
// test runs no engine: it compiles the input component's text by itself and reads the disassembly.
const char* const kHalf = "streamin in0; streamout out0; float h = 0.5; movaps xmm0, in0; mulps xmm0, h; movaps out0, xmm0;";
// Each run of stage 0 adds 1 to v and stage 2 shows v, so the output tells how often the init
// program has run: 2 after one run, 3 after two.
const char* const kInitCounter =
    "streamout out0; float v = 1; float one = 1; stage0; movaps xmm0, v; addps xmm0, one; movaps v, xmm0;"
    "stage2; movaps xmm0, v; movaps out0, xmm0;";

class VstStream : public AudioEngineTest {
 protected:
  // Looked up on each call, because detaching the component or replacing synth changes the answer;
  // null when the engine has no such component.
  CInstStreamVstInput* Input() { return dynamic_cast<CInstStreamVstInput*>(synth->GetAudio().GetVstInput()); }
  CInstStreamVstOutput* Output() { return dynamic_cast<CInstStreamVstOutput*>(synth->GetAudio().GetVstOutput()); }
  // Host channels: n buffers of frames samples each.
  struct Buffers {
    // pointers refers into data's inner vectors. They keep their size after construction, so the
    // addresses stay good; a copied Buffers would still point at the original's samples.
    Buffers(int n, int frames, float fill) : data(static_cast<size_t>(n), std::vector<float>(static_cast<size_t>(frames), fill)) {
      for (auto& c : data) pointers.push_back(c.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
  };

};

TEST_F(VstStream, HostBlockPassesThroughTheCodeIntoTheHostOutputs) {
  // Two host channels: channel 0 halved, channel 1 straight through; block cut into stretches.
  for (int c = 0; c < 2; ++c) ASSERT_TRUE(synth->AttachVstAudioInput(SVstChannelLink{}, "In"));
  for (int c = 0; c < 2; ++c) ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  CTextStream* half = Adopt(new CTextStream(synth.get(), root, "VstHalf", kHalf, 1));
  Link(Input(), 0, half, 0);
  Link(half, 0, Output(), 0);
  Link(Input(), 1, Output(), 1);
  synth->CompileAndInitStreams();
  ASSERT_TRUE(Output()->IsReady());

  const int frames = 480;
  Buffers in(2, frames, 0.0f), out(2, frames, -1.0f);
  for (int k = 0; k < frames; ++k) {
    // Quarter steps from -3 and their halves are exact in a float, so the results can be compared
    // for equality; the second channel follows another pattern, so swapped channels would show.
    in.data[0][static_cast<size_t>(k)] = static_cast<float>(k) * 0.25f - 3.0f;
    in.data[1][static_cast<size_t>(k)] = static_cast<float>(k % 7) + 0.125f;
  }
  for (int first : {0, 1, 65, 300}) {
    // Ends of the four stretches: 0 to 1, 1 to 65, 65 to 300 and 300 to 480, so 1, 64, 235 and 180
    // frames. first is an index into the host's buffers, and the joins between stretches must
    // neither lose nor repeat a frame.
    const int next = first == 0 ? 1 : first == 1 ? 65 : first == 65 ? 300 : frames;
    synth->GetAudio().ProcessVstBlock(in.pointers.data(), out.pointers.data(), first, next - first, true);
  }
  for (int k = 0; k < frames; ++k) {
    ASSERT_EQ(out.data[0][static_cast<size_t>(k)], 0.5f * in.data[0][static_cast<size_t>(k)]) << k;
    ASSERT_EQ(out.data[1][static_cast<size_t>(k)], in.data[1][static_cast<size_t>(k)]) << k;
  }

  // Accumulating: the frame is added to what the host's buffer holds.
  Buffers acc(2, 4, 0.25f);
  synth->GetAudio().ProcessVstBlock(in.pointers.data(), acc.pointers.data(), 0, 4, false);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(acc.data[1][static_cast<size_t>(k)], 0.25f + in.data[1][static_cast<size_t>(k)]);
}

// ecx is the frame index since the build, 0 to 5 here. Frames 0 and 1 jump past the load from
// address 0 and give 1 and 2; frame 2 faults, and the frames after it run no code.
TEST_F(VstStream, FramesBeforeAFaultInTheStretchReachTheHostAndTheRestAreSilent) {
  // Each frame writes its index plus one; the frame of index 2 faults before its value goes out.
  const char* const kFaultOnThird =
      "streamout out0; float one = 1; cmp ecx, 2; jne ok; mov eax, 0; mov eax, [eax]; ok:"
      "movd xmm1, ecx; cvtdq2ps xmm1, xmm1; addps xmm1, one; shufps xmm1, xmm1, 0; movaps out0, xmm1;";
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  CTextStream* source = Adopt(new CTextStream(synth.get(), root, "VstFaultOnThird", kFaultOnThird, 0));
  Link(source, 0, Output(), 0);
  synth->CompileAndInitStreams();
  ASSERT_TRUE(Output()->IsReady());
  Buffers out(1, 6, -1.0f);
  synth->GetAudio().ProcessVstBlock(nullptr, out.pointers.data(), 0, 6, true);
  // The buffer held -1, so the zeros were written: silence replaces the host's samples and does
  // not merely leave them alone.
  EXPECT_EQ(out.data[0], (std::vector<float>{1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
  synth->GetAudio().ClearCodeFault();
}

TEST_F(VstStream, WhileTheHostPlaysEachFrameSeesItsOwnPlayPosition) {
  // The sample position component reads the position the stage moves on after each frame.
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  CInst* position = Adopt(CreatePrimitive(180, synth.get(), root, 10, 10));
  ASSERT_NE(position, nullptr);
  Link(position, 0, Output(), 0);
  synth->CompileAndInitStreams();
  ASSERT_TRUE(Output()->IsReady());
  synth->GetRuntimeContext()->SetHostPlaying(true);
  // The position advances after a frame has run, so the first frame sees 100 itself and the fifth
  // 104; with the host stopped all five would read 100.
  synth->GetAudio().GetActiveAudioOutput()->SetHostTime(100, 0.001);
  Buffers out(1, 5, -1.0f);
  synth->GetAudio().ProcessVstBlock(nullptr, out.pointers.data(), 0, 5, true);
  EXPECT_EQ(out.data[0], (std::vector<float>{100.0f, 101.0f, 102.0f, 103.0f, 104.0f}));
  synth->GetRuntimeContext()->SetHostPlaying(false);
}

TEST_F(VstStream, HostSamplesPassStraightThroughBitForBit) {
  // Input linked straight to the output: every 32-bit pattern arrives as it left, a signalling
  // NaN and a NaN's payload included.
  ASSERT_TRUE(synth->AttachVstAudioInput(SVstChannelLink{}, "In"));
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  Link(Input(), 0, Output(), 0);
  synth->CompileAndInitStreams();
  ASSERT_TRUE(Output()->IsReady());
  const uint32_t patterns[] = {0x7f800001u, 0x7fc12345u, 0xffa00000u, 0x80000000u, 0x00000001u,
                               0x807fffffu, 0x7f800000u, 0xff7fffffu, 0x3f800000u};
  const int frames = static_cast<int>(std::size(patterns));
  Buffers in(1, frames, 0.0f), out(1, frames, 0.0f);
  // memcpy places the patterns without a floating-point load or conversion, which could turn the
  // signalling NaN into a quiet one.
  std::memcpy(in.data[0].data(), patterns, sizeof patterns);
  synth->GetAudio().ProcessVstBlock(in.pointers.data(), out.pointers.data(), 0, frames, true);
  for (int k = 0; k < frames; ++k) {
    uint32_t bits = 0;
    std::memcpy(&bits, &out.data[0][static_cast<size_t>(k)], sizeof bits);
    // Compared as bits, since as floats a NaN is unequal to itself and -0 equals 0.
    EXPECT_EQ(bits, patterns[k]) << std::hex << patterns[k];
  }
}

TEST_F(VstStream, LinksOfAnotherValueClassAndSeveralLinksMixIntoAnInput) {
  CTextStream* quarter = Adopt(new CTextStream(synth.get(), root, "VstMixQuarter",
                                               "streamout out0; float v = 0.25; movaps xmm0, v; movaps out0, xmm0;", 0));
  CTextStream* eighth = Adopt(new CTextStream(synth.get(), root, "VstMixEighth",
                                              "streamout out0; float v = 0.125; movaps xmm0, v; movaps out0, xmm0;", 0));
  // A double value is 32 bytes: v and v[2] each load two of its four lanes, and out0[2] is the
  // upper half of the output.
  CTextStream* half = Adopt(new CTextStream(synth.get(), root, "VstMixDouble",
                                            "streamdoubleout out0; double v = 0.5; movaps xmm0, v; movaps xmm1, v[2];"
                                            "movaps out0, xmm0; movaps out0[2], xmm1;",
                                            0, CT_MonoDouble));
  // True is all bits set. Taken as a float that pattern is a NaN, so the input has to convert it
  // before mixing to arrive at 1.
  CTextStream* flag = Adopt(new CTextStream(synth.get(), root, "VstMixBoolean",
                                            "streamboolout out0; int v = -1; movaps xmm0, v; movaps out0, xmm0;", 0,
                                            CT_MonoBoolean));
  // Host channel k gets the links of row k; a boolean that is true counts as 1.
  const struct {
    std::vector<CInst*> sources;
    // The sums are exact in binary: 0.25 + 0.5 = 0.75 and 0.5 + 1 = 1.5. One source may feed
    // several channels, as half does in three rows.
    float want;
  } rows[] = {{{half}, 0.5f}, {{flag}, 1.0f}, {{quarter, half}, 0.75f}, {{quarter, eighth}, 0.375f}, {{half, flag}, 1.5f}};
  const int channels = static_cast<int>(std::size(rows));
  for (int c = 0; c < channels; ++c) ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  for (int c = 0; c < channels; ++c)
    for (CInst* source : rows[c].sources) Link(source, 0, Output(), c);
  synth->CompileAndInitStreams();
  ASSERT_TRUE(Output()->IsReady());
  Buffers out(channels, 16, -1.0f);
  synth->GetAudio().ProcessVstBlock(nullptr, out.pointers.data(), 0, 16, true);
  for (int c = 0; c < channels; ++c)
    for (int k = 0; k < 16; ++k) ASSERT_EQ(out.data[c][static_cast<size_t>(k)], rows[c].want) << "channel " << c << " frame " << k;
}

TEST_F(VstStream, HostChannelCountAndTheSixtyFourChannelLimit) {
  struct Row {
    int outputs, hostChannels, copied;
  };
  // First the host offers fewer channels than are attached, then more than 64 are attached, and
  // last -1 leaves SetHostInputChannels uncalled, in which case the 3 channels are all copied.
  for (Row row : {Row{3, 2, 2}, Row{70, 70, 64}, Row{3, -1, 3}}) {
    // A fresh engine per row. root has to be fetched again, because the old root module went with
    // the old engine.
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
    for (int c = 0; c < row.outputs; ++c) ASSERT_TRUE(synth->AttachVstAudioInput(SVstChannelLink{}, "In"));
    for (int c = 0; c < row.outputs; ++c) {
      ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
      Link(Input(), c, Output(), c);
    }
    if (row.hostChannels >= 0) synth->GetAudio().SetHostInputChannels(row.hostChannels);
    synth->CompileAndInitStreams();
    Buffers in(row.outputs, 2, 0.75f), out(row.outputs, 2, 9.0f);
    synth->GetAudio().ProcessVstBlock(in.pointers.data(), out.pointers.data(), 0, 2, true);
    for (int c = 0; c < row.outputs; ++c) {
      // Channels past the copied ones keep the value their outputs had: zero after allocation.
      const float expected = c < row.copied ? 0.75f : 0.0f;
      // With 2 of 3 channels copied, output 2 reads 0 and not the 9 its buffer held: the channel
      // is still written, with an input value that never changed.
      EXPECT_EQ(out.data[static_cast<size_t>(c)][1], expected) << row.outputs << " outputs, channel " << c;
    }
  }
}

TEST_F(VstStream, RelinkRecompilesOncePerIdAndNotWhileHeld) {
  // Each recompile runs the init program once more, which counts up the value the output shows.
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  CTextStream* counter = Adopt(new CTextStream(synth.get(), root, "VstInitCounter", kInitCounter, 0));
  Link(counter, 0, Output(), 0);
  synth->CompileAndInitStreams();
  Buffers out(1, 1, 0.0f);
  auto shown = [&] {
    synth->GetAudio().ProcessVstBlock(nullptr, out.pointers.data(), 0, 1, true);
    return out.data[0][0];
  };
  EXPECT_EQ(shown(), 2.0f);
  const TriggerId id = synth->NextTriggerId();
  Output()->L2R_ReLink(id, 0);
  // v went from 2 to 3, so the recompile ran stage 0 on the data as it stood; with the start value
  // written again it would be back at 2.
  EXPECT_EQ(shown(), 3.0f);
  Output()->L2R_ReLink(id, 0);  // the same pass again
  EXPECT_EQ(shown(), 3.0f);
  synth->GetAudio().BeginUpdate(false, false, false);
  ASSERT_TRUE(synth->GetAudio().IsCompileHeld());
  // A new id, so only the hold can be what prevents the recompile. EndUpdate with these arguments
  // does not make up for it: the count stays 3.
  Output()->L2R_ReLink(synth->NextTriggerId(), 0);
  synth->GetAudio().EndUpdate(false, false, false, false);
  EXPECT_EQ(shown(), 3.0f);
}

TEST_F(VstStream, RemovedOutputIsForgottenAndRegisteredAgainWhenPutBack) {
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  CInstStreamVstOutput* output = Output();
  ASSERT_NE(output, nullptr);
  output->DetachLinks();
  EXPECT_EQ(synth->GetAudio().GetVstOutput(), nullptr);
  Buffers out(1, 3, 5.0f);
  synth->GetAudio().ProcessVstBlock(nullptr, out.pointers.data(), 0, 3, true);  // no output component: untouched
  EXPECT_EQ(out.data[0][2], 5.0f);
  output->ReattachLinks();
  EXPECT_EQ(synth->GetAudio().GetVstOutput(), output);
}

TEST_F(VstStream, FaultSilencesOnlyTheEngineWhoseCodeFaulted) {
  const char* const kFault = "streamout out0; float v = 7; movaps xmm0, v; movaps out0, xmm0; mov eax, 0; mov eax, [eax];";
  const char* const kSteady = "streamout out0; float v = 7; movaps xmm0, v; movaps out0, xmm0;";
  CSynth other;
  CSynth* engines[] = {synth.get(), &other};
  for (int e = 0; e < 2; ++e) {
    CInstCustom* module = engines[e]->GetRootModule();
    ASSERT_TRUE(engines[e]->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
    // The class names must differ, because code is cached by class name and the second engine
    // could otherwise get the faulting text.
    auto* source = new CTextStream(engines[e], module, e == 0 ? "VstFaulting" : "VstSteady", e == 0 ? kFault : kSteady, 0);
    module->GetContents()->AddChild(source);
    CInst* output = dynamic_cast<CInst*>(engines[e]->GetAudio().GetVstOutput());
    ASSERT_NE(module->LinkConnectors(source->GetOutputAt(0), output->GetInput(0)), nullptr);
    engines[e]->CompileAndInitStreams();
  }
  Buffers a(1, 4, 1.0f), b(1, 4, 1.0f);
  // The fault comes in the first frame, after 7 was stored in out0, so the zeros show that a
  // faulted frame's value is muted.
  synth->GetAudio().ProcessVstBlock(nullptr, a.pointers.data(), 0, 4, true);
  other.GetAudio().ProcessVstBlock(nullptr, b.pointers.data(), 0, 4, true);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(a.data[0][static_cast<size_t>(k)], 0.0f) << k;  // silent, never the value held before the fault
    EXPECT_EQ(b.data[0][static_cast<size_t>(k)], 7.0f) << k;
  }
  EXPECT_NE(synth->GetAudio().GetCodeFaultRecord()->faultAddress.load(), 0u);
  EXPECT_EQ(other.GetAudio().GetCodeFaultRecord()->faultAddress.load(), 0u);
  // Audio starting again clears the record: the code runs (and faults) again.
  synth->GetAudio().ClearCodeFault();
  EXPECT_EQ(synth->GetAudio().GetCodeFaultRecord()->faultAddress.load(), 0u);
}

// The x86_64 form of the input's code, disassembled by GNU objdump: 8-byte host pointers, every
// field reached through a register loaded with its address, and the four lanes of a channel
// written by one 16-byte store.
TEST(VstStreamCode, SixtyFourBitFormReadsHostPointersAtEightByteStride) {
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(CString(CInstStreamVstInput::kCodeText), 2));
  ASSERT_NE(block, nullptr);
  const char* symbols[] = {"p_channels", "p_curIndex", "p_lastIndex", "p_buffers", "p_outOffsetArray"};
  // The bound addresses are only disassembled, not used. Each ends in its own digit, so a listing
  // line tells which field it loads: the one ending in 13 is p_buffers. They need more than 32
  // bits, so movabs has to carry them.
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(block->BindSymbol(symbols[k], 0x1111111111111110LL + k));
  std::vector<uint8_t> code(static_cast<size_t>(block->GetStageSize(1)));
  block->CopyStageCode(code.data(), 1);
  const std::string bin = ::testing::TempDir() + "vstin64.bin";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // objdump reads it.
  std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(code.data()), static_cast<std::streamsize>(code.size()));
  const std::string command = "objdump -D -b binary -mi386:x86-64 -M intel --no-show-raw-insn " + bin;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char line[512];
  while (fgets(line, sizeof line, pipe)) listing += line;
  ASSERT_EQ(pclose(pipe), 0) << listing;
  // Pointers are indexed by rcx * 8 and samples by rbx * 4, the sizes of a host pointer and a
  // float. The strings copy objdump's column padding, so their spacing matters.
  for (const char* expected : {"movabs rax,0x1111111111111113", "mov    rax,QWORD PTR [rax]",
                               "movabs rsi,0x1111111111111111", "mov    ebx,DWORD PTR [rsi]",
                               "movabs rdi,0x1111111111111112", "cmp    ebx,DWORD PTR [rdi]",
                               "movabs rdi,0x1111111111111110", "movabs rdi,0x1111111111111114",
                               "mov    rdx,QWORD PTR [rax+rcx*8]", "movss  xmm0,DWORD PTR [rdx+rbx*4]",
                               "shufps xmm0,xmm0,0x0", "mov    edx,DWORD PTR [rdi+rcx*4]",
                               "movups XMMWORD PTR [rbp+rdx*1+0x0],xmm0",
                               "mov    DWORD PTR [rsi],ebx"})
    EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
  EXPECT_EQ(listing.find("(bad)"), std::string::npos) << listing;
}

}  // namespace vststream
