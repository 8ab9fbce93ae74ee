/*
 * Turns three input texts into one owned GDI+ format that is replaced as a whole at each change. A
 * trigger parses the inputs, makes the format, tells the properties panel if this is a property
 * and then fires the output; a pull just hands out the current object. Panel edits and the stored
 * record reach the same MakeFormat with plain numbers. For files older than the record, LoadState
 * sets a flag and RefreshLinks builds once from the inputs.
 */
#include "values/text/InstStringFormat.h"

#include <cerrno>
#include <cstdlib>

#include "engine/modules/InstCustom.h"
#include "engine/panels/PropertyItems.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

namespace {

namespace SfIn = StringFormatPins::In;
namespace SfOut = StringFormatPins::Out;

constexpr int32_t kRightToLeft = Gdiplus::StringFormatFlagsDirectionRightToLeft;
constexpr int32_t kVertical = Gdiplus::StringFormatFlagsDirectionVertical;
constexpr int32_t kNoWrap = Gdiplus::StringFormatFlagsNoWrap;
constexpr int32_t kNear = Gdiplus::StringAlignmentNear;
constexpr int32_t kCenter = Gdiplus::StringAlignmentCenter;
constexpr int32_t kFar = Gdiplus::StringAlignmentFar;

// The leading decimal number of a text (white space and a sign allowed), 0 when there is none;
// values beyond 32 bits are clamped.
int32_t LeadingNumber(const CString& text) {
  // strtoll stops at the first character that is not a digit, so "12abc" gives 12. It saturates at
  // the 64-bit limits, so the clamps below hold for any number of digits: "99999999999" becomes
  // 2147483647.
  const long long value = std::strtoll(text.GetString(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool Contains(const CString& upper, const char* keyword) { return upper.Find(keyword) >= 0; }

CString Upper(const CString& text) {
  CString upper = text;
  upper.MakeUpper();
  return upper;
}

}  // namespace

CInstStringFormat::CInstStringFormat(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, synth, parent, x, y) {}

// Defined here, where Gdiplus::StringFormat is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
CInstStringFormat::~CInstStringFormat() = default;

// --- Parsing --------------------------------------------------------------------------------------

int32_t CInstStringFormat::ParseFlags(const CString& text) {
  if (text.IsEmpty()) return 0;
  // A nonzero number wins over keywords: "12 nowrap" gives 12. Zero counts as no number, so "0
  // nowrap" goes on to the keywords and gives 4096.
  if (const int32_t number = LeadingNumber(text)) return number;
  const CString upper = Upper(text);
  int32_t flags = 0;
  // The three bits are distinct, so adding them equals or-ing them: "RightToLeft, NoWrap" gives 1
  // + 4096 = 4097.
  if (Contains(upper, "RIGHTTO")) flags = kRightToLeft;
  if (Contains(upper, "VERT")) flags += kVertical;
  if (Contains(upper, "NOWRAP")) flags += kNoWrap;
  return flags;
}

int32_t CInstStringFormat::ParseAlignment(const CString& text) {
  if (text.IsEmpty()) return kNear;
  if (const int32_t number = LeadingNumber(text)) return number;
  const CString upper = Upper(text);
  // Center is tested first, so a text holding both "center" and "right" is centered. Text without
  // a known keyword ends as near.
  if (Contains(upper, "CENT")) return kCenter;
  if (Contains(upper, "RIGHT") || Contains(upper, "FAR")) return kFar;
  return kNear;
}

int32_t CInstStringFormat::ParseLineAlignment(const CString& text) {
  if (text.IsEmpty()) return kNear;
  if (const int32_t number = LeadingNumber(text)) return number;
  const CString upper = Upper(text);
  if (Contains(upper, "CENT")) return kCenter;
  if (Contains(upper, "BOTT") || Contains(upper, "DOWN") || Contains(upper, "FAR")) return kFar;
  return kNear;
}

// --- Format -----------------------------------------------------------------------------------------

void CInstStringFormat::MakeFormat(int32_t flags, int32_t alignment, int32_t lineAlignment) {
  // Destroys the previous object, so pointers that R2L_GetStringFormat handed out earlier end
  // here.
  m_format = std::make_unique<Gdiplus::StringFormat>(0, 0);
  // A GDI+ failure is kept in the object's status; nothing else happens.
  m_format->SetFormatFlags(flags);
  m_format->SetAlignment(static_cast<Gdiplus::StringAlignment>(alignment));
  m_format->SetLineAlignment(static_cast<Gdiplus::StringAlignment>(lineAlignment));
}

void CInstStringFormat::Build(TriggerId id) {
  const int32_t flags = ParseFlags(InputString(this, SfIn::kFlags, id));
  const int32_t alignment = ParseAlignment(InputString(this, SfIn::kAlignment, id));
  const int32_t lineAlignment = ParseLineAlignment(InputString(this, SfIn::kLineAlignment, id));
  MakeFormat(flags, alignment, lineAlignment);
}

// The pointer is borrowed and nothing is computed by the pull. It is null until a trigger, a load
// or an edit has made the first format.
Gdiplus::StringFormat* CInstStringFormat::R2L_GetStringFormat(TriggerId, int) { return m_format.get(); }

void CInstStringFormat::L2R_TriggerId(TriggerId id, int) {
  // Must come before the notifications below, since whoever pulls in response gets the format as
  // it is at that moment.
  Build(id);
  if (IsProperty())
    if (CPropertyItems* items = GetPropertyItems()) items->L2R_TriggerId(NewTriggerId(), 1);
  FireOutput(this, SfOut::kFormat, id);
}

void CInstStringFormat::RefreshLinks() {
  CInstProperty::RefreshLinks();
  if (!m_rebuildAfterLoad) return;
  // Cleared before building, so later relinks keep the current format.
  m_rebuildAfterLoad = false;
  Build(NewTriggerId());
}

// A value left the editor: the format becomes a copy of the editor's. When the editor answers
// none, the old format stays (or a default one is made), so pulls never lose their format.
void CInstStringFormat::SetPropertyValue(int32_t id, int32_t) {
  if (CPropertyItems* items = GetPropertyItems()) {
    Gdiplus::StringFormat* edited = items->GetModule() ? items->GetStringFormat(NewTriggerId(), SfOut::kFormat) : nullptr;
    if (edited)
      MakeFormat(edited->GetFormatFlags(), edited->GetAlignment(), edited->GetLineAlignment());
    else if (!m_format)
      MakeFormat(0, kNear, kNear);
  }
  FireOutput(this, SfOut::kFormat, id);
}

void CInstStringFormat::CreatePropertyModule() { BuildPropertyModule(kEditorResourceId); }

// --- Stored state -------------------------------------------------------------------------------

void CInstStringFormat::LoadState(CArchive& ar, int version) {
  // Nothing is read from the archive, not even by the base class, because these files hold no
  // record here; the inputs are read later, in RefreshLinks.
  if (version < kRecordVersion) {
    m_rebuildAfterLoad = true;
    QueueForRelink();
    return;
  }
  CInstProperty::LoadState(ar, version);
  int32_t flags = 0;
  int32_t alignment = 0;
  int32_t lineAlignment = 0;
  ar >> flags >> alignment >> lineAlignment;
  MakeFormat(flags, alignment, lineAlignment);
}

void CInstStringFormat::SaveState(CArchive& ar) {
  CInstProperty::SaveState(ar);
  if (!m_format) {
    // Keeps the record at three numbers. Zeros load as a format with no flags and both alignments
    // near.
    ar << int32_t{0} << int32_t{0} << int32_t{0};
    return;
  }
  ar << static_cast<int32_t>(m_format->GetFormatFlags()) << static_cast<int32_t>(m_format->GetAlignment())
     << static_cast<int32_t>(m_format->GetLineAlignment());
}
