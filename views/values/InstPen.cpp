/*
 * Turns colour, width and dash inputs into a stored pen description, and builds a GDI+ pen from it
 * at the scale of the request. A trigger, the properties panel or a file can replace the
 * description; the pen object is remade from it each time. The attributes component takes a pulled
 * pen apart into colour, width and dash text, and keeps those values between triggers.
 */
#include "views/values/InstPen.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/panels/PropertyItems.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CArchive.h"

namespace {

// The index is the dash number, equal to the GDI+ DashStyle value: 0 solid, 1 dash, 2 dot, 3
// dash-dot, 4 dash-dot-dot. Reordering would change the lines drawn.
const char* const kDashWords[5] = {"", "dash", "dot", "dashdot", "dashdotdot"};

}  // namespace

int32_t ParseDashText(const CString& text) {
  if (text.IsEmpty()) return 0;
  CString lower = text;
  lower.MakeLower();
  for (int32_t dash = 1; dash <= 4; ++dash) {
    const char digit[2] = {static_cast<char>('0' + dash), 0};
    // The whole text has to match, so "DashDot" gives 3 and is not taken for "dash". Both "2" and
    // "dot" give 2; unknown text falls through to 0, a solid line.
    if (lower == digit || lower == kDashWords[dash]) return dash;
  }
  return 0;
}

// Solid gives an empty text, which ParseDashText turns back into 0. A style above 4, such as the
// custom dash of GDI+, also gives an empty text.
CString DashText(int32_t dash) { return dash >= 1 && dash <= 4 ? CString(kDashWords[dash]) : CString(); }

// Without a pen the answer is a solid, opaque black one of width 1. The width is read as it
// stands, so callers ask for the pen at scale 1.
CPenSpec PenSpecOf(const Gdiplus::Pen* pen) {
  if (!pen) return CPenSpec{1.0f, 0xFF000000u, 0};
  Gdiplus::Color colour;
  pen->GetColor(&colour);
  return CPenSpec{pen->GetWidth(), colour.GetValue(), static_cast<int32_t>(pen->GetDashStyle())};
}

// --- CInstPen -------------------------------------------------------------------------------------

CInstPen::CInstPen(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, synth, parent, x, y) {}
// Defined here, where Gdiplus::Pen is a complete type, since the unique_ptr has to delete it.
CInstPen::~CInstPen() = default;

void CInstPen::LoadState(CArchive& ar, int version) {
  // Leaves before the base class reads, so nothing is taken from the archive for these versions.
  if (version < kRecordVersion) {
    // Older files store no pen: it is built from the inputs after loading.
    m_legacyRefresh = 1;
    QueueForRelink();
    return;
  }
  // Base state first, then the pen, in the order SaveState writes them.
  CInstProperty::LoadState(ar, version);
  LoadPenSpec(ar, m_pen);
}

void CInstPen::SaveState(CArchive& ar) {
  CInstProperty::SaveState(ar);
  SavePenSpec(ar, m_pen);
}

void CInstPen::RebuildFromInputs(TriggerId id) {
  using namespace PenPins::In;
  CConnectorIn* colourIn = GetInput(kColour);
  CConnectorIn* widthIn = GetInput(kWidth);
  CConnectorIn* dashIn = GetInput(kDash);
  const ARGBValue* colour = colourIn ? colourIn->GetColor(id) : nullptr;
  // The colour is copied out of the pulled pointer at once; no input or a null answer gives opaque
  // black.
  m_pen.colour = colour ? *colour : 0xFF000000u;
  const float width = widthIn ? widthIn->GetFloat(id) : 0.0f;
  // No input, zero, a negative width or NaN becomes 0.2 grid units, not the 1.0 that PenSpecOf
  // uses for a missing pen.
  m_pen.width = width > 0.0f ? width : 0.2f;
  m_pen.dashStyle = ParseDashText(dashIn ? dashIn->GetString(id) : CString());
}

// The description is rebuilt first, so the panel and the consumers of the output find the new pen.
// The output passes on the incoming id, while the panel gets a new one.
void CInstPen::L2R_TriggerId(TriggerId id, int) {
  RebuildFromInputs(id);
  if (IsProperty())
    if (CPropertyItems* items = GetPropertyItems()) items->L2R_TriggerId(NewTriggerId(), 1);
  if (CConnectorOut* out = GetOutputAt(PenPins::Out::kPen)) out->Trigger(id);
}

void CInstPen::RefreshLinks() {
  if (m_legacyRefresh) RebuildFromInputs(NewTriggerId());
}

void CInstPen::SetPropertyValue(int32_t requestId, int32_t) {
  CPropertyItems* items = GetPropertyItems();
  if (!items) return;
  // Scale 1 keeps the stored width in grid units.
  m_pen = PenSpecOf(items->GetPen(requestId, 1.0f, 0));
  if (CConnectorOut* out = GetOutputAt(PenPins::Out::kPen)) out->Trigger(requestId);
}

void CInstPen::CreatePropertyModule() { BuildPropertyModule(kPropertyModuleResourceId); }

Gdiplus::Pen* CInstPen::R2L_GetPen(TriggerId, float scale, int) {
  // A width of 0.2 at scale 8 gives a pen 1.6 wide.
  auto pen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(m_pen.colour), m_pen.width * scale);
  pen->SetDashStyle(static_cast<Gdiplus::DashStyle>(m_pen.dashStyle));
  // Deletes the pen handed out before, so a caller must not keep the pointer past the next
  // request.
  m_cached = std::move(pen);
  return m_cached.get();
}

// --- CInstPenAttributes -----------------------------------------------------------------------------

CInstPenAttributes::CInstPenAttributes(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// Copies the three values, because the pulled pen belongs to the component that made it and may be
// replaced at its next request.
void CInstPenAttributes::TakePen(TriggerId id) {
  CConnectorIn* in = GetInput(PenAttributesPins::In::kPen);
  const CPenSpec spec = PenSpecOf(in ? in->R2L_GetPen(id, 1.0f) : nullptr);
  m_width = spec.width;
  m_colour = spec.colour;
  m_dash = spec.dashStyle;
}

void CInstPenAttributes::L2R_TriggerId(TriggerId id, int) {
  // Taken before any output fires, so colour, width and dash read afterwards come from one pen.
  TakePen(id);
  for (int o = PenAttributesPins::Out::kColour; o <= PenAttributesPins::Out::kDash; ++o)
    if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(o))) out->Trigger(id);
}

ARGBValue* CInstPenAttributes::R2L_GetColor(TriggerId id, int i) {
  if (i != PenAttributesPins::Out::kColour) return nullptr;
  // A negative width calls for a pull first. With no pen connected TakePen sets the width to 1, so
  // the default values are then kept too.
  if (m_width < 0.0f) TakePen(id);
  return &m_colour;
}

float CInstPenAttributes::R2L_GetFloat(TriggerId id, int i) {
  if (i != PenAttributesPins::Out::kWidth) return 0.0f;
  if (m_width < 0.0f) TakePen(id);
  return m_width;
}

CString CInstPenAttributes::R2L_GetString(TriggerId id, int i) {
  if (i != PenAttributesPins::Out::kDash) return CString();
  if (m_width < 0.0f) TakePen(id);
  // The dash is held as a number and put into words on request; a solid pen reads as an empty
  // text.
  return DashText(m_dash);
}
