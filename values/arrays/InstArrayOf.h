#pragma once
// The array family on one template per component: the editable array (set, insert, remove, clear,
// replace), the array of a given length, the history of a value and the element reader, for float,
// int and string elements. The element type's small parts (reading inputs, the stored form, the
// text form, the pull that answers the list) are its ArrayTraits. Each file that names an element
// type's classes instantiates the templates for it.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component/Inst.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

// The pins of the family; every element type has the same order.
namespace EditableArrayPins {
namespace In { enum : int { kValue, kIndex, kSet, kClear, kReplace, kInsert, kRemove }; }
namespace Out { enum : int { kArray, kChanged, kSize }; }
}  // namespace EditableArrayPins
namespace FixedSizeArrayPins {
namespace In { enum : int { kSource, kSize, kFill, kBuild }; }
namespace Out { enum : int { kArray }; }
}  // namespace FixedSizeArrayPins
namespace ArrayHistoryPins {
namespace In { enum : int { kLength, kValue, kPush, kOldestFirst }; }
namespace Out { enum : int { kArray }; }
}  // namespace ArrayHistoryPins
namespace ArrayGetAtPins {
namespace In { enum : int { kArray, kIndex, kGet }; }
namespace Out { enum : int { kValue, kDone }; }
}  // namespace ArrayGetAtPins

// What differs between element types. Members:
//   Value/Array(inst, i, id)  read an input; Save/Load  the stored list (Load appends);
//   Text(list)  the text form of the array; kFreshIdOnEntry  whether an editable array takes a
//   fresh trigger id on every trigger (else just before it fires);
//   kPullsRefill  whether a list answered by a pull may be refilled by the next pull, so that a
//   source list is copied before the component pulls anything else;
//   kReadsShareOneId  whether the element reader pulls its array and index with one id (else each
//   with an id of its own).
template <typename T>
struct ArrayTraits;

template <>
struct ArrayTraits<float> {
  static float Value(CInst* inst, int i, TriggerId id) { return InputFloat(inst, i, id); }
  static FloatArray* Array(CInst* inst, int i, TriggerId id) { return InputFloatArray(inst, i, id); }
  static void Save(CArchive& ar, const FloatArray& list) { SaveFloatList(ar, list); }
  static void Load(CArchive& ar, FloatArray& list) { LoadFloatList(ar, list); }
  static CString Text(const FloatArray& list) {
    CString text;
    for (float v : list) text.AppendFormat("%f\r\n", static_cast<double>(v));
    return text;
  }
  static constexpr bool kFreshIdOnEntry = true;
  static constexpr bool kPullsRefill = false;
  static constexpr bool kReadsShareOneId = false;
};

template <>
struct ArrayTraits<int32_t> {
  static int32_t Value(CInst* inst, int i, TriggerId id) { return InputInt(inst, i, id); }
  static IntArray* Array(CInst* inst, int i, TriggerId id) { return InputIntArray(inst, i, id); }
  static void Save(CArchive& ar, const IntArray& list) { SaveList(ar, list); }
  static void Load(CArchive& ar, IntArray& list) { LoadList(ar, list); }
  static CString Text(const IntArray& list) {
    CString text;
    for (int32_t v : list) text.AppendFormat("%d\r\n", v);
    return text;
  }
  static constexpr bool kFreshIdOnEntry = true;
  static constexpr bool kPullsRefill = false;
  static constexpr bool kReadsShareOneId = false;
};

template <>
struct ArrayTraits<CString> {
  static CString Value(CInst* inst, int i, TriggerId id) { return InputString(inst, i, id); }
  static StringArray* Array(CInst* inst, int i, TriggerId id) { return InputStringArray(inst, i, id); }
  static void Save(CArchive& ar, const StringArray& list) { SaveStringList(ar, list); }
  static void Load(CArchive& ar, StringArray& list) {
    LoadStringList(ar, [&list](CString&& text) { list.push_back(std::move(text)); });
  }
  static CString Text(const StringArray& list) {
    CString text;
    JoinTexts(list, "", false, text);
    return text;
  }
  static constexpr bool kFreshIdOnEntry = false;
  static constexpr bool kPullsRefill = true;
  static constexpr bool kReadsShareOneId = true;
};

// The list answered through the pull of its own kind; null through the others.
template <typename List>
StringArray* AsStringArray(List* list) {
  if constexpr (std::is_same_v<List, StringArray>) return list;
  else return nullptr;
}

// The editable array: set, insert, remove, clear, replace. Outputs: the array, changed, the size.
template <typename T>
class TInstArray : public CInst {
 public:
  using List = std::vector<T>;
  using Traits = ArrayTraits<T>;
  TInstArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override { Traits::Save(ar, m_array); }
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId, int) override { return AsFloatArray(&m_array); }
  IntArray* R2L_GetIntArray(TriggerId, int) override { return AsIntArray(&m_array); }
  StringArray* R2L_GetStringArray(TriggerId, int) override { return AsStringArray(&m_array); }
  int32_t R2L_GetInt(TriggerId, int i) override {
    return i == EditableArrayPins::Out::kSize ? static_cast<int32_t>(m_array.size()) : 0;
  }
  CString R2L_GetString(TriggerId, int) override { return Traits::Text(m_array); }

  const List& GetArray() const { return m_array; }

 protected:
  List m_array;

 private:
  void Set(TriggerId id, bool insert);
  void Clear(TriggerId id);
  void Replace(TriggerId id);
  void Remove(TriggerId id);
  void FireChanged(TriggerId id, bool lengthChanged);
};

// An array of a given length: the source array's first elements over copies of a fill value.
template <typename T>
class TInstArrayFixedSize : public CInst {
 public:
  using List = std::vector<T>;
  using Traits = ArrayTraits<T>;
  TInstArrayFixedSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

  void LoadState(CArchive& ar, int) override {
    m_array.clear();
    Traits::Load(ar, m_array);
  }
  void SaveState(CArchive& ar) override { Traits::Save(ar, m_array); }
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId, int i) override { return i == kOut ? AsFloatArray(&m_array) : nullptr; }
  IntArray* R2L_GetIntArray(TriggerId, int i) override { return i == kOut ? AsIntArray(&m_array) : nullptr; }
  StringArray* R2L_GetStringArray(TriggerId, int i) override { return i == kOut ? AsStringArray(&m_array) : nullptr; }

  const List& GetArray() const { return m_array; }

 private:
  static constexpr int kOut = FixedSizeArrayPins::Out::kArray;
  List m_array;
};

// The last n values of an input: the buffer newest first, and a copy oldest first.
template <typename T>
class TInstArrayHistory : public CInst {
 public:
  using List = std::vector<T>;
  using Traits = ArrayTraits<T>;
  TInstArrayHistory(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

  void LoadState(CArchive& ar, int) override {
    m_buffer.clear();
    Traits::Load(ar, m_buffer);
    RebuildReversed();
  }
  void SaveState(CArchive& ar) override { Traits::Save(ar, m_buffer); }
  void L2R_TriggerId(TriggerId id, int i) override {
    if (i == ArrayHistoryPins::In::kLength) SetLength(id);
    if (i == ArrayHistoryPins::In::kPush) Push(id);
  }
  // Input 3, read with the pull's id, chooses the oldest-first copy.
  FloatArray* R2L_GetFloatArray(TriggerId id, int) override { return AsFloatArray(Answer<FloatArray>(id)); }
  IntArray* R2L_GetIntArray(TriggerId id, int) override { return AsIntArray(Answer<IntArray>(id)); }
  StringArray* R2L_GetStringArray(TriggerId id, int) override { return AsStringArray(Answer<StringArray>(id)); }

  const List& GetBuffer() const { return m_buffer; }

 private:
  void SetLength(TriggerId id);
  void Push(TriggerId id);
  void RebuildReversed() { m_reversed.assign(m_buffer.rbegin(), m_buffer.rend()); }
  // The list for a pull of kind Wanted: only the component's own kind reads the input.
  template <typename Wanted>
  List* Answer(TriggerId id) {
    if constexpr (std::is_same_v<Wanted, List>) {
      return InputBoolean(this, ArrayHistoryPins::In::kOldestFirst, id) ? &m_reversed : &m_buffer;
    } else {
      return (void)id, nullptr;
    }
  }

  List m_buffer;
  List m_reversed;
};

// One element of an array. Files older than version 94 hold no value: it is recomputed once
// loading is done.
template <typename T>
class TInstGetAt : public CInst {
 public:
  using Traits = ArrayTraits<T>;
  TInstGetAt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override { ar << m_value; }
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;

  const T& GetValue() const { return m_value; }

 protected:
  // The first file version whose record holds the value.
  static constexpr int kValueStoredVersion = 94;
  T m_value{};

 private:
  void Recompute(TriggerId id);
  bool m_recomputeAfterLoad = false;
};

// --- TInstArray --------------------------------------------------------------------------------

template <typename T>
void TInstArray<T>::LoadState(CArchive& ar, int) {
  m_array.clear();
  Traits::Load(ar, m_array);
}

template <typename T>
void TInstArray<T>::L2R_TriggerId(TriggerId id, int i) {
  namespace In = EditableArrayPins::In;
  if constexpr (Traits::kFreshIdOnEntry) RefreshTriggerId(&id);
  switch (i) {
    case In::kSet: Set(id, false); break;
    case In::kClear: Clear(id); break;
    case In::kReplace: Replace(id); break;
    case In::kInsert: Set(id, true); break;
    case In::kRemove: Remove(id); break;
    default: break;
  }
}

template <typename T>
void TInstArray<T>::FireChanged(TriggerId id, bool lengthChanged) {
  if constexpr (!Traits::kFreshIdOnEntry) RefreshTriggerId(&id);
  FireOutput(this, EditableArrayPins::Out::kArray, id);
  FireOutput(this, EditableArrayPins::Out::kChanged, id);
  if (lengthChanged) FireOutput(this, EditableArrayPins::Out::kSize, id);
}

// Set writes the element at the index, insert puts it before that element; either grows the array
// with empty elements up to the index.
template <typename T>
void TInstArray<T>::Set(TriggerId id, bool insert) {
  const T value = Traits::Value(this, EditableArrayPins::In::kValue, NewTriggerId());
  const int32_t index = InputInt(this, EditableArrayPins::In::kIndex, NewTriggerId());
  if (index < 0) return;
  const size_t length = m_array.size();
  const size_t at = static_cast<size_t>(index);
  const bool grown = TryGrow([&] {
    if (insert && at < length) {
      m_array.insert(m_array.begin() + static_cast<std::ptrdiff_t>(at), value);
      return;
    }
    if (at >= length) m_array.resize(at + 1, T{});
    m_array[at] = value;
  });
  if (!grown) return;
  FireChanged(id, m_array.size() != length);
}

template <typename T>
void TInstArray<T>::Clear(TriggerId id) {
  m_array.clear();
  if constexpr (!Traits::kFreshIdOnEntry) RefreshTriggerId(&id);
  FireOutput(this, EditableArrayPins::Out::kArray, id);
  FireOutput(this, EditableArrayPins::Out::kSize, id);
}

// The component's own array on the replace input leaves it as it is.
template <typename T>
void TInstArray<T>::Replace(TriggerId id) {
  const List* source = Traits::Array(this, EditableArrayPins::In::kReplace, NewTriggerId());
  if (!source) {
    m_array.clear();
  } else if (source != &m_array && !TryGrow([&] { m_array = *source; })) {
    return;
  }
  FireChanged(id, true);
}

template <typename T>
void TInstArray<T>::Remove(TriggerId id) {
  const int32_t index = InputInt(this, EditableArrayPins::In::kIndex, NewTriggerId());
  if (index < 0 || static_cast<size_t>(index) >= m_array.size()) return;
  m_array.erase(m_array.begin() + index);
  FireChanged(id, true);
}

// --- TInstArrayFixedSize -----------------------------------------------------------------------

template <typename T>
void TInstArrayFixedSize<T>::L2R_TriggerId(TriggerId id, int i) {
  namespace In = FixedSizeArrayPins::In;
  if (i != In::kBuild) return;
  m_array.clear();
  const int32_t size = InputInt(this, In::kSize, id);
  if (size > 0) {
    const List* source = Traits::Array(this, In::kSource, id);
    List copied;
    if constexpr (Traits::kPullsRefill) {
      if (source) copied = *source;  // the fill pull may refill it
      source = &copied;
    }
    const T fill = Traits::Value(this, In::kFill, id);
    // The array was emptied first, so the component's own array on its source input counts as empty.
    if (source == &m_array) source = nullptr;
    const bool built = TryGrow([&] {
      m_array.assign(static_cast<size_t>(size), fill);
      if (source) std::copy_n(source->begin(), std::min(m_array.size(), source->size()), m_array.begin());
    });
    if (!built) {
      m_array.clear();
      return;
    }
  }
  FireOutput(this, FixedSizeArrayPins::Out::kArray, id);
}

// --- TInstArrayHistory -------------------------------------------------------------------------

template <typename T>
void TInstArrayHistory<T>::SetLength(TriggerId id) {
  const int32_t length = InputInt(this, ArrayHistoryPins::In::kLength, id);
  const size_t old = m_buffer.size();
  const size_t wanted = length > 0 ? static_cast<size_t>(length) : 0;
  // Growing adds empty values on the oldest side; shrinking drops the oldest values.
  const bool done = TryGrow([&] {
    m_buffer.resize(wanted, T{});
    RebuildReversed();
  });
  if (!done) {
    m_buffer.resize(std::min(old, m_buffer.size()));
    RebuildReversed();
    return;
  }
  if (wanted > old) {
    FireOutput(this, ArrayHistoryPins::Out::kArray, id);
  } else if (wanted < old) {
    FireOutput(this, ArrayHistoryPins::Out::kArray, RefreshTriggerId(&id));
  }
}

template <typename T>
void TInstArrayHistory<T>::Push(TriggerId id) {
  const T value = Traits::Value(this, ArrayHistoryPins::In::kValue, id);
  if (!m_buffer.empty()) {
    std::move_backward(m_buffer.begin(), m_buffer.end() - 1, m_buffer.end());
    m_buffer.front() = value;
    std::copy(m_buffer.rbegin(), m_buffer.rend(), m_reversed.begin());
  }
  FireOutput(this, ArrayHistoryPins::Out::kArray, RefreshTriggerId(&id));
}

// --- TInstGetAt --------------------------------------------------------------------------------

template <typename T>
void TInstGetAt<T>::LoadState(CArchive& ar, int version) {
  if (version < kValueStoredVersion) {
    m_recomputeAfterLoad = true;
    QueueForRelink();
    return;
  }
  ar >> m_value;
}

template <typename T>
void TInstGetAt<T>::RefreshLinks() {
  CInst::RefreshLinks();
  if (!m_recomputeAfterLoad) return;
  m_recomputeAfterLoad = false;
  Recompute(Traits::kReadsShareOneId ? NewTriggerId() : TriggerId{});
}

template <typename T>
void TInstGetAt<T>::Recompute(TriggerId id) {
  auto readId = [&] { return Traits::kReadsShareOneId ? id : NewTriggerId(); };
  const std::vector<T>* array = Traits::Array(this, ArrayGetAtPins::In::kArray, readId());
  std::vector<T> copied;
  if constexpr (Traits::kPullsRefill) {
    if (array) {
      copied = *array;  // the index pull may refill it
      array = &copied;
    }
  }
  const int32_t index = InputInt(this, ArrayGetAtPins::In::kIndex, readId());
  m_value = array && index >= 0 && static_cast<size_t>(index) < array->size() ? (*array)[static_cast<size_t>(index)]
                                                                              : T{};
}

template <typename T>
void TInstGetAt<T>::L2R_TriggerId(TriggerId id, int i) {
  RefreshTriggerId(&id);
  if (i != ArrayGetAtPins::In::kGet) return;
  Recompute(id);
  FireOutput(this, ArrayGetAtPins::Out::kValue, id);
  FireOutput(this, ArrayGetAtPins::Out::kDone, id);
}
