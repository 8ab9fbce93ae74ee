#pragma once
// Reads one element of a float array.
#include "values/arrays/InstArrayOf.h"

// Inputs: 0 FloatArray array, 1 Int index, 2 get. Outputs: 0 Float value, 1 done.
class CInstFloatGetAt : public TInstGetAt<float> {
 public:
  using TInstGetAt::TInstGetAt;
  float R2L_GetFloat(TriggerId id, int i) override;
};
