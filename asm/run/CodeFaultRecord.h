#pragma once
// The record of the last fault inside generated code, and the listing of machine code that the
// crash report and the code views of stream components show.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "asm/disasm/Disassembler.h"
#include "platform/mfc/CString.h"

// One per process for tools, and one per engine for its audio; zero at start. A non-zero fault
// address tells the engine's timer and the guarded calls that generated code has faulted.
// Fields are lock-free atomics because a signal handler writes them and other threads read them.
struct SCodeFaultRecord {
  std::atomic<uintptr_t> codeBase{0};      // first byte of the code whose call faulted
  std::atomic<uint32_t> codeSize{0};       // byte size of that code
  std::atomic<uintptr_t> faultAddress{0};  // instruction address of the fault; 0: none
};

SCodeFaultRecord* GetCodeFaultRecord();
// Sets all three fields of record (null: the process-wide one) to 0; done whenever audio starts.
void ClearCodeFaultRecord(SCodeFaultRecord* record = nullptr);

// Room for "Assembler Exception at 0x" + 16 hex digits + "\r\n" and the terminating zero.
constexpr size_t kCodeFaultMessageSize = 48;

// Stores code base, size and fault address (in that order) into record (null: the process-wide one) and writes the debug line
// "Assembler Exception at 0x%p\r\n" into message (kCodeFaultMessageSize bytes) with the address
// as 16 upper-case hex digits. It neither allocates nor calls printf, so a signal handler may
// call it; the guard sends the line to the debug output once it is back in normal context.
// Returns 1.
int ReportCodeFault(uintptr_t codeBase, uint32_t codeSize, uintptr_t faultAddress, char* message,
                    SCodeFaultRecord* record = nullptr);

// Lists at most count instructions that begin at or after start + skip, decoding from start so
// that instruction boundaries are found correctly. Each line is the instruction text padded to
// 30 characters, a tab, "//" and its bytes as " %02x"; code left over after count instructions
// is counted in a closing "// there are %d more machine codes" line. The code that runs in this
// process is assembled as 64-bit code, so that is what a listing decodes unless told otherwise.
CString DisassembleListing(uintptr_t start, uint32_t size, uint32_t skip, int32_t count,
                           ListingMode mode = ListingMode::Code64);
