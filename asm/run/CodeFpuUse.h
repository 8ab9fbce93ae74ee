#pragma once
// Whether built machine code may change the x87 register stack, decided once when the code is
// built: the stretch entry empties that stack after each frame only for such code.
#include <cstddef>

// True when the 64-bit code holds an x87 instruction, a call (the called code is not seen here)
// or bytes that do not decode as the assembler's instructions; false when every instruction is
// one that leaves the x87 state alone.
bool CodeMayTouchX87(const void* code, size_t size);
