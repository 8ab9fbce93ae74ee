// The stretch entry: one arming of the guard and the floating-point state, one call per frame.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeFpuUse.h"
#include "asm/run/CodeRunner.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/ExecutableMemory.h"

namespace {

// Encodings checked with GNU as.
//   0  cmp ecx,10; jne 7; ud2                    (faults on frame 10)
//   7  mov eax,[rdx]; mov [rdx+rax*4+16],ecx; inc eax; mov [rdx],eax
//      (appends ecx to the list at data+16, the count at data+0)
//  17  mov rax,rsp; and eax,15; xor eax,8; or [rdx+4],eax   (data+4 != 0 once a call was misaligned)
//  1d  mov rbx,-1; mov rbp,-1; mov r8,-1; mov r11,-1; ret
const std::vector<uint8_t> kRecorder = {
    0x83, 0xF9, 0x0A, 0x75, 0x02, 0x0F, 0x0B, 0x8B, 0x02, 0x89, 0x4C, 0x82, 0x10, 0xFF, 0xC0, 0x89, 0x02,
    0x48, 0x89, 0xE0, 0x83, 0xE0, 0x0F, 0x83, 0xF0, 0x08, 0x09, 0x42, 0x04, 0x48, 0xC7, 0xC3, 0xFF, 0xFF,
    0xFF, 0xFF, 0x48, 0xC7, 0xC5, 0xFF, 0xFF, 0xFF, 0xFF, 0x49, 0xC7, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0x49,
    0xC7, 0xC3, 0xFF, 0xFF, 0xFF, 0xFF, 0xC3};
constexpr uint32_t kUd2Offset = 5;

ExecutableMemory Load(const std::vector<uint8_t>& code) {
  ExecutableMemory memory;
  EXPECT_TRUE(memory.Load(code.data(), code.size()));
  return memory;
}

std::vector<int32_t> RecordedFrames(CCodeDataArea& data) {
  const int32_t count = *data.At<int32_t>(0);
  return std::vector<int32_t>(data.At<int32_t>(16), data.At<int32_t>(16) + count);
}

uint32_t ReadMxcsr() {
  uint32_t value = 0;
  asm volatile("stmxcsr %0" : "=m"(value));
  return value;
}
void WriteMxcsr(uint32_t value) { asm volatile("ldmxcsr %0" : : "m"(value)); }
uint16_t ReadFpuControl() {
  uint16_t value = 0;
  asm volatile("fnstcw %0" : "=m"(value));
  return value;
}
void WriteFpuControl(uint16_t value) { asm volatile("fldcw %0" : : "m"(value)); }
uint16_t FpuTagWord() {
  uint8_t environment[28];
  asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
  uint16_t tags;
  std::memcpy(&tags, environment + 8, 2);
  return tags;
}

// Sets rbx, rbp and r12 to r15 to known patterns, runs tw_call_generated_stretch(entry, 100, 5,
// data, slot, null, null, null, 1) and returns the number of those registers that changed.
extern "C" int tw_test_stretch_callee_saved(const void* entry, void* data, int32_t* slot);
asm(R"(
        .intel_syntax noprefix
        .text
        .p2align 4
        .type tw_test_stretch_callee_saved, @function
tw_test_stretch_callee_saved:
        push rbx
        push rbp
        push r12
        push r13
        push r14
        push r15
        sub rsp, 24
        mov qword ptr [rsp], 0
        mov qword ptr [rsp + 8], 0
        mov qword ptr [rsp + 16], 1
        mov r8, rdx
        mov rcx, rsi
        xor r9d, r9d
        mov edx, 5
        mov esi, 100
        movabs rbx, 0x1111111111111111
        movabs rbp, 0x2222222222222222
        movabs r12, 0x3333333333333333
        movabs r13, 0x4444444444444444
        movabs r14, 0x5555555555555555
        movabs r15, 0x6666666666666666
        call tw_call_generated_stretch
        xor eax, eax
        movabs rcx, 0x1111111111111111
        cmp rbx, rcx
        setne dl
        add al, dl
        movabs rcx, 0x2222222222222222
        cmp rbp, rcx
        setne dl
        add al, dl
        movabs rcx, 0x3333333333333333
        cmp r12, rcx
        setne dl
        add al, dl
        movabs rcx, 0x4444444444444444
        cmp r13, rcx
        setne dl
        add al, dl
        movabs rcx, 0x5555555555555555
        cmp r14, rcx
        setne dl
        add al, dl
        movabs rcx, 0x6666666666666666
        cmp r15, rcx
        setne dl
        add al, dl
        add rsp, 24
        pop r15
        pop r14
        pop r13
        pop r12
        pop rbp
        pop rbx
        ret
        .size tw_test_stretch_callee_saved, . - tw_test_stretch_callee_saved
        .att_syntax prefix
)");

class CodeStretchTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearCodeFaultRecord(); }
  void TearDown() override { ClearCodeFaultRecord(); }
};

TEST_F(CodeStretchTest, CallsOncePerFrameWithTheFrameIndexAlignedAndRegistersKept) {
  const auto code = Load(kRecorder);
  CCodeDataArea data;
  int32_t position = -1;
  int32_t framesRun = -1;
  ASSERT_TRUE(CallGeneratedStretch(code.Code(), static_cast<uint32_t>(code.Size()), 20, 6, data.Data(), &position,
                                   &framesRun));
  EXPECT_EQ(framesRun, 6);
  EXPECT_EQ(RecordedFrames(data), (std::vector<int32_t>{20, 21, 22, 23, 24, 25}));
  EXPECT_EQ(position, 25);  // the index of the last frame run
  EXPECT_EQ(*data.At<int32_t>(4), 0);  // every call saw rsp = 8 mod 16 at its first instruction

  // A stretch of no frames calls nothing.
  EXPECT_TRUE(CallGeneratedStretch(code.Code(), static_cast<uint32_t>(code.Size()), 0, 0, data.Data(), nullptr,
                                   &framesRun));
  EXPECT_EQ(framesRun, 0);
  EXPECT_EQ(*data.At<int32_t>(0), 6);

  // The frames overwrite rbx, rbp, r8 and r11 (the assembler reaches no register above rdi, so code
  // keeps r12 to r15 as any callee does); the loop and the caller do not notice.
  CCodeDataArea fresh;
  int32_t slot = 0;
  EXPECT_EQ(tw_test_stretch_callee_saved(code.Code(), fresh.Data(), &slot), 0);
  EXPECT_EQ(RecordedFrames(fresh), (std::vector<int32_t>{100, 101, 102, 103, 104}));
  EXPECT_EQ(slot, 104);
}

TEST_F(CodeStretchTest, AfterFrameCallbackSeesEachFrameBeforeTheNextRuns) {
  // The callback reads how many frames the code has recorded when it is called: one more each
  // time, so each call comes right after its own frame. A fault ends the calls with the frame
  // before it.
  const auto code = Load(kRecorder);
  struct Seen {
    CCodeDataArea* data;
    std::vector<std::pair<int32_t, int32_t>> calls;  // frame index, frames recorded by then
  };
  CCodeDataArea data;
  Seen seen{&data, {}};
  auto after = [](void* context, int32_t frame) {
    auto* s = static_cast<Seen*>(context);
    s->calls.push_back({frame, *s->data->At<int32_t>(0)});
  };
  ASSERT_TRUE(CallGeneratedStretch(code.Code(), static_cast<uint32_t>(code.Size()), 40, 3, data.Data(), nullptr,
                                   nullptr, nullptr, after, &seen));
  EXPECT_EQ(seen.calls, (std::vector<std::pair<int32_t, int32_t>>{{40, 1}, {41, 2}, {42, 3}}));
  CCodeDataArea faulting;
  Seen cut{&faulting, {}};
  const DebugSink previous = SetDebugSink([](const std::string&) {});
  int32_t framesRun = -1;
  EXPECT_FALSE(CallGeneratedStretch(code.Code(), static_cast<uint32_t>(code.Size()), 7, 8, faulting.Data(), nullptr,
                                    &framesRun, nullptr, after, &cut));
  SetDebugSink(previous);
  EXPECT_EQ(framesRun, 3);
  EXPECT_EQ(cut.calls, (std::vector<std::pair<int32_t, int32_t>>{{7, 1}, {8, 2}, {9, 3}}));
}

TEST_F(CodeStretchTest, FaultInTheMiddleIsRecordedAndAbandonsTheRest) {
  const auto code = Load(kRecorder);
  CCodeDataArea data;
  std::string debug;
  const DebugSink previous = SetDebugSink([&debug](const std::string& text) { debug += text; });
  int32_t framesRun = -1;
  int32_t position = -1;
  const uint32_t mxcsr = ReadMxcsr();
  const uint16_t fpu = ReadFpuControl();
  WriteMxcsr(0x9FC0);
  WriteFpuControl(0x0C7F);
  const bool ran = CallGeneratedStretch(code.Code(), static_cast<uint32_t>(code.Size()), 7, 8, data.Data(), &position,
                                        &framesRun);
  const uint32_t mxcsrAfter = ReadMxcsr();
  const uint16_t fpuAfter = ReadFpuControl();
  WriteMxcsr(mxcsr);
  WriteFpuControl(fpu);
  SetDebugSink(previous);
  EXPECT_FALSE(ran);
  EXPECT_EQ(mxcsrAfter & 0xFFC0u, 0x9FC0u);
  EXPECT_EQ(fpuAfter, 0x0C7F);
  EXPECT_EQ(framesRun, 3);
  EXPECT_EQ(position, 10);
  EXPECT_EQ(RecordedFrames(data), (std::vector<int32_t>{7, 8, 9}));
  const SCodeFaultRecord* record = GetCodeFaultRecord();
  const auto base = reinterpret_cast<uintptr_t>(code.Code());
  EXPECT_EQ(record->codeBase.load(), base);
  EXPECT_EQ(record->codeSize.load(), kRecorder.size());
  EXPECT_EQ(record->faultAddress.load(), base + kUd2Offset);
  EXPECT_NE(debug.find("Assembler Exception at 0x"), std::string::npos) << debug;

  // While the fault is recorded nothing runs.
  EXPECT_FALSE(CallGeneratedStretch(code.Code(), static_cast<uint32_t>(code.Size()), 20, 4, data.Data(), nullptr,
                                    &framesRun));
  EXPECT_EQ(framesRun, 0);
  EXPECT_EQ(*data.At<int32_t>(0), 3);
}

TEST_F(CodeStretchTest, SetsFloatingPointStateOnceAndEmptiesTheX87StackEveryFrame) {
  // stmxcsr [rdx+8]; fnstcw [rdx+12]; fld1; fstp dword [rdx+20]; fld1; ret
  // Each frame leaves one value on the x87 stack: without emptying it after each frame the ninth
  // frame's fld1 would overflow the stack and store the indefinite NaN.
  const auto code = Load({0x0F, 0xAE, 0x5A, 0x08, 0xD9, 0x7A, 0x0C, 0xD9, 0xE8, 0xD9, 0x5A, 0x14, 0xD9, 0xE8, 0xC3});
  CCodeDataArea data;
  const uint32_t mxcsr = ReadMxcsr();
  const uint16_t fpu = ReadFpuControl();
  WriteMxcsr(0x9FC0);
  WriteFpuControl(0x0C7F);
  const bool ran = CallGeneratedStretch(code.Code(), static_cast<uint32_t>(code.Size()), 0, 20, data.Data());
  const uint32_t mxcsrAfter = ReadMxcsr();
  const uint16_t fpuAfter = ReadFpuControl();
  const uint16_t tags = FpuTagWord();
  WriteMxcsr(mxcsr);
  WriteFpuControl(fpu);
  EXPECT_TRUE(ran);
  EXPECT_EQ(mxcsrAfter & 0xFFC0u, 0x9FC0u);
  EXPECT_EQ(fpuAfter, 0x0C7F);
  EXPECT_EQ(tags, 0xFFFF);
  EXPECT_EQ(*data.At<uint32_t>(8) & 0xFFC0u, 0x1F80u);
  EXPECT_EQ(*data.At<uint16_t>(12), 0x037F);
  EXPECT_EQ(*data.At<float>(20), 1.0f);
}

TEST_F(CodeStretchTest, CodeWithoutX87InstructionsOrCallsKeepsTheX87StackAsItIs) {
  // Encodings checked with GNU as.
  // push rbp; mov rbp,rdx; movaps xmm0,[rbp+16]; addps xmm0,xmm1; cvtsd2ss xmm0,[rbp+64];
  // mov rax,[rbp+4096]; mov [rax+rdx+8],ecx; pop rbp; ret
  const std::vector<uint8_t> sse = {0x55, 0x48, 0x89, 0xD5, 0x0F, 0x28, 0x45, 0x10, 0x0F, 0x58, 0xC1,
                                    0xF2, 0x0F, 0x5A, 0x45, 0x40, 0x48, 0x8B, 0x85, 0x00, 0x10, 0x00,
                                    0x00, 0x89, 0x4C, 0x10, 0x08, 0x5D, 0xC3};
  const std::vector<uint8_t> fld1 = {0xD9, 0xE8}, callRax = {0xFF, 0xD0}, callNext = {0xE8, 0x00, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> mmxEmms = {0x0F, 0x77};
  struct SCase {
    const char* what;
    std::vector<uint8_t> code;
    bool touches;
  };
  auto with = [&sse](const std::vector<uint8_t>& middle) {
    std::vector<uint8_t> code(sse.begin(), sse.end() - 2);
    code.insert(code.end(), middle.begin(), middle.end());
    code.insert(code.end(), {0x5D, 0xC3});
    return code;
  };
  const SCase cases[] = {{"SSE and integer code", sse, false},
                         {"an x87 instruction", with(fld1), true},
                         {"an indirect call", with(callRax), true},
                         {"a direct call", with(callNext), true},
                         {"bytes the language has no instruction for", with(mmxEmms), true},
                         {"a cut instruction", std::vector<uint8_t>(sse.begin(), sse.begin() + 6), true}};
  for (const SCase& c : cases) EXPECT_EQ(CodeMayTouchX87(c.code.data(), c.code.size()), c.touches) << c.what;

  // Code said to leave the x87 state alone is not followed by emms: the x87 stack code leaves
  // behind then stays (and the ninth value overflows it, storing the indefinite NaN).
  // fld1; fstp dword [rdx+20]; fld1; ret
  const auto leaver = Load({0xD9, 0xE8, 0xD9, 0x5A, 0x14, 0xD9, 0xE8, 0xC3});
  CCodeDataArea data;
  ASSERT_TRUE(CallGeneratedStretch(leaver.Code(), static_cast<uint32_t>(leaver.Size()), 0, 9, data.Data(), nullptr,
                                   nullptr, nullptr, nullptr, nullptr, false));
  EXPECT_TRUE(std::isnan(*data.At<float>(20)));
  ASSERT_TRUE(CallGeneratedStretch(leaver.Code(), static_cast<uint32_t>(leaver.Size()), 0, 9, data.Data(), nullptr,
                                   nullptr, nullptr, nullptr, nullptr, true));
  EXPECT_EQ(*data.At<float>(20), 1.0f);
}

}  // namespace
