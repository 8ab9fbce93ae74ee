#include "values/text/InstStringArray.h"

#include <algorithm>

#include "engine/links/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

namespace {

// The first file versions whose records hold the array and the read value.
constexpr int kStringArrayStoredVersion = 70;
constexpr int kStringGetAtStoredVersion = 94;

namespace SArrIn = StringArrayPins::In;
namespace SArrOut = StringArrayPins::Out;
namespace SFixedIn = StringArrayFixedSizePins::In;
namespace SFixedOut = StringArrayFixedSizePins::Out;
namespace SHistIn = StringArrayHistoryPins::In;
namespace SHistOut = StringArrayHistoryPins::Out;
namespace SSplitOut = StringArraySplitPins::Out;
namespace SSplitIn = StringArraySplitPins::In;
namespace SFindIn = StringArrayFindPins::In;
namespace SGetAtIn = StringGetAtPins::In;
namespace SGetAtOut = StringGetAtPins::Out;

uint16_t SArrU16(int v) { return static_cast<uint16_t>(v); }

}  // namespace

// --- CInstStringArray -----------------------------------------------------------------------------

CInstStringArray::CInstStringArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SArrU16(typeId), synth, parent, SArrU16(x), SArrU16(y)) {}

void CInstStringArray::LoadState(CArchive& ar, int version) {
  if (version < kStringArrayStoredVersion) return;
  m_array.clear();
  LoadStringList(ar, [this](CString&& text) { m_array.push_back(std::move(text)); });
}

void CInstStringArray::SaveState(CArchive& ar) { SaveStringList(ar, m_array); }

bool CInstStringArray::TriggerOnLinkChange(int i) {
  CConnectorIn* in = GetInput(i);
  return i == SArrIn::kReplace && in && in->HasLinks();
}

void CInstStringArray::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case SArrIn::kSet:
      SetOrInsert(id, false);
      break;
    case SArrIn::kInsert:
      SetOrInsert(id, true);
      break;
    case SArrIn::kRemove:
      Remove(id);
      break;
    case SArrIn::kClear:
      m_array.clear();
      RefreshTriggerId(&id);
      FireOutput(this, SArrOut::kArray, id);
      FireOutput(this, SArrOut::kSize, id);
      break;
    case SArrIn::kReplace: {
      const StringArray* source = InputStringArray(this, SArrIn::kReplace, NewTriggerId());
      if (!TryGrow([&] { source ? m_array.assign(source->begin(), source->end()) : m_array.clear(); })) return;
      RefreshTriggerId(&id);
      FireOutput(this, SArrOut::kArray, id);
      FireOutput(this, SArrOut::kChanged, id);
      FireOutput(this, SArrOut::kSize, id);
      break;
    }
    default:
      break;
  }
}

void CInstStringArray::SetOrInsert(TriggerId id, bool insert) {
  const CString value = InputString(this, SArrIn::kValue, NewTriggerId());
  const int32_t index = InputInt(this, SArrIn::kIndex, NewTriggerId());
  if (index < 0) return;
  const size_t at = static_cast<size_t>(index);
  const size_t oldLength = m_array.size();
  const bool grown = TryGrow([&] {
    if (insert && at < m_array.size()) {
      m_array.insert(m_array.begin() + static_cast<long>(at), value);
      return;
    }
    if (m_array.size() <= at) m_array.resize(at + 1);
    m_array[at] = value;
  });
  if (!grown) return;
  RefreshTriggerId(&id);
  FireOutput(this, SArrOut::kArray, id);
  FireOutput(this, SArrOut::kChanged, id);
  if (m_array.size() != oldLength) FireOutput(this, SArrOut::kSize, id);
}

void CInstStringArray::Remove(TriggerId id) {
  const int32_t index = InputInt(this, SArrIn::kIndex, NewTriggerId());
  if (index < 0 || static_cast<size_t>(index) >= m_array.size()) return;
  m_array.erase(m_array.begin() + index);
  RefreshTriggerId(&id);
  FireOutput(this, SArrOut::kArray, id);
  FireOutput(this, SArrOut::kChanged, id);
  FireOutput(this, SArrOut::kSize, id);
}

StringArray* CInstStringArray::R2L_GetStringArray(TriggerId, int) { return &m_array; }

int32_t CInstStringArray::R2L_GetInt(TriggerId, int i) {
  return i == SArrOut::kSize ? static_cast<int32_t>(m_array.size()) : 0;
}

CString CInstStringArray::R2L_GetString(TriggerId, int) {
  CString text;
  JoinTexts(m_array, "", false, text);
  return text;
}

// --- CInstStringArrayFixedSize ----------------------------------------------------------------------

CInstStringArrayFixedSize::CInstStringArrayFixedSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SArrU16(typeId), synth, parent, SArrU16(x), SArrU16(y)) {}

void CInstStringArrayFixedSize::LoadState(CArchive& ar, int) {
  LoadStringList(ar, [this](CString&& text) { m_array.push_back(std::move(text)); });
}

void CInstStringArrayFixedSize::SaveState(CArchive& ar) { SaveStringList(ar, m_array); }

void CInstStringArrayFixedSize::L2R_TriggerId(TriggerId id, int i) {
  if (i != SFixedIn::kBuild) return;
  m_array.clear();
  const int32_t size = InputInt(this, SFixedIn::kSize, id);
  if (size > 0) {
    const StringArray* source = InputStringArray(this, SFixedIn::kSource, id);
    const StringArray copied = source ? *source : StringArray();  // the fill pull may refill it
    const CString fill = InputString(this, SFixedIn::kFill, id);
    const bool built = TryGrow([&] {
      m_array.assign(static_cast<size_t>(size), fill);
      std::copy_n(copied.begin(), std::min(copied.size(), m_array.size()), m_array.begin());
    });
    if (!built) {
      m_array.clear();
      return;
    }
  }
  FireOutput(this, SFixedOut::kArray, id);
}

StringArray* CInstStringArrayFixedSize::R2L_GetStringArray(TriggerId, int i) {
  return i == SFixedOut::kArray ? &m_array : nullptr;
}

// --- CInstStringArrayHistory ------------------------------------------------------------------------

CInstStringArrayHistory::CInstStringArrayHistory(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SArrU16(typeId), synth, parent, SArrU16(x), SArrU16(y)) {}

void CInstStringArrayHistory::LoadState(CArchive& ar, int) {
  m_buffer.clear();
  LoadStringList(ar, [this](CString&& text) { m_buffer.push_back(std::move(text)); });
  RebuildReversed();
}

void CInstStringArrayHistory::SaveState(CArchive& ar) { SaveStringList(ar, m_buffer); }

void CInstStringArrayHistory::RebuildReversed() { m_reversed.assign(m_buffer.rbegin(), m_buffer.rend()); }

void CInstStringArrayHistory::L2R_TriggerId(TriggerId id, int i) {
  if (i == SHistIn::kLength) Resize(id);
  if (i == SHistIn::kPush) Push(id);
}

void CInstStringArrayHistory::Resize(TriggerId id) {
  const int32_t length = InputInt(this, SHistIn::kLength, id);
  const size_t wanted = static_cast<size_t>(std::max(length, 0));
  const size_t old = m_buffer.size();
  if (!TryGrow([&] {
        m_buffer.resize(wanted);
        RebuildReversed();
      })) {
    m_buffer.resize(std::min(old, m_buffer.size()));
    RebuildReversed();
    return;
  }
  if (wanted == old) return;
  if (wanted < old) RefreshTriggerId(&id);
  FireOutput(this, SHistOut::kHistory, id);
}

void CInstStringArrayHistory::Push(TriggerId id) {
  const CString value = InputString(this, SHistIn::kValue, id);
  if (!m_buffer.empty()) {
    m_buffer.pop_back();
    m_buffer.insert(m_buffer.begin(), value);
  }
  RebuildReversed();
  RefreshTriggerId(&id);
  FireOutput(this, SHistOut::kHistory, id);
}

StringArray* CInstStringArrayHistory::R2L_GetStringArray(TriggerId id, int) {
  return InputBoolean(this, SHistIn::kOldestFirst, id) ? &m_reversed : &m_buffer;
}

// --- CInstStringArraySplit --------------------------------------------------------------------------

CInstStringArraySplit::CInstStringArraySplit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SArrU16(typeId), synth, parent, SArrU16(x), SArrU16(y)) {}

void CInstStringArraySplit::L2R_TriggerId(TriggerId id, int) {
  RefreshTriggerId(&id);
  FireOutput(this, SSplitOut::kHead, id);
  FireOutput(this, SSplitOut::kTail, id);
}

StringArray* CInstStringArraySplit::R2L_GetStringArray(TriggerId id, int i) {
  const StringArray* array = InputStringArray(this, SSplitIn::kArray, id);
  if (!array) return nullptr;
  const StringArray source = *array;  // the index pull may refill the source's list
  const int32_t k = InputInt(this, SSplitIn::kIndex, id);
  const size_t n = source.size();
  if (i == SSplitOut::kHead) {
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
  StringArray copy = array ? *array : StringArray();
  CString search = InputString(this, SFindIn::kSearch, id);
  const bool caseSensitive = InputBoolean(this, SFindIn::kCaseSensitive, id);
  const bool fromEnd = InputBoolean(this, SFindIn::kFromEnd, id);
  if (!array) return -1;
  if (!caseSensitive) {
    search = UpperCased(search);
    for (CString& element : copy) element = UpperCased(element);
  }
  if (fromEnd) {
    const auto hit = std::find(copy.rbegin(), copy.rend(), search);
    return hit == copy.rend() ? -1 : static_cast<int32_t>(copy.rend() - hit - 1);
  }
  const auto hit = std::find(copy.begin(), copy.end(), search);
  return hit == copy.end() ? -1 : static_cast<int32_t>(hit - copy.begin());
}

// --- CInstStringGetAt -------------------------------------------------------------------------------

CInstStringGetAt::CInstStringGetAt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SArrU16(typeId), synth, parent, SArrU16(x), SArrU16(y)) {}

void CInstStringGetAt::LoadState(CArchive& ar, int version) {
  if (version < kStringGetAtStoredVersion) {
    m_recomputeAfterLoad = true;
    QueueForRelink();
    return;
  }
  ar >> m_value;
}

void CInstStringGetAt::SaveState(CArchive& ar) { ar << m_value; }

void CInstStringGetAt::RefreshLinks() {
  CInst::RefreshLinks();
  if (!m_recomputeAfterLoad) return;
  m_recomputeAfterLoad = false;
  Recompute(NewTriggerId());
}

void CInstStringGetAt::Recompute(TriggerId id) {
  m_value.Empty();
  const StringArray* array = InputStringArray(this, SGetAtIn::kArray, id);
  const StringArray copy = array ? *array : StringArray();
  const int32_t index = InputInt(this, SGetAtIn::kIndex, id);
  if (array && index >= 0 && static_cast<size_t>(index) < copy.size()) m_value = copy[static_cast<size_t>(index)];
}

void CInstStringGetAt::L2R_TriggerId(TriggerId id, int i) {
  RefreshTriggerId(&id);
  if (i != SGetAtIn::kGet) return;
  Recompute(id);
  FireOutput(this, SGetAtOut::kValue, id);
  FireOutput(this, SGetAtOut::kDone, id);
}

CString CInstStringGetAt::R2L_GetString(TriggerId, int) { return m_value; }
