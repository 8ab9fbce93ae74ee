#include "values/arrays/InstFloatArrayHistory.h"

#include <algorithm>

#include "catalogue/PrimitivePins.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace HistoryIn = FloatArrayHistoryPins::In;
namespace HistoryOut = FloatArrayHistoryPins::Out;

}  // namespace

CInstFloatArrayHistory::CInstFloatArrayHistory(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstFloatArrayHistory::LoadState(CArchive& ar, int) {
  LoadFloatList(ar, m_buffer);
  RebuildReversed();
}

void CInstFloatArrayHistory::SaveState(CArchive& ar) { SaveFloatList(ar, m_buffer); }

void CInstFloatArrayHistory::RebuildReversed() { m_reversed.assign(m_buffer.rbegin(), m_buffer.rend()); }

void CInstFloatArrayHistory::L2R_TriggerId(TriggerId id, int i) {
  if (i == HistoryIn::kLength) SetLength(id);
  if (i == HistoryIn::kPush) Push(id);
}

void CInstFloatArrayHistory::SetLength(TriggerId id) {
  const int32_t length = InputInt(this, HistoryIn::kLength, id);
  const size_t old = m_buffer.size();
  const size_t wanted = length > 0 ? static_cast<size_t>(length) : 0;
  // Growing adds zeros on the oldest side; shrinking drops the oldest values.
  if (!TryGrow([&] {
        m_buffer.resize(wanted, 0.0f);
        RebuildReversed();
      })) {
    m_buffer.resize(std::min(old, m_buffer.size()));
    RebuildReversed();
    return;
  }
  if (wanted > old) {
    FireOutput(this, HistoryOut::kArray, id);
  } else if (wanted < old) {
    FireOutput(this, HistoryOut::kArray, RefreshTriggerId(&id));
  }
}

void CInstFloatArrayHistory::Push(TriggerId id) {
  const float value = InputFloat(this, HistoryIn::kValue, id);
  if (!m_buffer.empty()) {
    std::copy_backward(m_buffer.begin(), m_buffer.end() - 1, m_buffer.end());
    m_buffer.front() = value;
  }
  RebuildReversed();
  FireOutput(this, HistoryOut::kArray, RefreshTriggerId(&id));
}

FloatArray* CInstFloatArrayHistory::R2L_GetFloatArray(TriggerId id, int) {
  return InputBoolean(this, HistoryIn::kOldestFirst, id) ? &m_reversed : &m_buffer;
}
