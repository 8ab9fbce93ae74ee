#pragma once
// Components that hold a float array: the editable array (set, insert, remove, clear, replace) and
// the array of a given length built from a source array and a fill value.
#include "values/arrays/InstArrayOf.h"

// Inputs: 0 Float value, 1 Int index, 2 set, 3 clear, 4 FloatArray replace, 5 insert, 6 remove.
// Outputs: 0 FloatArray array, 1 changed, 2 Int size.
class CInstFloatArray : public TInstArray<float> {
 public:
  using TInstArray::TInstArray;
};

// Inputs: 0 FloatArray source, 1 Int size, 2 Float fill value, 3 build. Output: 0 FloatArray.
class CInstFloatArrayFixedSize : public TInstArrayFixedSize<float> {
 public:
  using TInstArrayFixedSize::TInstArrayFixedSize;
};
