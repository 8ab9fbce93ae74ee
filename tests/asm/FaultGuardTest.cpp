#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <thread>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeRunner.h"
#include "asm/disasm/Disassembler.h"
#include "asm/run/SnippetCache.h"
#include "platform/base/ExecutableMemory.h"
#include "tests/support/TestSupport.h"

namespace {

ExecutableMemory Load(const std::vector<uint8_t>& code) {
  ExecutableMemory memory;
  EXPECT_TRUE(memory.Load(code.data(), code.size()));
  return memory;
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
// The x87 tag word: 0xFFFF when the register stack is empty.
uint16_t FpuTagWord() {
  uint8_t environment[28];
  asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
  uint16_t tags;
  std::memcpy(&tags, environment + 8, 2);
  return tags;
}

std::string FaultLine(uintptr_t address) {
  char text[64];
  std::snprintf(text, sizeof text, "Assembler Exception at 0x%016llX\r\n", static_cast<unsigned long long>(address));
  return text;
}

class FaultGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearCodeFaultRecord(); }
  void TearDown() override { ClearCodeFaultRecord(); }
};

TEST_F(FaultGuardTest, TrampolinePassesFrameCounterAndDataPointer) {
  // push rbp; mov rbp,rdx; mov [rbp+16],ecx; mov rax,rsp; and eax,15; mov [rbp+20],eax; pop rbp; ret
  const auto code = Load({0x55, 0x48, 0x89, 0xD5, 0x89, 0x4D, 0x10, 0x48, 0x89, 0xE0, 0x83, 0xE0, 0x0F,
                          0x89, 0x45, 0x14, 0x5D, 0xC3});
  CCodeDataArea data;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data.Data()) % 16, 0u);
  EXPECT_EQ(data.Size(), 12608u);
  EXPECT_TRUE(CallGeneratedCode(code.Code(), static_cast<uint32_t>(code.Size()), 123456, data.Data()));
  EXPECT_EQ(*data.At<int32_t>(16), 123456);
  // After "push rbp" the stack pointer is 16-byte aligned (the call left it at 8 mod 16).
  EXPECT_EQ(*data.At<int32_t>(20), 0);
}

TEST_F(FaultGuardTest, TrampolineSetsAndRestoresFloatingPointState) {
  // stmxcsr [rdx]; fnstcw [rdx+4]; fld1; fld1; ret  (leaves two values on the x87 stack)
  const auto code = Load({0x0F, 0xAE, 0x1A, 0xD9, 0x7A, 0x04, 0xD9, 0xE8, 0xD9, 0xE8, 0xC3});
  CCodeDataArea data;
  const uint32_t mxcsr = ReadMxcsr();
  const uint16_t fpu = ReadFpuControl();
  WriteMxcsr(0x9FC0);     // flush to zero, denormals are zero
  WriteFpuControl(0x0C7F);  // truncating rounding
  tw_call_generated_code(code.Code(), 0, data.Data());
  EXPECT_EQ(ReadMxcsr() & 0xFFC0u, 0x9FC0u);
  EXPECT_EQ(ReadFpuControl(), 0x0C7F);
  EXPECT_EQ(FpuTagWord(), 0xFFFF);
  WriteMxcsr(mxcsr);
  WriteFpuControl(fpu);
  EXPECT_EQ(*data.At<uint32_t>(0) & 0xFFC0u, 0x1F80u);
  EXPECT_EQ(*data.At<uint16_t>(4), 0x037F);
}

// Sets rbx, rbp and r12 to r15 to known patterns, calls function(entry, 0, null) and returns the
// number of those registers that changed.
extern "C" int tw_test_callee_saved(const void* function, const void* entry);
asm(R"(
        .intel_syntax noprefix
        .text
        .p2align 4
        .type tw_test_callee_saved, @function
tw_test_callee_saved:
        push rbx
        push rbp
        push r12
        push r13
        push r14
        push r15
        sub rsp, 8
        movabs rbx, 0x1111111111111111
        movabs rbp, 0x2222222222222222
        movabs r12, 0x3333333333333333
        movabs r13, 0x4444444444444444
        movabs r14, 0x5555555555555555
        movabs r15, 0x6666666666666666
        mov rax, rdi
        mov rdi, rsi
        xor esi, esi
        xor edx, edx
        call rax
        xor eax, eax
        movabs rcx, 0x1111111111111111
        cmp rbx, rcx
        je 1f
        inc eax
1:      movabs rcx, 0x2222222222222222
        cmp rbp, rcx
        je 2f
        inc eax
2:      movabs rcx, 0x3333333333333333
        cmp r12, rcx
        je 3f
        inc eax
3:      movabs rcx, 0x4444444444444444
        cmp r13, rcx
        je 4f
        inc eax
4:      movabs rcx, 0x5555555555555555
        cmp r14, rcx
        je 5f
        inc eax
5:      movabs rcx, 0x6666666666666666
        cmp r15, rcx
        je 6f
        inc eax
6:      add rsp, 8
        pop r15
        pop r14
        pop r13
        pop r12
        pop rbp
        pop rbx
        ret
        .size tw_test_callee_saved, . - tw_test_callee_saved
        .att_syntax prefix
)");

TEST_F(FaultGuardTest, CalleeSavedRegistersSurviveCode) {
  // xor ebx,ebx; xor ebp,ebp; xor r12d,r12d; xor r13d,r13d; xor r14d,r14d; xor r15d,r15d; ret
  const auto code = Load({0x31, 0xDB, 0x31, 0xED, 0x45, 0x31, 0xE4, 0x45, 0x31, 0xED, 0x45, 0x31, 0xF6,
                          0x45, 0x31, 0xFF, 0xC3});
  EXPECT_EQ(tw_test_callee_saved(reinterpret_cast<const void*>(tw_call_generated_code), code.Code()), 0);
  // Called without the trampoline, the same code is seen to clobber all six.
  EXPECT_EQ(tw_test_callee_saved(code.Code(), nullptr), 6);
}

struct FaultCase {
  const char* name;
  int signal;
  std::vector<uint8_t> code;
  size_t faultOffset;
};

TEST_F(FaultGuardTest, FaultsInsideCodeAreRecordedAndTheCallerGoesOn) {
  const FaultCase cases[] = {
      // mov eax,0; mov eax,[rax]; ret
      {"SIGSEGV", SIGSEGV, {0xB8, 0x00, 0x00, 0x00, 0x00, 0x8B, 0x00, 0xC3}, 5},
      // mov ecx,0; cdq; idiv ecx; ret
      {"SIGFPE", SIGFPE, {0xB9, 0x00, 0x00, 0x00, 0x00, 0x99, 0xF7, 0xF9, 0xC3}, 6},
      // nop; ud2
      {"SIGILL", SIGILL, {0x90, 0x0F, 0x0B}, 1},
      // nop; int3 (the address after the breakpoint, here the end of the code)
      {"SIGTRAP", SIGTRAP, {0x90, 0xCC}, 2},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCodeFaultRecord();
    const auto code = Load(c.code);
    const auto base = reinterpret_cast<uintptr_t>(code.Code());
    CCodeDataArea data;
    twtest::DebugCapture capture;
    const uint32_t mxcsr = ReadMxcsr();
    WriteMxcsr(0x9FC0);
    EXPECT_FALSE(CallGeneratedCode(code.Code(), static_cast<uint32_t>(c.code.size()), 0, data.Data()));
    EXPECT_EQ(ReadMxcsr() & 0xFFC0u, 0x9FC0u);
    EXPECT_EQ(FpuTagWord(), 0xFFFF);
    WriteMxcsr(mxcsr);
    const SCodeFaultRecord* record = GetCodeFaultRecord();
    EXPECT_EQ(record->codeBase.load(), base);
    EXPECT_EQ(record->codeSize.load(), c.code.size());
    EXPECT_EQ(record->faultAddress.load(), base + c.faultOffset);
    EXPECT_EQ(capture.Text(), FaultLine(base + c.faultOffset));
    // The jump out of the handler leaves the signal unblocked for the next fault.
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, c.signal));
  }
}

// Code that the guarded code calls (as the per-frame block calls a poly section's voice code):
// caught while registered, under the guard of the outer call, and recorded with its own extent.
ExecutableMemory CallerOf(const void* callee) {
  // mov rax, callee; call rax; ret
  std::vector<uint8_t> code = {0x48, 0xB8};
  const auto target = reinterpret_cast<uint64_t>(callee);
  for (int i = 0; i < 8; ++i) code.push_back(static_cast<uint8_t>(target >> (8 * i)));
  code.insert(code.end(), {0xFF, 0xD0, 0xC3});
  return Load(code);
}

TEST_F(FaultGuardTest, FaultsInRegisteredCalledCodeAreCaughtByTheCallersGuard) {
  // nop; nop; ud2
  const std::vector<uint8_t> faulting = {0x90, 0x90, 0x0F, 0x0B};
  const auto callee = Load(faulting);
  const auto caller = CallerOf(callee.Code());
  const auto base = reinterpret_cast<uintptr_t>(callee.Code());
  CCodeDataArea data;
  ASSERT_TRUE(RegisterCalledCode(callee.Code(), static_cast<uint32_t>(faulting.size())));
  {
    twtest::DebugCapture capture;
    EXPECT_FALSE(CallGeneratedCode(caller.Code(), static_cast<uint32_t>(caller.Size()), 0, data.Data()));
    EXPECT_EQ(capture.Text(), FaultLine(base + 2));
  }
  const SCodeFaultRecord* record = GetCodeFaultRecord();
  EXPECT_EQ(record->codeBase.load(), base);
  EXPECT_EQ(record->codeSize.load(), faulting.size());
  EXPECT_EQ(record->faultAddress.load(), base + 2);
  // The same through a stretch: the frames before the fault count as run.
  ClearCodeFaultRecord();
  int32_t framesRun = -1;
  {
    twtest::DebugCapture capture;
    EXPECT_FALSE(CallGeneratedStretch(caller.Code(), static_cast<uint32_t>(caller.Size()), 0, 4, data.Data(), nullptr,
                                      &framesRun));
  }
  EXPECT_EQ(framesRun, 0);
  EXPECT_EQ(GetCodeFaultRecord()->faultAddress.load(), base + 2);
  UnregisterCalledCode(callee.Code());
  // Slots are reused: far more registrations than the table holds, one at a time.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_TRUE(RegisterCalledCode(callee.Code(), 4)) << i;
    UnregisterCalledCode(callee.Code());
  }
  EXPECT_FALSE(RegisterCalledCode(nullptr, 4));
  EXPECT_FALSE(RegisterCalledCode(callee.Code(), 0));
}

// Once unregistered, a fault in the called code is no longer ours: the process ends.
void CallUnregisteredFaultingCode() {
  const std::vector<uint8_t> faulting = {0x0F, 0x0B};
  const auto callee = Load(faulting);
  const auto caller = CallerOf(callee.Code());
  RegisterCalledCode(callee.Code(), 2);
  UnregisterCalledCode(callee.Code());
  CCodeDataArea data;
  CallGeneratedCode(caller.Code(), static_cast<uint32_t>(caller.Size()), 0, data.Data());
}

TEST(FaultGuardDeathTest, UnregisteredCalledCodeStillCrashes) { EXPECT_DEATH(CallUnregisteredFaultingCode(), ""); }

TEST_F(FaultGuardTest, AssembledCodeThatFaultsIsCaught) {
  struct AssembledFault {
    const char* text;
    uint8_t opcode;  // first byte of the faulting instruction
    const char* listed;
  };
  const AssembledFault cases[] = {
      {"mov eax,0;mov eax,[eax];", 0x8B, "mov eax,[rax];"},
      {"mov ecx,0;cdq;idiv ecx;", 0xF7, "idiv ecx;"},
  };
  for (const AssembledFault& c : cases) {
    SCOPED_TRACE(c.text);
    ClearCodeFaultRecord();
    const CString text = GetStandardCodeSnippetText(0) + c.text + GetStandardCodeSnippetText(1);
    bool ok = false;
    std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(text, CAsmMem::ARCH_X86_64, &ok));
    ASSERT_TRUE(ok);
    const std::vector<uint8_t> bytes(block->GetStageCode(1), block->GetStageCode(1) + block->GetStageSize(1));
    const auto code = Load(bytes);
    CCodeDataArea data;
    twtest::DebugCapture capture;
    EXPECT_FALSE(CallGeneratedCode(code.Code(), static_cast<uint32_t>(bytes.size()), 0, data.Data()));
    const SCodeFaultRecord* record = GetCodeFaultRecord();
    const uintptr_t base = reinterpret_cast<uintptr_t>(code.Code());
    const uintptr_t fault = record->faultAddress.load();
    ASSERT_GE(fault, base);
    ASSERT_LT(fault, base + bytes.size());
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(fault), c.opcode);
    EXPECT_EQ(capture.Text(), FaultLine(fault));
    // The crash report's listing from the fault starts with the faulting instruction.
    const CString listing = DisassembleListing(base, static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(fault - base), 1);
    EXPECT_EQ(listing.Left(static_cast<int>(std::strlen(c.listed))), c.listed);
  }
  // The process goes on, and clean code runs again once the record is cleared.
  ClearCodeFaultRecord();
  const auto good = Load({0xC7, 0x02, 0x05, 0x00, 0x00, 0x00, 0xC3});
  CCodeDataArea data;
  EXPECT_TRUE(CallGeneratedCode(good.Code(), 7, 0, data.Data()));
  EXPECT_EQ(*data.At<int32_t>(0), 5);
}

// The processor itself checks the absolute form of 64-bit code: the loads and the store reach
// the page mapped at a fixed low address, not memory near the code.
TEST_F(FaultGuardTest, AbsoluteAddressesOf64BitCodeReachThatAddress) {
  constexpr uintptr_t kPage = 0x20000000;
  void* page = mmap(reinterpret_cast<void*>(kPage), 4096, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (page == MAP_FAILED || reinterpret_cast<uintptr_t>(page) != kPage) {
    if (page != MAP_FAILED) munmap(page, 4096);
    GTEST_SKIP() << "no page at a fixed low address";
  }
  auto* words = static_cast<int32_t*>(page);
  words[0] = 0x12345678;
  words[2] = 1000;
  float* one = reinterpret_cast<float*>(words + 3);
  *one = 1.5f;
  bool ok = false;
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(
      "push rbp; mov rbp, rdx; mov eax, [0x20000000]; mov [rbp+16], eax;"
      "mov ecx, 2; mov eax, [0x20000000+ecx*4]; add eax, [0x20000000]; mov [0x20000004], eax;"
      "movss xmm0, [0x2000000C]; movss [rbp+20], xmm0; fld [0x2000000C]; fstp [rbp+24]; pop rbp; ret;",
      CAsmMem::ARCH_X86_64, &ok));
  ASSERT_TRUE(ok);
  const std::vector<uint8_t> bytes(block->GetStageCode(1), block->GetStageCode(1) + block->GetStageSize(1));
  const auto code = Load(bytes);
  CCodeDataArea data;
  EXPECT_TRUE(CallGeneratedCode(code.Code(), static_cast<uint32_t>(bytes.size()), 0, data.Data()));
  EXPECT_EQ(*data.At<int32_t>(16), 0x12345678);
  EXPECT_EQ(words[1], 0x12345678 + 1000);
  EXPECT_EQ(*data.At<float>(20), 1.5f);
  EXPECT_EQ(*data.At<float>(24), 1.5f);
  munmap(page, 4096);
}

TEST_F(FaultGuardTest, NoCodeRunsWhileAFaultIsRecorded) {
  const auto faulting = Load({0xB8, 0x00, 0x00, 0x00, 0x00, 0x8B, 0x00, 0xC3});
  // mov dword [rdx],1; ret
  const auto good = Load({0xC7, 0x02, 0x01, 0x00, 0x00, 0x00, 0xC3});
  CCodeDataArea data;
  EXPECT_FALSE(CallGeneratedCode(faulting.Code(), 8, 0, data.Data()));
  EXPECT_FALSE(CallGeneratedCode(good.Code(), 7, 0, data.Data()));
  EXPECT_EQ(*data.At<int32_t>(0), 0);
  ClearCodeFaultRecord();
  EXPECT_EQ(GetCodeFaultRecord()->faultAddress.load(), 0u);
  EXPECT_EQ(GetCodeFaultRecord()->codeBase.load(), 0u);
  EXPECT_TRUE(CallGeneratedCode(good.Code(), 7, 0, data.Data()));
  EXPECT_EQ(*data.At<int32_t>(0), 1);
}

TEST_F(FaultGuardTest, StackOverflowInCodeIsCaughtOnAnotherThread) {
  // push rax; jmp back to the push, until the thread's stack runs out.
  const auto code = Load({0x50, 0xEB, 0xFD});
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    ran = CallGeneratedCode(code.Code(), 3, 0, nullptr);
  });
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(GetCodeFaultRecord()->faultAddress.load(), reinterpret_cast<uintptr_t>(code.Code()));
}

std::atomic<int> g_previousCalls{0};
void PreviousHandler(int, siginfo_t*, void*) { ++g_previousCalls; }

TEST_F(FaultGuardTest, SignalsOutsideCodeGoToThePreviousHandler) {
  struct sigaction mine {};
  mine.sa_sigaction = PreviousHandler;
  mine.sa_flags = SA_SIGINFO;
  sigemptyset(&mine.sa_mask);
  sigaction(SIGTRAP, &mine, nullptr);
  InstallCodeFaultHandler();
  g_previousCalls = 0;
  raise(SIGTRAP);
  EXPECT_EQ(g_previousCalls.load(), 1);

  // A breakpoint inside guarded code stays with the guard.
  const auto code = Load({0xCC, 0xC3});
  EXPECT_FALSE(CallGeneratedCode(code.Code(), 2, 0, nullptr));
  EXPECT_EQ(g_previousCalls.load(), 1);

  // Installing again keeps the first previous handler rather than chaining to ourselves.
  InstallCodeFaultHandler();
  raise(SIGTRAP);
  EXPECT_EQ(g_previousCalls.load(), 2);
  // The guard stays installed for the tests that follow in this process: putting back what was
  // there before would take it away when this test ran first (breakpoints in code would then end
  // the process), so only the handler it passes signals on to is this test's own.
}

// A fault outside generated code reaches the handler that was there before (the default action,
// or a sanitizer's report), so the process still ends.
TEST(FaultGuardDeathTest, RealCrashesStillCrash) {
  EXPECT_DEATH(
      {
        InstallCodeFaultHandler();
        volatile int* nowhere = nullptr;
        *nowhere = 1;
      },
      "");
  EXPECT_DEATH(
      {
        InstallCodeFaultHandler();
        raise(SIGFPE);
      },
      "");
}

}  // namespace
