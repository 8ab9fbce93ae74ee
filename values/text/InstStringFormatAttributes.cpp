/*
 * Reads a linked format and keeps its settings as three texts. A trigger at the format input
 * recomputes them and then fires the three outputs; a pull answers the kept texts and computes
 * only if none exist yet. With no format the texts are empty flags, "left" and "top".
 */
#include "values/text/InstStringFormatAttributes.h"

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

namespace {

namespace SfaIn = StringFormatAttributesPins::In;
namespace SfaOut = StringFormatAttributesPins::Out;

// Any value other than center or far reads as near.
const char* FormatAlignmentText(int value, const char* center, const char* far, const char* near) {
  return value == Gdiplus::StringAlignmentCenter ? center : value == Gdiplus::StringAlignmentFar ? far : near;
}

}  // namespace

CInstStringFormatAttributes::CInstStringFormatAttributes(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstStringFormatAttributes::Describe(Gdiplus::StringFormat* format, CString& flags, CString& alignment,
                                           CString& lineAlignment) {
  flags.Empty();
  if (!format) {
    alignment = "left";
    lineAlignment = "top";
    return;
  }
  alignment = FormatAlignmentText(format->GetAlignment(), "center", "right", "left");
  lineAlignment = FormatAlignmentText(format->GetLineAlignment(), "center", "bottom", "top");
  const int value = format->GetFormatFlags();
  constexpr int kKeywordBits = Gdiplus::StringFormatFlagsDirectionRightToLeft |
                               Gdiplus::StringFormatFlagsDirectionVertical | Gdiplus::StringFormatFlagsNoWrap;
  // One bit without a keyword turns the whole value into a number, as keywords alone would lose
  // it: 4096 + 4 gives "4100", while 4096 + 1 gives "righttoleft, nowrap".
  if (value & ~kKeywordBits) {
    flags.Format("%d", value);
    return;
  }
  StringArray words;
  if (value & Gdiplus::StringFormatFlagsDirectionRightToLeft) words.push_back("righttoleft");
  if (value & Gdiplus::StringFormatFlagsDirectionVertical) words.push_back("vertical");
  if (value & Gdiplus::StringFormatFlagsNoWrap) words.push_back("nowrap");
  JoinTexts(words, ", ", false, flags);
}

void CInstStringFormatAttributes::Compute(TriggerId id) {
  // The first link only: formats are not merged.
  CConnectorIn* in = GetInput(SfaIn::kFormat);
  Gdiplus::StringFormat* format = in ? in->R2L_GetStringFormat(id) : nullptr;
  Describe(format, m_flags, m_alignment, m_lineAlignment);
}

void CInstStringFormatAttributes::L2R_TriggerId(TriggerId id, int i) {
  // Texts are refreshed before the outputs fire, so pulls made in response see the new ones.
  if (i != SfaIn::kFormat) return;
  Compute(id);
  FireOutput(this, SfaOut::kFlags, id);
  FireOutput(this, SfaOut::kAlignment, id);
  FireOutput(this, SfaOut::kLineAlignment, id);
}

CString CInstStringFormatAttributes::R2L_GetString(TriggerId id, int i) {
  if (i < 0 || i > SfaOut::kLineAlignment) return CString();
  // An empty alignment marks texts not yet computed, since Describe fills it in every case. The
  // flags could not serve as the mark: they are also empty for a format without flags.
  if (m_alignment.IsEmpty()) Compute(id);
  return i == SfaOut::kFlags ? m_flags : i == SfaOut::kAlignment ? m_alignment : m_lineAlignment;
}
