// The panel layout elements: sizes, inner placement and a plain drawing of each.
#include "editor/toolbox/PanelElements.h"

#include <algorithm>
#include <memory>

#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Pen.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;
using Gdiplus::SizeF;

namespace {

// Text role and colours of the panel texts.
constexpr ThemeFontRole kPanelTextRole = 30;
constexpr Gdiplus::ARGB kPanelCaption = 0xFF808080u, kPanelText = 0xFF303030u;

// Scales first and then adds the origin, so the origin is in output pixels while the rectangle is
// in layout units.
RectF PanelMoved(const RectF& r, float scale, const PointF& origin) {
  return RectF(r.X * scale + origin.X, r.Y * scale + origin.Y, r.Width * scale, r.Height * scale);
}

Gdiplus::ARGB PanelUi(UiThemeId id) { return GetUiThemeValue(id).m_argb; }

// The size is in output pixels, so callers apply the scale themselves. Empty text and boxes
// without area are skipped before a font is made.
void DrawPanelText(Gdiplus::Graphics* g, const RectF& box, const CString& text, float size, Gdiplus::ARGB colour,
              int hAlign) {
  if (text.IsEmpty() || size <= 0.0f || box.Width <= 0.0f || box.Height <= 0.0f) return;
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kPanelTextRole, size));
  if (font) DrawTextInRect(g, box, text, font.get(), colour, hAlign, 1, false);
}

}  // namespace

// Tells whether the slot changed; the SetRect methods below ignore that and return true in any
// case.
bool StoreRectIfChanged(RectF& slot, const RectF& r) {
  if (slot.Equals(r)) return false;
  slot = r;
  return true;
}

// --- Icon element --------------------------------------------------------------------------------

SizeF CGOPanelIcon::GetSize(Gdiplus::Graphics*, int, int) { return SizeF(m_iconOn ? 12.0f : 0.0f, 16.0f); }

bool CGOPanelIcon::SetRect(const RectF& rect) {
  CGraphicsObj::SetRect(rect);
  // The icon takes the last 12 units: a rectangle at 100 with width 60 puts it at 148. While the
  // icon is off its place is not updated, so turning it on calls for another SetRect.
  if (m_iconOn) StoreRectIfChanged(m_iconRect, RectF(rect.X + rect.Width - 12.0f, rect.Y, 12.0f, rect.Height));
  return true;
}

void CGOPanelIcon::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  if (!m_visible || !m_iconOn) return;
  const RectF r = PanelMoved(m_iconRect, scale, origin);
  CGraphicsQualityScope quality(g, false);
  // A magnifier: a ring over a short handle.
  const float d = std::min(r.Width, r.Height) * 0.7f;
  Gdiplus::Pen pen(Gdiplus::Color(PanelUi(270)), 1.5f);
  const RectF ring(r.X, r.Y + (r.Height - d) / 2.0f - 1.0f, d, d);
  g->DrawEllipse(&pen, ring);
  // 0.85 of the diameter, across and down, is where the ring's lower right curve passes, so the
  // handle starts on the ring.
  g->DrawLine(&pen, ring.X + d * 0.85f, ring.Y + d * 0.85f, r.X + r.Width, ring.Y + d * 1.3f);
}

// --- Percentage block ------------------------------------------------------------------------------

SizeF CGOPercentBlock::GetSize(Gdiplus::Graphics*, int, int) { return SizeF(210.0f, 26.0f); }

// Lays out two halves with a gap of 10, each a 40 wide caption, a gap of 5 and a value. Width 210
// gives columns at 0, 45, 110 and 155, the values 55 wide. At width 100 or less the values have no
// room and DrawPanelText leaves them out.
bool CGOPercentBlock::SetRect(const RectF& rect) {
  CGraphicsObj::SetRect(rect);
  const float x = rect.X, y = rect.Y, w = rect.Width;
  // Two rows with 2 units between them: height 26 gives rows of 12.
  const float c = (rect.Height - 2.0f) / 2.0f;
  const float second = x + (w + 10.0f) / 2.0f;
  const RectF tops[4] = {RectF(x, y, 40.0f, c), RectF(x + 45.0f, y, (w - 10.0f) / 2.0f - 45.0f, c),
                         RectF(second, y, 40.0f, c), RectF(second + 45.0f, y, w - ((w + 10.0f) / 2.0f + 45.0f), c)};
  // Cells are stored by column, the upper one at i * 2 and the lower one right after it.
  for (int i = 0; i < 4; ++i) {
    StoreRectIfChanged(m_cells[i * 2], tops[i]);
    RectF lower = tops[i];
    lower.Y += c + 2.0f;
    StoreRectIfChanged(m_cells[i * 2 + 1], lower);
  }
  return true;
}

// Takes a share from 0 to 1. A negative one shows dashes, and more than 1 reads 100.0%. Below one
// percent a second decimal is kept: 0.005 reads 0.50%, 0.123 reads 12.3%. Nothing is redrawn from
// here.
void CGOPercentBlock::SetValue(float v) {
  if (v == m_value) return;
  m_value = v;
  CString text;
  if (v < 0.0f) {
    text = "---";
  } else {
    const float e = std::clamp(v, 0.0f, 1.0f);
    text.Format(e < 0.01f ? "%.2f%%" : "%.1f%%", e * 100.0f);
  }
  if (text != m_text) m_text = text;
}

void CGOPercentBlock::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  CGraphicsQualityScope quality(g, true);
  // Follows the row height: 12 units at scale 1 give a size of 10.2.
  const float size = GetCell(0, 0).Height * scale * 0.85f;
  DrawPanelText(g, PanelMoved(GetCell(0, 0), scale, origin), "CPU", size, kPanelCaption, 0);
  DrawPanelText(g, PanelMoved(GetCell(1, 0), scale, origin), m_text, size, kPanelText, 2);
  DrawPanelText(g, PanelMoved(GetCell(2, 0), scale, origin), "Zoom", size, kPanelCaption, 0);
  DrawPanelText(g, PanelMoved(GetCell(3, 0), scale, origin), m_zoomText, size, kPanelText, 2);
  // A bar under the percentage shows it at a glance.
  const RectF bar = PanelMoved(GetCell(1, 1), scale, origin);
  Gdiplus::SolidBrush track(Gdiplus::Color(PanelUi(282))), fill(Gdiplus::Color(PanelUi(359)));
  g->FillRectangle(&track, RectF(bar.X, bar.Y + bar.Height / 2.0f - 1.0f, bar.Width, 2.0f));
  // m_value is kept unclamped, so a negative one has to become 0 here; the bar then shows its
  // track alone.
  const float e = std::clamp(m_value, 0.0f, 1.0f);
  if (e > 0.0f) g->FillRectangle(&fill, RectF(bar.X, bar.Y + bar.Height / 2.0f - 2.0f, bar.Width * e, 4.0f));
}

// --- Zoom slider ---------------------------------------------------------------------------------------

SizeF CGOZoomSlider::GetSize(Gdiplus::Graphics*, int, int) { return SizeF(132.0f, 18.0f); }

// An icon of 12 at each end, centred in height, and a gap of 4 before the track: width 132 leaves
// a track from 16 to 116.
bool CGOZoomSlider::SetRect(const RectF& rect) {
  CGraphicsObj::SetRect(rect);
  const float x = rect.X, y = rect.Y, w = rect.Width, h = rect.Height;
  StoreRectIfChanged(m_left, RectF(x, y + (h - 12.0f) / 2.0f, 12.0f, 12.0f));
  StoreRectIfChanged(m_track, RectF(x + 16.0f, y, w - 32.0f, h));
  StoreRectIfChanged(m_right, RectF(x + w - 12.0f, y + (h - 12.0f) / 2.0f, 12.0f, 12.0f));
  return true;
}

// Compares after clamping, so 1.5 on a slider already at 1 reports no change.
bool CGOZoomSlider::SetPosition(float position) {
  position = std::clamp(position, 0.0f, 1.0f);
  if (position == m_position) return false;
  m_position = position;
  return true;
}

// Takes x in the unscaled units of SetRect. On a track from 16 to 116, 66 gives 0.5; points beyond
// the ends give 0 or 1. A track without width gives 0 instead of a division by zero.
float CGOZoomSlider::PositionAt(float x) const {
  if (m_track.Width <= 0.0f) return 0.0f;
  return std::clamp((x - m_track.X) / m_track.Width, 0.0f, 1.0f);
}

// Uses the same unscaled units. The gaps beside the track belong to no part, and a disabled part
// is still reported, so callers must check for that.
int CGOZoomSlider::PartAt(const PointF& p) const {
  if (!m_visible) return -1;
  if (m_left.Contains(p)) return LeftIcon;
  if (m_track.Contains(p)) return Track;
  if (m_right.Contains(p)) return RightIcon;
  return -1;
}

void CGOZoomSlider::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  CGraphicsQualityScope quality(g, false);
  auto icon = [&](const RectF& r0, int part, bool plus) {
    const RectF r = PanelMoved(r0, scale, origin);
    const int state = m_hot == part ? 2 : 0;  // hover colours sit two entries on
    const UiThemeId base = plus ? 270 : 276;
    // A disabled icon takes fixed translucent colours and ignores the hover state. Otherwise
    // outline and fill are neighbouring theme entries: a hovered plus uses 272 and 273.
    Gdiplus::SolidBrush fill(Gdiplus::Color(m_disabled[part] ? 0x40FFFFFFu : PanelUi(base + 1 + state)));
    Gdiplus::Pen pen(Gdiplus::Color(m_disabled[part] ? 0x60000000u : PanelUi(base + state)), 1.0f);
    g->FillEllipse(&fill, r);
    g->DrawEllipse(&pen, r);
    const float cx = r.X + r.Width / 2.0f, cy = r.Y + r.Height / 2.0f, a = r.Width * 0.28f;
    g->DrawLine(&pen, cx - a, cy, cx + a, cy);
    if (plus) g->DrawLine(&pen, cx, cy - a, cx, cy + a);
  };
  icon(m_left, LeftIcon, false);
  icon(m_right, RightIcon, true);
  const RectF t = PanelMoved(m_track, scale, origin);
  Gdiplus::Pen track(Gdiplus::Color(m_disabled[Track] ? 0x60000000u : PanelUi(m_hot == Track ? 283 : 282)), 2.0f);
  g->DrawLine(&track, t.X, t.Y + t.Height / 2.0f, t.X + t.Width, t.Y + t.Height / 2.0f);
  // A disabled track shows no knob, only its line.
  if (m_disabled[Track]) return;
  // The knob's centre marks the position, so at either end half of it reaches past the track: 6.3
  // units at height 18.
  const float kx = t.X + t.Width * m_position, k = t.Height * 0.7f;
  const RectF knob(kx - k / 2.0f, t.Y + (t.Height - k) / 2.0f, k, k);
  Gdiplus::SolidBrush knobFill(Gdiplus::Color(PanelUi(288)));
  Gdiplus::Pen knobPen(Gdiplus::Color(PanelUi(291)), 1.0f);
  g->FillEllipse(&knobFill, knob);
  g->DrawEllipse(&knobPen, knob);
}

// --- Text area -------------------------------------------------------------------------------------------

bool CGOPanelTextArea::SetRect(const RectF& rect) {
  CGraphicsObj::SetRect(rect);
  if (m_twoLines) {
    // The two lines meet at mid height, each 1/2.25 of the whole: height 36 gives lines of 16 with
    // 2 left above and below, and text sizes of 13.6 and 12.8.
    const float a = rect.Height / 2.25f;
    StoreRectIfChanged(m_firstLine, RectF(rect.X, rect.Y + rect.Height / 2.0f - a, rect.Width, a));
    m_firstSize = 0.85f * a;
    StoreRectIfChanged(m_secondLine, RectF(rect.X, rect.Y + rect.Height / 2.0f, rect.Width, a));
    m_secondSize = 0.8f * a;
  } else {
    // A single text uses the second line's fields over the whole rectangle. m_twoLines therefore
    // has to be set before SetRect, or Draw works with places from the other layout.
    StoreRectIfChanged(m_secondLine, rect);
    m_secondSize = 0.38f * rect.Height;
  }
  return true;
}

void CGOPanelTextArea::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  CGraphicsQualityScope quality(g, true);
  // The stored sizes are in layout units and are scaled here, along with the boxes.
  if (m_twoLines) DrawPanelText(g, PanelMoved(m_firstLine, scale, origin), m_first, m_firstSize * scale, kPanelCaption, 0);
  DrawPanelText(g, PanelMoved(m_secondLine, scale, origin), m_second, m_secondSize * scale, kPanelText, 0);
}
