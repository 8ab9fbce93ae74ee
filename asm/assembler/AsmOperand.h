#pragma once
// The operand record of the instruction being assembled, register numbers, and the helpers that
// read and write the numbers of assembler text.
#include <cstdint>

#include "platform/mfc/CString.h"

constexpr uint8_t kNoRegister = 255;

// Register size classes.
enum AsmRegisterClass : int { ARC_8 = 0, ARC_32 = 1, ARC_64 = 2, ARC_XMM = 3, ARC_ST = 4 };

struct SAsmMemoryOperand {
  CString varName;                // empty when the operand names no variable
  uint8_t base = kNoRegister;
  uint8_t index = kNoRegister;
  char scale = '1';               // '1', '2', '4' or '8'
  int32_t displacement = 0;
  CString tableName;              // a name of the symbol-name table
  // The displacement was written as a hexadecimal number above 0x7FFFFFFF: its 32-bit pattern
  // read as an absolute address of 64-bit code would sign-extend to another address.
  bool displacementAbove31Bits = false;

  // Back to the defaults of a bracketed form; the variable name stays.
  void ResetBrackets() {
    base = kNoRegister;
    index = kNoRegister;
    scale = '1';
    displacement = 0;
    tableName.Empty();
    displacementAbove31Bits = false;
  }
};

struct SAsmOperand {
  SAsmMemoryOperand memory;
  uint8_t firstRegister = kNoRegister;
  uint8_t secondRegister = kNoRegister;
  uint8_t x87Index = kNoRegister;
  int64_t immediate = 0;
  CString immediateSymbol;
  CString jumpTarget;
  bool byteOffset = false;  // the displacement was marked with "byte"

  void Reset() { *this = SAsmOperand(); }
};

// Register number of a register name (eax/rax/al 0 ... edi/rdi/bh 7, xmmN N); 255 for none.
uint8_t RegisterNumberFromName(const char* first, const char* last);
uint8_t RegisterNumberFromName(const CString& name);
// Name of a register of a size class; "xmm%d" and "st(%d)"; empty above class 4 or number 7.
CString RegisterName(unsigned number, int sizeClass);

int32_t ParseAsmImmediate(const CString& text);
float ParseAsmImmediateFloat(const CString& text);
double ParseAsmImmediateDouble(const CString& text);
// The operand texts of instructions: immediates read as 64 bits, displacements as 32.
int64_t ParseOperandImmediate(const CString& text);
int32_t ParseOperandDisplacement(const CString& text);

CString FormatAsmInt(int value);
CString FormatAsmImmediate32(uint32_t bits);
CString FormatAsmImmediate64(uint64_t bits);

bool HasMemoryOperand(const SAsmMemoryOperand& m);
// Base and index are named in registerClass (32-bit names unless ARC_64 is given).
CString MemoryOperandToText(const SAsmMemoryOperand& m, int registerClass = ARC_32);
void SetScaleFromBits(SAsmMemoryOperand& m, unsigned bits);
