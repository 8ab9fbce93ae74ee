/*
 * Turns face, size, style and fallback inputs into a stored font description, and makes a GDI+
 * font from it on request at the scale asked for. The description changes through a trigger, the
 * properties panel or a file, while the font object is just the latest product of it. The
 * attributes component goes the other way: it pulls a font at scale 1, copies its values and
 * serves them from the copy.
 */
#include "views/values/InstFont.h"

#include <cstdio>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/panels/PropertyItems.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CArchive.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/GdiplusStart.h"
#include "views/values/ValueTextHelpers.h"

int32_t ParseFontStyleText(const CString& text) {
  if (text.IsEmpty()) return 0;
  // Zero stands both for no number and for the number 0. Either way the word search follows, which
  // also gives 0 for a plain "0".
  if (const int32_t number = LeadingDecimalInt(text)) return number;
  CString lower = text;
  lower.MakeLower();
  int32_t style = 0;
  // Words are found inside longer ones too: "SemiBold Italic" gives 1 | 2 = 3, and "strikeout"
  // sets 8.
  if (lower.Find("bold") >= 0) style |= 1;
  if (lower.Find("italic") >= 0) style |= 2;
  if (lower.Find("underline") >= 0) style |= 4;
  if (lower.Find("strike") >= 0) style |= 8;
  return style;
}

CString FontStyleText(int32_t style) {
  // Bits beyond the four words cannot be spelled, so 16 becomes "16", which ParseFontStyleText
  // reads back as a number. A style of 5 becomes "bold, underline".
  if (style & ~0xF) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", style);
    return CString(number);
  }
  // The position in the table is the bit number, so the order must match the values in
  // ParseFontStyleText.
  static const char* const kWords[4] = {"bold", "italic", "underline", "strike"};
  CString text;
  for (int bit = 0; bit < 4; ++bit) {
    if (!(style & (1 << bit))) continue;
    if (!text.IsEmpty()) text += ", ";
    text += kWords[bit];
  }
  return text;
}

// For a requested "A" with the list "B,,C" and C alone installed, the answer is "C"; the empty
// piece is passed over. The final "Arial" is returned without looking it up.
CString ChooseInstalledFace(const CString& requested, const CString& fallbacks, const std::vector<CString>& installed) {
  if (installed.empty()) return "Arial";
  auto isInstalled = [&installed](const CString& face) {
    for (const CString& name : installed)
      if (name == face) return true;
    return false;
  };
  if (isInstalled(requested)) return requested;
  for (const CString& piece : SplitCommaList(fallbacks))
    if (!piece.IsEmpty() && isInstalled(piece)) return piece;
  return "Arial";
}

// The size is taken as it stands, so callers ask for the font at scale 1 to get grid units. The
// face in the answer is never empty, and CInstFontAttributes relies on that.
CFontSpec FontSpecOf(const Gdiplus::Font* font) {
  if (!font) return CFontSpec{"Arial", 1.0f, 0};
  const std::string face = font->GetFamilyName();
  return CFontSpec{face.empty() ? CString("Arial") : CString(face), font->GetSize(), font->GetStyle()};
}

// --- CInstFont ------------------------------------------------------------------------------------

CInstFont::CInstFont(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, synth, parent, x, y) {}
// Defined here, where Gdiplus::Font is a complete type, since the unique_ptr has to delete it.
CInstFont::~CInstFont() = default;

void CInstFont::LoadState(CArchive& ar, int version) {
  // Returns before the base class reads anything, so nothing is taken from the archive for these
  // versions.
  if (version < kRecordVersion) {
    // Older files store no font: it is built from the inputs after loading.
    m_legacyRefresh = 1;
    QueueForRelink();
    return;
  }
  CInstProperty::LoadState(ar, version);
  LoadFontSpec(ar, m_font);
}

void CInstFont::SaveState(CArchive& ar) {
  CInstProperty::SaveState(ar);
  SaveFontSpec(ar, m_font);
}

void CInstFont::RebuildFromInputs(TriggerId id) {
  using namespace FontPins::In;
  CConnectorIn* faceIn = GetInput(kFace);
  CConnectorIn* fallbackIn = GetInput(kFallbacks);
  CConnectorIn* sizeIn = GetInput(kSize);
  CConnectorIn* styleIn = GetInput(kStyle);
  const CString face = faceIn ? faceIn->GetString(id) : CString();
  const CString fallbacks = fallbackIn ? fallbackIn->GetString(id) : CString();
  const CString candidate = face.IsEmpty() ? m_font.face : face;
  // An empty face input keeps the present face. The installed list and the fallbacks are consulted
  // just when the wanted face differs from the stored one, so an unchanged face is not checked
  // again.
  if (candidate != m_font.face) m_font.face = ChooseInstalledFace(candidate, fallbacks, GetInstalledFontNames());
  const float size = sizeIn ? sizeIn->GetFloat(id) : 0.0f;
  // No input, zero, a negative size or NaN all end up as 1 grid unit.
  m_font.size = size > 0.0f ? size : 1.0f;
  m_font.style = ParseFontStyleText(styleIn ? styleIn->GetString(id) : CString());
}

void CInstFont::L2R_TriggerId(TriggerId id, int) {
  RebuildFromInputs(id);
  if (IsProperty())
    if (CPropertyItems* items = GetPropertyItems()) items->L2R_TriggerId(NewTriggerId(), 1);
  if (CConnectorOut* out = GetOutputAt(FontPins::Out::kFont)) out->Trigger(NewTriggerId());
}

void CInstFont::RefreshLinks() {
  // A font read from a newer record stays as stored; its inputs are not consulted until a trigger
  // arrives.
  if (m_legacyRefresh) RebuildFromInputs(NewTriggerId());
}

void CInstFont::SetPropertyValue(int32_t requestId, int32_t) {
  CPropertyItems* items = GetPropertyItems();
  if (!items) return;
  // Asked for at scale 1 so that the stored size is in grid units. A null font from the panel
  // becomes Arial of size 1.
  m_font = FontSpecOf(items->GetFont(requestId, 1.0f, 0));
  if (CConnectorOut* out = GetOutputAt(FontPins::Out::kFont)) out->Trigger(requestId);
}

void CInstFont::CreatePropertyModule() { BuildPropertyModule(kPropertyModuleResourceId); }

// A stored size of 1.5 at scale 8 asks for a font of size 12. The component keeps ownership, and
// the pointer is good until the next request, even one at the same scale.
Gdiplus::Font* CInstFont::R2L_GetFont(TriggerId, float scale, int) {
  // The font handed out before is deleted: a drawing component uses it only during its call.
  m_cached.reset(CreateFontFromName(m_font.face, m_font.size * scale, m_font.style));
  return m_cached.get();
}

// --- CInstFontAttributes ----------------------------------------------------------------------------

CInstFontAttributes::CInstFontAttributes(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// Copies the values instead of keeping the pointer, because CInstFont replaces its font at the
// next request.
void CInstFontAttributes::TakeFont(TriggerId id) {
  CConnectorIn* in = GetInput(FontAttributesPins::In::kFont);
  const CFontSpec spec = FontSpecOf(in ? in->R2L_GetFont(id, 1.0f) : nullptr);
  m_face = spec.face;
  m_size = spec.size;
  m_style = spec.style;
}

// The font is taken before the first output fires, so consumers of the three outputs read values
// of the same font.
void CInstFontAttributes::L2R_TriggerId(TriggerId id, int) {
  TakeFont(id);
  for (int o = FontAttributesPins::Out::kFace; o <= FontAttributesPins::Out::kStyle; ++o)
    if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(o))) out->Trigger(id);
}

CString CInstFontAttributes::R2L_GetString(TriggerId id, int i) {
  // An empty face means no font was taken yet. After the first pull the face is filled, so later
  // requests use the copy until a trigger renews it.
  if (m_face.IsEmpty()) TakeFont(id);
  if (i == FontAttributesPins::Out::kFace) return m_face;
  if (i == FontAttributesPins::Out::kStyle) return FontStyleText(m_style);
  return CString();
}

float CInstFontAttributes::R2L_GetFloat(TriggerId id, int i) {
  // Tested before the pull, so asking another output for a float does not fetch the font.
  if (i != FontAttributesPins::Out::kSize) return 0.0f;
  if (m_face.IsEmpty()) TakeFont(id);
  return m_size;
}
