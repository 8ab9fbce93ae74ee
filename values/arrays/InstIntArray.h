#pragma once
// Components that hold and read int arrays: the editable array, the fixed-size array, the history
// of an int value and the element reader. Each is one element type of a class template that
// carries the whole behaviour of the array family; the int classes add only their differences
// (link-change rule, oldest readable record, text form).
#include <cstdint>

#include "engine/core/Inst.h"

// 336 CInstIntArray (the same pin order as the float array 350)
namespace EditableArrayPins {
namespace In { enum : int { kValue, kIndex, kSet, kClear, kReplace, kInsert, kRemove }; }
namespace Out { enum : int { kArray, kChanged, kSize }; }
}  // namespace EditableArrayPins

// 615 CInstIntArrayFixedSize
namespace FixedSizeArrayPins {
namespace In { enum : int { kSource, kSize, kFill, kBuild }; }
namespace Out { enum : int { kArray }; }
}  // namespace FixedSizeArrayPins

// 611 CInstIntArrayHistory
namespace ArrayHistoryPins {
namespace In { enum : int { kLength, kValue, kPush, kOldestFirst }; }
namespace Out { enum : int { kArray }; }
}  // namespace ArrayHistoryPins

// 337 CInstIntGetAt
namespace ArrayGetAtPins {
namespace In { enum : int { kArray, kIndex, kGet }; }
namespace Out { enum : int { kValue, kDone }; }
}  // namespace ArrayGetAtPins

// The editable array: set, insert, remove, clear, replace.
template <typename T>
class TInstArray : public CInst {
 public:
  using List = std::vector<T>;
  TInstArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;

  const List& GetArray() const { return m_array; }

 protected:
  List m_array;

 private:
  void Set(TriggerId id);
  void Clear(TriggerId id);
  void Replace(TriggerId id);
  void Insert(TriggerId id);
  void Remove(TriggerId id);
  void FireChanged(TriggerId id, bool lengthChanged);
};

// An array of a given length: the source array's first elements over copies of a fill value.
template <typename T>
class TInstArrayFixedSize : public CInst {
 public:
  using List = std::vector<T>;
  TInstArrayFixedSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;

  const List& GetArray() const { return m_array; }

 private:
  List m_array;
};

// The last n values of an input: the buffer newest first, and a copy oldest first.
template <typename T>
class TInstArrayHistory : public CInst {
 public:
  using List = std::vector<T>;
  TInstArrayHistory(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;

  const List& GetBuffer() const { return m_buffer; }

 private:
  void SetLength(TriggerId id);
  void Push(TriggerId id);
  List* Answer(TriggerId id);

  List m_buffer;
  List m_reversed;
};

// One element of an array. Files older than version 94 hold no value: it is recomputed once
// loading is done.
template <typename T>
class TInstGetAt : public CInst {
 public:
  TInstGetAt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;

  T GetValue() const { return m_value; }

 protected:
  T m_value{};

 private:
  void Recompute();
  bool m_recomputeAfterLoad = false;
};

// Inputs: 0 Int value, 1 Int index, 2 set, 3 clear, 4 IntArray replace, 5 insert, 6 remove.
// Outputs: 0 IntArray array, 1 changed, 2 Int size. Only a link change at the replace input
// triggers it; files of version 88 or older hold no record.
class CInstIntArray : public TInstArray<int32_t> {
 public:
  using TInstArray::TInstArray;
  bool TriggerOnLinkChange(int i) override;
  void LoadState(CArchive& ar, int version) override;
  CString R2L_GetString(TriggerId id, int i) override;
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
