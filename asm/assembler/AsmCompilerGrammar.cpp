// The assembler grammar instantiated for the compiler (its own translation unit: it compiles slowly).
#include "asm/assembler/AsmCompiler.h"
#include "asm/assembler/AsmGrammar.h"

template class CAsmBase<CAsmCompiler>;
