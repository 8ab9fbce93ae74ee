/*
 * Instantiates the float element reader, whose pull returns the stored value.
 */
#include "values/arrays/InstFloatGetAt.h"

template class TInstGetAt<float>;

float CInstFloatGetAt::R2L_GetFloat(TriggerId, int) { return m_value; }
