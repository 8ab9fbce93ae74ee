#include "values/arrays/InstIntArray.h"

#include <algorithm>

#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace IntEditIn = EditableArrayPins::In;
namespace IntEditOut = EditableArrayPins::Out;
namespace IntFixedIn = FixedSizeArrayPins::In;
namespace IntFixedOut = FixedSizeArrayPins::Out;
namespace IntHistoryIn = ArrayHistoryPins::In;
namespace IntHistoryOut = ArrayHistoryPins::Out;
namespace IntGetAtIn = ArrayGetAtPins::In;
namespace IntGetAtOut = ArrayGetAtPins::Out;

// The newest file version whose int array holds no record.
constexpr int kIntArrayLastVersionWithoutRecord = 88;
// The first file version whose element reader holds its value.
constexpr int kGetAtValueStoredVersion = 94;

}  // namespace

// --- TInstArray --------------------------------------------------------------------------------

template <typename T>
TInstArray<T>::TInstArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

template <typename T>
void TInstArray<T>::LoadState(CArchive& ar, int) {
  LoadList(ar, m_array);
}

template <typename T>
void TInstArray<T>::SaveState(CArchive& ar) {
  SaveList(ar, m_array);
}

template <typename T>
void TInstArray<T>::L2R_TriggerId(TriggerId id, int i) {
  RefreshTriggerId(&id);
  switch (i) {
    case IntEditIn::kSet: Set(id); break;
    case IntEditIn::kClear: Clear(id); break;
    case IntEditIn::kReplace: Replace(id); break;
    case IntEditIn::kInsert: Insert(id); break;
    case IntEditIn::kRemove: Remove(id); break;
    default: break;
  }
}

template <typename T>
void TInstArray<T>::FireChanged(TriggerId id, bool lengthChanged) {
  FireOutput(this, IntEditOut::kArray, id);
  FireOutput(this, IntEditOut::kChanged, id);
  if (lengthChanged) FireOutput(this, IntEditOut::kSize, id);
}

template <typename T>
void TInstArray<T>::Set(TriggerId id) {
  const T value = ListInput<T>::Value(this, IntEditIn::kValue, NewTriggerId());
  const int32_t index = InputInt(this, IntEditIn::kIndex, NewTriggerId());
  if (index < 0) return;
  const size_t length = m_array.size();
  const size_t at = static_cast<size_t>(index);
  if (at >= length && !TryGrow([&] { m_array.resize(at + 1, T{}); })) return;
  m_array[at] = value;
  FireChanged(id, m_array.size() != length);
}

template <typename T>
void TInstArray<T>::Clear(TriggerId id) {
  m_array.clear();
  FireOutput(this, IntEditOut::kArray, id);
  FireOutput(this, IntEditOut::kSize, id);
}

template <typename T>
void TInstArray<T>::Replace(TriggerId id) {
  const List* source = ListInput<T>::Array(this, IntEditIn::kReplace, NewTriggerId());
  if (!source) {
    m_array.clear();
  } else if (source != &m_array && !TryGrow([&] { m_array = *source; })) {
    return;
  }
  FireChanged(id, true);
}

template <typename T>
void TInstArray<T>::Insert(TriggerId id) {
  const T value = ListInput<T>::Value(this, IntEditIn::kValue, NewTriggerId());
  const int32_t index = InputInt(this, IntEditIn::kIndex, NewTriggerId());
  if (index < 0) return;
  const size_t length = m_array.size();
  const size_t at = static_cast<size_t>(index);
  const bool grown = TryGrow([&] {
    if (at < length) {
      m_array.insert(m_array.begin() + static_cast<std::ptrdiff_t>(at), value);
    } else {
      m_array.resize(at + 1, T{});
      m_array[at] = value;
    }
  });
  if (!grown) return;
  FireChanged(id, m_array.size() != length);
}

template <typename T>
void TInstArray<T>::Remove(TriggerId id) {
  const int32_t index = InputInt(this, IntEditIn::kIndex, NewTriggerId());
  if (index < 0 || static_cast<size_t>(index) >= m_array.size()) return;
  m_array.erase(m_array.begin() + index);
  FireChanged(id, true);
}

template <typename T>
FloatArray* TInstArray<T>::R2L_GetFloatArray(TriggerId, int) {
  return AsFloatArray(&m_array);
}

template <typename T>
IntArray* TInstArray<T>::R2L_GetIntArray(TriggerId, int) {
  return AsIntArray(&m_array);
}

template <typename T>
int32_t TInstArray<T>::R2L_GetInt(TriggerId, int i) {
  return i == IntEditOut::kSize ? static_cast<int32_t>(m_array.size()) : 0;
}

// --- TInstArrayFixedSize -----------------------------------------------------------------------

template <typename T>
TInstArrayFixedSize<T>::TInstArrayFixedSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

template <typename T>
void TInstArrayFixedSize<T>::LoadState(CArchive& ar, int) {
  LoadList(ar, m_array);
}

template <typename T>
void TInstArrayFixedSize<T>::SaveState(CArchive& ar) {
  SaveList(ar, m_array);
}

template <typename T>
void TInstArrayFixedSize<T>::L2R_TriggerId(TriggerId id, int i) {
  if (i != IntFixedIn::kBuild) return;
  m_array.clear();
  const int32_t size = InputInt(this, IntFixedIn::kSize, id);
  if (size > 0) {
    const List* source = ListInput<T>::Array(this, IntFixedIn::kSource, id);
    const T fill = ListInput<T>::Value(this, IntFixedIn::kFill, id);
    // The array was emptied first, so the component's own array on its source input counts as empty.
    if (source == &m_array) source = nullptr;
    if (!TryGrow([&] { m_array.assign(static_cast<size_t>(size), fill); })) {
      m_array.clear();
      return;
    }
    if (source) {
      const size_t count = std::min(m_array.size(), source->size());
      std::copy(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(count), m_array.begin());
    }
  }
  FireOutput(this, IntFixedOut::kArray, id);
}

template <typename T>
FloatArray* TInstArrayFixedSize<T>::R2L_GetFloatArray(TriggerId, int i) {
  return i == IntFixedOut::kArray ? AsFloatArray(&m_array) : nullptr;
}

template <typename T>
IntArray* TInstArrayFixedSize<T>::R2L_GetIntArray(TriggerId, int i) {
  return i == IntFixedOut::kArray ? AsIntArray(&m_array) : nullptr;
}

// --- TInstArrayHistory -------------------------------------------------------------------------

template <typename T>
TInstArrayHistory<T>::TInstArrayHistory(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

template <typename T>
void TInstArrayHistory<T>::LoadState(CArchive& ar, int) {
  LoadList(ar, m_buffer);
  m_reversed.assign(m_buffer.rbegin(), m_buffer.rend());
}

template <typename T>
void TInstArrayHistory<T>::SaveState(CArchive& ar) {
  SaveList(ar, m_buffer);
}

template <typename T>
void TInstArrayHistory<T>::L2R_TriggerId(TriggerId id, int i) {
  if (i == IntHistoryIn::kLength) SetLength(id);
  if (i == IntHistoryIn::kPush) Push(id);
}

template <typename T>
void TInstArrayHistory<T>::SetLength(TriggerId id) {
  const int32_t length = InputInt(this, IntHistoryIn::kLength, id);
  const size_t old = m_buffer.size();
  const size_t wanted = length > 0 ? static_cast<size_t>(length) : 0;
  // Growing adds zeros on the oldest side; shrinking drops the oldest values.
  const bool done = TryGrow([&] {
    m_buffer.resize(wanted, T{});
    m_reversed.assign(m_buffer.rbegin(), m_buffer.rend());
  });
  if (!done) {
    m_buffer.resize(std::min(old, m_buffer.size()));
    m_reversed.assign(m_buffer.rbegin(), m_buffer.rend());
    return;
  }
  if (wanted > old) {
    FireOutput(this, IntHistoryOut::kArray, id);
  } else if (wanted < old) {
    FireOutput(this, IntHistoryOut::kArray, RefreshTriggerId(&id));
  }
}

template <typename T>
void TInstArrayHistory<T>::Push(TriggerId id) {
  const T value = ListInput<T>::Value(this, IntHistoryIn::kValue, id);
  if (!m_buffer.empty()) {
    std::copy_backward(m_buffer.begin(), m_buffer.end() - 1, m_buffer.end());
    m_buffer.front() = value;
    std::copy(m_buffer.rbegin(), m_buffer.rend(), m_reversed.begin());
  }
  FireOutput(this, IntHistoryOut::kArray, RefreshTriggerId(&id));
}

template <typename T>
typename TInstArrayHistory<T>::List* TInstArrayHistory<T>::Answer(TriggerId id) {
  return InputBoolean(this, IntHistoryIn::kOldestFirst, id) ? &m_reversed : &m_buffer;
}

template <typename T>
FloatArray* TInstArrayHistory<T>::R2L_GetFloatArray(TriggerId id, int) {
  if constexpr (std::is_same_v<T, float>) return Answer(id);
  else return (void)id, nullptr;
}

template <typename T>
IntArray* TInstArrayHistory<T>::R2L_GetIntArray(TriggerId id, int) {
  if constexpr (std::is_same_v<T, int32_t>) return Answer(id);
  else return (void)id, nullptr;
}

// --- TInstGetAt --------------------------------------------------------------------------------

template <typename T>
TInstGetAt<T>::TInstGetAt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

template <typename T>
void TInstGetAt<T>::LoadState(CArchive& ar, int version) {
  if (version < kGetAtValueStoredVersion) {
    m_recomputeAfterLoad = true;
    QueueForRelink();
    return;
  }
  ar >> m_value;
}

template <typename T>
void TInstGetAt<T>::SaveState(CArchive& ar) {
  ar << m_value;
}

template <typename T>
void TInstGetAt<T>::RefreshLinks() {
  CInst::RefreshLinks();
  if (m_recomputeAfterLoad) Recompute();
}

template <typename T>
void TInstGetAt<T>::Recompute() {
  const std::vector<T>* array = ListInput<T>::Array(this, IntGetAtIn::kArray, NewTriggerId());
  const int32_t index = InputInt(this, IntGetAtIn::kIndex, NewTriggerId());
  m_value = array && index >= 0 && static_cast<size_t>(index) < array->size() ? (*array)[static_cast<size_t>(index)]
                                                                              : T{};
}

template <typename T>
void TInstGetAt<T>::L2R_TriggerId(TriggerId id, int i) {
  RefreshTriggerId(&id);
  if (i != IntGetAtIn::kGet) return;
  Recompute();
  FireOutput(this, IntGetAtOut::kValue, id);
  FireOutput(this, IntGetAtOut::kDone, id);
}

template class TInstArray<int32_t>;
template class TInstArrayFixedSize<int32_t>;
template class TInstArrayHistory<int32_t>;
template class TInstGetAt<int32_t>;

// --- The int classes ---------------------------------------------------------------------------

bool CInstIntArray::TriggerOnLinkChange(int i) { return i == IntEditIn::kReplace && CInst::TriggerOnLinkChange(i); }

void CInstIntArray::LoadState(CArchive& ar, int version) {
  if (version <= kIntArrayLastVersionWithoutRecord) return;
  TInstArray::LoadState(ar, version);
}

CString CInstIntArray::R2L_GetString(TriggerId, int) {
  CString text;
  for (int32_t v : m_array) text.AppendFormat("%d\r\n", v);
  return text;
}

int32_t CInstIntGetAt::R2L_GetInt(TriggerId, int) { return m_value; }
