/*
 * Instantiates the float versions of the editable and fixed-size array templates.
 */
#include "values/arrays/InstFloatArray.h"

template class TInstArray<float>;
template class TInstArrayFixedSize<float>;
