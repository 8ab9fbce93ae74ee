// The DSP code grammar instantiated for the colouring (its own translation unit: it compiles slowly).
#include "dsp/colouring/DspFormatter.h"
#include "dsp/translator/DspGrammar.h"

template class CDspBase<CDspFormatter>;
