// The assembler grammar instantiated for the colouring (its own translation unit: it compiles slowly).
#include "asm/assembler/AsmGrammar.h"
#include "dsp/colouring/AsmFormatter.h"

template class CAsmBase<CAsmFormatter>;
