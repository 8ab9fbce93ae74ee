#include "values/arrays/InstFloatGetAt.h"

#include "catalogue/PrimitivePins.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"

namespace {

// The first file version whose record holds the value.
constexpr int kValueStoredVersion = 94;

namespace GetAtIn = FloatGetAtPins::In;
namespace GetAtOut = FloatGetAtPins::Out;

}  // namespace

CInstFloatGetAt::CInstFloatGetAt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstFloatGetAt::LoadState(CArchive& ar, int version) {
  if (version < kValueStoredVersion) {
    m_recomputeAfterLoad = true;
    QueueForRelink();
    return;
  }
  ar >> m_value;
}

void CInstFloatGetAt::SaveState(CArchive& ar) { ar << m_value; }

void CInstFloatGetAt::RefreshLinks() {
  CInst::RefreshLinks();
  if (m_recomputeAfterLoad) Recompute();
}

void CInstFloatGetAt::Recompute() {
  const FloatArray* array = InputFloatArray(this, GetAtIn::kArray, NewTriggerId());
  const int32_t index = InputInt(this, GetAtIn::kIndex, NewTriggerId());
  m_value = array && index >= 0 && static_cast<size_t>(index) < array->size() ? (*array)[static_cast<size_t>(index)]
                                                                              : 0.0f;
}

void CInstFloatGetAt::L2R_TriggerId(TriggerId id, int i) {
  RefreshTriggerId(&id);
  if (i != GetAtIn::kGet) return;
  Recompute();
  FireOutput(this, GetAtOut::kValue, id);
  FireOutput(this, GetAtOut::kDone, id);
}

float CInstFloatGetAt::R2L_GetFloat(TriggerId, int) { return m_value; }
