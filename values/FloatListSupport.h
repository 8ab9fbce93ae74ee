#pragma once
// Helpers shared by the float array components: the stored form of a float list, guarded growth of
// lists, and reading inputs and firing outputs of a component whose connectors may be missing
// (a component made for an id without a symbol has none).
#include <cstdint>
#include <new>
#include <stdexcept>

#include "engine/core/Inst.h"

// Stored form of a float list: i32 count, then count f32 values, little-endian.
void SaveFloatList(CArchive& ar, const FloatArray& list);
// Appends the stored values to list. A count larger than the archive can still hold throws the
// archive's "File corrupted!" exception before anything is allocated; a negative count reads none.
void LoadFloatList(CArchive& ar, FloatArray& list);

// Runs an operation that may grow a list without a bound of its own (an index or size from an
// input). When memory runs out the operation is dropped: answers false and the caller does nothing
// more (no output fires), instead of taking the host down.
template <typename Operation>
bool TryGrow(Operation&& operation) {
  try {
    operation();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// Values of an input of a component; 0, false or null when the input does not exist.
float InputFloat(CInst* inst, int i, TriggerId id);
int32_t InputInt(CInst* inst, int i, TriggerId id);
bool InputBoolean(CInst* inst, int i, TriggerId id);
FloatArray* InputFloatArray(CInst* inst, int i, TriggerId id);
// A copy of the array on an input; empty when the input has no array.
FloatArray CopyInputFloatArray(CInst* inst, int i, TriggerId id);
// Fires an output of a component when it exists.
void FireOutput(CInst* inst, int o, TriggerId id);
