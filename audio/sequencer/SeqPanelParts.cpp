/*
 * Lays out and paints the sequencer window's control bar, timeline and markers. Layout runs from
 * the outside in: a container's SetRect stores its own rectangle, derives those of its children
 * from it and combines their change flags. Drawing follows the same tree, reading only the
 * rectangles stored by the last SetRect, so layout has to come before Draw. Stored rectangles are
 * unscaled; they are turned into pixels at the moment of drawing. Hit testing in the button group
 * and the control bar asks the children first and the container last.
 */
#include "audio/sequencer/SeqPanelParts.h"

#include <cmath>

#include "audio/sequencer/SeqPanelDrawing.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/ThemeFont.h"

using namespace Gdiplus;
using seqdraw::Fill;
using seqdraw::HLine;
using seqdraw::UiColour;
using seqdraw::VLine;

namespace {

// Ui theme entries of the control bar, the timeline and the markers.
enum SeqPartColour : UiThemeId {
  kControlBackground = 9,
  kPlayBtnBackground = 10,
  kPlayBtnBorder = 11,
  kTimeLineSettingsBackground = 47,
  kTimeLineSettingsBorderRight = 50,
  kBpmBtnBackground = 52,
  kBpmBtnBorder = 53,
  kBpmBtnText = 54,
  kTimeSigDividerText = 62,
  kTimeLineBackground = 64,
  kTimeLineBarBorderBottom = 66,
  kPlayheadArrow = 91,
  kPlayheadLine = 92,
  kLoopStartArrow = 93,
  kLoopStartLine = 94,
  kLoopStartDisabledArrow = 95,
  kLoopStartDisabledLine = 96,
  kLoopEndArrow = 97,
  kLoopEndLine = 98,
  kLoopEndDisabledArrow = 99,
  kLoopEndDisabledLine = 100,
};

// Font role and size of the control bar's texts.
constexpr ThemeFontRole kSeqFieldFontRole = 58;
constexpr float kSeqFieldFontSize = 11.0f;

// Stores a laid-out rectangle and tells whether it differs from the old one. Callers join the
// results with |=, which does not short-circuit, so later rectangles are stored even after an
// earlier one has changed.
bool StoreSeqPartRect(RectF& field, const RectF& value) {
  if (field.Equals(value)) return false;
  field = value;
  return true;
}

// The origin is added before scaling, so it is in the same unscaled units as the rectangle: X 10
// with origin 5 at scale 2 gives pixel 30.
RectF SeqPartPixels(const RectF& r, float scale, PointF origin) {
  return RectF((r.X + origin.X) * scale, (r.Y + origin.Y) * scale, r.Width * scale, r.Height * scale);
}

void DrawSeqFieldBox(Graphics* g, const RectF& r) {
  Fill(g, r, UiColour(kBpmBtnBackground));
  Pen pen(Color(UiColour(kBpmBtnBorder)), 1.0f);
  // A 1-pixel GDI+ outline also covers the column at X + Width and the row at Y + Height. Taking
  // one pixel off both sizes keeps the border inside the filled box.
  g->DrawRectangle(&pen, r.X, r.Y, r.Width - 1.0f, r.Height - 1.0f);
}

// The font is created for this one call and owned here, hence the delete after drawing. Empty text
// returns before a font is made, so that path has nothing to free.
void DrawSeqFieldText(Graphics* g, const RectF& r, const CString& text, ARGB colour, int hAlign) {
  if (text.IsEmpty()) return;
  Font* font = CreateThemeFont(kSeqFieldFontRole, kSeqFieldFontSize);
  DrawTextInRect(g, r, text, font, colour, hAlign, 1, false);
  delete font;
}

}  // namespace

bool CGOSeqValueField::SetRect(const RectF& rect) {
  bool changed = CGraphicsObj::SetRect(rect);
  // The arguments 2 and 1 align the box right and centre it vertically. In the control bar's
  // 95-wide tempo field the box starts 35 from the left, which leaves a caption 35 - 5 = 30 wide.
  const RectF box = AlignRectInRect(RectF(0, 0, kBoxWidth, kBoxHeight), rect, 2, 1);
  changed |= StoreSeqPartRect(m_value, box);
  changed |= StoreSeqPartRect(m_caption, RectF(rect.X, rect.Y, box.X - rect.X - kCaptionGap, rect.Height));
  return changed;
}

// Paints the value box and its text; the caption rectangle is laid out but not drawn here.
void CGOSeqValueField::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  const RectF box = SeqPartPixels(m_value, scale, origin);
  DrawSeqFieldBox(g, box);
  DrawSeqFieldText(g, box, m_valueText, UiColour(kBpmBtnText), 1);
}

bool CGOSeqTimeSigField::SetRect(const RectF& rect) {
  // The base call must come first because it places m_value, which the three parts below divide
  // up. With a 60-wide box and an 8-wide divider each side is (60 - 8) / 2 = 26, so the parts
  // start at offsets 0, 26 and 34.
  bool changed = CGOSeqValueField::SetRect(rect);
  const float side = (m_value.Width - kDividerWidth) / 2.0f;
  changed |= StoreSeqPartRect(m_numerator, RectF(m_value.X, m_value.Y, side, m_value.Height));
  changed |= StoreSeqPartRect(m_divider, RectF(m_value.X + side, m_value.Y, kDividerWidth, m_value.Height));
  changed |= StoreSeqPartRect(m_denominator, RectF(m_value.X + side + kDividerWidth, m_value.Y, side, m_value.Height));
  return changed;
}

void CGOSeqTimeSigField::SetSignature(int32_t numerator, int32_t denominator) {
  m_sigNumerator = numerator;
  m_sigDenominator = denominator;
}

// Formats the two stored numbers on each draw and does not use the inherited m_valueText.
void CGOSeqTimeSigField::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  DrawSeqFieldBox(g, SeqPartPixels(m_value, scale, origin));
  CString n, d;
  n.Format("%d", m_sigNumerator);
  d.Format("%d", m_sigDenominator);
  // The numerator is aligned right and the denominator left, so both stay close to the slash
  // however many digits they have.
  DrawSeqFieldText(g, SeqPartPixels(m_numerator, scale, origin), n, UiColour(kBpmBtnText), 2);
  DrawSeqFieldText(g, SeqPartPixels(m_divider, scale, origin), "/", UiColour(kTimeSigDividerText), 1);
  DrawSeqFieldText(g, SeqPartPixels(m_denominator, scale, origin), d, UiColour(kBpmBtnText), 0);
}

bool CGOSeqTransportBtn::SetRect(const RectF& rect) {
  bool changed = CGOButton::SetRect(rect);
  for (int i = 0; i < 2; ++i) {
    // Without a positive inset this stays an empty rectangle, which also replaces any earlier one.
    // With insets 5 and 6 a 22-wide button gets inner squares of 12 and 10.
    RectF inner;
    if (m_inset[i] > 0.0f) {
      inner = rect;
      inner.Inflate(-m_inset[i], -m_inset[i]);
    }
    changed |= StoreSeqPartRect(m_inner[i], inner);
  }
  return changed;
}

// Paints only the button's background and border; the figure's inner rectangles are available
// through GetInnerRect.
void CGOSeqTransportBtn::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  const RectF r = SeqPartPixels(m_rect, scale, origin);
  Fill(g, r, UiColour(kPlayBtnBackground));
  Pen pen(Color(UiColour(kPlayBtnBorder)), 1.0f);
  g->DrawRectangle(&pen, r.X, r.Y, r.Width - 1.0f, r.Height - 1.0f);
}

bool CGOSeqButtonGroup::SetRect(const RectF& rect) {
  bool changed = CGraphicsObj::SetRect(rect);
  const RectF middle = AlignRectInRect(RectF(0, 0, kButtonSize, kButtonSize), rect, 1, 1);
  // Rounding the middle button's corner puts all three on whole units, since size and pitch are
  // whole numbers too. In an 82-wide group at X 0 the middle one lands at 30 and its neighbours at
  // 4 and 56.
  const float x = std::round(middle.X);
  const float y = std::round(middle.Y);
  for (int i = 0; i < kButtonCount; ++i) {
    changed |= m_buttons[i].SetRect(RectF(x + float(i - kMiddle) * kButtonPitch, y, kButtonSize, kButtonSize));
  }
  return changed;
}

void CGOSeqButtonGroup::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  for (auto& b : m_buttons) b.Draw(g, scale, origin);
}

// Buttons are tried before the group because they lie inside its rectangle; testing the group
// first would hide them.
CGraphicsObj* CGOSeqButtonGroup::HitTest(PointF p) {
  if (!m_visible) return nullptr;
  for (auto& b : m_buttons) {
    if (CGraphicsObj* hit = b.HitTest(p)) return hit;
  }
  return CGraphicsObj::HitTest(p);
}

bool CGOSeqControlBar::SetRect(const RectF& rect) {
  bool changed = CGraphicsObj::SetRect(rect);
  const float h = rect.Height - kBottomGap;
  // The fields are placed from the right edge inwards, each position depending on the one before.
  // A 600-wide bar at X 0 puts the time signature at 600 - 20 - 115 = 465 and the tempo at 465 -
  // 20 - 95 = 350.
  const float timeSigX = rect.X + rect.Width - kRightMargin - kTimeSigWidth;
  const float tempoX = timeSigX - kFieldGap - kTempoWidth;
  // The group is centred in the bar until it would run into the tempo field, then it is pushed
  // left. At width 600 the centred 259 wins over 268; at width 500 the limit 168 wins over 209.
  // The switch happens at width 582.
  const float groupX = std::min(rect.X + (rect.Width - kGroupWidth) / 2.0f, tempoX - kGroupWidth);
  changed |= m_timeSig.SetRect(RectF(timeSigX, rect.Y, kTimeSigWidth, h));
  changed |= m_tempo.SetRect(RectF(tempoX, rect.Y, kTempoWidth, h));
  changed |= m_buttons.SetRect(RectF(groupX, rect.Y, kGroupWidth, h));
  return changed;
}

void CGOSeqControlBar::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  // The background covers the whole bar, including the bottom gap left free by the children, and
  // must be painted before them.
  Fill(g, SeqPartPixels(m_rect, scale, origin), UiColour(kControlBackground));
  m_buttons.Draw(g, scale, origin);
  m_tempo.Draw(g, scale, origin);
  m_timeSig.Draw(g, scale, origin);
}

CGraphicsObj* CGOSeqControlBar::HitTest(PointF p) {
  if (!m_visible) return nullptr;
  if (CGraphicsObj* hit = m_buttons.HitTest(p)) return hit;
  if (CGraphicsObj* hit = m_tempo.HitTest(p)) return hit;
  if (CGraphicsObj* hit = m_timeSig.HitTest(p)) return hit;
  return CGraphicsObj::HitTest(p);
}

bool CGOSeqTimelineSettings::SetRect(const RectF& rect) {
  bool changed = CGraphicsObj::SetRect(rect);
  // Both items keep 5 units from their side edge. They stay apart as long as the header is at
  // least 115 wide, where the left one ends at 45 and the right one begins at 45.
  changed |= m_left.SetRect(RectF(rect.X + 5.0f, rect.Y + 1.0f, 40.0f, rect.Height - 2.0f));
  changed |= m_right.SetRect(RectF(rect.X + rect.Width - 70.0f, rect.Y + 1.0f, 65.0f, rect.Height - 2.0f));
  return changed;
}

void CGOSeqTimelineSettings::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  const RectF r = SeqPartPixels(m_rect, scale, origin);
  Fill(g, r, UiColour(kTimeLineSettingsBackground));
  VLine(g, r.GetRight() - 1.0f, r.Y, r.Height, UiColour(kTimeLineSettingsBorderRight));
}

void CGOSeqRuler::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  const RectF r = SeqPartPixels(m_rect, scale, origin);
  Fill(g, r, UiColour(kTimeLineBackground));
  HLine(g, r.X, r.GetBottom() - 1.0f, r.Width, UiColour(kTimeLineBarBorderBottom));
}

// Splits the width at m_headerWidth, so SetHeaderWidth takes effect only when SetRect runs
// afterwards. The ruler gets what remains to the right.
bool CGOSeqTimeline::SetRect(const RectF& rect) {
  bool changed = CGraphicsObj::SetRect(rect);
  changed |= m_settings.SetRect(RectF(rect.X, rect.Y, m_headerWidth, rect.Height));
  changed |= m_ruler.SetRect(RectF(rect.X + m_headerWidth, rect.Y, rect.Width - m_headerWidth, rect.Height));
  return changed;
}

void CGOSeqTimeline::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  m_settings.Draw(g, scale, origin);
  m_ruler.Draw(g, scale, origin);
}

// The marker starts with its fixed width and no height; SetSpan supplies the height and CentreAt
// the position, in either order, since each keeps the values of the other.
CGOSeqMarker::CGOSeqMarker(Kind kind) : CGraphicsObj(RectF(0, 0, kWidth, 0)), m_kind(kind) {}

bool CGOSeqMarker::CentreAt(float x) {
  return CGraphicsObj::SetRect(RectF(x - m_rect.Width / 2.0f, m_rect.Y, m_rect.Width, m_rect.Height));
}

bool CGOSeqMarker::SetSpan(float top, float height) {
  return CGraphicsObj::SetRect(RectF(m_rect.X, top, m_rect.Width, height));
}

// The result tells the caller whether the marker's look may have changed. The flag selects colours
// for the two loop markers only; a playhead is drawn the same either way.
bool CGOSeqMarker::SetDisabled(bool disabled) {
  if (m_disabled == disabled) return false;
  m_disabled = disabled;
  return true;
}

void CGOSeqMarker::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  UiThemeId arrow = kPlayheadArrow, line = kPlayheadLine;
  if (m_kind == kLoopStart) {
    arrow = m_disabled ? kLoopStartDisabledArrow : kLoopStartArrow;
    line = m_disabled ? kLoopStartDisabledLine : kLoopStartLine;
  } else if (m_kind == kLoopEnd) {
    arrow = m_disabled ? kLoopEndDisabledArrow : kLoopEndArrow;
    line = m_disabled ? kLoopEndDisabledLine : kLoopEndLine;
  }
  const RectF r = SeqPartPixels(m_rect, scale, origin);
  // The line on the marker's centre column, the head a downward triangle at its top.
  const float centre = std::floor(r.X + r.Width / 2.0f);
  VLine(g, centre, r.Y, r.Height, UiColour(line));
  const PointF head[3] = {PointF(r.X, r.Y), PointF(r.GetRight(), r.Y), PointF(r.X + r.Width / 2.0f, r.Y + kHeadHeight)};
  SolidBrush brush{Color(UiColour(arrow))};
  g->FillPolygon(&brush, head, 3);
}
