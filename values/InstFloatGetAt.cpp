/*
 * Picks one float out of an array when input 2 is triggered, keeps it in m_value and answers reads
 * of the output from there. A change of the array or index alone therefore does not alter the
 * output. The value is stored with the component; for records that lack it, LoadState leaves the
 * work to RefreshLinks, where the inputs can be read.
 */
#include "values/InstFloatGetAt.h"

#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/FloatListSupport.h"

namespace {

// The first file version whose record holds the value.
constexpr int kValueStoredVersion = 94;

}  // namespace

CInstFloatGetAt::CInstFloatGetAt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

CString CInstFloatGetAt::GetTypeName() { return LoadResString(21749).c_str(); }
CString CInstFloatGetAt::GetTypeHelp() { return LoadResString(21748).c_str(); }

void CInstFloatGetAt::LoadState(CArchive& ar, int version) {
  // Older records hold no value, so reading one here would consume bytes that belong to whatever
  // comes next in the archive.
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
  // Follows the base class's refresh, because Recompute reads the array and index through the
  // links.
  if (m_recomputeAfterLoad) Recompute();
}

void CInstFloatGetAt::Recompute() {
  const FloatArray* array = InputFloatArray(this, 0, NewTriggerId());
  const int32_t index = InputInt(this, 1, NewTriggerId());
  // A missing array or an index outside it gives 0: four values accept 0 to 3. The negative test
  // must precede the cast, which would turn -1 into a huge index.
  m_value = array && index >= 0 && static_cast<size_t>(index) < array->size() ? (*array)[static_cast<size_t>(index)]
                                                                              : 0.0f;
}

void CInstFloatGetAt::L2R_TriggerId(TriggerId id, int i) {
  RefreshTriggerId(&id);
  if (i != 2) return;
  Recompute();
  // m_value is already new when the outputs fire, so a component that reads back during the
  // trigger gets the fresh value. Output 0 fires before output 1.
  FireOutput(this, 0, id);
  FireOutput(this, 1, id);
}

float CInstFloatGetAt::R2L_GetFloat(TriggerId, int) { return m_value; }
