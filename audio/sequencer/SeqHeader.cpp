/*
 * Lays out and paints the header of a sequencer track. The controls' SetRect places the meter and
 * title, and the title in turn places its button, icon and text, each reporting whether anything
 * changed. Drawing follows the same nesting, except that the controls leave out the meter, and hit
 * tests ask children before their parent. Track state, owner name and theme colours are read
 * during drawing, so a repaint is enough to show changes to them.
 */
#include "audio/sequencer/SeqHeader.h"

#include <algorithm>
#include <cmath>

#include "audio/sequencer/SeqPanelDrawing.h"
#include "audio/sequencer/SeqTrack.h"
#include "audio/sequencer/Sequencer.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"

using namespace Gdiplus;
using seqdraw::Fill;
using seqdraw::HLine;
using seqdraw::UiColour;
using seqdraw::VLine;

namespace {

enum SeqHeaderColour : UiThemeId {
  kControlsBackground = 79,
  kControlsActiveBackground = 80,
  kControlsMutedBackground = 81,
  kControlsBorderRight = 82,
  kControlsBorderBottom = 83,
  kTitleText = 84,
  kMeterBackground = 85,
  kMeterBorder = 86,
  kMeterErrorMargin = 87,
  kMeterRed = 88,
  kMeterYellow = 89,
  kMeterGreen = 90,
  kPlaybackBackground = 101,
  kPlaybackBorder = 102,
  kPlaybackMutedBackground = 103,
  kPlaybackMutedBorder = 104,
  kRecordBackground = 105,
  kRecordBorder = 106,
  kRecordMutedBackground = 107,
  kRecordMutedBorder = 108,
  kTypeIconAudio = 109,
};

bool StoreSeqHeaderRect(CGraphicsObj& obj, const RectF& rect) { return obj.SetRect(rect); }

// The icon's rectangle in pixels.
RectF SeqHeaderPixels(const RectF& r, float scale, PointF origin) {
  // The origin is added before scaling, so it is in unscaled units: X 10 with origin 5 at scale 2
  // lands on pixel 30.
  return RectF((r.X + origin.X) * scale, (r.Y + origin.Y) * scale, r.Width * scale, r.Height * scale);
}

}  // namespace

float SeqMeterFill(float level) {
  if (!(level > 0.0f)) return 0.0f;
  // The scale is logarithmic: level 0.001 gives 0, 0.1 gives about 0.61, 1 gives about 0.91, and
  // the meter is full near level 2.
  const float f = (std::log10(level) - 0.3f) / 3.3f + 1.0f;
  return std::clamp(f, 0.0f, 1.0f);
}

bool CGOSeqTrackTitleText::SetText(const CString& text) {
  if (m_text == text) return false;
  m_text = text;
  return true;
}

void CGOSeqTrackTitleText::Draw(Graphics* g, float scale, PointF origin) {
  // The font size is in pixels already: the title is laid out in window pixels.
  if (m_visible) CGOSingleLineText::Draw(g, scale, origin);
}

void CGOSeqTrackDirectionBtn::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_track) return;
  const bool muted = m_track->GetState() == CSeqTrack::kMuted;
  const int type = m_track->GetType();
  if (type == CSeqTrack::kPlayback) {
    // The icon gets the unscaled rectangle, because its own Draw applies scale and origin. Tracks
    // of other types draw nothing.
    CGOIconTrackPlayback icon(m_rect);
    icon.m_outline = UiColour(muted ? kPlaybackMutedBorder : kPlaybackBorder);
    icon.m_fill = UiColour(muted ? kPlaybackMutedBackground : kPlaybackBackground);
    icon.Draw(g, scale, origin);
  } else if (type == CSeqTrack::kRecord) {
    CGOIconTrackRecord icon(m_rect);
    icon.m_outline = UiColour(muted ? kRecordMutedBorder : kRecordBorder);
    icon.m_fill = UiColour(muted ? kRecordMutedBackground : kRecordBackground);
    icon.Draw(g, scale, origin);
  }
}

void CGOSeqTrackTypeIcon::Draw(Graphics* g, float scale, PointF origin) {
  if (!m_track) return;
  const int type = m_track->GetType();
  if (type != CSeqTrack::kPlayback && type != CSeqTrack::kRecord) return;
  CGOIconTrackAudio icon(m_rect);
  icon.m_colour = UiColour(kTypeIconAudio);
  icon.Draw(g, scale, origin);
}

bool CGOSeqTrackTitle::SetRect(const RectF& rect) {
  bool changed = CGraphicsObj::SetRect(rect);
  const bool show = rect.Width > kMinWidthForIcons;
  RectF rest = rect;
  // Each part takes its size and a gap off the left of what remains. In a title 100 wide and 16
  // high, the button and icon are 10 each and the text gets the last 70. When they are hidden, the
  // two gaps are still taken.
  for (CGraphicsObj* obj : {static_cast<CGraphicsObj*>(&m_button), static_cast<CGraphicsObj*>(&m_icon)}) {
    // The |= operator does not short-circuit, so every child is laid out even once a change is
    // known.
    changed |= obj->SetVisible(show);
    const float s = show ? std::min(rect.Height, kIconSize) : 0.0f;
    changed |= StoreSeqHeaderRect(*obj, AlignRectInRect(RectF(0, 0, s, s), rest, 0, 1));
    rest.X += s + kIconGap;
    rest.Width -= s + kIconGap;
  }
  changed |= StoreSeqHeaderRect(m_text, rest);
  return changed;
}

void CGOSeqTrackTitle::Draw(Graphics* g, float scale, PointF origin) {
  if (m_button.IsVisible()) m_button.Draw(g, scale, origin);
  if (m_icon.IsVisible()) m_icon.Draw(g, scale, origin);
  // The name is fetched on each draw, so a renamed owner shows at the next repaint; without an
  // owner the previous text stays.
  if (m_track && m_track->GetOwner()) m_text.SetText(m_track->GetOwner()->GetName());
  m_text.SetColour(UiColour(kTitleText));
  if (m_text.IsVisible()) m_text.Draw(g, scale, origin);
}

CGraphicsObj* CGOSeqTrackTitle::HitTest(PointF p) {
  if (CGraphicsObj* hit = m_text.HitTest(p)) return hit;
  if (CGraphicsObj* hit = m_button.HitTest(p)) return hit;
  if (CGraphicsObj* hit = m_icon.HitTest(p)) return hit;
  return CGraphicsObj::HitTest(p);
}

void CGOSeqTrackMeter::Draw(Graphics* g, float scale, PointF origin) {
  const RectF r = SeqHeaderPixels(m_rect, scale, origin);
  const RectF inner(r.X + 1.0f, r.Y + 1.0f, r.Width - 2.0f, r.Height - 2.0f);
  Fill(g, inner, UiColour(kMeterBackground));
  if (m_level > 0.0f) {
    const float barHeight = SeqMeterFill(m_level) * inner.Height;
    if (barHeight > 0.0f) {
      // The gradient spans the whole meter rather than the bar, so each colour stays at a fixed
      // height and a rising bar uncovers it.
      LinearGradientBrush brush(r, Color(UiColour(kMeterRed)), Color(UiColour(kMeterGreen)), 90.0f);
      const Color colours[4] = {Color(UiColour(kMeterRed)), Color(UiColour(kMeterYellow)),
                                Color(UiColour(kMeterGreen)), Color(UiColour(kMeterGreen))};
      // Positions run from the top and must begin at 0 and end at 1. Yellow sits about 0.13 down,
      // at level 0.75, and green starts about 0.21 down, at level 0.4.
      const REAL positions[4] = {0.0f, 1.0f - SeqMeterFill(0.75f), 1.0f - SeqMeterFill(0.4f), 1.0f};
      brush.SetInterpolationColors(colours, positions, 4);
      g->FillRectangle(&brush, RectF(inner.X, inner.GetBottom() - barHeight, inner.Width, barHeight));
    }
  }
  // Marks level 1, about 9% below the top. It is drawn after the bar so that a high level does not
  // cover it.
  HLine(g, inner.X, inner.Y + (1.0f - SeqMeterFill(1.0f)) * inner.Height, inner.Width, UiColour(kMeterErrorMargin));
  Pen border(Color(UiColour(kMeterBorder)), 1.0f);
  // GDI+ draws the right and bottom edges at X + Width and Y + Height, so one pixel is taken off
  // to keep the border inside r.
  g->DrawRectangle(&border, r.X, r.Y, r.Width - 1.0f, r.Height - 1.0f);
}

bool CGOSeqTrackControls::SetRect(const RectF& rect) {
  bool changed = CGraphicsObj::SetRect(rect);
  // In a row 200 wide starting at 0, the meter covers 179 to 195 and the title 5 to 174, which
  // leaves 5 pixels between them and 5 at the right edge.
  changed |= m_meter.SetRect(RectF(rect.X + rect.Width - 21.0f, rect.Y + 3.0f, kMeterWidth, rect.Height - 6.0f));
  changed |= m_title.SetRect(
      RectF(rect.X + 5.0f, rect.Y + 3.0f, rect.Width - 31.0f, std::min(rect.Height - 6.0f, kTitleMaxHeight)));
  return changed;
}

void CGOSeqTrackControls::Draw(Graphics* g, float scale, PointF origin) {
  const RectF r = SeqHeaderPixels(m_rect, scale, origin);
  UiThemeId background = kControlsBackground;
  // Selection is tested first, so a selected track that is muted shows the active background.
  if (m_track && m_track->IsSelected()) {
    background = kControlsActiveBackground;
  } else if (m_track && m_track->GetState() == CSeqTrack::kMuted) {
    background = kControlsMutedBackground;
  }
  Fill(g, r, UiColour(background));
  VLine(g, r.GetRight() - 1.0f, r.Y, r.Height, UiColour(kControlsBorderRight));
  HLine(g, r.X, r.GetBottom() - 1.0f, r.Width, UiColour(kControlsBorderBottom));
  if (m_title.IsVisible()) m_title.Draw(g, scale, origin);
}

CGraphicsObj* CGOSeqTrackControls::HitTest(PointF p) {
  if (CGraphicsObj* hit = m_title.HitTest(p)) return hit;
  if (CGraphicsObj* hit = m_meter.HitTest(p)) return hit;
  return CGraphicsObj::HitTest(p);
}

void CGOIconTrackPlayback::Draw(Graphics* g, float scale, PointF origin) {
  const RectF r = SeqHeaderPixels(m_rect, scale, origin);
  const float m = std::min(r.Width, r.Height);
  // The shorter side sets the size, so the triangle keeps its proportions: a 20 by 10 rectangle
  // gives one 8 wide and 10 high.
  const RectF t = AlignRectInRect(RectF(0, 0, 0.8f * m, m), r, 1, 1);
  CGraphicsQualityScope quality(g, false);
  const PointF points[3] = {PointF(t.X, t.Y), PointF(t.GetRight(), t.Y + t.Height / 2.0f), PointF(t.X, t.GetBottom())};
  SolidBrush brush{Color(m_fill)};
  g->FillPolygon(&brush, points, 3);
  Pen pen(Color(m_outline), 1.0f);
  g->DrawPolygon(&pen, points, 3);
}

void CGOIconTrackRecord::Draw(Graphics* g, float scale, PointF origin) {
  const RectF r = SeqHeaderPixels(m_rect, scale, origin);
  const float m = std::min(r.Width, r.Height);
  const RectF c = AlignRectInRect(RectF(0, 0, m, m), r, 1, 1);
  CGraphicsQualityScope quality(g, false);
  SolidBrush brush{Color(m_fill)};
  g->FillEllipse(&brush, c);
  Pen pen(Color(m_outline), 1.0f);
  g->DrawEllipse(&pen, c);
}

void CGOIconTrackAudio::Draw(Graphics* g, float scale, PointF origin) {
  const RectF r = SeqHeaderPixels(m_rect, scale, origin);
  const float m = std::min(r.Width, r.Height);
  // An empty rectangle would put all eight points on one spot and give the pen no width.
  if (m <= 0.0f) return;
  const RectF sq = AlignRectInRect(RectF(0, 0, m, m), r, 1, 1);
  // A small wave: eight points, one step of m / 7 apart, at heights h · f around the square's top.
  static const float kShape[8] = {1.0f, 1.0f, 1.5f, 0.5f, 2.0f, 0.0f, 1.0f, 1.0f};
  const float step = m / 7.0f;
  const float half = m / 2.0f;
  PointF points[8];
  // A factor of 0 is the top of the square, 1 the middle and 2 the bottom. For m = 14, points are
  // 2 apart and the heights are 7, 7, 10.5, 3.5, 14, 0, 7, 7.
  for (int k = 0; k < 8; ++k) points[k] = PointF(sq.X + float(k) * step, sq.Y + half * kShape[k]);
  CGraphicsQualityScope quality(g, false);
  // The line thickens with the icon: 1.5 pixels at size 10.
  Pen pen(Color(m_colour), 0.15f * m);
  pen.SetStartCap(LineCapRound);
  pen.SetEndCap(LineCapRound);
  pen.SetLineJoin(LineJoinRound);
  g->DrawLines(&pen, points, 8);
}
