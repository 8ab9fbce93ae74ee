// The DSP code grammar instantiated for the translator (its own translation unit: it compiles slowly).
#include "dsp/DspGrammar.h"
#include "dsp/DspTranslator.h"

template class CDspBase<CDspTranslator>;
