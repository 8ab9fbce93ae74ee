/*
 * The tests fetch machine-code blocks by number or by text, check their bytes, and then run them
 * against the same computation written in C++. RunProgram joins the pieces between a prologue and
 * an epilogue, loads the result into executable memory and calls it on a data area. The only link
 * between a test and the code it runs is that area, addressed by byte offsets, plus one frame
 * number. For a conversion the control path is load, an optional merge, then store, and the result
 * is read back at kTarget.
 */
#include "asm/run/SnippetCache.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeRunner.h"
#include "platform/base/ExecutableMemory.h"

namespace {

constexpr int32_t kStream = 5;            // a float stream type (Poly)
constexpr int32_t kStreamDouble = 45;
constexpr int32_t kStreamBoolean = 44;
constexpr int32_t kMonoBoolean = 31;
constexpr int32_t kPolyDouble = 46;
// The index into this array is the value class used by all helpers below: 0 for float lanes, 1 for
// double lanes, 2 for boolean masks. Store, Convert, Merge, ExpectValue and kInputs depend on the
// same order.
const int32_t kTypeOfClass[3] = {kStream, kStreamDouble, kStreamBoolean};

// Returns a copy, so blocks compare by content and the bytes stay valid after the block itself is
// deleted.
std::vector<uint8_t> Code(const CAsmMem* block, int stage = 1) {
  const uint8_t* p = block->GetStageCode(stage);
  return std::vector<uint8_t>(p, p + block->GetStageSize(stage));
}

// Runs prologue + pieces + epilogue once on the data area, through the trampoline.
void RunProgram(const std::vector<const CAsmMem*>& pieces, CCodeDataArea& data, int32_t frame = 0) {
  std::vector<uint8_t> program = Code(GetStandardCodeSnippet(0, false));
  // Pieces run straight into one another, so a piece has to fall through at its end and leave the
  // stack level for the epilogue. A piece that pushes, such as snippet 2, needs another that pops.
  for (const CAsmMem* piece : pieces) {
    const std::vector<uint8_t> code = Code(piece);
    program.insert(program.end(), code.begin(), code.end());
  }
  const std::vector<uint8_t> epilogue = Code(GetStandardCodeSnippet(1, false));
  program.insert(program.end(), epilogue.begin(), epilogue.end());
  ExecutableMemory memory;
  // A failed ASSERT leaves only this function; the calling test goes on and compares whatever the
  // data area holds.
  ASSERT_TRUE(memory.Load(program.data(), program.size()));
  ASSERT_TRUE(CallGeneratedCode(memory.Code(), static_cast<uint32_t>(program.size()), frame, data.Data()))
      << DisassembleListing(reinterpret_cast<uintptr_t>(memory.Code()), static_cast<uint32_t>(program.size()), 0, 400).GetString();
}

TEST(SnippetTest, PrologueAndEpilogueAre64BitCode) {
  // 0x48 is the REX.W prefix, which makes the move 64 bits wide so that it carries a whole
  // pointer. In 32-bit code the same byte would be an instruction of its own.
  EXPECT_EQ(Code(GetStandardCodeSnippet(0, false)), (std::vector<uint8_t>{0x55, 0x48, 0x8B, 0xEA}));
  EXPECT_EQ(Code(GetStandardCodeSnippet(1, false)), (std::vector<uint8_t>{0x5D, 0xC3}));
  EXPECT_EQ(GetStandardCodeSnippet(0, false)->GetArchitecture(), CAsmMem::ARCH_X86_64);
}

TEST(SnippetTest, NumbersWithoutSnippet) {
  // 4, 5, 9, 19 and 29 are gaps between numbers that do have a snippet; the others lie below and
  // above the numbers used in these tests.
  for (int32_t n : {-1, 4, 5, 9, 19, 29, 33, 1000}) {
    EXPECT_EQ(GetStandardCodeSnippet(n, false), nullptr) << n;
    EXPECT_EQ(GetStandardCodeSnippetText(n), "") << n;
  }
  // The 0xEE filling shows how far a copy writes: nothing for the missing snippet 19, and exactly
  // two bytes for snippet 1, so index 2 keeps its filling.
  uint8_t destination[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(CopyStandardSnippetCode(19, destination, 1), 0);
  for (uint8_t b : destination) EXPECT_EQ(b, 0xEE);
  EXPECT_EQ(CopyStandardSnippetCode(1, destination, 1), 2);
  EXPECT_EQ(destination[0], 0x5D);
  EXPECT_EQ(destination[2], 0xEE);
}

TEST(SnippetTest, SharedTextsShareOneCachedBlock) {
  // These compare pointers, not bytes. With false the call hands out the cached block itself,
  // which must not be deleted here; with true it hands out a clone, which the caller owns.
  EXPECT_EQ(GetStandardCodeSnippet(10, false), GetStandardCodeSnippet(18, false));
  EXPECT_EQ(GetStandardCodeSnippet(30, false), GetStandardCodeSnippet(32, false));
  EXPECT_NE(GetStandardCodeSnippet(10, false), GetStandardCodeSnippet(30, false));
  // A clone is a new block with the same code.
  std::unique_ptr<CAsmMem> clone(GetStandardCodeSnippet(12, true));
  EXPECT_NE(clone.get(), GetStandardCodeSnippet(12, false));
  EXPECT_EQ(Code(clone.get()), Code(GetStandardCodeSnippet(12, false)));
}

TEST(SnippetTest, CacheKeysCompareExactly) {
  const CString text = "mov eax,1;ret;";
  // This holds only while nothing earlier in the process has cached code under this key, so the
  // key must stay unique to this test.
  EXPECT_EQ(FindCachedCode("CInstTestComponent", false), nullptr);
  CAsmMem* byClass = AssembleAndCache("CInstTestComponent", text);
  EXPECT_EQ(FindCachedCode("CInstTestComponent", false), byClass);
  EXPECT_EQ(FindCachedCode("cinsttestcomponent", false), nullptr);
  // The block was stored under the class name, so its source text is not yet a key.
  EXPECT_EQ(FindCachedCode(text, false), nullptr);
  uint8_t destination[16];
  // Copying by text assembles the text on first use and caches it with the text as key. That gives
  // a second block with the same bytes as byClass. The call is given no buffer length, so the
  // array has to be large enough for the code.
  const int32_t size = CopyCachedCode(text, destination, 1);
  CAsmMem* byText = FindCachedCode(text, false);
  ASSERT_NE(byText, nullptr);
  EXPECT_NE(byText, byClass);
  EXPECT_EQ(size, byText->GetStageSize(1));
  EXPECT_EQ(std::vector<uint8_t>(destination, destination + size), Code(byClass));
}

TEST(SnippetTest, ProbeSnippetText) {
  EXPECT_EQ(GetStandardCodeSnippetText(2), "push rcx;mov eax,[rbp+4144];sub ecx,eax;");
  // The dword at 4340 picks the float or double branch, and 4336 holds the offset of the value to
  // capture. A negative index at 4344 skips minps and maxps, so the first value seeds both
  // extremes. The index is raised before the ring is written: -1 becomes 0, and 255 becomes 256,
  // which the mask turns into 0. The shift by 4 or 5 makes it a byte offset of 16 or 32 per entry.
  EXPECT_EQ(GetStandardCodeSnippetText(3),
            "cmp [rbp+4340],1;je doubleprecission;mov eax,[rbp+4336];movaps xmm0,[rbp+rax];movaps xmm2,xmm0;"
            "movaps xmm4,xmm0;mov eax,[rbp+4344];cmp eax,0;jl bypassfirst1;minps xmm2,[rbp+4352];maxps xmm4,"
            "[rbp+4384];bypassfirst1:movaps [rbp+4352],xmm2;movaps [rbp+4384],xmm4;inc eax;and eax,255;mov "
            "[rbp+4344],eax;shl eax,4;movaps [rbp+rax+4416],xmm0;jmp done;doubleprecission:mov eax,[rbp+4336];"
            "movapd xmm0,[rbp+rax];movapd xmm1,[rbp+rax+16];movapd xmm2,xmm0;movapd xmm3,xmm1;movapd xmm4,xmm0;"
            "movapd xmm5,xmm1;mov eax,[rbp+4344];cmp eax,0;jl bypassfirst2;minpd xmm2,[rbp+4352];minpd xmm3,"
            "[rbp+4368];maxpd xmm4,[rbp+4384];maxpd xmm5,[rbp+4400];bypassfirst2:movapd [rbp+4352],xmm2;movapd "
            "[rbp+4368],xmm3;movapd [rbp+4384],xmm4;movapd [rbp+4400],xmm5;inc eax;and eax,255;mov [rbp+4344],"
            "eax;shl eax,5;movapd [rbp+rax+4416],xmm0;movapd [rbp+rax+4432],xmm1;done:");
}

TEST(SnippetTest, PolyFrameSnippetSubtractsTheSamplePosition) {
  // push rcx; frame - sample position; then store ecx and restore it with the cached "pop ecx;".
  CAsmMem* poly = GetStandardCodeSnippet(2, false);
  // The key is a free label here, apart from the text that gets assembled.
  CAsmMem* store = AssembleAndCache("test: store ecx", "mov [rbp+12608],ecx;");
  uint8_t pop[8];
  const int32_t popSize = CopyCachedCode("pop ecx;", pop, 1);
  CAsmMem* check = AssembleAndCache("test: store ecx again", "mov [rbp+12612],ecx;");
  ASSERT_GT(popSize, 0);
  // CopyCachedCode delivers bare bytes, while RunProgram takes blocks, so the pop code is wrapped
  // in a block of its own.
  CAsmMem popBlock;
  for (int i = 0; i < popSize; ++i) popBlock.EmitByte(pop[i]);
  CCodeDataArea data(12608 + 16);
  *data.At<int32_t>(SoundDataHeader::kSamplePosition) = 40;
  // The order matters: the first store sees the difference, the pop takes back the rcx that
  // snippet 2 pushed, and the second store sees the restored frame. Without the pop the epilogue
  // would take the wrong stack entry.
  RunProgram({poly, store, &popBlock, check}, data, 1000);
  // 1000 - 40 = 960 for the difference, and 1000 again after the pop.
  EXPECT_EQ(*data.At<int32_t>(12608), 960);
  EXPECT_EQ(*data.At<int32_t>(12612), 1000);
}

// ---- Stream type conversions against C++ ---------------------------------------------------

constexpr int32_t kSourceA = 12608;
// The areas lie 32 bytes apart, the size of four doubles, so the widest value does not run into
// its neighbour. All offsets are multiples of 16, as aligned moves such as movaps need.
constexpr int32_t kSourceB = 12640;
constexpr int32_t kTarget = 12672;
constexpr int32_t kTmp = kTarget + 32;  // the scratch area lies 32 bytes after the input's value

// Comparing bit patterns tells -0.0 from 0.0 and lets equal NaNs match, which == would not do.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
uint64_t Bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}

// A stream value as four lanes, whatever its class.
struct Lanes {
  // A double holds every float exactly; for a boolean stream any value other than 0 means true.
  double v[4];
};

// First index: source class; second index: the value loaded from kSourceA, then the one merged
// from kSourceB. 1e300 is beyond the float range and 1e-40 is a float denormal, so conversions
// from double to float meet both ends.
const Lanes kInputs[3][2] = {
    {{{0.0, 1.5, -2.25, 1e-3}}, {{4.0, -0.5, 0.0, 3e38}}},
    {{{0.0, 0.1, -3.5, 1e300}}, {{1e-40, 2.0, 0.0, -1e300}}},
    {{{0.0, 1.0, 1.0, 0.0}}, {{1.0, 0.0, 0.0, 0.0}}},
};

// Float and mask lanes are 4 bytes apart, double lanes 8. A true lane is a mask with all bits set,
// not the number 1.
void Store(CCodeDataArea& data, int32_t offset, int cls, const Lanes& lanes) {
  for (int l = 0; l < 4; ++l) {
    if (cls == 0) *data.At<float>(offset + 4 * l) = static_cast<float>(lanes.v[l]);
    if (cls == 1) *data.At<double>(offset + 8 * l) = lanes.v[l];
    if (cls == 2) *data.At<uint32_t>(offset + 4 * l) = lanes.v[l] != 0 ? 0xFFFFFFFFu : 0u;
  }
}

// The value a stream of class to holds for a source value of class from, as C++ computes it.
Lanes Convert(int from, int to, const Lanes& in) {
  Lanes out{};
  for (int l = 0; l < 4; ++l) {
    // A float source was rounded when Store wrote it, so the expectation starts from the rounded
    // value too: 1e-3 as a float is not the double 1e-3.
    const double x = from == 0 ? static_cast<double>(static_cast<float>(in.v[l])) : in.v[l];
    if (to == 0) out.v[l] = from == 2 ? (x != 0 ? 1.0 : 0.0) : static_cast<double>(static_cast<float>(x));
    if (to == 1) out.v[l] = from == 2 ? (x != 0 ? 1.0 : 0.0) : x;
    if (to == 2) out.v[l] = x != 0 ? 1.0 : 0.0;
  }
  return out;
}

// Takes operands already converted to the target class. Numbers are added, booleans are joined
// with OR.
Lanes Merge(int to, const Lanes& a, const Lanes& b) {
  Lanes out{};
  for (int l = 0; l < 4; ++l) {
    // Both operands are cast first so that the addition rounds once, in float, like a
    // single-precision add.
    if (to == 0) out.v[l] = static_cast<float>(static_cast<float>(a.v[l]) + static_cast<float>(b.v[l]));
    if (to == 1) out.v[l] = a.v[l] + b.v[l];
    if (to == 2) out.v[l] = (a.v[l] != 0 || b.v[l] != 0) ? 1.0 : 0.0;
  }
  return out;
}

void ExpectValue(CCodeDataArea& data, int cls, const Lanes& expected, const std::string& what) {
  for (int l = 0; l < 4; ++l) {
    SCOPED_TRACE(what + " lane " + std::to_string(l));
    if (cls == 0) {
      EXPECT_EQ(Bits(*data.At<float>(kTarget + 4 * l)), Bits(static_cast<float>(expected.v[l])));
    } else if (cls == 1) {
      EXPECT_EQ(Bits(*data.At<double>(kTarget + 8 * l)), Bits(expected.v[l]));
    } else {
      EXPECT_EQ(*data.At<uint32_t>(kTarget + 4 * l), expected.v[l] != 0 ? 0xFFFFFFFFu : 0u);
    }
  }
}

TEST(SnippetTest, ConversionsMatchCpp) {
  for (int s = 0; s < 3; ++s) {
    for (int t = 0; t < 3; ++t) {
      const std::string what = "from class " + std::to_string(s) + " to " + std::to_string(t);
      // The conversion functions hand over blocks that the caller has to delete, hence the
      // unique_ptr.
      std::unique_ptr<CAsmMem> load(GetTypeConversionLoadCode(kTypeOfClass[s], kTypeOfClass[t], kSourceA, kTmp));
      std::unique_ptr<CAsmMem> merge(GetTypeConversionMergeCode(kTypeOfClass[s], kTypeOfClass[t], kSourceB, kTmp));
      std::unique_ptr<CAsmMem> store(GetTypeConversionStoreCode(kTypeOfClass[t], kTarget));

      CCodeDataArea data(12608 + 256);
      Store(data, kSourceA, s, kInputs[s][0]);
      Store(data, kSourceB, s, kInputs[s][1]);
      RunProgram({load.get(), store.get()}, data);
      ExpectValue(data, t, Convert(s, t, kInputs[s][0]), "load " + what);

      // The store piece is told only the target offset, so it relies on what load or merge left
      // behind in the same run. That is why load runs again here.
      RunProgram({load.get(), merge.get(), store.get()}, data);
      // Both sources are converted before they are merged. From boolean to float, the inputs
      // 0,1,1,0 and 1,0,0,0 give the sums 1,1,1,0.
      ExpectValue(data, t, Merge(t, Convert(s, t, kInputs[s][0]), Convert(s, t, kInputs[s][1])), "merge " + what);
    }
  }
}

TEST(SnippetTest, FloatToBooleanGivesMasksWhereTheValueIsNotZero) {
  std::unique_ptr<CAsmMem> load(GetTypeConversionLoadCode(kStream, kStreamBoolean, kSourceA, kTmp));
  std::unique_ptr<CAsmMem> store(GetTypeConversionStoreCode(kStreamBoolean, kTarget));
  CCodeDataArea data(12608 + 256);
  // -0.0 equals zero and must give an empty mask. NaN is unequal to everything and must give a
  // full one, as must the denormal, which would be lost if denormals counted as zero.
  const float values[4] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), -1e-45f};
  std::memcpy(data.At<float>(kSourceA), values, sizeof values);
  RunProgram({load.get(), store.get()}, data);
  EXPECT_EQ(*data.At<uint32_t>(kTarget + 0), 0u);
  EXPECT_EQ(*data.At<uint32_t>(kTarget + 4), 0u);
  EXPECT_EQ(*data.At<uint32_t>(kTarget + 8), 0xFFFFFFFFu);
  EXPECT_EQ(*data.At<uint32_t>(kTarget + 12), 0xFFFFFFFFu);
}

TEST(SnippetTest, ConversionPiecesAndTheirFailures) {
  // Same classes need no scratch area: "tmp" stays unbound.
  std::unique_ptr<CAsmMem> same(GetTypeConversionLoadCode(kStream, kStream, kSourceA, -1));
  // FindVar returns null for a variable the block does not have bound, while "io" carries the
  // source offset.
  EXPECT_EQ(same->FindVar("tmp"), nullptr);
  EXPECT_EQ(same->FindVar("io")->GetAddress(), kSourceA);
  // Differing classes with -1 as scratch offset end in a thrown C string, so the handler must
  // catch const char*. The delete matters only if the call returns after all.
  try {
    delete GetTypeConversionLoadCode(kStreamDouble, kStream, kSourceA, -1);
    FAIL() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ(text, "Unexpected stream type difference");
  }
  try {
    delete GetTypeConversionMergeCode(kStreamBoolean, kStream, kSourceA, -1);
    FAIL() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ(text, "Unexpected stream type difference");
  }

  // MonoBoolean into PolyDouble: load snippet 17, merge snippet 27; boolean stores use 32 = 30.
  auto bound = [](int32_t number) {
    // Works on a clone, since binding addresses in the cached block would change it for every
    // other user. The bytes are copied out before the clone is freed.
    std::unique_ptr<CAsmMem> block(GetStandardCodeSnippet(number, true));
    block->SetVarAddress("io", kSourceA);
    block->SetVarAddress("tmp", kTmp);
    return Code(block.get());
  };
  std::unique_ptr<CAsmMem> load(GetTypeConversionLoadCode(kMonoBoolean, kPolyDouble, kSourceA, kTmp));
  EXPECT_EQ(Code(load.get()), bound(17));
  std::unique_ptr<CAsmMem> merge(GetTypeConversionMergeCode(kMonoBoolean, kPolyDouble, kSourceA, kTmp));
  EXPECT_EQ(Code(merge.get()), bound(27));
  std::unique_ptr<CAsmMem> store(GetTypeConversionStoreCode(kStreamBoolean, kSourceA));
  EXPECT_EQ(Code(store.get()), bound(30));
  EXPECT_EQ(Code(store.get()), bound(32));

  // 25 and 31 are boolean but 26 is not, so the class cannot come from one continuous range of
  // type numbers.
  EXPECT_EQ(StreamValueClass(45), 1);
  EXPECT_EQ(StreamValueClass(48), 1);
  EXPECT_EQ(StreamValueClass(25), 2);
  EXPECT_EQ(StreamValueClass(31), 2);
  EXPECT_EQ(StreamValueClass(0), 0);
  EXPECT_EQ(StreamValueClass(26), 0);
}

// ---- The probe of the output stage ---------------------------------------------------------

TEST(SnippetTest, ProbeCapturesValuesIntoTheRing) {
  CAsmMem* probe = GetStandardCodeSnippet(3, false);
  using namespace SoundDataHeader;
  // The index, the extremes and the ring live in the data area, so each pass starts with a fresh
  // one while sharing the same cached code.
  for (const bool isDouble : {false, true}) {
    SCOPED_TRACE(isDouble ? "double" : "float");
    CCodeDataArea data(12608 + 64);
    *data.At<int32_t>(kProbeSource) = 12608;
    *data.At<int32_t>(kProbeIsDouble) = isDouble ? 1 : 0;
    *data.At<int32_t>(kProbeIndex) = -1;
    // Bytes per ring entry, matching the shifts in the snippet. In double the 256 entries fill
    // 4416 + 256 * 32 = 12608, ending exactly where the source value starts.
    const int width = isDouble ? 32 : 16;
    double minimum[4];
    double maximum[4];
    // 300 frames exceed the 256 entries, so frame 256 overwrites entry 0 and the wrap is covered.
    for (int frame = 0; frame < 300; ++frame) {
      double v[4];
      // Each lane has its own phase and amplitude, so mixed-up lanes would show.
      for (int l = 0; l < 4; ++l) v[l] = std::sin(frame * 0.37 + l) * (l + 1);
      for (int l = 0; l < 4; ++l) {
        if (isDouble) {
          *data.At<double>(12608 + 8 * l) = v[l];
        } else {
          *data.At<float>(12608 + 4 * l) = static_cast<float>(v[l]);
          // The expectation is narrowed as well, because the code sees only the float that was
          // stored.
          v[l] = static_cast<float>(v[l]);
        }
        // Frame 0 seeds the extremes, as the negative index does in the snippet. After the wrap
        // the index is 0, not negative, so the extremes go on covering all frames and not just
        // those still in the ring.
        minimum[l] = frame == 0 ? v[l] : std::min(minimum[l], v[l]);
        maximum[l] = frame == 0 ? v[l] : std::max(maximum[l], v[l]);
      }
      RunProgram({probe}, data, frame);
      const int index = frame % 256;
      ASSERT_EQ(*data.At<int32_t>(kProbeIndex), index);
      for (int l = 0; l < 4; ++l) {
        const int32_t ring = kProbeRing + width * index;
        if (isDouble) {
          ASSERT_EQ(*data.At<double>(ring + 8 * l), v[l]);
          ASSERT_EQ(*data.At<double>(kProbeMinimum + 8 * l), minimum[l]);
          ASSERT_EQ(*data.At<double>(kProbeMaximum + 8 * l), maximum[l]);
        } else {
          ASSERT_EQ(*data.At<float>(ring + 4 * l), static_cast<float>(v[l]));
          ASSERT_EQ(*data.At<float>(kProbeMinimum + 4 * l), static_cast<float>(minimum[l]));
          ASSERT_EQ(*data.At<float>(kProbeMaximum + 4 * l), static_cast<float>(maximum[l]));
        }
      }
    }
  }
}

}  // namespace
