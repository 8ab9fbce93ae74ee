// Drawing of the parts of primitive symbols: bodies and their shadows, property tab and mark, the
// round bodies' glyphs, edit and drag areas, the trigger button, pin and group labels and titles.
// Colours come from the schematic theme by id on every call; fonts, pens, brushes and paths are
// made and freed within the call.
#include <cstring>
#include <memory>
#include <vector>

#include "catalogue/PartDrawing.h"
#include "catalogue/PrimitiveParts.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

constexpr int kFontCaption = 12;   // inline, in/out and round captions
constexpr int kFontEditText = 37;  // edit areas

// Standard body, its shadow and its property mark.
constexpr int kStdFill = 132, kStdShadow = 135, kStdMark = 153;

// Kind tables: fill, shadow, mark (edit) or icon/text colour. Kinds outside a table use kind 0.
constexpr int kEditKinds[][3] = {{181, 182, 183}, {192, 193, 194}, {202, 203, 204},
                                 {197, 198, 199}, {207, 212, 211}, {234, 239, 238}};
// This table is shorter than kEditKinds, so kinds 4 and 5 have body colours of their own but take
// the edit area colours of kind 0.
constexpr int kEditAreaKinds[][2] = {{184, 185}, {349, 350}, {399, 400}, {374, 375}};
constexpr int kInlineKinds[][3] = {{154, 155, 156}, {157, 158, 159}, {160, 161, 162}};
constexpr int kInOutKinds[][3] = {{163, 164, 165}, {166, 167, 168}, {169, 170, 171}};
constexpr int kRoundKinds[][3] = {{172, 173, 174}, {175, 176, 177}, {178, 179, 180}};

// N comes from the array itself, so adding a row to a table widens the accepted range without a
// change here. Negative kinds and kinds from N upwards get row 0, which keeps the index within the
// table.
template <typename Row, size_t N>
const Row& KindRow(const Row (&table)[N], int kind) {
  return kind >= 0 && static_cast<size_t>(kind) < N ? table[kind] : table[0];
}

// Label colours: enabled fill, enabled text, disabled fill, disabled text.
constexpr int kInputLabel[4] = {136, 137, 140, 141};
constexpr int kOutputLabel[4] = {138, 139, 142, 143};
constexpr int kInputGroup[2] = {144, 145};
constexpr int kOutputGroup[2] = {146, 147};
constexpr int kTitleFill = 149, kTitleText = 150, kBadgeFill = 151, kBadgeText = 152;

RectF PixelRect(const RectF& r, float s, PointF origin) {
  return RectF((r.X + origin.X) * s, (r.Y + origin.Y) * s, r.Width * s, r.Height * s);
}

void FillPath(Gdiplus::Graphics* g, const Gdiplus::GraphicsPath& path, Gdiplus::ARGB colour) {
  Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  g->FillPath(&brush, &path);
}

void FillRect(Gdiplus::Graphics* g, const RectF& r, Gdiplus::ARGB colour) {
  Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  g->FillRectangle(&brush, r);
}

// Text in a pixel box, in the high-quality scope, without wrapping.
void DrawCaption(Gdiplus::Graphics* g, const RectF& box, const CString& text, int role, float pixels,
                 Gdiplus::ARGB colour, int hAlign, int vAlign) {
  // The scope lasts until the function returns, so it covers the text drawing. The font is owned
  // here and freed on return; if none could be made, the caption is left out.
  CGraphicsQualityScope quality(g, true);
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(role, pixels));
  if (!font) return;
  DrawTextInRect(g, box, text, font.get(), colour, hAlign, vAlign, false);
}

// The glyph of a round body, or its name as text.
void DrawRoundGlyph(Gdiplus::Graphics* g, const CString& name, const RectF& px, float s, Gdiplus::ARGB colour) {
  // Glyphs are centred and reach r, a quarter of the height, to each side, while stroke width and
  // insets follow the scale alone. A body 4 units high at scale 10 gives r = 10, w = 2, q = 1.25
  // and h = 5 pixels.
  const float cx = px.X + px.Width / 2, cy = px.Y + px.Height / 2, r = px.Height / 4;
  const float w = 0.2f * s, q = 0.125f * s, h = 0.5f * s;
  Gdiplus::Pen pen(Gdiplus::Color(colour), w);
  auto line = [&](float x1, float y1, float x2, float y2) { g->DrawLine(&pen, x1, y1, x2, y2); };
  // Draws the points as one connected line, so the corners are joined by the pen. The pen is a
  // parameter because Hypot uses a thinner one.
  auto poly = [&](std::initializer_list<PointF> points, const Gdiplus::Pen* p) {
    std::vector<PointF> v(points);
    g->DrawLines(p, v.data(), static_cast<int>(v.size()));
  };
  const char* n = name.GetString();
  // Compares the whole name and its case, so "<" does not catch "<=" or "<<" and the order of the
  // tests does not matter. An unmatched name ends up as text.
  auto is = [n](const char* glyph) { return std::strcmp(n, glyph) == 0; };
  if (is("Add")) {
    line(cx - r, cy, cx + r, cy);
    line(cx, cy - r, cx, cy + r);
  } else if (is("Sub")) {
    line(cx - r, cy, cx + r, cy);
  } else if (is("Div")) {
    line(cx - r, cy + r, cx + r, cy - r);
  } else if (is("Mul")) {
    line(cx - r, cy + r, cx + r, cy - r);
    line(cx - r, cy - r, cx + r, cy + r);
  } else if (is("Mod")) {
    line(cx - r, cy + r, cx + r, cy - r);
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    g->FillEllipse(&brush, cx - r, cy - r, 0.3f * s, 0.3f * s);
    // Taking off the dot's own diameter makes it end at the lower right corner of the glyph
    // square, mirroring the first dot at the upper left.
    g->FillEllipse(&brush, cx + r - 0.3f * s, cy + r - 0.3f * s, 0.3f * s, 0.3f * s);
  } else if (is("Star")) {
    // The upright and level strokes are lengthened by w at both ends because the diagonals reach
    // further from the centre: with r = 10 and w = 2 they reach about 14 against 12.
    line(cx, cy - r - w, cx, cy + r + w);
    line(cx - r, cy - r, cx + r, cy + r);
    line(cx - r - w, cy, cx + r + w, cy);
    line(cx - r, cy + r, cx + r, cy - r);
  } else if (is("Pow")) {
    poly({{cx - r, cy + r}, {cx, cy - r}, {cx + r, cy + r}}, &pen);
  } else if (is("<")) {
    poly({{cx + r - w, cy - r + q}, {cx - r + w, cy}, {cx + r - w, cy + r - q}}, &pen);
  } else if (is(">")) {
    poly({{cx - r + w, cy - r + q}, {cx + r - w, cy}, {cx - r + w, cy + r - q}}, &pen);
  } else if (is("<=")) {
    // This is the "<" shape raised by q, which makes room for the bar below. The bar runs parallel
    // to the lower arm, moved left by q and down by 3q.
    poly({{cx + r - w, cy - r}, {cx - r + w, cy - q}, {cx + r - w, cy + r - 2 * q}}, &pen);
    line(cx - r + w - q, cy + 2 * q, cx + r - w - q, cy + r + q);
  } else if (is(">=")) {
    poly({{cx - r + w, cy - r}, {cx + r - w, cy - q}, {cx - r + w, cy + r - 2 * q}}, &pen);
    line(cx + r - w + q, cy + 2 * q, cx - r + w + q, cy + r + q);
  } else if (is("<<")) {
    // The two chevrons are h apart and each is 2r - h wide, so together they fill the same width
    // from cx - r to cx + r as a single glyph.
    poly({{cx + r, cy - r}, {cx - r + h, cy}, {cx + r, cy + r}}, &pen);
    poly({{cx + r - h, cy - r}, {cx - r, cy}, {cx + r - h, cy + r}}, &pen);
  } else if (is(">>")) {
    poly({{cx - r, cy - r}, {cx + r - h, cy}, {cx - r, cy + r}}, &pen);
    poly({{cx - r + h, cy - r}, {cx + r, cy}, {cx - r + h, cy + r}}, &pen);
  } else if (is("Or")) {
    line(cx - w, cy - r, cx - w, cy + r);
    line(cx + w, cy - r, cx + w, cy + r);
  } else if (is("Xor")) {
    g->DrawEllipse(&pen, cx - r, cy - r, 2 * r, 2 * r);
    line(cx - r, cy, cx + r, cy);
    line(cx, cy - r, cx, cy + r);
  } else if (is("BitOr")) {
    line(cx, cy - r, cx, cy + r);
  } else if (is("Atan2")) {
    // Angles run clockwise from the right, so the arc goes from 50 to 310 degrees and stays open
    // on the right. The two lines then cross there and finish the loop.
    g->DrawArc(&pen, cx - 1.25f * r, cy - r, 1.5f * r, 2 * r, 50, 260);
    line(cx - 0.122f * r, cy - 0.875f * r, cx + 1.25f * r, cy + 0.85f * r);
    line(cx - 0.122f * r, cy + 0.875f * r, cx + 1.25f * r, cy - 0.85f * r);
  } else if (is("Hypot")) {
    // A right triangle: thin legs and a thick long side. The legs stop h short of its ends, which
    // keeps a gap between the thin and the thick strokes.
    Gdiplus::Pen thin(Gdiplus::Color(colour), 0.1f * s);
    poly({{cx - r + h, cy + r}, {cx + r, cy + r}, {cx + r, cy - r + h}}, &thin);
    Gdiplus::Pen thick(Gdiplus::Color(colour), 0.3f * s);
    g->DrawLine(&thick, cx - r, cy + r, cx + r, cy - r);
  } else {
    // Names without a glyph are centred as text. The small shifts adjust the position only and
    // scale with the symbol; "a" is also raised by 0.1 unit.
    RectF box(px.X + 0.03f * s, px.Y, px.Width, px.Height);
    if (is("a")) box.Y -= 0.1f * s;
    DrawCaption(g, box, name, kFontCaption, 1.375f * s, colour, 1, 1);
  }
}

// Outline of a label: square end on the left and round on the right (input), or the reverse.
void AddLabelOutline(Gdiplus::GraphicsPath* path, const RectF& p, bool input) {
  const float X = p.X, Y = p.Y, W = p.Width, H = p.Height;
  if (input) {
    // The top line starts at X + H, not at the corner; CloseFigure adds the missing piece from (X,
    // Y). The two quarter arcs make a half circle of diameter H, and GDI+ links the lines to the
    // arcs with straight pieces.
    path->AddLine(X + H, Y, X + W - H, Y);
    path->AddArc(X + W - H, Y, H, H, 270, 90);
    path->AddArc(X + W - H, Y, H, H, 0, 90);
    path->AddLine(X + W - H, Y + H, X, Y + H);
    path->AddLine(X, Y + H, X, Y);
  } else {
    path->AddLine(X + H, Y, X + W, Y);
    path->AddLine(X + W, Y, X + W, Y + H);
    path->AddLine(X + W, Y + H, X + H, Y + H);
    // Sweeps clockwise from the bottom through the left to the top, and CloseFigure then joins the
    // arc's end to the start of the top line.
    path->AddArc(X, Y, H, H, 90, 180);
  }
  path->CloseFigure();
}

}  // namespace

// --- Bodies -------------------------------------------------------------------------------------

RectF CGOPrimitiveBackground::GetMarkRect(float s, PointF origin) {
  const RectF p = PixelRect(m_rect, s, origin);
  // Only half of the mark's height lies above the bottom edge. A body of 10 by 6 units at the
  // origin and scale 10 ends at y = 60, and its mark covers x 72 to 100 and y 47.5 to 72.5.
  return RectF(p.X + p.Width - 2.8f * s, p.Y + p.Height - 1.25f * s, 2.8f * s, 2.5f * s);
}

// Starts at 55% of the mark's height, so the letter sits below the body's edge, on the tab. The
// strokes go up the stem, along the top, round the bowl and back to the stem. The figure stays
// open because it is drawn with a pen, not filled.
void CGOPrimitiveBackground::AddMarkPath(Gdiplus::GraphicsPath* path, float s, PointF origin) {
  const RectF m = GetMarkRect(s, origin);
  const float c = m.X + 0.45f * m.Width, y0 = m.Y + 0.55f * m.Height;
  path->StartFigure();
  path->AddLine(c, y0 + 0.3f * m.Height, c, y0);
  path->AddLine(c, y0, c + 0.1125f * m.Width, y0);
  path->AddArc(c + 0.075f * m.Width, y0, 0.075f * m.Width, 0.15f * m.Height, -90, 180);
  path->AddLine(c + 0.1125f * m.Width, y0 + 0.15f * m.Height, c, y0 + 0.15f * m.Height);
}

void CGOPrimitiveBackground::AddPropertyTab(Gdiplus::GraphicsPath* path, float s, PointF origin) {
  if (!GetPropertyMode()) return;
  const RectF m = GetMarkRect(s, origin);
  path->AddEllipse(m);
  // Raised by half its height, the rectangle ends on the body's bottom edge. It covers the upper
  // half of the ellipse and squares off the corner, so only the lower half ellipse sticks out. In
  // the default fill mode the overlapping areas would be left empty.
  path->AddRectangle(RectF(m.X, m.Y - m.Height / 2, m.Width, m.Height));
  // The body and the tab form one shape: filled as their union.
  path->SetFillMode(Gdiplus::FillModeWinding);
}

void CGOPrimitiveBackground::DrawPropertyMark(Gdiplus::Graphics* g, float s, PointF origin, uint32_t argb) {
  if (!GetPropertyMode()) return;
  Gdiplus::GraphicsPath mark;
  AddMarkPath(&mark, s, origin);
  Gdiplus::Pen pen(Gdiplus::Color(argb), 0.18f * s);
  g->DrawPath(&pen, &mark);
}

// Body and shadow both come through here, so they share the shape that the subclass's AddOutline
// gives, tab included. The property flag must therefore be set before the shadow is drawn too.
void CGOPrimitiveBackground::FillOutline(Gdiplus::Graphics* g, float s, PointF origin, uint32_t argb) {
  Gdiplus::GraphicsPath path;
  AddOutline(&path, s, origin);
  FillPath(g, path, argb);
}

void CGOPrimitiveBackground::DrawShadow(Gdiplus::Graphics* g, float s, PointF origin) {
  float dx = 0, dy = 0;
  if (!partdraw::ShadowOffset(dx, dy)) return;
  // The offset is added to the origin in grid units, so it grows with the scale: 0.3 unit is 3
  // pixels at scale 10.
  FillOutline(g, s, PointF(origin.X + dx, origin.Y + dy), ShadowColour());
}

// DrawShadow itself does not look at visibility, so this is the call that leaves out the shadow of
// a hidden body.
void CGOPrimitiveBackground::DrawShadowIfVisible(Gdiplus::Graphics* g, float s, PointF origin) {
  if (IsVisible()) DrawShadow(g, s, origin);
}

void CGOStdPrimitiveBackground::AddOutline(Gdiplus::GraphicsPath* path, float s, PointF origin) {
  AddRoundRectPath(path, PixelRect(m_rect, s, origin), s, false);
  AddPropertyTab(path, s, origin);
}

uint32_t CGOStdPrimitiveBackground::ShadowColour() const { return partdraw::Colour(kStdShadow); }

void CGOStdPrimitiveBackground::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  // The fill includes the tab under the mark, so the mark has to be drawn after it.
  FillOutline(g, s, origin, partdraw::Colour(kStdFill));
  DrawPropertyMark(g, s, origin, partdraw::Colour(kStdMark));
}

void CGOEditPrimitiveBackground::AddOutline(Gdiplus::GraphicsPath* path, float s, PointF origin) {
  path->AddRectangle(PixelRect(m_rect, s, origin));
  AddPropertyTab(path, s, origin);
}

uint32_t CGOEditPrimitiveBackground::ShadowColour() const { return partdraw::Colour(KindRow(kEditKinds, GetKind())[1]); }

void CGOEditPrimitiveBackground::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  const int* colours = KindRow(kEditKinds, GetKind());
  FillOutline(g, s, origin, partdraw::Colour(colours[0]));
  DrawPropertyMark(g, s, origin, partdraw::Colour(colours[2]));
}

void CGOTextKindPart::AddOutline(Gdiplus::GraphicsPath* path, float s, PointF origin) {
  path->AddRectangle(PixelRect(m_rect, s, origin));
}

// Relies on the row order of the kind tables: the shadow colour must stay at index 1, between fill
// and text colour.
uint32_t CGOTextKindPart::ShadowColour() const { return partdraw::Colour(KindColours()[1]); }

// The result points into a constant table, so it stays valid after the call and the caller must
// not free it.
const int* CGOInlinePrimitiveBackground::KindColours() const { return KindRow(kInlineKinds, GetKind()); }
const int* CGOInOutPrimitiveBackground::KindColours() const { return KindRow(kInOutKinds, GetKind()); }
const int* CGORoundPrimitiveBackground::KindColours() const { return KindRow(kRoundKinds, GetKind()); }

void CGOInlinePrimitiveBackground::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  const int* colours = KindColours();
  FillOutline(g, s, origin, partdraw::Colour(colours[0]));
  const CString& text = GetText();
  if (text.IsEmpty()) return;
  const RectF p = PixelRect(m_rect, s, origin);
  const int d = text == "B2T" ? 1 : (text == "B2F" ? -1 : 0);
  if (d != 0) {
    // A step: rising from left to right for B2T, falling for B2F.
    const float cx = p.X + p.Width / 2, cy = p.Y + p.Height / 2, a = p.Height / 2, e = static_cast<float>(d) * p.Height / 5;
    // Y grows downwards, so a positive e puts the left half lower. With a height of 20 pixels, a
    // is 10 and e is 4 for B2T: the line runs at cy + 4, climbs at cx and goes on at cy - 4. For
    // B2F e is -4 and the step falls.
    const PointF points[] = {{cx - a, cy + e}, {cx, cy + e}, {cx, cy - e}, {cx + a, cy - e}};
    Gdiplus::Pen pen(Gdiplus::Color(partdraw::Colour(colours[2])), 0.2f * s);
    g->DrawLines(&pen, points, 4);
    return;
  }
  RectF box = p;
  // The box keeps its width, so the centred letter moves right by the full 0.25 unit.
  if (text == "M" || text == "m") box.X += 0.25f * s;
  DrawCaption(g, box, text, kFontCaption, 1.1f * s, partdraw::Colour(colours[2]), 1, 1);
}

void CGOInOutPrimitiveBackground::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  const int* colours = KindColours();
  FillOutline(g, s, origin, partdraw::Colour(colours[0]));
  if (GetText().IsEmpty()) return;
  const RectF p = PixelRect(m_rect, s, origin);
  // Keeps the caption 1.5 units away from either end: a body 10 units wide leaves 7 for the text.
  DrawCaption(g, RectF(p.X + 1.5f * s, p.Y, p.Width - 3 * s, p.Height), GetText(), kFontCaption, 1.65f * s,
              partdraw::Colour(colours[2]), 1, 1);
}

void CGORoundPrimitiveBackground::AddOutline(Gdiplus::GraphicsPath* path, float s, PointF origin) {
  path->AddEllipse(PixelRect(m_rect, s, origin));
}

void CGORoundPrimitiveBackground::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  const int* colours = KindColours();
  FillOutline(g, s, origin, partdraw::Colour(colours[0]));
  if (!GetText().IsEmpty()) DrawRoundGlyph(g, GetText(), PixelRect(m_rect, s, origin), s, partdraw::Colour(colours[2]));
}

// --- Areas and button -------------------------------------------------------------------------

void CGOEditPrimitiveEditArea::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  const int* colours = KindRow(kEditAreaKinds, GetKind());
  const RectF p = PixelRect(m_rect, s, origin);
  {
    // The block ends the crisp scope before the text, which DrawCaption draws in its own quality
    // scope.
    CCrispGraphicsScope crisp(g, true);
    FillRect(g, p, partdraw::Colour(colours[0]));
  }
  if (m_text.IsEmpty()) return;
  // Cuts the font height down to whole pixels, leaving 0.4 unit of the box free: 1.6 units at
  // scale 12 give 14.4, so 14. A box too low for one whole pixel gives 0 or less and shows no
  // text.
  const float pixels = static_cast<float>(static_cast<int>(p.Height - 0.4f * s));
  if (pixels <= 0) return;
  DrawCaption(g, p, m_text, kFontEditText, pixels, partdraw::Colour(colours[1]), 0, 0);
}

void CGOEditPrimitiveDragArea::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  constexpr int kFill = 188, kIcon = 189, kFillDown = 190, kIconDown = 191;
  const RectF p = PixelRect(m_rect, s, origin);
  {
    CCrispGraphicsScope crisp(g, true);
    FillRect(g, p, partdraw::Colour(m_pressed ? kFillDown : kFill));
  }
  const float pw = 0.3f * s, cx = p.X + p.Width / 2, gap = p.Height / 10;
  Gdiplus::Pen pen(Gdiplus::Color(partdraw::Colour(m_pressed ? kIconDown : kIcon)), pw);
  // Each line is only one pen width long; the cap at its end forms the arrow. The first line
  // therefore ends at the top and the second at the bottom. At scale 10 and 20 pixels of height
  // they run from 5 to 2 and from 15 to 18.
  pen.SetEndCap(Gdiplus::LineCapArrowAnchor);
  g->DrawLine(&pen, cx, p.Y + gap + pw, cx, p.Y + gap);
  g->DrawLine(&pen, cx, p.Y + p.Height - gap - pw, cx, p.Y + p.Height - gap);
}

void CGOTriggerPrimitiveButton::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  const RectF p = PixelRect(m_rect, s, origin);
  Gdiplus::SolidBrush fill{Gdiplus::Color(partdraw::Colour(263))};
  // The fill goes first so that it does not cover the inner part of the border.
  FillRoundRect(g, &fill, p, s);
  Gdiplus::Pen border(Gdiplus::Color(partdraw::Colour(264)), 0.2f * s);
  DrawRoundRect(g, &border, p, s);
}

// --- Text parts ---------------------------------------------------------------------------------

void CGOSingleLineText::DrawTextIn(Gdiplus::Graphics* g, float s, PointF origin, const RectF& rect) const {
  DrawCaption(g, PixelRect(rect, s, origin), m_text, m_fontRole, m_size * s, m_colour, m_hAlign, m_vAlign);
}

void CGOSingleLineText::Draw(Gdiplus::Graphics* g, float s, PointF origin) { DrawTextIn(g, s, origin, m_rect); }

void CGOStdPrimitivePinLabel::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  const int* colours = IsInput() ? kInputLabel : kOutputLabel;
  Gdiplus::GraphicsPath path;
  AddLabelOutline(&path, PixelRect(m_rect, s, origin), IsInput());
  FillPath(g, path, partdraw::Colour(colours[m_disabled ? 2 : 0]));
  // DrawTextIn reads m_colour, so this must come first. It also replaces any colour set from
  // outside, since the theme is asked on every draw.
  SetColour(partdraw::Colour(colours[m_disabled ? 3 : 1]));
  const RectF& r = m_rect;
  const float dy = 0.1f * m_size;
  // For inputs the box loses 1.25 units on the left and 0.5 on the right, exactly the 1.75 that
  // GetSize adds: a text of 4 units gives a label of 5.75 and a box of 4. For outputs the box is
  // only moved left; the text is aligned to its right end, so the surplus on the left does no
  // harm.
  DrawTextIn(g, s, origin,
             IsInput() ? RectF(r.X + 1.25f, r.Y + dy, r.Width - 1.75f, r.Height)
                       : RectF(r.X - 1.25f, r.Y + dy, r.Width, r.Height));
}

void CGOStdPrimitiveGroupLabel::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  const bool input = GetId() == GOID_StdPrimitiveInputGroupLabel;
  const int* colours = input ? kInputGroup : kOutputGroup;
  Gdiplus::GraphicsPath path;
  AddLabelOutline(&path, PixelRect(m_rect, s, origin), input);
  FillPath(g, path, partdraw::Colour(colours[0]));
  SetColour(partdraw::Colour(colours[1]));
  const RectF& r = m_rect;
  const float dy = 0.1f * m_size;
  // The text keeps 0.5 unit from the end it is aligned to: the right for inputs, the left for
  // outputs. The other 1 unit that GetSize adds is left over on the opposite side.
  DrawTextIn(g, s, origin,
             input ? RectF(r.X, r.Y + dy, r.Width - 0.5f, r.Height) : RectF(r.X + 0.5f, r.Y + dy, r.Width - 0.5f, r.Height));
}

void CGOStdPrimitiveTitle::Draw(Gdiplus::Graphics* g, float s, PointF origin) {
  Gdiplus::SolidBrush fill{Gdiplus::Color(partdraw::Colour(kTitleFill))};
  FillRoundRect(g, &fill, PixelRect(m_rect, s, origin), s);
  float shift = 0;
  if (m_kind == 0) {
    const float bx = m_rect.X + 0.2f + origin.X, by = m_rect.Y + 0.15f + origin.Y;
    Gdiplus::SolidBrush badge{Gdiplus::Color(partdraw::Colour(kBadgeFill))};
    // With 0.15 unit above it and a height of 1.2, the badge is centred in the title's 1.5 units.
    // Its right end lies 2.2 units from the title's left edge.
    g->FillEllipse(&badge, bx * s, by * s, 2 * s, 1.2f * s);
    DrawTextAtByFontName(g, PointF((bx + 1) * s, (by + 0.725f) * s), "32", "Arial", 1.1f * s, 0,
                         partdraw::Colour(kBadgeText), 1, 1);
    // A title with little room to spare moves its text right, clear of the badge.
    const float spare = m_rect.Width - GetSize(g).Width;
    // The spare width is what remains beyond GetSize, which already counts 3 units of margin. A
    // spare of 0.5 shifts the text by 0.75 and one of 1.5 by 0.25; in both cases the centred text
    // starts 2.5 units from the left, past the badge. From 2 upwards centring alone leaves that
    // distance.
    if (spare > 0 && spare < 2) shift = (2 - spare) / 2;
  }
  SetColour(partdraw::Colour(kTitleText));
  // The shift is added to the origin of the text only, so the background and badge drawn above
  // stay where they are.
  DrawTextIn(g, s, PointF(origin.X + shift, origin.Y),
             RectF(m_rect.X, m_rect.Y + 0.1f * m_size, m_rect.Width, 1.5f));
}
