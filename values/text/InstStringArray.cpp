/*
 * Provides the string forms of the array components, together with splitting a string array and
 * finding an element in it. Split and find do their work when pulled: a trigger is only passed on,
 * and the R2L methods then fetch the inputs with the asker's id. Split keeps its results in
 * members because it returns pointers to them, while find works on a local copy and returns an
 * index.
 */
#include "values/text/InstStringArray.h"

#include <algorithm>

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

namespace {

// The first file version whose record holds the array.
constexpr int kStringArrayStoredVersion = 70;

namespace SSplitOut = StringArraySplitPins::Out;
namespace SSplitIn = StringArraySplitPins::In;
namespace SFindIn = StringArrayFindPins::In;

uint16_t SArrU16(int v) { return static_cast<uint16_t>(v); }

}  // namespace

// --- The array family's string members ------------------------------------------------------------

template class TInstArray<CString>;
// Explicit instantiation emits the template's members for CString in this translation unit, where
// others can link to them.
template class TInstArrayFixedSize<CString>;
template class TInstArrayHistory<CString>;

void CInstStringArray::LoadState(CArchive& ar, int version) {
  // Returns without touching the archive, since an older record has no array bytes and reading
  // would consume the data that follows. Version 69 is skipped, version 70 is read.
  if (version < kStringArrayStoredVersion) return;
  TInstArray::LoadState(ar, version);
}

// A link change on any input but the replace input causes no trigger; for that one the base class
// decides.
bool CInstStringArray::TriggerOnLinkChange(int i) {
  return i == StringArrayPins::In::kReplace && CInst::TriggerOnLinkChange(i);
}

// --- CInstStringArraySplit --------------------------------------------------------------------------

CInstStringArraySplit::CInstStringArraySplit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SArrU16(typeId), synth, parent, SArrU16(x), SArrU16(y)) {}

void CInstStringArraySplit::L2R_TriggerId(TriggerId id, int) {
  // The id may change here, so this comes before both firings, which then share it.
  RefreshTriggerId(&id);
  FireOutput(this, SSplitOut::kHead, id);
  FireOutput(this, SSplitOut::kTail, id);
}

// A null array input gives null and leaves m_head and m_tail as they were. The two outputs fill
// separate lists, so pulling one does not alter what the other returned.
StringArray* CInstStringArraySplit::R2L_GetStringArray(TriggerId id, int i) {
  const StringArray* array = InputStringArray(this, SSplitIn::kArray, id);
  if (!array) return nullptr;
  const StringArray source = *array;  // the index pull may refill the source's list
  const int32_t k = InputInt(this, SSplitIn::kIndex, id);
  const size_t n = source.size();
  if (i == SSplitOut::kHead) {
    // The sign is tested before the cast, as a negative index would become a huge size_t. For {a,
    // b, c}, index 2 gives head {a, b} and tail {c}; index -1 gives an empty head and the whole
    // array as tail; index 9 gives the reverse.
    const size_t count = k <= 0 ? 0 : std::min(static_cast<size_t>(k), n);
    m_head.assign(source.begin(), source.begin() + static_cast<long>(count));
    return &m_head;
  }
  const size_t from = std::min(static_cast<size_t>(std::max(k, 0)), n);
  m_tail.assign(source.begin() + static_cast<long>(from), source.end());
  return &m_tail;
}

// --- CInstStringArrayFind ---------------------------------------------------------------------------

CInstStringArrayFind::CInstStringArrayFind(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SArrU16(typeId), synth, parent, SArrU16(x), SArrU16(y)) {}

void CInstStringArrayFind::L2R_TriggerId(TriggerId id, int) { FireOutput(this, 0, id); }

int32_t CInstStringArrayFind::R2L_GetInt(TriggerId id, int) {
  const StringArray* array = InputStringArray(this, SFindIn::kArray, id);
  // The copy is taken before the other inputs are pulled, because those pulls may refill the
  // source's list. It also lets the upper-casing below leave the source untouched.
  StringArray copy = array ? *array : StringArray();
  CString search = InputString(this, SFindIn::kSearch, id);
  const bool caseSensitive = InputBoolean(this, SFindIn::kCaseSensitive, id);
  const bool fromEnd = InputBoolean(this, SFindIn::kFromEnd, id);
  // Tested only after the pulls, so the other three inputs are asked even when there is no array.
  if (!array) return -1;
  if (!caseSensitive) {
    search = UpperCased(search);
    for (CString& element : copy) element = UpperCased(element);
  }
  if (fromEnd) {
    const auto hit = std::find(copy.rbegin(), copy.rend(), search);
    // Turns the reverse position into a forward index. In {x, y, x} a search for x stops at once,
    // rend - hit is 3, and the answer is 2.
    return hit == copy.rend() ? -1 : static_cast<int32_t>(copy.rend() - hit - 1);
  }
  // Whole elements are compared, so "ab" does not match "abc", and an empty search text finds the
  // first empty element.
  const auto hit = std::find(copy.begin(), copy.end(), search);
  return hit == copy.end() ? -1 : static_cast<int32_t>(hit - copy.begin());
}

// --- CInstStringGetAt -------------------------------------------------------------------------------

template class TInstGetAt<CString>;

// Pulls no input and answers the stored value, so m_value must be up to date before the output
// fires.
CString CInstStringGetAt::R2L_GetString(TriggerId, int) { return m_value; }
