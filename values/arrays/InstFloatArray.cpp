#include "values/arrays/InstFloatArray.h"

#include <algorithm>

#include "catalogue/PrimitivePins.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace ArrayIn = FloatArrayPins::In;
namespace ArrayOut = FloatArrayPins::Out;
namespace FixedSizeIn = FloatArrayFixedSizePins::In;
namespace FixedSizeOut = FloatArrayFixedSizePins::Out;

}  // namespace

// --- CInstFloatArray ---------------------------------------------------------------------------

CInstFloatArray::CInstFloatArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstFloatArray::LoadState(CArchive& ar, int) { LoadFloatList(ar, m_array); }
void CInstFloatArray::SaveState(CArchive& ar) { SaveFloatList(ar, m_array); }

void CInstFloatArray::L2R_TriggerId(TriggerId id, int i) {
  RefreshTriggerId(&id);
  switch (i) {
    case ArrayIn::kSet: Set(id); break;
    case ArrayIn::kClear: Clear(id); break;
    case ArrayIn::kReplace: Replace(id); break;
    case ArrayIn::kInsert: Insert(id); break;
    case ArrayIn::kRemove: Remove(id); break;
    default: break;
  }
}

void CInstFloatArray::FireChanged(TriggerId id, bool lengthChanged) {
  FireOutput(this, ArrayOut::kArray, id);
  FireOutput(this, ArrayOut::kChanged, id);
  if (lengthChanged) FireOutput(this, ArrayOut::kSize, id);
}

void CInstFloatArray::Set(TriggerId id) {
  const float value = InputFloat(this, ArrayIn::kValue, NewTriggerId());
  const int32_t index = InputInt(this, ArrayIn::kIndex, NewTriggerId());
  if (index < 0) return;
  const size_t length = m_array.size();
  const size_t at = static_cast<size_t>(index);
  if (at >= length && !TryGrow([&] { m_array.resize(at + 1, 0.0f); })) return;
  m_array[at] = value;
  FireChanged(id, m_array.size() != length);
}

void CInstFloatArray::Clear(TriggerId id) {
  m_array.clear();
  FireOutput(this, ArrayOut::kArray, id);
  FireOutput(this, ArrayOut::kSize, id);
}

void CInstFloatArray::Replace(TriggerId id) {
  const FloatArray* source = InputFloatArray(this, ArrayIn::kReplace, NewTriggerId());
  if (!source) {
    m_array.clear();
  } else if (source != &m_array && !TryGrow([&] { m_array = *source; })) {
    return;
  }
  FireChanged(id, true);
}

void CInstFloatArray::Insert(TriggerId id) {
  const float value = InputFloat(this, ArrayIn::kValue, NewTriggerId());
  const int32_t index = InputInt(this, ArrayIn::kIndex, NewTriggerId());
  if (index < 0) return;
  const size_t length = m_array.size();
  const size_t at = static_cast<size_t>(index);
  const bool grown = TryGrow([&] {
    if (at < length) {
      m_array.insert(m_array.begin() + static_cast<std::ptrdiff_t>(at), value);
    } else {
      m_array.resize(at + 1, 0.0f);
      m_array[at] = value;
    }
  });
  if (!grown) return;
  FireChanged(id, m_array.size() != length);
}

void CInstFloatArray::Remove(TriggerId id) {
  const int32_t index = InputInt(this, ArrayIn::kIndex, NewTriggerId());
  if (index < 0 || static_cast<size_t>(index) >= m_array.size()) return;
  m_array.erase(m_array.begin() + index);
  FireChanged(id, true);
}

FloatArray* CInstFloatArray::R2L_GetFloatArray(TriggerId, int) { return &m_array; }

int32_t CInstFloatArray::R2L_GetInt(TriggerId, int i) {
  return i == ArrayOut::kSize ? static_cast<int32_t>(m_array.size()) : 0;
}

CString CInstFloatArray::R2L_GetString(TriggerId, int) {
  CString text;
  for (float v : m_array) text.AppendFormat("%f\r\n", static_cast<double>(v));
  return text;
}

// --- CInstFloatArrayFixedSize ------------------------------------------------------------------

CInstFloatArrayFixedSize::CInstFloatArrayFixedSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstFloatArrayFixedSize::LoadState(CArchive& ar, int) { LoadFloatList(ar, m_array); }
void CInstFloatArrayFixedSize::SaveState(CArchive& ar) { SaveFloatList(ar, m_array); }

void CInstFloatArrayFixedSize::L2R_TriggerId(TriggerId id, int i) {
  if (i != FixedSizeIn::kBuild) return;
  m_array.clear();
  const int32_t size = InputInt(this, FixedSizeIn::kSize, id);
  if (size > 0) {
    const FloatArray* source = InputFloatArray(this, FixedSizeIn::kSource, id);
    const float fill = InputFloat(this, FixedSizeIn::kFill, id);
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
  FireOutput(this, FixedSizeOut::kArray, id);
}

FloatArray* CInstFloatArrayFixedSize::R2L_GetFloatArray(TriggerId, int i) {
  return i == FixedSizeOut::kArray ? &m_array : nullptr;
}
