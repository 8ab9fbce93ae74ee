// The assembler grammar instantiated for the compiler (its own translation unit: it compiles slowly).
#include "asm/AsmCompiler.h"
#include "asm/AsmGrammar.h"

template class CAsmBase<CAsmCompiler>;
