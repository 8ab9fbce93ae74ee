#pragma once
// The last n values of a float, newest first, also offered oldest first.
#include "values/arrays/InstArrayOf.h"

// Inputs: 0 Int length, 1 Float value, 2 push, 3 Boolean oldest first. Output: 0 FloatArray.
class CInstFloatArrayHistory : public TInstArrayHistory<float> {
 public:
  using TInstArrayHistory::TInstArrayHistory;
};
