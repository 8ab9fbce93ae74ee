#pragma once
// Helpers shared by the array, queue and stack components: the stored form of a list, guarded growth of
// lists, and reading inputs and firing outputs of a component whose connectors may be missing
// (a component made for an id without a symbol has none).
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "engine/component/Inst.h"
#include "platform/mfc/CArchive.h"

// Stored form of a list of 32-bit values (floats or ints): i32 count, then count values,
// little-endian, in the order given. The container may be any sequence of floats or int32_t.
template <typename List>
void SaveList(CArchive& ar, const List& list) {
  ar << static_cast<int32_t>(list.size());
  for (const auto& v : list) ar << v;
}
// Reads a stored count: a count larger than the archive can still hold (elementSize bytes each)
// throws the archive's "File corrupted!" exception before anything is allocated; a count of 0 or
// less answers 0.
size_t LoadListCount(CArchive& ar, size_t elementSize);
// Appends the stored values to list (at its back).
template <typename List>
void LoadList(CArchive& ar, List& list) {
  using Value = typename List::value_type;
  static_assert(sizeof(Value) == 4, "stored lists hold 32-bit values");
  const size_t count = LoadListCount(ar, sizeof(Value));
  for (size_t k = 0; k < count; ++k) {
    Value v{};
    ar >> v;
    list.push_back(v);
  }
}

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
// (These two are shared with the string components and defined beside them.)
IntArray* InputIntArray(CInst* inst, int i, TriggerId id);
CString InputString(CInst* inst, int i, TriggerId id);
// A copy of the array on an input; empty when the input has no array.
FloatArray CopyInputFloatArray(CInst* inst, int i, TriggerId id);

// The input reads of one element type, so that float and int components can share one template.
template <typename T>
struct ListInput;
template <>
struct ListInput<float> {
  static float Value(CInst* inst, int i, TriggerId id) { return InputFloat(inst, i, id); }
  static FloatArray* Array(CInst* inst, int i, TriggerId id) { return InputFloatArray(inst, i, id); }
};
template <>
struct ListInput<int32_t> {
  static int32_t Value(CInst* inst, int i, TriggerId id) { return InputInt(inst, i, id); }
  static IntArray* Array(CInst* inst, int i, TriggerId id) { return InputIntArray(inst, i, id); }
};
// A list of one element type answered through the pull of its own array kind: the list itself for
// the matching kind, null for the other.
template <typename List>
FloatArray* AsFloatArray(List* list) {
  if constexpr (std::is_same_v<List, FloatArray>) return list;
  else return nullptr;
}
template <typename List>
IntArray* AsIntArray(List* list) {
  if constexpr (std::is_same_v<List, IntArray>) return list;
  else return nullptr;
}

// Fires an output of a component when it exists.
void FireOutput(CInst* inst, int o, TriggerId id);
