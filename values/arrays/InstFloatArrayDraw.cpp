/*
 * Keeps a float array that is edited by pen strokes, resized, or overwritten from another array.
 * Each draw trigger writes the segment from the remembered point to the current one, then
 * remembers the current one for the next trigger. The remembered index can go stale when the array
 * is resized during a stroke, so writes are bounded by the present length. The array is saved,
 * while the stroke state is not.
 */
#include "values/arrays/InstFloatArrayDraw.h"

#include <algorithm>

#include "catalogue/PrimitivePins.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace DrawIn = FloatArrayDrawPins::In;
namespace DrawOut = FloatArrayDrawPins::Out;

}  // namespace

CInstFloatArrayDraw::CInstFloatArrayDraw(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstFloatArrayDraw::LoadState(CArchive& ar, int) { LoadFloatList(ar, m_array); }
void CInstFloatArrayDraw::SaveState(CArchive& ar) { SaveFloatList(ar, m_array); }

FloatArray* CInstFloatArrayDraw::R2L_GetFloatArray(TriggerId, int) { return &m_array; }

void CInstFloatArrayDraw::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case DrawIn::kSize: Resize(id); break;
    case DrawIn::kDraw: Draw(id); break;
    case DrawIn::kContent: TakeContent(id); break;
    default: break;
  }
}

int64_t CInstFloatArrayDraw::BoundIndex(int32_t index) const {
  int64_t bounded = std::max<int64_t>(index, 0);
  return std::min<int64_t>(bounded, static_cast<int64_t>(m_array.size()) - 1);
}

void CInstFloatArrayDraw::Resize(TriggerId id) {
  const int32_t size = InputInt(this, DrawIn::kSize, id);
  const size_t length = m_array.size();
  // A negative size counts as 0. Growing appends zeros and keeps the existing elements; an
  // unchanged size fires nothing.
  const size_t wanted = size > 0 ? static_cast<size_t>(size) : 0;
  if (wanted == length) return;
  if (!TryGrow([&] { m_array.resize(wanted, 0.0f); })) return;
  FireOutput(this, DrawOut::kArray, id);
}

void CInstFloatArrayDraw::Draw(TriggerId id) {
  const bool penDown = InputBoolean(this, DrawIn::kPenDown, id);
  // A stroke starts only when the pen goes from up to down. The start point is the current input,
  // so the first trigger normally has equal indexes and writes a single element.
  if (!m_penState && penDown) {
    m_lastIndex = BoundIndex(InputInt(this, DrawIn::kIndex, id));
    m_lastValue = InputFloat(this, DrawIn::kValue, id);
    m_drawing = true;
    m_penState = true;
  } else if (m_penState && !penDown) {
    m_drawing = false;
    m_penState = false;
  }
  if (!m_drawing) return;

  const float value = InputFloat(this, DrawIn::kValue, id);
  FloatArray copy;
  // Drawing into a copy lets the end of the method tell whether anything changed. If the copy
  // fails, the array and the remembered point stay as they are.
  if (!TryGrow([&] { copy = m_array; })) return;
  const int64_t index = BoundIndex(InputInt(this, DrawIn::kIndex, id));
  const int64_t length = static_cast<int64_t>(copy.size());

  // Only elements inside the array are written, also when it was made shorter during the stroke.
  if (m_lastIndex < index) {
    // The new point itself is left out; the next trigger of the stroke starts from it. From (2, 0)
    // to (4, 1) the slope is 0.5, so element 2 becomes 0 and element 3 becomes 0.5.
    const float slope = (value - m_lastValue) / static_cast<float>(index - m_lastIndex);
    const int64_t from = std::max<int64_t>(m_lastIndex, 0);
    const int64_t to = std::min<int64_t>(index - 1, length - 1);
    for (int64_t k = from; k <= to; ++k)
      copy[static_cast<size_t>(k)] = static_cast<float>(k - m_lastIndex) * slope + m_lastValue;
  } else if (m_lastIndex > index) {
    // The same segment walked downwards: from (4, 1) to (2, 0) the slope is again 0.5, element 4
    // becomes 1 and element 3 becomes 0.5.
    const float slope = (value - m_lastValue) / static_cast<float>(index - m_lastIndex);
    const int64_t from = std::min<int64_t>(m_lastIndex, length - 1);
    const int64_t to = std::max<int64_t>(index + 1, 0);
    for (int64_t k = from; k >= to; --k)
      copy[static_cast<size_t>(k)] = m_lastValue - static_cast<float>(m_lastIndex - k) * slope;
  } else if (index >= 0 && index < length) {
    copy[static_cast<size_t>(index)] = value;
  }

  // Swapping keeps the address of m_array, which pulls hand out, and the output fires only for a
  // real change.
  if (copy != m_array) {
    m_array.swap(copy);
    FireOutput(this, DrawOut::kArray, id);
  }
  m_lastIndex = index;
  m_lastValue = value;
}

void CInstFloatArrayDraw::TakeContent(TriggerId id) {
  const FloatArray* content = InputFloatArray(this, DrawIn::kContent, id);
  if (!content || content->empty() || content == &m_array) return;
  const size_t length = m_array.size();
  const size_t count = std::min(length, content->size());
  // The length stays that of m_array: with length 4, content 1, 2 gives 1, 2, 0, 0, and longer
  // content is cut off. Nothing fires here.
  std::copy(content->begin(), content->begin() + static_cast<std::ptrdiff_t>(count), m_array.begin());
  std::fill(m_array.begin() + static_cast<std::ptrdiff_t>(count), m_array.end(), 0.0f);
}
