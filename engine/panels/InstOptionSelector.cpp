/*
 * Keeps, stores and paints a column of option rows inside a schematic component, and turns a left
 * click on a row into a change of selection. The selection lives in one index in single mode and
 * in a vector of byte flags otherwise; the selection methods branch on that switch, and drawing
 * asks IsSelected. Painting, hit test and click handling take their rows from GetRowRect, so a row
 * is clickable where it is drawn. Sizes stay in grid units until a scale or zoom is applied for
 * output. The mode is not part of the stored record, so it has to be set before LoadState reads
 * one.
 */
#include "engine/panels/InstOptionSelector.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/EngineServices.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

namespace {

// Row layout in grid units.
constexpr float kRowTop = 2.2f;
constexpr float kRowPitch = 2.0f;
constexpr float kRowHeight = 1.6f;
constexpr float kRowLeftRounded = 0.5f;   // left edge when rounded at right
constexpr float kRowLeftMirrored = 2.0f;  // left edge when rounded at left
// Taken off m_width to get the row width: at the default width 12 a row is 9.5 wide, from 0.5 to
// 10 when rounded at right and from 2 to 11.5 when mirrored.
constexpr float kRowWidthLoss = 2.5f;
constexpr float kMinWidth = 6.0f;
constexpr float kFitMargin = 0.25f;
constexpr float kFontSize = 1.1f;
constexpr float kOutlineWidth = 0.25f;
constexpr ThemeFontRole kRoleOption = 19;
constexpr ThemeFontRole kRoleSelected = 20;
constexpr ThemeFontRole kRoleNoOptions = 21;
constexpr float kMeasureWidth = 100000.0f;  // wide enough that nothing wraps while measuring

float OptionTextWidth(Gdiplus::Graphics* g, const CString& text, const Gdiplus::Font* font) {
  return MeasureText(g, text, font, kMeasureWidth).Width;
}

Gdiplus::ARGB ThemeColour(int id) { return GetSchematicThemeValue(id).m_argb; }

}  // namespace

CInstOptionSelector::CInstOptionSelector(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  // An outer width of 14 gives m_width 12, because SetSize takes off the 2 units that GetRect adds
  // back.
  CInstOptionSelector::SetSize(Gdiplus::SizeF(14.0f, 8.0f));
}

// --- Selection -------------------------------------------------------------------------------

void CInstOptionSelector::SetSelection(int32_t position) {
  // Single mode stores the position unchecked, so -1 means no selection and an index past the last
  // option simply matches no row.
  if (m_singleMode) {
    m_selected = position;
    return;
  }
  if (position < 0 || position >= kMaxMultiPosition) return;
  // The flags grow on demand and are not tied to the number of options: setting position 5 in an
  // empty vector leaves six bytes, the last one 1. Readers therefore check the vector's size
  // first.
  if (static_cast<size_t>(position) >= m_flags.size()) m_flags.resize(static_cast<size_t>(position) + 1, 0);
  m_flags[static_cast<size_t>(position)] = 1;
}

void CInstOptionSelector::Select(int32_t position, int) { SetSelection(position); }
// Goes straight to SetSelection rather than through the virtual Select, which is what keeps an
// override from running.
void CInstOptionSelector::MarkSelected(int32_t position) { SetSelection(position); }

void CInstOptionSelector::Deselect(int32_t position) {
  // Single mode clears the selection whatever position is passed.
  if (m_singleMode) {
    m_selected = -1;
    return;
  }
  if (position >= 0 && static_cast<size_t>(position) < m_flags.size()) m_flags[static_cast<size_t>(position)] = 0;
}

bool CInstOptionSelector::IsOptionDisabled(int32_t) { return false; }
CString CInstOptionSelector::GetNoOptionsText() { return "<no options>"; }

float CInstOptionSelector::GetRowsHeight() {
  const size_t n = m_options.size();
  // The floor of 5 matters for an empty list, where 2n + 3 would leave only 3 units for the
  // no-options text. Four options give 11, and at row offset 0 the last row ends at 9.8.
  return n < 2 ? 5.0f : 2.0f * static_cast<float>(n) + 3.0f;
}

bool CInstOptionSelector::IsSelected(int32_t position) const {
  // With nothing selected, position -1 compares equal and yields true; drawing and clicks pass row
  // indexes from 0 upwards.
  if (m_singleMode) return position == m_selected;
  return position >= 0 && static_cast<size_t>(position) < m_flags.size() && m_flags[static_cast<size_t>(position)] == 1;
}

int CInstOptionSelector::CountSelected() const {
  if (m_singleMode) return m_selected != -1 ? 1 : 0;
  // Counts flags by the same test for 1 that SaveState uses in its loop, so the stored count
  // matches the positions that follow it.
  return static_cast<int>(std::count(m_flags.begin(), m_flags.end(), uint8_t{1}));
}

int32_t CInstOptionSelector::GetFirstSelected() const {
  if (m_singleMode) return m_selected;
  for (size_t i = 0; i < m_flags.size(); ++i)
    if (m_flags[i] == 1) return static_cast<int32_t>(i);
  return -1;
}

// A selected option can be switched off even while it is disabled; the disabled test only blocks
// switching on. In single mode a click on the selected row leaves nothing selected.
void CInstOptionSelector::ToggleOption(int32_t position) {
  if (IsSelected(position))
    Deselect(position);
  else if (!IsOptionDisabled(position))
    Select(position, 1);
}

// --- Storage ---------------------------------------------------------------------------------

void CInstOptionSelector::LoadState(CArchive& ar, int version) {
  // Returns before touching the archive, so the sizes and the selection keep the values they had.
  if (version <= 12) return;
  float width = 0.0f;
  float second = 0.0f;
  ar >> width >> second;
  // The width places the output pins at a 16-bit offset: a stored size beyond that, or one that is
  // no number, can only come from a damaged record.
  if (!std::isfinite(width) || !std::isfinite(second) || std::fabs(width) > kMaxPinOffset) ThrowFileCorrupted();
  // The layout here does not use this value, since the height comes from GetRowsHeight; it is kept
  // so that SaveState can write it back.
  m_secondSize = second;
  if (m_singleMode) {
    int32_t index = -1;
    ar >> index;
    // The index may be -1 or lie past the options, so overrides of IsOptionDisabled and Select
    // must cope with both.
    if (!IsOptionDisabled(index)) Select(index, 0);
  } else {
    int32_t count = 0;
    ar >> count;
    if (count < 0) ThrowFileCorrupted();
    ar.CheckAvailable(static_cast<uint64_t>(count), 4);
    for (int32_t k = 0; k < count; ++k) {
      int32_t position = 0;
      ar >> position;
      // The position has already been read, so skipping it keeps the archive in step. Negative
      // positions go on to Select, where SetSelection drops them.
      if (position >= kMaxMultiPosition) continue;
      if (!IsOptionDisabled(position)) Select(position, 0);
    }
  }
  // The record holds the inner width and SetSize expects the outer one: a stored 12 is passed as
  // 14 and becomes 12 again. A stored width below 6, even a negative one, is raised to kMinWidth.
  SetSize(Gdiplus::SizeF(width + 2.0f, m_secondSize));
}

void CInstOptionSelector::SaveState(CArchive& ar) {
  ar << m_width << m_secondSize;
  if (m_singleMode) {
    ar << m_selected;
    return;
  }
  ar << static_cast<int32_t>(CountSelected());
  for (size_t i = 0; i < m_flags.size(); ++i)
    if (m_flags[i] == 1) ar << static_cast<int32_t>(i);
}

// --- Geometry --------------------------------------------------------------------------------

void CInstOptionSelector::SetSize(Gdiplus::SizeF size) {
  m_width = std::max(size.Width - 2.0f, kMinWidth);
  // Pins sit on whole units, so a width of 12.7 puts them at 12. The cast needs a width that fits
  // 16 bits, which LoadState checks for stored sizes.
  const int16_t pinX = static_cast<int16_t>(std::trunc(m_width));
  for (int i = 0; i < GetOutputCount(); ++i) {
    CConnectorOut* out = GetOutputs()[static_cast<size_t>(i)];
    out->SetIndex(i);
    out->SetPinOffset(pinX, out->GetPinY());
  }
}

Gdiplus::RectF CInstOptionSelector::GetRect(float scale) {
  // The rectangle reaches one unit past the body on both sides: at x = 10 and width 12 it spans 9
  // to 23 before scaling.
  const float x = static_cast<float>(GetX()) - 1.0f;
  const float y = static_cast<float>(GetY());
  return Gdiplus::RectF(x * scale, y * scale, (m_width + 2.0f) * scale, GetRowsHeight() * scale);
}

Gdiplus::RectF CInstOptionSelector::GetLabelRect(Gdiplus::PointF point) {
  return Gdiplus::RectF(point.X, point.Y - 1.5f, m_width + 2.0f, 2.0f);
}

// With no row offset, row 0 covers 2.2 to 3.8 below y and row 1 covers 4.2 to 5.8, which leaves a
// gap of 0.4 between rows.
Gdiplus::RectF CInstOptionSelector::GetRowRect(float x, float y, int i) const {
  const float left = x + (m_roundedRight ? kRowLeftRounded : kRowLeftMirrored);
  return Gdiplus::RectF(left, y + kRowTop + m_rowOffset + kRowPitch * static_cast<float>(i), m_width - kRowWidthLoss, kRowHeight);
}

// Expects a point relative to the component, as the rows are placed at (0, 0). The column is
// tested as one block, gaps included; a hit returns -1 and a miss 0, and OnMouseEvent works out
// the row itself.
int CInstOptionSelector::HitTestGui(Gdiplus::PointF point) {
  if (m_options.empty()) return 0;
  const Gdiplus::RectF first = GetRowRect(0.0f, 0.0f, 0);
  const Gdiplus::RectF last = GetRowRect(0.0f, 0.0f, static_cast<int>(m_options.size()) - 1);
  if (point.X >= first.X && point.X < first.X + first.Width && point.Y >= first.Y &&
      point.Y < last.Y + last.Height) {
    m_hitItem = -1;
    return m_hitItem;
  }
  return 0;
}

void CInstOptionSelector::OnMouseEvent(CGuiMouseEvent* event) {
  if (!event || event->kind != GMEK_LeftDown) return;
  const float x = static_cast<float>(GetX());
  const float y = static_cast<float>(GetY());
  const float px = event->position.X;
  const float py = event->position.Y;
  for (int i = 0; i < static_cast<int>(m_options.size()); ++i) {
    const Gdiplus::RectF r = GetRowRect(x, y, i);
    // Here the position is absolute, so the rows are placed at the component's own coordinates. A
    // click in the gap between two rows toggles nothing.
    if (px >= r.X && px < r.X + r.Width && py >= r.Y && py < r.Y + r.Height) {
      ToggleOption(i);
      break;
    }
  }
  if (IEngineServices* engine = GetEngine()) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false);
}

void CInstOptionSelector::RefreshInSchematic() {
  IEngineServices* engine = GetEngine();
  if (!engine || !engine->HasSchematicWindow() || !IsInCurrentModule()) return;
  CInstCustom* module = GetParent();
  const float s = module ? module->GetZoom() : 1.0f;
  const Gdiplus::RectF r = GetRect(s);
  const float h = GetRowsHeight();
  float left, right;
  // Trims GetRect to the side the rows are on. At width 12 the area runs from X to X + 10 when
  // rounded at right, where the rows end, and from X + 2, where they begin, to X + 12 when
  // mirrored.
  if (m_roundedRight) {
    left = r.X + s;
    right = r.X + r.Width - 3.0f * s;
  } else {
    left = r.X + 3.0f * s;
    right = r.X + r.Width - s;
  }
  engine->RefreshSchematicView(this, true, static_cast<int>(left), static_cast<int>(r.Y), static_cast<int>(right),
                               static_cast<int>(r.Y + (h - 1.0f) * s), false, false);
}

// --- Drawing ---------------------------------------------------------------------------------

CString CInstOptionSelector::FitText(Gdiplus::Graphics* g, const CString& text, const Gdiplus::Font* font,
                                     float limit) {
  if (OptionTextWidth(g, text, font) < limit) return text;
  // The smallest k in 1..length whose candidate (k characters and "...") does not fit; widths
  // grow with k, so bisection finds the same k as trying k = 1, 2, 3, ... in turn.
  const int length = text.GetLength();
  // With 10 characters of which 6 plus the dots fit, k runs 5, 8, 7, 6 and lo ends at 7, so 6
  // characters are kept. The full length is never measured with dots, as the text alone was
  // already too wide. If not even one character fits, the result is just the dots.
  int lo = 1;
  int hi = std::max(length, 1);
  while (lo < hi) {
    const int k = lo + (hi - lo) / 2;
    if (OptionTextWidth(g, text.Left(k) + "...", font) < limit)
      lo = k + 1;
    else
      hi = k;
  }
  return text.Left(lo - 1) + "...";
}

void CInstOptionSelector::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  CPrimitiveSymbol* symbol = GetSymbol();
  if (!symbol || scale == 0.0f) return;
  // The symbol's parts are resized before the base class draws them, because the width and the
  // number of options can change between two draws.
  if (CGraphicsObj* background = symbol->FindGraphicsObj(GOID_StdPrimitiveBackground))
    background->SetRect(Gdiplus::RectF(0.0f, 0.0f, m_width, GetRowsHeight()));
  if (CGraphicsObj* title = symbol->FindGraphicsObj(GOID_StdPrimitiveTitle))
    title->SetRect(Gdiplus::RectF(0.0f, 0.0f, m_width, 0.0f));
  CInst::Draw(g, origin, scale, clip);
}

void CInstOptionSelector::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  if (m_options.empty()) {
    DrawNoOptions(g, origin, scale);
    return;
  }
  for (int i = 0; i < static_cast<int>(m_options.size()); ++i) DrawRow(g, origin, scale, i);
}

void CInstOptionSelector::DrawRow(Gdiplus::Graphics* g, Gdiplus::PointF origin, float s, int i) {
  const bool selected = IsSelected(i);
  // Selected wins over disabled, so an option that is both is painted as selected.
  const int state = selected ? RS_Selected : IsOptionDisabled(i) ? RS_Disabled : RS_Normal;
  // For the default base 279 and a selected row this is 279 + 3 * 2 = 285, giving fill 285,
  // outline 286 and text 287.
  const int theme = m_themeBase + TO_StateStride * state;
  const Gdiplus::RectF row = GetRowRect(origin.X, origin.Y, i);
  const float L = row.X * s, T = row.Y * s, W = row.Width * s, H = row.Height * s;

  Gdiplus::GraphicsPath path;
  // Two quarter arcs of diameter H make the rounded end a half circle. The pieces must be added in
  // order around the shape, because GDI+ joins each one to the end of the last with a straight
  // line.
  if (m_roundedRight) {
    path.AddLine(L + H, T, L + W - H, T);
    path.AddArc(L + W - H, T, H, H, 270.0f, 90.0f);
    path.AddArc(L + W - H, T, H, H, 0.0f, 90.0f);
    path.AddLine(L + W - H / 2.0f, T + H, L, T + H);
    path.AddLine(L, T + H, L, T);
  } else {
    path.AddLine(L + W, T, L + W, T + H);
    path.AddLine(L + W, T + H, L + H, T + H);
    path.AddArc(L, T, H, H, 90.0f, 90.0f);
    path.AddArc(L, T, H, H, 180.0f, 90.0f);
  }
  path.CloseFigure();

  Gdiplus::SolidBrush fill(Gdiplus::Color(ThemeColour(theme + TO_Fill)));
  g->FillPath(&fill, &path);

  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(selected ? kRoleSelected : kRoleOption, kFontSize * s));
  if (font) {
    const float margin = selected ? 0.5f : 0.25f;
    // The indent and margin narrow the box in both layouts, but only the rounded-right one also
    // moves its left edge. An unselected row of 9.5 with no indent leaves 9.25 for the box, and
    // the text must stay below 9.0.
    const float boxWidth = (row.Width - (m_textIndent + margin)) * s;
    const float boxLeft = m_roundedRight ? (row.X + m_textIndent + margin) * s : L;
    const Gdiplus::RectF box(boxLeft, T + 0.1f * s, boxWidth, kRowHeight * s);
    const CString text = FitText(g, m_options[static_cast<size_t>(i)], font.get(), boxWidth - kFitMargin * s);
    DrawTextInRect(g, box, text, font.get(), ThemeColour(theme + TO_Text), m_roundedRight ? 0 : 2, 0, false);
  }

  // The outline goes last because the pen is centred on the path and its inner half covers the
  // edge of the fill.
  Gdiplus::Pen pen(Gdiplus::Color(ThemeColour(theme + TO_Outline)), kOutlineWidth * s);
  g->DrawPath(&pen, &path);
}

void CInstOptionSelector::DrawNoOptions(Gdiplus::Graphics* g, Gdiplus::PointF origin, float s) {
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kRoleNoOptions, kFontSize * s));
  if (!font) return;
  const float left = origin.X + m_textIndent + (m_roundedRight ? 0.5f : 1.5f);
  // The top of 2.3 matches the text of row 0 at its default place; the row offset is not applied
  // here.
  const Gdiplus::RectF box(left * s, (origin.Y + 2.3f) * s, (m_width - 2.0f - m_textIndent) * s, kRowHeight * s);
  const CString text = FitText(g, GetNoOptionsText(), font.get(), box.Width - kFitMargin * s);
  DrawTextInRect(g, box, text, font.get(), ThemeColour(m_themeBase + TO_NoOptionsText), 1, 1, false);
}
