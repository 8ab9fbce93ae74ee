/*
 * Records the last fault inside generated code and turns machine code into readable text.
 * ReportCodeFault fills a record and builds the debug line in the caller's buffer; guarded calls
 * then refuse to run until ClearCodeFaultRecord zeroes that record. DisassembleListing uses no
 * record and decodes straight from memory.
 */
#include "asm/run/CodeFaultRecord.h"

#include "asm/disasm/Disassembler.h"

namespace {
SCodeFaultRecord g_faultRecord;
}  // namespace

SCodeFaultRecord* GetCodeFaultRecord() { return &g_faultRecord; }

void ClearCodeFaultRecord(SCodeFaultRecord* record) {
  if (!record) record = &g_faultRecord;
  record->codeBase.store(0);
  record->codeSize.store(0);
  record->faultAddress.store(0);
}

int ReportCodeFault(uintptr_t codeBase, uint32_t codeSize, uintptr_t faultAddress, char* message,
                    SCodeFaultRecord* record) {
  if (!record) record = &g_faultRecord;
  record->codeBase.store(codeBase);
  record->codeSize.store(codeSize);
  // The address goes in last because a non-zero one marks the fault: a thread that sees it finds
  // base and size already stored.
  record->faultAddress.store(faultAddress);

  static const char kPrefix[] = "Assembler Exception at 0x";
  static const char kDigits[] = "0123456789ABCDEF";
  size_t n = 0;
  for (const char* p = kPrefix; *p; ++p) message[n++] = *p;
  for (int shift = 60; shift >= 0; shift -= 4) message[n++] = kDigits[(faultAddress >> shift) & 0xF];
  message[n++] = '\r';
  message[n++] = '\n';
  message[n] = '\0';
  return 1;
}

CString DisassembleListing(uintptr_t start, uint32_t size, uint32_t skip, int32_t count, ListingMode mode) {
  CString result;
  ListingWideRegisters = 0;
  const uintptr_t end = start + size - 1;
  const uintptr_t stop = start + skip;
  uintptr_t cursor = start;
  int32_t listed = 0;
  while (listed < count) {
    if (cursor > end) return result;
    const uintptr_t first = cursor;
    CString text;
    DisassembleInstruction(text, cursor, end, mode);
    const bool failed = cursor >= end + 5;
    // Skipped instructions do not use up count, but a failed decode is listed even before stop; it
    // leaves cursor past end, which ends the listing.
    if (first < stop && !failed) continue;
    if (failed) {
      result += text + "\r\n";
    } else {
      CString bytes;
      for (uintptr_t p = first; p < cursor; ++p) bytes.AppendFormat(" %02x", *reinterpret_cast<const uint8_t*>(p));
      result.AppendFormat("%-30s\t//%s\r\n", text.GetString(), bytes.GetString());
    }
    ++listed;
  }
  if (cursor <= end) result.AppendFormat("// there are %d more machine codes\r\n", static_cast<int>(end - cursor + 1));
  return result;
}
