#pragma once
// Components that hold and read int arrays: the editable array, the fixed-size array, the history
// of an int value and the element reader. Each is the int element type of the array family's
// templates; the int classes add only their differences (link-change rule, oldest readable record).
#include <cstdint>

#include "values/arrays/InstArrayOf.h"

// Inputs: 0 Int value, 1 Int index, 2 set, 3 clear, 4 IntArray replace, 5 insert, 6 remove.
// Outputs: 0 IntArray array, 1 changed, 2 Int size. Only a link change at the replace input
// triggers it; files of version 88 or older hold no record.
class CInstIntArray : public TInstArray<int32_t> {
 public:
  using TInstArray::TInstArray;
  bool TriggerOnLinkChange(int i) override;
  void LoadState(CArchive& ar, int version) override;
};

// Inputs: 0 IntArray source, 1 Int size, 2 Int fill value, 3 build. Output: 0 IntArray.
class CInstIntArrayFixedSize : public TInstArrayFixedSize<int32_t> {
 public:
  using TInstArrayFixedSize::TInstArrayFixedSize;
};

// Inputs: 0 Int length, 1 Int value, 2 push, 3 Boolean oldest first. Output: 0 IntArray.
class CInstIntArrayHistory : public TInstArrayHistory<int32_t> {
 public:
  using TInstArrayHistory::TInstArrayHistory;
};

// Inputs: 0 IntArray array, 1 Int index, 2 get. Outputs: 0 Int value, 1 done.
class CInstIntGetAt : public TInstGetAt<int32_t> {
 public:
  using TInstGetAt::TInstGetAt;
  int32_t R2L_GetInt(TriggerId id, int i) override;
};
