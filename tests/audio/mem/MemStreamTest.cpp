// The wave readers and writers run as compiled code in a mono sound process: the blocks, the
// stream inputs and the channel mask are set by the test, the outputs and the written memory are
// compared with what the rules give when worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeRunner.h"
#include "asm/run/SnippetCache.h"
#include "audio/stream/InstStreamBase.h"
#include "audio/mem/InstStreamCapture.h"
#include "audio/mem/InstStreamTableRead.h"
#include "audio/mem/InstStreamWaveRead.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/modules/InstCustom.h"
#include "platform/base/ExecutableMemory.h"
#include "tests/engine/kit/EngineTestKit.h"

namespace mem_stream_test {

// The components' data is laid out behind this header in the process memory, so Build starts its
// offsets here.
constexpr int32_t kHeader = SoundDataHeader::kSize;

// A source of Mem and MemArray values the test sets.
class CMemSource : public CInst {
 public:
  // Has one output, of the given type. The getters below answer whatever the type is, and a change
  // to the fields reaches a reader once the test calls Refresh.
  CMemSource(CInstCustom* parent, int type) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    Outputs().push_back(new CConnectorOut(this, 0, 4, 1));
    Outputs().back()->SetDataType(type);
  }
  CMemBlock* R2L_GetMem(TriggerId, int) override { return block; }
  // A missing array (null) and an array without entries are different cases for the readers, hence
  // the separate flag.
  MemArray* R2L_GetMemArray(TriggerId, int) override { return hasArray ? &blocks : nullptr; }
  CMemBlock* block = nullptr;
  MemArray blocks;
  bool hasArray = true;
};

// A mono (or mono boolean) stream whose four lanes the test writes into the process ("v").
class CLaneSource : public CInstStreamBase {
 public:
  CLaneSource(CInstCustom* parent, int type) : CInstStreamBase(0, parent->GetSynth(), parent, 0, 0) {
    Outputs().push_back(new CConnectorOut(this, 0, 4, 1));
    Outputs().back()->SetDataType(type);
    // The text is set just when no code is cached under this name, so further sources reuse it.
    // Its variable v is copied to the output in each run, which is how SetLanes feeds the
    // components under test.
    if (!UseCachedCode("MemTestLanes")) SetCode("MemTestLanes", "streamout out0;float v=0;movaps xmm0,v;movaps out0,xmm0;");
  }
};

class MemStream : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the component tree is deleted while the
  // synth and the process still exist.
  ~MemStream() override { delete root; }

  template <typename T = CInstStreamBase>
  T* Make(int typeId) {
    auto* inst = dynamic_cast<T*>(CreatePrimitive(typeId, synth.AsSynth(), root, 40, 10));
    EXPECT_NE(inst, nullptr);
    Add(root, static_cast<CInst*>(inst));
    EXPECT_NE(inst->GetCode(), nullptr) << "type " << typeId;
    if (inst->GetCode()) {
      // Without code in stage 1 a component would do nothing when run, and tests that expect held
      // outputs could pass for the wrong reason.
      EXPECT_GT(inst->GetCode()->GetStageSize(1), 0) << "type " << typeId;
    }
    return inst;
  }
  CMemSource* Memory(CInst* target, int type) {
    auto* source = Add(root, new CMemSource(root, type));
    Connect(root, source, 0, target, 0);
    return source;
  }
  CLaneSource* Lanes(CInst* target, int i, int type = CT_Mono) {
    auto* source = Add(root, new CLaneSource(root, type));
    Connect(root, source, 0, target, i);
    lanes.push_back(source);
    return source;
  }

  // Lays out, initialises and compiles the section that ends at the component.
  void Build(CInstStreamBase* end, bool poly = false) {
    // The offsets come first because they give the size of the process; the data is then
    // initialised inside it, and the code is compiled last. All three walks share one id.
    const TriggerId id = ++pass;
    int32_t next = kHeader;
    end->R2L_AllocateOffsets(id, &next, 0);
    process = std::make_unique<CMonoSoundProcess>(static_cast<size_t>(next));
    // Sets the mask for all four lanes. The writers' test later clears one lane to see that
    // nothing is stored for it.
    std::memset(process->GetData() + SoundDataHeader::kChannelMask, 0xFF, 16);
    if (poly) std::memset(process->GetData() + SoundDataHeader::kPolyFlag, 0xFF, 16);
    end->R2L_InitData(id, process.get(), 0);
    // R2L_Compile is not told the capacity, so a test with much larger sections needs a larger
    // buffer.
    std::vector<uint8_t> code(16384, 0);
    // Snippet 0 opens the code and gives the starting size; snippet 1 closes it after the stages,
    // which are appended in the order 2, 1, 3.
    int32_t size = CopyStandardSnippetCode(0, code.data(), 1);
    for (int stage : {2, 1, 3}) end->R2L_Compile(id, stage, code.data(), &size, 0);
    size += CopyStandardSnippetCode(1, code.data() + size, 1);
    code.resize(static_cast<size_t>(size));
    // A failed ASSERT here leaves Build but not the calling test.
    ASSERT_TRUE(memory.Load(code.data(), code.size()));
    codeSize = static_cast<uint32_t>(code.size());
  }
  void SetLanes(CLaneSource* source, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    // Works after Build only, as the process does not exist before. A later Build makes a new
    // process, and lane values set earlier are gone.
    std::memcpy(process->GetData() + source->GetCode()->FindVar("v")->GetAddress(), v, 16);
  }
  void SetLanes(CLaneSource* source, float all) { SetLanes(source, all, all, all, all); }
  // One call computes one frame. The frame number matters to components that act on some frames
  // only, such as the hop reader.
  bool Run(int frame = 0) { return CallGeneratedCode(memory.Code(), codeSize, frame, process->GetData()); }
  float Out(CInstStreamBase* inst, int o, int lane = 0) {
    float value;
    // An output holds four floats side by side, so lane 2 lies 8 bytes past the output's offset.
    std::memcpy(&value, process->GetData() + inst->GetOutputOffsets()[static_cast<size_t>(o)] + 4 * lane, 4);
    return value;
  }
  const uint8_t* Ref(CInstStreamBase* inst) {
    // The pointer leads into the process memory, so it stays good across Refresh but not across
    // another Build.
    return process->GetData() + inst->GetCode()->FindVar("mem")->GetAddress();
  }
  // Takes a new id each time, so that a trigger is never mistaken for a repeat of an earlier pass.
  void Refresh(CInst* inst, int i = 0) { inst->L2R_TriggerId(++pass, i); }

  CFakeSynth synth;
  // Must stay below synth, which its initialiser uses.
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
  std::vector<CLaneSource*> lanes;
  std::unique_ptr<CMonoSoundProcess> process;
  ExecutableMemory memory;
  uint32_t codeSize = 0;
  TriggerId pass = 100;
};

template <typename T>
T At(const uint8_t* p, int offset) {
  T v;
  // Copying the bytes allows reads of any type at any offset, without alignment or aliasing
  // trouble.
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

TEST_F(MemStream, ReferencesFollowTheBlockAndAreZeroWithoutOne) {
  alignas(16) float samples[16] = {};
  CMemBlock stereo(samples, 8, 2);
  CMemBlock empty(samples, 0, 1);
  auto* reader = Make(451);
  CMemSource* source = Memory(reader, CT_Mem);
  Build(reader);
  const uint8_t* ref = Ref(reader);
  for (int k = 0; k < 48; ++k) ASSERT_EQ(ref[k], 0) << k;
  source->block = &stereo;
  Refresh(reader);
  // The block's address lies at byte 0, its size in bytes at 8, its kind at 16, and from 32 on the
  // last frame index as a float for each lane. One stereo frame takes 8 bytes, so this block's
  // last index is 0.
  EXPECT_EQ(At<int64_t>(ref, 0), static_cast<int64_t>(reinterpret_cast<intptr_t>(samples)));
  EXPECT_EQ(At<int64_t>(ref, 8), 8);
  EXPECT_EQ(At<int64_t>(ref, 16), 2);
  EXPECT_EQ(At<int64_t>(ref, 24), 2);
  for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(At<float>(ref, 32 + 4 * lane), 0.0f);
  source->block = &empty;
  Refresh(reader);
  // No frames give a last index of -1, which tells an empty block from one that holds a single
  // frame. Byte 44 is lane 3.
  EXPECT_EQ(At<float>(ref, 44), -1.0f);
  // A block of no frame is not read; the outputs hold.
  ASSERT_TRUE(Run());
  EXPECT_EQ(Out(reader, 0), 0.0f);
  source->block = nullptr;
  Refresh(reader);
  // Removing the block must clear the whole reference again, or the code would keep the old
  // address.
  for (int k = 0; k < 48; ++k) ASSERT_EQ(ref[k], 0) << k;
}

TEST_F(MemStream, ArrayReferencesShareTheirTablesAndStopAt256) {
  alignas(16) float samples[16] = {};
  std::vector<std::unique_ptr<CMemBlock>> blocks;
  auto* reader = Make(1183);
  CMemSource* source = Memory(reader, CT_MemArray);
  source->hasArray = false;
  Build(reader);
  const uint8_t* ref = Ref(reader);
  for (int k = 0; k < 64; ++k) ASSERT_EQ(ref[k], 0) << k;
  source->hasArray = true;
  for (int k = 0; k < 300; ++k) {
    // Sizes cycle through 0 to 16 bytes while mono and stereo alternate. This includes blocks
    // shorter than one frame: entry 11 is stereo with 4 bytes, so its limit is -1.
    blocks.push_back(std::make_unique<CMemBlock>(samples, 4 * (k % 5), 1 + k % 2));
    source->blocks.push_back(blocks.back().get());
  }
  // A null entry has a limit of 0, unlike an empty block, whose limit is -1.
  source->blocks[1] = nullptr;
  Refresh(reader);
  // The count is repeated for the four lanes from byte 0 and the highest entry number, as a float,
  // from byte 16. The 300 entries are cut to 256.
  EXPECT_EQ(At<int32_t>(ref, 0), 256);
  EXPECT_EQ(At<int32_t>(ref, 12), 256);
  EXPECT_EQ(At<float>(ref, 28), 255.0f);
  // The reference holds addresses of four tables, indexed by entry number: channels, data
  // addresses, sizes and last frame indices.
  const auto* channels = reinterpret_cast<const int32_t*>(At<int64_t>(ref, 32));
  const auto* addresses = reinterpret_cast<const int64_t*>(At<int64_t>(ref, 40));
  const auto* sizes = reinterpret_cast<const int32_t*>(At<int64_t>(ref, 48));
  const auto* limits = reinterpret_cast<const float*>(At<int64_t>(ref, 56));
  // An aligned SSE load faults on an address that is not a multiple of 16.
  for (const void* table : {static_cast<const void*>(channels), static_cast<const void*>(addresses)})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % 16, 0u);
  for (int k = 0; k < 256; ++k) {
    const CMemBlock* b = source->blocks[static_cast<size_t>(k)];
    const int32_t size = b ? static_cast<int32_t>(b->GetSize()) : 0;
    const int32_t ch = b ? b->GetKind() : 0;
    ASSERT_EQ(channels[k], ch) << k;
    ASSERT_EQ(addresses[k], b ? reinterpret_cast<int64_t>(samples) : 0) << k;
    ASSERT_EQ(sizes[k], size) << k;
    // A stereo frame is two floats, 8 bytes, and other kinds are counted in 4-byte samples. Entry
    // 3 is stereo with 12 bytes: one whole frame, so the limit is 0.
    ASSERT_EQ(limits[k], b ? static_cast<float>((ch == 2 ? size >> 3 : size >> 2) - 1) : 0.0f) << k;
  }
  // Without an array the reference is zero and the tables stay.
  source->hasArray = false;
  Refresh(reader);
  for (int k = 0; k < 64; ++k) ASSERT_EQ(ref[k], 0) << k;
  // Read through the pointer taken before the array went away, which shows that the table was
  // neither freed nor cleared. Entry 2 has 4 * 2 bytes.
  EXPECT_EQ(sizes[2], 8);
}

TEST_F(MemStream, WaveReaderClampsAndRoundsPerLane) {
  alignas(16) float samples[16];
  for (int k = 0; k < 16; ++k) samples[k] = 100.0f + static_cast<float>(k);
  CMemBlock mono(samples, 16, 1);
  CMemBlock stereo(samples, 64, 2);
  CMemBlock raw(samples, 64, 0);
  auto* reader = Make(451);
  CMemSource* source = Memory(reader, CT_Mem);
  CLaneSource* index = Lanes(reader, 1);
  Build(reader);
  source->block = &mono;
  Refresh(reader);
  // The block has 4 samples, so indices end at 3. 2.5 rounds to the even 2, 3.5 ends at 3, -7 is
  // raised to 0 and 1.4 rounds to 1.
  SetLanes(index, 2.5f, 3.5f, -7.0f, 1.4f);
  ASSERT_TRUE(Run());
  const float monoExpected[4] = {102, 103, 100, 101};
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(Out(reader, 0, lane), monoExpected[lane]) << lane;
    // A mono block feeds both outputs with the same sample.
    EXPECT_EQ(Out(reader, 1, lane), monoExpected[lane]) << lane;
  }
  source->block = &stereo;
  Refresh(reader);
  // 64 bytes are 8 stereo frames. Frame 7 starts at sample 14, hence 114 on the left and 115 on
  // the right; 20 is limited to frame 7, and NaN reads frame 0.
  SetLanes(index, 7.0f, 20.0f, 0.0f, std::nanf(""));
  ASSERT_TRUE(Run());
  const float left[4] = {114, 114, 100, 100};
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(Out(reader, 0, lane), left[lane]) << lane;
    EXPECT_EQ(Out(reader, 1, lane), left[lane] + 1) << lane;
  }
  // A raw block is not read: the outputs hold.
  source->block = &raw;
  Refresh(reader);
  SetLanes(index, 3.0f);
  ASSERT_TRUE(Run());
  // Kind 0 leaves the outputs untouched, so lane 0 keeps 114 from the stereo run; a read at index
  // 3 would have given something else.
  EXPECT_EQ(Out(reader, 0, 0), 114.0f);
}

TEST_F(MemStream, HopReaderChangesOnMultiplesOfTwoToTheN) {
  alignas(16) float samples[64];
  for (int k = 0; k < 64; ++k) samples[k] = static_cast<float>(k);
  CMemBlock mono(samples, sizeof samples, 1);
  auto* reader = Make<CInstStreamWaveReadHop>(532);
  CMemSource* source = Memory(reader, CT_Mem);
  CLaneSource* index = Lanes(reader, 1);
  auto* hop = Add(root, new CTestInst(root));
  hop->AddOut(CT_Int);
  Connect(root, hop, 0, reader, 2);
  Build(reader);
  source->block = &mono;
  // The mask is 2 to the n, minus 1. A negative n counts as 0, so every frame reads, and 40 is
  // limited to 12, giving 4095.
  const struct { int32_t n, mask; } hops[] = {{-3, 0}, {2, 3}, {40, 4095}};
  for (const auto& h : hops) {
    hop->ints[0] = h.n;
    Refresh(reader, 2);
    EXPECT_EQ(reader->GetHopMask(), h.mask) << h.n;
  }
  hop->ints[0] = 2;
  Refresh(reader, 2);
  std::vector<float> seen;
  for (int frame = 0; frame < 9; ++frame) {
    // The index changes in every frame, so an output that stays the same proves that the read was
    // skipped.
    SetLanes(index, static_cast<float>(frame));
    ASSERT_TRUE(Run(frame));
    seen.push_back(Out(reader, 0));
  }
  // With mask 3 the reads fall on frames 0, 4 and 8, and the frames between hold the value.
  EXPECT_EQ(seen, (std::vector<float>{0, 0, 0, 0, 4, 4, 4, 4, 8}));
}

TEST_F(MemStream, ArrayReaderPicksAWavePerLaneAndStopsAtAnEmptyEntry) {
  alignas(16) float a[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  alignas(16) float b[8] = {20, 21, 22, 23, 24, 25, 26, 27};
  CMemBlock monoA(a, 32, 1);
  CMemBlock stereoB(b, 32, 2);
  CMemBlock raw(b, 32, 0);
  auto* reader = Make(1183);
  CMemSource* source = Memory(reader, CT_MemArray);
  CLaneSource* wave = Lanes(reader, 1);
  CLaneSource* index = Lanes(reader, 2);
  Build(reader);
  // The unreadable raw entry sits between two readable ones, so a lane can be sent to it on
  // purpose.
  source->blocks = {&monoA, &raw, &stereoB};
  Refresh(reader);
  // Wave 5 is limited to entry 2 and -1 to entry 0. Lane 1 reads stereo frame 2, samples 24 and
  // 25; lane 2 asks mono index 9, which ends at 7 and gives 17.
  SetLanes(wave, 0.0f, 5.0f, -1.0f, 2.0f);
  SetLanes(index, 1.0f, 2.0f, 9.0f, 3.0f);
  ASSERT_TRUE(Run());
  const float left[4] = {11, 24, 17, 26};
  const float right[4] = {11, 25, 17, 27};
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(Out(reader, 0, lane), left[lane]) << lane;
    EXPECT_EQ(Out(reader, 1, lane), right[lane]) << lane;
  }
  // Lane 3 on the raw entry holds all four lanes.
  SetLanes(wave, 0.0f, 0.0f, 0.0f, 1.0f);
  SetLanes(index, 0.0f);
  ASSERT_TRUE(Run());
  for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(Out(reader, 0, lane), left[lane]) << lane;
  // Lane 2 on it: lanes 3 reads, 2 to 0 hold.
  SetLanes(wave, 0.0f, 0.0f, 1.0f, 0.0f);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Out(reader, 0, 3), 10.0f);
  EXPECT_EQ(Out(reader, 0, 0), 11.0f);
  source->blocks.clear();
  Refresh(reader);
  SetLanes(wave, 0.0f);
  ASSERT_TRUE(Run());
  // An array with no entries is not read, so the values of the run before remain.
  EXPECT_EQ(Out(reader, 0, 3), 10.0f);
}

// Reads the table the way the oscillator does, in C++.
struct TableModel {
  int a;
  // The table has one wave per step of 1 / frequency, so low frequencies pick high wave numbers.
  int Wave(float frequency) const {
    float q = 1.0f / frequency;
    if (q > static_cast<float>(a - 1)) q = static_cast<float>(a - 1);
    // Taking off 0.5 before rounding works like a floor, except that a whole q lies on a half and
    // goes to the even side: frequency 0.25 gives q = 4, and 3.5 rounds to 4. The mask keeps the
    // number in range and needs a to be a power of two.
    return (static_cast<int>(std::nearbyint(q - 0.5f)) & (a - 1));
  }
};

TEST_F(MemStream, TableReaderPicksWavesByFrequencyAndSyncsOnRisingEdges) {
  const int a = 1024;
  // Holds a waves of 2 * a samples, one after the other.
  std::vector<float, std::allocator<float>> table(2 * a * a);
  // Every sample holds its wave number, so the output names the wave read.
  for (int w = 0; w < a; ++w)
    for (int s = 0; s < 2 * a; ++s) table[static_cast<size_t>(w * 2 * a + s)] = static_cast<float>(w);
  CMemBlock block(table.data(), table.size() * 4, 1);
  auto* reader = Make<CInstStreamTableRead>(1184);
  CMemSource* source = Memory(reader, CT_Mem);
  CLaneSource* frequency = Lanes(reader, 1);
  CLaneSource* phase = Lanes(reader, 2);
  CLaneSource* sync = Lanes(reader, 3, CT_MonoBoolean);
  Build(reader);
  // Without a block the cells are zero and nothing is read.
  EXPECT_EQ(reader->GetConstants().bits[0], 0);
  SetLanes(frequency, 0.01f);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Out(reader, 0), 0.0f);
  source->block = &block;
  Refresh(reader);
  // Half the 2 * 1024 * 1024 samples is 1024 squared, so there are 1024 waves of 2048 samples. The
  // masks are these lengths less 1, and 11 is the power of two of the wave length.
  EXPECT_EQ(reader->GetConstants().sampleMul[0], 2048.0f);
  EXPECT_EQ(reader->GetConstants().sampleMask[3], 2047);
  EXPECT_EQ(reader->GetConstants().waveMask[1], 1023);
  EXPECT_EQ(reader->GetConstants().bits[0], 11);
  EXPECT_EQ(reader->GetConstants().bits[1], 0);
  // Lane 1 lies at the top frequency and gets wave 0; lane 2 would need wave 2000 and gets the
  // last, 1023.
  SetLanes(frequency, 0.001f, 1.0f, 1.0f / 2000.0f, 0.25f);
  SetLanes(phase, 0.0f);
  ASSERT_TRUE(Run());
  const float w0 = Out(reader, 0, 0);
  // 1 / 0.001 falls so close to 1000 that float rounding decides between the two neighbours.
  EXPECT_TRUE(w0 == 999.0f || w0 == 1000.0f) << w0;
  EXPECT_EQ(Out(reader, 0, 1), 0.0f);
  EXPECT_EQ(Out(reader, 0, 2), 1023.0f);
  EXPECT_NEAR(Out(reader, 0, 3), static_cast<float>(TableModel{a}.Wave(0.25f)), 1.0f);

  // A ramp table: sample s of every wave is s, so the output tracks the phase. Frequency 0.25:
  // the phase moves by 0.125 per frame; a rising sync edge restarts it at in2 in that frame.
  for (int w = 0; w < a; ++w)
    for (int s = 0; s < 2 * a; ++s) table[static_cast<size_t>(w * 2 * a + s)] = static_cast<float>(s);
  // The table was rewritten in place, with the same address and size, so no Refresh is needed.
  SetLanes(frequency, 0.25f);
  SetLanes(phase, 0.0f);
  const uint32_t on = 0xFFFFFFFFu;
  float onF;
  // A true stream boolean has all bits set, which is a NaN as a float, so the pattern is copied
  // and not converted.
  std::memcpy(&onF, &on, 4);
  std::vector<float> seen;
  // The first value is a rising edge, which also discards the phase left by the earlier run. The
  // second is still on and so is no edge; the last follows zeros and restarts the phase.
  const float syncs[] = {onF, onF, 0, 0, onF};
  for (float s : syncs) {
    SetLanes(sync, s);
    ASSERT_TRUE(Run());
    seen.push_back(Out(reader, 0));
  }
  // Position x = phase * 2048 read at x + 0.5 between x and x + 1.
  for (float& v : seen) v = std::round(v / 256.0f);
  EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 3, 0}));
}

TEST_F(MemStream, TinyTablesAreNotRead) {
  alignas(16) float samples[4] = {5, 5, 5, 5};
  // 7 bytes hold less than two whole floats, too little for any table.
  CMemBlock block(samples, 7, 1);
  auto* reader = Make<CInstStreamTableRead>(1184);
  CMemSource* source = Memory(reader, CT_Mem);
  CLaneSource* frequency = Lanes(reader, 1);
  Build(reader);
  source->block = &block;
  Refresh(reader);
  EXPECT_EQ(reader->GetConstants().bits[0], 0);
  EXPECT_EQ(reader->GetConstants().sampleMask[0], -1);
  SetLanes(frequency, 0.1f);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Out(reader, 0), 0.0f);
}

TEST_F(MemStream, WritersStoreInsideTheBlockAndPassTheirInputsThrough) {
  alignas(16) float samples[12] = {};
  // The block covers 40 of the 48 bytes, so the last two floats show a write past its end.
  CMemBlock mono(samples, 40, 1);
  for (bool poly : {false, true}) {
    std::fill(std::begin(samples), std::end(samples), 0.0f);
    auto* writer = Make(355);
    CMemSource* source = Memory(writer, CT_Mem);
    CLaneSource* index = Lanes(writer, 1);
    CLaneSource* value = Lanes(writer, 2);
    Build(writer, poly);
    SetLanes(value, 1.0f, 2.0f, 3.0f, 4.0f);
    SetLanes(index, 5.0f, 6.0f, 7.0f, 8.0f);
    ASSERT_TRUE(Run());  // no block yet: pass-through only
    EXPECT_EQ(Out(writer, 0, 2), 3.0f);
    source->block = &mono;
    Refresh(writer);
    ASSERT_TRUE(Run());
    // Without the poly flag lane 0 alone is stored; with it all four lanes are.
    EXPECT_EQ(samples[5], 1.0f);
    EXPECT_EQ(samples[6], poly ? 2.0f : 0.0f);
    EXPECT_EQ(samples[8], poly ? 4.0f : 0.0f);
    // Past the end and off in the channel mask: nothing.
    SetLanes(index, 10.0f, -3.0f, 8.6f, 9.6f);
    std::memset(process->GetData() + SoundDataHeader::kChannelMask + 4, 0, 4);
    ASSERT_TRUE(Run());
    EXPECT_EQ(samples[10], 0.0f);
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_EQ(samples[9], poly ? 3.0f : 0.0f);
  }

  // The stereo writer on 10 mono floats writes pairs 0 to 4.
  std::fill(std::begin(samples), std::end(samples), 0.0f);
  auto* stereo = Make(345);
  CMemSource* source = Memory(stereo, CT_Mem);
  CLaneSource* index = Lanes(stereo, 1);
  CLaneSource* left = Lanes(stereo, 2);
  CLaneSource* right = Lanes(stereo, 3);
  Build(stereo);
  source->block = &mono;
  Refresh(stereo);
  SetLanes(left, 7.0f);
  SetLanes(right, 8.0f);
  // Pair 4 fills samples 8 and 9, the last in the block; pair 5 would start at sample 10, outside
  // it.
  for (float i : {4.0f, 5.0f}) {
    SetLanes(index, i);
    ASSERT_TRUE(Run());
  }
  EXPECT_EQ(samples[8], 7.0f);
  EXPECT_EQ(samples[9], 8.0f);
  EXPECT_EQ(samples[10], 0.0f);
  EXPECT_EQ(Out(stereo, 1, 3), 8.0f);
}

TEST_F(MemStream, ReaderFollowsAProducerThatReplacesItsBlock) {
  auto* create = dynamic_cast<CInst*>(CreatePrimitive(344, synth.AsSynth(), root, 2, 2));
  ASSERT_NE(create, nullptr);
  Add(root, create);
  auto* size = Add(root, new CTestInst(root));
  size->AddOut(CT_Int);
  Connect(root, size, 0, create, 0);
  auto* reader = Make(451);
  Connect(root, create, 0, reader, 0);
  CLaneSource* index = Lanes(reader, 1);
  Build(reader);
  // Inside the first block of 1024 samples but past the end of the later ones, so the reader must
  // take up the new limit along with the new address.
  SetLanes(index, 1000.0f);
  // Each new block is announced before the old one is freed; the code then reads the new one
  // (sanitizer builds catch a read of a freed buffer).
  for (int32_t bytes : {4096, 16, 0, 64}) {
    size->ints[0] = bytes;
    // The trigger goes to the producer, not the reader, so the reader must learn of the new block
    // through the connection.
    Refresh(create, 1);
    ASSERT_TRUE(Run());
    const uint8_t* ref = Ref(reader);
    CMemBlock* block = create->R2L_GetMem(0, 0);
    // The size 0 case accepts a null block or an empty one, as long as the reference agrees with
    // it.
    EXPECT_EQ(At<int64_t>(ref, 0), block ? static_cast<int64_t>(reinterpret_cast<intptr_t>(block->GetData())) : 0);
    EXPECT_EQ(At<int64_t>(ref, 8), bytes);
  }
}

// The capture end points run in the same rig: lane 0 of each input per frame.
TEST_F(MemStream, CaptureKeepsTheLastFramesOldestFirst) {
  auto* capture = Make<CInstStreamToFloatArray>(553);
  ASSERT_EQ(capture->GetChannelCount(), 2);
  CLaneSource* left = Lanes(capture, 0);
  CLaneSource* right = Lanes(capture, 1);
  auto* count = Add(root, new CTestInst(root));
  count->AddOut(CT_Int);
  Connect(root, count, 0, capture, 2);
  Build(capture);
  // Lengths are kept between 1 and 44100. The last entry also sets the length of 4 used below.
  const struct { int32_t m; size_t n; } counts[] = {{0, 1}, {-4, 1}, {100000, 44100}, {4, 4}};
  for (const auto& c : counts) {
    count->ints[0] = c.m;
    Refresh(capture, 2);
    // Input 2 passes on the new length and input 3 takes the snapshot that the array outputs
    // return.
    Refresh(capture, 3);
    EXPECT_EQ(capture->R2L_GetFloatArray(0, 1)->size(), c.n) << c.m;
  }
  for (int frame = 1; frame <= 6; ++frame) {
    // The other lanes carry -1 so that a capture from the wrong lane would show.
    SetLanes(left, static_cast<float>(frame), -1.0f, -1.0f, -1.0f);
    SetLanes(right, static_cast<float>(10 * frame));
    ASSERT_TRUE(Run(frame));
  }
  Refresh(capture, 3);
  // Six frames went into a length of 4, so frames 1 and 2 have dropped out.
  EXPECT_EQ(*capture->R2L_GetFloatArray(0, 0), (FloatArray{3, 4, 5, 6}));
  EXPECT_EQ(*capture->R2L_GetFloatArray(0, 1), (FloatArray{30, 40, 50, 60}));
  // There are two channels, so output 2 has no array.
  EXPECT_EQ(capture->R2L_GetFloatArray(0, 2), nullptr);

  // The single value fires on change, and always on its first trigger.
  auto* value = Make(227);
  CLaneSource* source = Lanes(value, 0);
  auto* sink = Add(root, new CTestInst(root));
  sink->AddIn(CT_Float);
  Connect(root, value, 0, sink, 0);
  Build(value);
  std::vector<size_t> fired;
  for (float v : {0.0f, 0.0f, 2.5f, 2.5f}) {
    SetLanes(source, v);
    ASSERT_TRUE(Run());
    Refresh(value, 1);
    fired.push_back(sink->triggers.size());
    EXPECT_EQ(value->R2L_GetFloat(0, 0), v);
  }
  // The first 0 fires although it equals a cleared value; after that, only the step to 2.5 does.
  EXPECT_EQ(fired, (std::vector<size_t>{1, 1, 2, 2}));
}

}  // namespace mem_stream_test
