#include "asm/run/CodeFpuUse.h"

#include <cstdint>

#include "asm/disasm/Disassembler.h"

bool CodeMayTouchX87(const void* code, size_t size) {
  if (!code || size == 0) return false;
  const uintptr_t first = reinterpret_cast<uintptr_t>(code);
  const uintptr_t end = first + size - 1;
  uintptr_t cursor = first;
  CString text;
  while (cursor <= end) {
    const uintptr_t start = cursor;
    DisassembleInstruction(text, cursor, end, ListingMode::Code64);
    if (cursor > end + 1 || cursor <= start) return true;  // not an instruction of the language
    // The opcode after the operand-size, repeat and REX prefixes.
    const auto* p = reinterpret_cast<const uint8_t*>(start);
    const auto* stop = reinterpret_cast<const uint8_t*>(cursor);
    while (p < stop && (*p == 0x66 || *p == 0xF2 || *p == 0xF3 || (*p & 0xF0) == 0x40)) ++p;
    if (p >= stop) return true;
    const uint8_t opcode = *p;
    if (opcode >= 0xD8 && opcode <= 0xDF) return true;  // x87
    if (opcode == 0xE8) return true;                     // call rel32
    if (opcode == 0xFF && p + 1 < stop && ((p[1] >> 3) & 7) >= 2 && ((p[1] >> 3) & 7) <= 5) return true;  // call, jmp far
    if (opcode == 0x0F && p + 1 < stop && (p[1] == 0x77 || p[1] == 0x0E)) return true;  // emms, femms
  }
  return false;
}
