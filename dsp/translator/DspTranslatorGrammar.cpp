// The DSP code grammar instantiated for the translator (its own translation unit: it compiles slowly).
#include "dsp/translator/DspGrammar.h"
#include "dsp/translator/DspTranslator.h"

template class CDspBase<CDspTranslator>;
