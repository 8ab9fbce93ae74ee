/*
 * Instantiates the array family's templates for int32_t and adds the int array's own link and
 * loading rules.
 */
#include "values/arrays/InstIntArray.h"

namespace {

// The newest file version whose int array holds no record.
constexpr int kIntArrayLastVersionWithoutRecord = 88;

}  // namespace

template class TInstArray<int32_t>;
template class TInstArrayFixedSize<int32_t>;
template class TInstArrayHistory<int32_t>;
template class TInstGetAt<int32_t>;

bool CInstIntArray::TriggerOnLinkChange(int i) {
  return i == EditableArrayPins::In::kReplace && CInst::TriggerOnLinkChange(i);
}

void CInstIntArray::LoadState(CArchive& ar, int version) {
  // Returns before touching the archive: version 88 reads nothing, version 89 reads a record.
  if (version <= kIntArrayLastVersionWithoutRecord) return;
  TInstArray::LoadState(ar, version);
}

int32_t CInstIntGetAt::R2L_GetInt(TriggerId, int) { return m_value; }
