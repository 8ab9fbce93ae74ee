// The DSP code grammar instantiated for the colouring (its own translation unit: it compiles slowly).
#include "dsp/DspFormatter.h"
#include "dsp/DspGrammar.h"

template class CDspBase<CDspFormatter>;
