#pragma once
// Decodes the machine code that the assembler emits back into the assembler language, one
// instruction at a time ("mov eax,[ebp+16];"), for code listings and crash reports.
//
// Positions are addresses held as integers: a cursor is advanced past what was read, and end is
// the last byte that may be read (inclusive). No byte beyond end is read; a failure puts the
// cursor at end + 10 so that a listing stops.
#include <cstdint>

#include "platform/mfc/CString.h"

// While 1, operands printed with 32-bit register names use the 64-bit names instead. A REX.W
// prefix sets it for the one instruction that follows; a listing clears it before it starts.
// Each thread decodes with its own (engines check their code for x87 use as they compile).
extern thread_local int ListingWideRegisters;

// Operand forms: which operands an instruction has and in what order they are printed.
enum ListingForm : int {
  kFormRel32 = 0,         // 32-bit displacement or immediate
  kFormRm32,              // r/m
  kFormR32Rm32,           // reg,r/m
  kFormRm32R32,           // r/m,reg
  kFormRm32Cl,            // r/m,cl
  kFormClRm32,            // cl,r/m
  kFormRm32Imm8,          // r/m,imm8
  kFormRm32Imm32,         // r/m,imm32
  kFormR32Rm32Imm32,      // reg,r/m,imm32
  kFormR32XmmM,           // reg32,xmm/m
  kFormXmmXmmM,           // xmm,xmm/m
  kFormXmmMXmm,           // xmm/m,xmm
  kFormXmmXmmMImm8,       // xmm,xmm/m,imm8
  kFormXmmMImm8,          // xmm/m,imm8
  kFormXmmRm32,           // xmm,r/m32
  kFormRm32Xmm,           // r/m32,xmm
  kFormStM,               // st(i) or memory
  kFormStMSt0,            // st(i) or memory, then st(0)
  kListingFormCount
};

// The kind of code the bytes are. 64-bit code: every REX prefix is taken (REX.W gives 64-bit
// register names, while a REX that would name registers 8 to 15 fails), base and index registers
// have 64-bit names (the stack pointer as a base stays "esp", as the language writes it), push,
// pop and the indirect call and jump name 64-bit registers, B8+r without REX.W moves a 32-bit
// immediate, movsxd reads a 32-bit source, mod 00 r/m 101 is relative to the next instruction
// ("[rip+16]") and an absolute address takes a SIB byte with neither base nor index ("[4096]").
//
// Every instruction the assembler emits is printed as text that assembles back to the same bytes:
// memory operands as "[base+index*scale-8]" (scale 1 left out unless the index stands alone, an
// operand of no register and no displacement as "[0]") and mnemonics with the language's names
// ("comis", "ucomid").
enum class ListingMode { Code32, Code64 };

// Decodes one instruction at cursor into text. The caller guarantees cursor <= end on entry.
void DisassembleInstruction(CString& text, uintptr_t& cursor, uintptr_t end, ListingMode mode = ListingMode::Code32);

// Prints the operands of one form, reading the ModRM byte and immediates as the form needs.
void FormatListingOperands(CString& text, uintptr_t& cursor, uintptr_t end, int form,
                           ListingMode mode = ListingMode::Code32);

// Reads a ModRM byte, an optional SIB byte and displacement; prints a register of the size class
// (AsmRegisterClass, mod 3) or a memory operand.
void FormatListingModRm(CString& text, uintptr_t& cursor, uintptr_t end, int sizeClass,
                        ListingMode mode = ListingMode::Code32);

// Reads a little-endian immediate: width 32 signed, 64 signed, anything else one unsigned byte.
void ReadListingImmediate(CString& text, uintptr_t& cursor, uintptr_t end, int width);

// RegisterName of the size class (AsmRegisterClass); 32-bit names become 64-bit ones while
// ListingWideRegisters is 1.
void ListingRegisterName(CString& text, int number, int sizeClass);

// Sets text to "<-ERROR->" and the cursor to end + 10.
void ListingDecodeError(CString& text, uintptr_t& cursor, uintptr_t end);
