/*
 * Holds what inputs and outputs have in common: the lookup of their description, the ordered link
 * list, the display text of a value and the reading of the stream probe, followed by the text and
 * number conversions. The list code is written once for both ends and reaches the position stored
 * in a link through the hooks StoredPosition, SetStoredPosition and RenumberLinks, which the
 * derived class supplies. A value is displayed by picking the getter for the connector's data type
 * and formatting its result. Stream history takes at least two calls: the first aims the probe
 * record at this connector's offset, and a later one copies the frames written since.
 */
#include "engine/component/ConnectorBase.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "catalogue/ConnectorSymbol.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/EngineServices.h"
#include "engine/core/EngineSettings.h"
#include "engine/component/Inst.h"
#include "engine/component/Link.h"
#include "engine/core/MonoSoundProcess.h"
#include "platform/mfc/Locks.h"

CConnectorBase::CConnectorBase(CInst* owner, int index, int16_t pinX, int16_t pinY)
    : m_pOwner(owner), m_index(index), m_pinX(pinX), m_pinY(pinY) {}

CConnectorBase::~CConnectorBase() = default;

const CConnectorInfo* CConnectorBase::GetInfo() const {
  if (!m_pOwner) return nullptr;
  const CPrimitiveSymbol* symbol = m_pOwner->GetSymbol();
  if (!symbol) return nullptr;
  const auto& list = IsInput() ? symbol->m_inputs : symbol->m_outputs;
  // The index is checked because the connector's own number need not fit the symbol's list;
  // callers then fall back to an empty name.
  return m_index >= 0 && m_index < static_cast<int>(list.size()) ? list[m_index] : nullptr;
}

CString CConnectorBase::GetName() {
  if (!m_name.IsEmpty()) return m_name;
  const CConnectorInfo* info = GetInfo();
  return info ? info->m_name : CString();
}

void CConnectorBase::SetName(const CString& name) { m_name = name; }

CString CConnectorBase::GetDescription() {
  const CConnectorInfo* info = GetInfo();
  if (info && !info->m_label.IsEmpty()) return info->m_label;
  return GetName();
}

Gdiplus::Point CConnectorBase::GetPinPos() {
  if (!m_pOwner) return Gdiplus::Point(m_pinX, m_pinY);
  return Gdiplus::Point(m_pOwner->GetX() + m_pinX, m_pOwner->GetY() + m_pinY);
}

Gdiplus::RectF CConnectorBase::GetPinRect() {
  const Gdiplus::Point p = GetPinPos();
  return Gdiplus::RectF(static_cast<float>(p.X) - 1.0f, static_cast<float>(p.Y) - 1.0f, 2.0f, 2.0f);
}

int16_t CConnectorBase::GetOwnerIndex() const { return m_pOwner ? m_pOwner->GetIndexInParent() : -1; }

void CConnectorBase::DrawTypeSymbol(Gdiplus::Graphics* g, float scale, float originX, float originY, bool shadowPass) {
  if (!m_pTypeSymbol) return;
  const Gdiplus::PointF pin(m_pinX + originX, m_pinY + originY);
  // The shadow is drawn whether or not the symbol is visible; visibility is asked only for the
  // symbol itself.
  if (shadowPass)
    m_pTypeSymbol->DrawShadow(g, scale, pin);
  else if (m_pTypeSymbol->IsVisible())
    m_pTypeSymbol->Draw(g, scale, pin);
}

void CConnectorBase::SetDataType(int type) {
  // Read before the symbol is replaced, since GetDataType derives the type from it. A negative
  // type clears the symbol, and the type then reads as CT_None.
  m_previousType = GetDataType();
  m_pTypeSymbol = type >= 0 ? GetConnectorSymbol(static_cast<unsigned>(type)) : nullptr;
}

int CConnectorBase::GetDataType() const { return m_pTypeSymbol ? m_pTypeSymbol->GetType() : CT_None; }

// Link colours come from the theme, which binds them when it is built.
ARGBValue CConnectorBase::GetTypeColour(float t) { return m_pTypeSymbol ? m_pTypeSymbol->GetLinkColour(t) : 0; }
ARGBValue CConnectorBase::GetTypeSecondaryColour(float t) {
  return m_pTypeSymbol ? m_pTypeSymbol->GetLinkContrastColour(t) : 0;
}

void CConnectorBase::Trigger(TriggerId) { ++m_eventCount; }

TriggerId CConnectorBase::NewOwnerTriggerId() { return m_pOwner ? m_pOwner->NewTriggerId() : 0; }

namespace {

// Serves two limits: the elements shown of a list and the characters shown of each text in a
// string list.
constexpr int kMaxListedElements = 30;

template <typename T, typename F>
CString ListText(const std::vector<T>* array, F format) {
  // A null array and an empty one both give "[]".
  CString text("[");
  if (array) {
    const int n = static_cast<int>(array->size());
    for (int k = 0; k < n; ++k) {
      // Reached only when a 31st element exists: 30 elements are listed in full, while 31 give the
      // first 30 followed by ",...".
      if (k == kMaxListedElements) {
        text += ",...";
        break;
      }
      if (k > 0) text += ", ";
      text += format((*array)[k]);
    }
  }
  text += "]";
  return text;
}

}  // namespace

CString CConnectorBase::ValueToText() {
  const TriggerId id = NewOwnerTriggerId();
  switch (GetDataType()) {
    case CT_String:
      return GetString(id);
    case CT_Float:
      return FormatFloatValue(GetFloat(id));
    case CT_Int: {
      CString s;
      s.Format("%d", GetInt(id));
      return s;
    }
    case CT_Boolean:
      return GetBoolean(id) ? "True" : "False";
    case CT_FloatArray:
      return ListText(GetFloatArray(id), [](float v) { return FormatFloatValue(v); });
    case CT_IntArray:
      return ListText(GetIntArray(id), [](int32_t v) {
        CString s;
        s.Format("%d", v);
        return s;
      });
    case CT_StringArray:
      return ListText(GetStringArray(id), [](const CString& v) {
        return v.GetLength() > kMaxListedElements ? v.Left(kMaxListedElements) + "..." : v;
      });
    default:
      return CString();
  }
}

namespace {

// Reads the probe record of process for the data offset; see GetStreamHistory.
template <typename T>
bool ReadHistory(CMonoSoundProcess* process, int32_t offset, int precision, T* out, T* recordA, T* recordB) {
  uint8_t* data = process->GetData();
  auto field = [data](int at) { return reinterpret_cast<int32_t*>(data + at); };
  const int32_t writeIndex = *field(SStreamProbeRecord::kWriteIndex);
  // The record watches one offset in one precision. When either differs, or no frame has been
  // written since the last reset, it is aimed at this offset with write index -1 and false is
  // returned, so the caller has to ask again later.
  if (*field(SStreamProbeRecord::kWatchedOffset) == offset && *field(SStreamProbeRecord::kPrecision) == precision &&
      writeIndex >= 0 && writeIndex < SStreamProbeRecord::kFrames) {
    const T* ring = reinterpret_cast<const T*>(data + SStreamProbeRecord::kRing);
    for (int n = 0; n < SStreamProbeRecord::kFrames; ++n) {
      // The write index names the newest frame, so the one after it is the oldest. With 256 frames
      // and write index 10, n = 0 reads frame 11 and n = 255 reads frame 10.
      const int frame = (writeIndex + 1 + n) % SStreamProbeRecord::kFrames;
      // The ring keeps the four lanes of a frame together, while out keeps each lane together:
      // lane 2 of n = 5 goes to out[2 * 256 + 5] = out[517].
      for (int lane = 0; lane < 4; ++lane) out[lane * SStreamProbeRecord::kFrames + n] = ring[frame * 4 + lane];
    }
    if (recordA) std::memcpy(recordA, data + SStreamProbeRecord::kRecordA, 4 * sizeof(T));
    if (recordB) std::memcpy(recordB, data + SStreamProbeRecord::kRecordB, 4 * sizeof(T));
    return true;
  }
  *field(SStreamProbeRecord::kWatchedOffset) = offset;
  *field(SStreamProbeRecord::kPrecision) = precision;
  *field(SStreamProbeRecord::kWriteIndex) = -1;
  return false;
}

template <typename T>
bool StreamHistory(CConnectorBase* c, int precision, T* out, T* recordA, T* recordB) {
  CInst* owner = c->GetOwner();
  IEngineServices* engine = owner ? owner->GetEngine() : nullptr;
  if (!engine || !out) return false;
  // Taken before the active process is fetched and held through the copy, so that the lookup, the
  // size checks and the reads happen under one lock.
  CSingleLock lock(&owner->AudioLock(), true);
  CMonoSoundProcess* process = engine->GetActiveSoundProcess();
  // ReadHistory casts at fixed places in the data, so a buffer shorter than the probe record must
  // be turned away here.
  if (!process || !process->GetData() || process->GetDataSize() < static_cast<size_t>(SStreamProbeRecord::kSize))
    return false;
  if (!c->IsProcessActive(process)) return false;
  const int32_t offset = c->GetOffset(owner->NewTriggerId());
  if (offset < 0 || static_cast<size_t>(offset) >= process->GetDataSize()) return false;
  return ReadHistory(process, offset, precision, out, recordA, recordB);
}

}  // namespace

bool CConnectorBase::GetStreamHistory(float* out, float* recordA, float* recordB) {
  // The precision, 0 for float and 1 for double, is part of what the probe watches: changing
  // between the two calls restarts the recording.
  return StreamHistory(this, 0, out, recordA, recordB);
}

bool CConnectorBase::GetStreamHistoryDouble(double* out, double* recordA, double* recordB) {
  return StreamHistory(this, 1, out, recordA, recordB);
}

// --- Link list -------------------------------------------------------------------------------

int CConnectorBase::AppendLink(CLink* link, bool renumber, bool sort) {
  m_links.push_back(link);
  // This is the index before any sorting; after a sort the link may stand elsewhere than the
  // returned value says.
  const int last = GetLinkCount() - 1;
  if (renumber)
    RenumberLinks();
  else if (sort)
    SortByStoredPositions();
  else
    SetStoredPosition(link, last);
  return last;
}

void CConnectorBase::InsertAtStoredPosition(CLink* link) {
  if (std::find(m_links.begin(), m_links.end(), link) == m_links.end()) {
    // A removed link can still hold its old position. If B leaves A, B, C and still stores 1, it
    // goes back in front of C, and the renumbering gives 0, 1, 2 again. A position past the end
    // appends.
    const int position = StoredPosition(link);
    if (position >= GetLinkCount())
      m_links.push_back(link);
    else
      m_links.insert(m_links.begin() + position, link);
  }
  RenumberLinks();
}

void CConnectorBase::SortByStoredPositions() {
  // Two links need one comparison; equal positions keep their order, as in the stable sort below.
  if (m_links.size() == 2) {
    if (StoredPosition(m_links[1]) < StoredPosition(m_links[0])) std::swap(m_links[0], m_links[1]);
    return;
  }
  std::stable_sort(m_links.begin(), m_links.end(),
                   [this](const CLink* a, const CLink* b) { return StoredPosition(a) < StoredPosition(b); });
}

bool CConnectorBase::MoveLink(int from, int to) {
  const int size = GetLinkCount();
  if (size == 0 || from < -1 || from > size || to < -1 || to > size) return false;
  if (from == to) return true;
  if (from == -1) from = size - 1;
  if (from >= size) return false;
  CLink* link = m_links[from];
  m_links.erase(m_links.begin() + from);
  // The target counts in the list without the moved link, so it is the link's final index: moving
  // 0 to 2 in A, B, C, D leaves B, C, D after the erase and ends as B, C, A, D.
  if (to == -1 || to >= GetLinkCount())
    m_links.push_back(link);
  else
    m_links.insert(m_links.begin() + to, link);
  RenumberLinks();
  return true;
}

void CConnectorBase::DestroyLinks() {
  std::vector<CLink*> links;
  // The member list is emptied first, so a link that takes itself off this connector while being
  // destroyed cannot disturb the loop.
  links.swap(m_links);
  for (CLink* link : links) link->DestroyFromEnd(this);
}

// --- Value texts ---------------------------------------------------------------------------

CString FormatFloatValue(float value) {
  CString s;
  if (EngineSettings().GetDisplayExactFloats())
    s.Format("%.8g", static_cast<double>(value));
  else
    s.Format("%g", static_cast<double>(value));
  return s;
}

int32_t ParseIntPrefix(const CString& text) {
  const char* p = text.GetString();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  bool saturated = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (!saturated) {
      value = value * 10 + (*p - '0');
      // The limit is 2147483648, one above INT32_MAX, so that the digits of INT32_MIN still fit.
      // Once it is passed, further digits are skipped and the 64-bit value cannot overflow,
      // however long the text.
      if (value > static_cast<int64_t>(INT32_MAX) + 1) saturated = true;
    }
  }
  if (negative) value = -value;
  // "2147483648" gives INT32_MAX here, while "-2147483648" was negated first and passes through
  // exactly.
  if (saturated || value > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float ParseFloatPrefix(const CString& text) {
  CString upper(text);
  upper.MakeUpper();
  char* end = nullptr;
  const double value = ParseDoubleCLocale(upper.GetString(), &end);
  // An end pointer that has not moved means that no number was read.
  if (end == upper.GetString()) return 0.0f;
  if (std::isnan(value)) return 0.0f;
  // Clamped to the largest finite float before the cast, infinities included, so the result is
  // always finite.
  if (value > 3.4028234663852886e38) return 3.4028234663852886e38f;
  if (value < -3.4028234663852886e38) return -3.4028234663852886e38f;
  return static_cast<float>(value);
}

bool IsTrueWord(const CString& text) {
  CString upper(text);
  upper.MakeUpper();
  return upper == "TRUE" || upper == "YES" || upper == "T" || upper == "Y" || upper == "ON";
}

int32_t RoundFloatValue(float value) {
  if (std::isnan(value)) return 0;
  // The nudge is added in float precision, so that 2.99999 reaches 3.
  const float nudged = value + (value >= 0.0f ? 1e-5f : -1e-5f);
  const double v = std::trunc(static_cast<double>(nudged));
  // Both limits are tested before the cast, because converting an out-of-range double to int is
  // undefined.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
