/*
 * Copies the whole editor state into a new heap object for the caller.
 */
#include "dsp/MultiLineStateData.h"

CStateData* CMultiLineStateData::Clone() const { return new CMultiLineStateData(*this); }
