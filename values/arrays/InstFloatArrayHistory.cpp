/*
 * Instantiates the array history template for float values.
 */
#include "values/arrays/InstFloatArrayHistory.h"

template class TInstArrayHistory<float>;
