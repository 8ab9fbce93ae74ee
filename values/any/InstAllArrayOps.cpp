/*
 * Works out absolute values, sorted copies, sums, lengths and joined arrays for components whose
 * connector types come from a signature table. Triggers travel left to right and, except in
 * append, only announce that something changed; the work is done when a reader pulls on an output,
 * which pulls on the inputs with the same trigger id. Array results stay in member vectors and are
 * handed out as pointers, so the next rebuild overwrites what an earlier reader was given. The
 * last pull id and the held type together decide whether a held array may be returned again.
 * Append computes on the trigger instead, and its getters mostly return what is held.
 */
#include "values/any/InstAllArrayOps.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/Locks.h"
#include "values/support/FloatListSupport.h"
#include "values/any/InstAllMaths.h"

using namespace AllTypes;

namespace {

// Holds the engine's audio lock while a component of an engine rebuilds a result.
class ResultLock {
 public:
  // A component without a synth gets a null lock, and both ends then do nothing. Rebuilds pull
  // their inputs while holding the lock, so a chain of these components takes it again on the same
  // thread; the mutex has to allow that.
  explicit ResultLock(CInst* inst) : m_lock(inst->GetSynth() ? &inst->AudioLock() : nullptr) {
    if (m_lock) m_lock->Lock();
  }
  ~ResultLock() {
    if (m_lock) m_lock->Unlock();
  }
  // A copy would unlock the same mutex a second time.
  ResultLock(const ResultLock&) = delete;
  ResultLock& operator=(const ResultLock&) = delete;

 private:
  CMutex* m_lock;
};

// Two's complement: INT_MIN stays INT_MIN.
int32_t AbsInt(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }

// Ascending floats; NaN sorts after every number so that the order stays a strict weak order.
bool FloatBefore(float a, float b) {
  // With a tested first, two NaNs count as equivalent because neither precedes the other: {NaN, 2,
  // 1} becomes {1, 2, NaN}.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// Texts by unsigned bytes; a proper prefix first.
bool TextBefore(const CString& a, const CString& b) { return a.str().compare(b.str()) < 0; }

// Each row maps an id that can still be asked for to the type it puts on input 0. An id without a
// row, such as the current one, leaves the input open.
const AllRetiredInput kAbsIds[] = {{302, I}, {304, F}, {547, FA}};
const AllRetiredInput kSortIds[] = {{147, FA}, {277, SA}};
const AllRetiredInput kSumIds[] = {{148, FA}};
const AllRetiredInput kLengthIds[] = {{434, S}};
const AllRetiredInput kAppendIds[] = {{1010, FA}, {1011, SA}, {1012, IA}};

// Expands to two arguments, the table and its row count. It needs a real array; a pointer would
// give a wrong count.
#define TW_IDS(rows) rows, sizeof(rows) / sizeof(rows[0])

}  // namespace

// The base receives the current id, so a sort asked for as 147 becomes a 1169 with input 0 fixed
// to a float array. Only that input is set here: choosing a whole signature needs the derived
// class's table, which cannot be reached through a virtual call while the base is being
// constructed.
CInstAllArrayOp::CInstAllArrayOp(int askedId, uint16_t currentId, const AllRetiredInput* rows, size_t rowCount,
                                 int firstVersion, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllBase(currentId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_firstVersion(firstVersion) {
  for (size_t k = 0; k < rowCount; ++k) {
    if (rows[k].asked != askedId) continue;
    FixInput(0, rows[k].type);
    // Abs, sort and sum made from a retired id read no record; append and length keep reading
    // by file version.
    if (firstVersion == 0) m_loadBaseState = false;
  }
}

// The base loader asks this as well before it keeps a saved fixed mark for an input.
bool CInstAllArrayOp::CanChangeInputType(int i) { return i >= 0 && i < GetInputCount(); }

void CInstAllArrayOp::LoadState(CArchive& ar, int version) {
  // The base loader clears the fixed marks, so skipping it is what keeps a type fixed by the
  // constructor. An append asked for as 1010 and loaded from version 151 keeps its float array on
  // A, and AdaptTypes then favours the all-float-array row.
  if (m_loadBaseState && version >= m_firstVersion)
    CInstAllBase::LoadState(ar, version);
  else
    AdaptTypes(false, -1);
}

// --- Abs -------------------------------------------------------------------------------------

CInstAllAbs::CInstAllAbs(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArrayOp(typeId, 1166, TW_IDS(kAbsIds), 0, synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllAbs::GetTypeSignatures() {
  // A row lists the input types first and then the output types. Here the output has the type of
  // the input.
  static const AllTypeSignatureTable rows = {{T, T}, {F, F}, {I, I}, {FA, FA}, {IA, IA}};
  return rows;
}
// A repeat of the last id ends here, so the output does not fire twice for it.
void CInstAllAbs::L2R_TriggerId(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastTriggerId)) FireOutput(this, AllAbsPins::Out::kOut, id);
}
// Single values are not held: each read pulls the input again, and a read of a type the output
// does not have gives zero.
float CInstAllAbs::R2L_GetFloat(TriggerId id, int i) {
  return OutputIs(i, F) ? std::fabs(InputFloat(this, AllAbsPins::In::kIn, id)) : 0.0f;
}
int32_t CInstAllAbs::R2L_GetInt(TriggerId id, int i) {
  return OutputIs(i, I) ? AbsInt(InputInt(this, AllAbsPins::In::kIn, id)) : 0;
}
FloatArray* CInstAllAbs::R2L_GetFloatArray(TriggerId id, int i) {
  if (!OutputIs(i, FA)) return nullptr;
  // The id alone is not enough. If the type changes from integer to float array between two reads
  // with the same id, m_floats does not belong to that id yet, and the held type reveals it.
  if (id == m_lastPullId && m_heldType == FA) return &m_floats;
  m_lastPullId = id;
  ResultLock lock(this);
  const bool ok = TryGrow([&] {
    m_floats.clear();
    // A missing input array leaves the result empty but valid, so the reader gets a pointer to
    // zero elements rather than null.
    if (const FloatArray* in = InputFloatArray(this, AllAbsPins::In::kIn, id))
      for (float v : *in) m_floats.push_back(std::fabs(v));
  });
  // After a failed rebuild the held type is 0, so a half-filled vector is never handed out and the
  // next read tries again, even with the same id.
  m_heldType = ok ? FA : 0;
  return ok ? &m_floats : nullptr;
}
IntArray* CInstAllAbs::R2L_GetIntArray(TriggerId id, int i) {
  if (!OutputIs(i, IA)) return nullptr;
  if (id == m_lastPullId && m_heldType == IA) return &m_ints;
  m_lastPullId = id;
  ResultLock lock(this);
  const bool ok = TryGrow([&] {
    m_ints.clear();
    CConnectorIn* in = GetInput(AllAbsPins::In::kIn);
    if (const IntArray* a = in ? in->GetIntArray(id) : nullptr)
      for (int32_t v : *a) m_ints.push_back(AbsInt(v));
  });
  m_heldType = ok ? IA : 0;
  return ok ? &m_ints : nullptr;
}

// --- Sort ------------------------------------------------------------------------------------

CInstAllSort::CInstAllSort(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArrayOp(typeId, 1169, TW_IDS(kSortIds), 0, synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllSort::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = {{T, T}, {FA, FA}, {IA, IA}, {SA, SA}};
  return rows;
}
void CInstAllSort::L2R_TriggerId(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastTriggerId)) FireOutput(this, AllSortPins::Out::kOut, id);
}

namespace {

// The sorted copy of the input's array of type V into out, cached per id by the caller.
template <typename V, typename Less, typename Get>
bool SortedCopy(std::vector<V>& out, Get get, Less less) {
  // The array that was pulled belongs to the component upstream, so the sort works on a copy and
  // leaves the source order alone. A null array gives an empty result.
  return TryGrow([&] {
    const std::vector<V>* in = get();
    out = in ? *in : std::vector<V>{};
    std::sort(out.begin(), out.end(), less);
  });
}

}  // namespace

FloatArray* CInstAllSort::R2L_GetFloatArray(TriggerId id, int i) {
  if (!OutputIs(i, FA)) return nullptr;
  if (id == m_lastPullId && m_heldType == FA) return &m_floats;
  m_lastPullId = id;
  ResultLock lock(this);
  CConnectorIn* in = GetInput(AllSortPins::In::kIn);
  // A missing connector is passed on as a null array, which SortedCopy turns into an empty one.
  const bool ok = SortedCopy(m_floats, [&] { return in ? in->GetFloatArray(id) : nullptr; }, FloatBefore);
  m_heldType = ok ? FA : 0;
  return ok ? &m_floats : nullptr;
}
IntArray* CInstAllSort::R2L_GetIntArray(TriggerId id, int i) {
  if (!OutputIs(i, IA)) return nullptr;
  if (id == m_lastPullId && m_heldType == IA) return &m_ints;
  m_lastPullId = id;
  ResultLock lock(this);
  CConnectorIn* in = GetInput(AllSortPins::In::kIn);
  const bool ok = SortedCopy(m_ints, [&] { return in ? in->GetIntArray(id) : nullptr; }, std::less<int32_t>());
  m_heldType = ok ? IA : 0;
  return ok ? &m_ints : nullptr;
}
StringArray* CInstAllSort::R2L_GetStringArray(TriggerId id, int i) {
  if (!OutputIs(i, SA)) return nullptr;
  if (id == m_lastPullId && m_heldType == SA) return &m_strings;
  m_lastPullId = id;
  ResultLock lock(this);
  CConnectorIn* in = GetInput(AllSortPins::In::kIn);
  // Byte order puts "a10" before "a9" and "Z" before "a".
  const bool ok = SortedCopy(m_strings, [&] { return in ? in->GetStringArray(id) : nullptr; }, TextBefore);
  m_heldType = ok ? SA : 0;
  return ok ? &m_strings : nullptr;
}

// --- Sum -------------------------------------------------------------------------------------

CInstAllSum::CInstAllSum(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArrayOp(typeId, 1168, TW_IDS(kSumIds), 0, synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllSum::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = {{T, T}, {FA, F}, {IA, I}};
  return rows;
}
void CInstAllSum::L2R_TriggerId(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastTriggerId)) FireOutput(this, AllSumPins::Out::kSum, id);
}
float CInstAllSum::R2L_GetFloat(TriggerId id, int) {
  // The sum is held per pull id; another read with the same id returns it without pulling the
  // input.
  if (!UpdateIfChanged(id, m_lastPullId)) return m_sum;
  ResultLock lock(this);
  m_sum = 0.0f;
  if (const FloatArray* a = InputFloatArray(this, AllSumPins::In::kIn, id))
    for (float v : *a) m_sum += v;
  return m_sum;
}
// Shares m_sum and the pull id with the float getter, so integers are added up as floats. The
// total is exact while the elements and the running total stay within 16,777,216 either way.
int32_t CInstAllSum::R2L_GetInt(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastPullId)) {
    ResultLock lock(this);
    m_sum = 0.0f;
    CConnectorIn* in = GetInput(AllSumPins::In::kIn);
    if (const IntArray* a = in ? in->GetIntArray(id) : nullptr)
      for (int32_t v : *a) m_sum += static_cast<float>(v);
  }
  // Stands outside the branch so that a repeated read converts the held sum again.
  return TruncateToInt(m_sum);
}

// --- Length ----------------------------------------------------------------------------------

CInstAllLength::CInstAllLength(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArrayOp(typeId, 1172, TW_IDS(kLengthIds), 152, synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllLength::GetTypeSignatures() {
  // The output is an integer in each row, even while the input type is still open.
  static const AllTypeSignatureTable rows = {{T, I}, {S, I}, {FA, I}, {IA, I}, {SA, I}};
  return rows;
}
// Passes on each trigger without comparing ids, as no result is held that an id could belong to.
void CInstAllLength::L2R_TriggerId(TriggerId id, int) { FireOutput(this, AllLengthPins::Out::kLength, id); }
int32_t CInstAllLength::R2L_GetInt(TriggerId id, int) {
  CConnectorIn* in = GetInput(AllLengthPins::In::kIn);
  if (!in) return 0;
  // The connector's current type decides which getter is pulled. A type without a case, such as
  // the open template, counts as 0 without any pull, and so does a null array.
  switch (in->GetDataType()) {
    case CT_String: return in->GetString(id).GetLength();
    case CT_FloatArray: {
      const FloatArray* a = in->GetFloatArray(id);
      return a ? static_cast<int32_t>(a->size()) : 0;
    }
    case CT_IntArray: {
      const IntArray* a = in->GetIntArray(id);
      return a ? static_cast<int32_t>(a->size()) : 0;
    }
    case CT_StringArray: {
      const StringArray* a = in->GetStringArray(id);
      return a ? static_cast<int32_t>(a->size()) : 0;
    }
    default: return 0;
  }
}

// --- Append ----------------------------------------------------------------------------------

CInstAllArrayAppend::CInstAllArrayAppend(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllArrayOp(typeId, 1171, TW_IDS(kAppendIds), 152, synth, parent, x, y) {}
const AllTypeSignatureTable& CInstAllArrayAppend::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = {{T, T, T}, {FA, FA, FA}, {IA, IA, IA}, {SA, SA, SA}};
  return rows;
}

namespace {

template <typename V, typename Get>
bool Joined(std::vector<V>& out, Get get) {
  // Each array is copied before the next one is pulled, so the second pull may rebuild the storage
  // behind the first pointer. {1, 2} and {3} give {1, 2, 3}; a null array adds nothing.
  return TryGrow([&] {
    out.clear();
    for (int k = 0; k < 2; ++k)
      if (const std::vector<V>* a = get(k)) out.insert(out.end(), a->begin(), a->end());
  });
}

}  // namespace

void CInstAllArrayAppend::Recompute(TriggerId id) {
  ResultLock lock(this);
  // A's type selects the getter for both inputs, which the signature table keeps at one type.
  const int type = InputType(AllArrayAppendPins::In::kA);
  auto in = [this](int k) { return GetInput(k); };
  bool ok = false;
  switch (type) {
    case CT_FloatArray: ok = Joined(m_floats, [&](int k) { return in(k) ? in(k)->GetFloatArray(id) : nullptr; }); break;
    case CT_IntArray: ok = Joined(m_ints, [&](int k) { return in(k) ? in(k)->GetIntArray(id) : nullptr; }); break;
    case CT_StringArray: ok = Joined(m_strings, [&](int k) { return in(k) ? in(k)->GetStringArray(id) : nullptr; }); break;
    default: break;
  }
  // An unhandled type or a failed join holds 0, which makes Refresh refuse the read.
  m_heldType = ok ? type : 0;
}

void CInstAllArrayAppend::L2R_TriggerId(TriggerId id, int) {
  if (id == m_lastTriggerId) return;
  // The join is finished before the output fires, so readers woken by the trigger find it ready.
  Recompute(id);
  RefreshTriggerId(&id);
  // RefreshTriggerId may replace the id, so the one remembered is the one sent on. Refresh
  // compares pulls with it.
  m_lastTriggerId = id;
  FireOutput(this, AllArrayAppendPins::Out::kOut, id);
}

bool CInstAllArrayAppend::Refresh(TriggerId id, int type) {
  if (!OutputIs(AllArrayAppendPins::Out::kOut, type)) return false;
  // Nothing of this kind is held, after a type change or a failure, so the join is built whatever
  // the id is.
  if (m_heldType != type) {
    m_lastPullId = id;
    Recompute(id);
  } else if (UpdateIfChanged(id, m_lastPullId)) {
    // A pull carrying the id just sent is served from the held array. Another new id rebuilds only
    // during a multi-link send; otherwise it also gets the array from the last computation.
    if (id != m_lastTriggerId && IsInMultiLinkSend()) Recompute(id);
  }
  return m_heldType == type;
}

FloatArray* CInstAllArrayAppend::R2L_GetFloatArray(TriggerId id, int i) {
  // The pointer refers to a member and its contents last until the next Recompute. A wrong output
  // index, a type mismatch or a failed join gives null.
  return i == AllArrayAppendPins::Out::kOut && Refresh(id, FA) ? &m_floats : nullptr;
}
IntArray* CInstAllArrayAppend::R2L_GetIntArray(TriggerId id, int i) {
  return i == AllArrayAppendPins::Out::kOut && Refresh(id, IA) ? &m_ints : nullptr;
}
StringArray* CInstAllArrayAppend::R2L_GetStringArray(TriggerId id, int i) {
  return i == AllArrayAppendPins::Out::kOut && Refresh(id, SA) ? &m_strings : nullptr;
}
