// Drawing of connector type symbols: the five shapes, their shadows and the type glyphs.
#include <cstring>
#include <memory>

#include "catalogue/ConnectorSymbol.h"
#include "catalogue/PartDrawing.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/SpriteCache.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;

// Half of kBorderWidth: a border stroke centred on the outline reaches 0.15 beyond it, so a shadow
// grown by this much has the size of the bordered symbol. Change the two together.
constexpr float kShadowGrow = 0.15f;
constexpr float kBorderWidth = 0.3f;
constexpr float kGlyphWidth = 0.2f;

// Turns a rectangle from grid units into pixels; position and size are both multiplied, so x and y
// must already include the pin.
RectF Scaled(float x, float y, float w, float h, float s) { return RectF(x * s, y * s, w * s, h * s); }

// A bar grown by the shadow margin, as a rounded rectangle with corner diameter 0.3.
void AddShadowBar(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float s) {
  const float g = kShadowGrow;
  // The origin moves out by g and the size grows by 2g, which keeps the centre in place: a bar of
  // 1.8 by 1.0 becomes 2.1 by 1.3. A corner diameter of 0.3 is a radius of 0.15, the same as the
  // growth.
  AddRoundRectPath(path, Scaled(x - g, y - g, w + 2 * g, h + 2 * g, s), 0.3f * s, false);
}

// The five overlapping ellipses of an array symbol, each grown by g (negative: shrunk). Their
// union is the shape, so the path fills in winding mode.
void AddArrayEllipses(Gdiplus::GraphicsPath* path, float X, float Y, float W, float H, float g, float s) {
  // Four ellipses fill the quadrants, each half as wide and high as the symbol. At 2 by 2 they are
  // circles of diameter 1 that merely touch their neighbours; the fifth, 1.7 wide and inset by
  // 0.15, covers the middle and joins them.
  path->AddEllipse(Scaled(X - g, Y - g, W / 2 + 2 * g, H / 2 + 2 * g, s));
  path->AddEllipse(Scaled(X + W / 2 - g, Y - g, W / 2 + 2 * g, H / 2 + 2 * g, s));
  path->AddEllipse(Scaled(X + W / 2 - g, Y + H / 2 - g, W / 2 + 2 * g, H / 2 + 2 * g, s));
  path->AddEllipse(Scaled(X - g, Y + H / 2 - g, W / 2 + 2 * g, H / 2 + 2 * g, s));
  path->AddEllipse(Scaled(X + 0.15f - g, Y + 0.15f - g, W - 0.3f + 2 * g, H - 0.3f + 2 * g, s));
  // Replaces the alternate mode that Draw and DrawShadow create their paths with; there, an area
  // covered by two ellipses would become a hole.
  path->SetFillMode(Gdiplus::FillModeWinding);
}

// One stroke of a glyph, in grid units from the symbol's top-left corner.
struct GlyphLine {
  float x1, y1, x2, y2;
};
// x, y, w and h box the whole ellipse, not just the visible arc. Angles are in degrees, clockwise
// from the positive x axis as GDI+ counts them; a negative start lies above the axis.
struct GlyphArc {
  float x, y, w, h, start, sweep;
};

// Draws glyph strokes and fills given relative to the symbol's corner, using one pen for every
// stroke. It keeps the graphics pointer without owning it, so it must not outlive the drawing call
// it was made for.
class GlyphPainter {
 public:
  GlyphPainter(Gdiplus::Graphics* g, float s, float x, float y, float w, float h, Gdiplus::ARGB icon)
      : m_g(g), m_s(s), m_x(x), m_y(y), m_w(w), m_h(h), m_icon(icon),
        m_pen(partdraw::CreateRoundPen(icon, kGlyphWidth * s)) {}

  float W() const { return m_w; }
  float H() const { return m_h; }

  // Each segment is a separate stroke, so segments need not touch. With the symbol's corner at 9,
  // an x1 of 0.9 and a scale of 10, the stroke starts at pixel 99.
  void Lines(std::initializer_list<GlyphLine> lines) {
    for (const GlyphLine& l : lines)
      m_g->DrawLine(m_pen.get(), (m_x + l.x1) * m_s, (m_y + l.y1) * m_s, (m_x + l.x2) * m_s, (m_y + l.y2) * m_s);
  }
  void Arcs(std::initializer_list<GlyphArc> arcs) {
    for (const GlyphArc& a : arcs) m_g->DrawArc(m_pen.get(), Box(a.x, a.y, a.w, a.h), a.start, a.sweep);
  }
  // Converts all points first and strokes them in one call, so the corners are joined as parts of
  // a single line, unlike the separate segments of Lines.
  void Polyline(std::initializer_list<PointF> points) {
    std::vector<PointF> px;
    for (const PointF& p : points) px.emplace_back((m_x + p.X) * m_s, (m_y + p.Y) * m_s);
    m_g->DrawLines(m_pen.get(), px.data(), static_cast<int>(px.size()));
  }
  void Rectangle(float x, float y, float w, float h) { m_g->DrawRectangle(m_pen.get(), Box(x, y, w, h)); }
  void FillEllipse(float x, float y, float w, float h) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(m_icon)};
    m_g->FillEllipse(&brush, Box(x, y, w, h));
  }
  // Takes its own colour, unlike FillEllipse, which uses the icon colour: DrawGlyph passes the
  // symbol's background here.
  void FillRectangle(float x, float y, float w, float h, Gdiplus::ARGB colour) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    m_g->FillRectangle(&brush, Box(x, y, w, h));
  }

 private:
  // The symbol's corner is added before scaling, and only to the position; width and height are
  // just scaled.
  RectF Box(float x, float y, float w, float h) const { return Scaled(m_x + x, m_y + y, w, h, m_s); }

  Gdiplus::Graphics* m_g;
  float m_s, m_x, m_y, m_w, m_h;
  Gdiplus::ARGB m_icon;
  std::unique_ptr<Gdiplus::Pen> m_pen;
};

// Most coordinates are fixed numbers laid out for a symbol of 2 by 2 with its centre at (1, 1);
// only the dots, the square and the front fill follow W and H. CG_None and unknown values reach
// the default and draw nothing.
void DrawGlyph(GlyphPainter& p, int glyph, Gdiplus::ARGB background) {
  const float W = p.W(), H = p.H();
  switch (glyph) {
    case CG_S:
      // Both arcs begin at (1.0, 1.0), the bottom of the upper circle and the top of the lower
      // one. The first runs clockwise over the left side to the upper right, the second over the
      // right side to the lower left, which together give the S.
      p.Arcs({{0.8f, 0.6f, 0.4f, 0.4f, 90, 230}, {0.8f, 1.0f, 0.4f, 0.4f, -90, 230}});
      break;
    case CG_F:
      p.Lines({{0.9f, 0.5f, 0.9f, 1.5f}, {0.9f, 0.5f, 1.3f, 0.5f}, {0.9f, 1.0f, 1.2f, 1.0f}});
      break;
    case CG_I:
      p.Lines({{1.0f, 0.5f, 1.0f, 1.5f}, {0.8f, 0.5f, 1.2f, 0.5f}, {0.8f, 1.5f, 1.2f, 1.5f}});
      break;
    case CG_M:
      p.Polyline({{0.7f, 1.3f}, {0.7f, 0.7f}, {1.0f, 1.0f}, {1.3f, 0.7f}, {1.3f, 1.3f}});
      break;
    case CG_Wave:
      // The upper half of the left circle and the lower half of the right one meet at (1.0, 0.95),
      // forming one continuous wave.
      p.Arcs({{0.5f, 0.7f, 0.5f, 0.5f, 180, 180}, {1.0f, 0.7f, 0.5f, 0.5f, 0, 180}});
      break;
    case CG_Dot:
      // The size shrinks by twice the 0.8 inset, so the dot stays centred; at 2 by 2 its diameter
      // is 0.4.
      p.FillEllipse(0.8f, 0.8f, W - 1.6f, H - 1.6f);
      break;
    case CG_V:
      p.Lines({{0.6f, 0.6f, 1.0f, 1.4f}, {1.4f, 0.6f, 1.0f, 1.4f}});
      break;
    case CG_A:
      p.Lines({{0.7f, 1.4f, 1.0f, 0.6f}, {1.3f, 1.4f, 1.0f, 0.6f}, {0.9f, 1.15f, 1.1f, 1.15f}});
      break;
    case CG_T:
      p.Lines({{0.5f, 1.3f, 1.5f, 1.3f}, {1.0f, 1.3f, 1.0f, 0.7f}});
      break;
    case CG_Mouse:
      p.Lines({{0.5f, 1.2f, 1.5f, 1.2f}});
      p.Arcs({{0.5f, 0.5f, 1.0f, 1.5f, -170, 160}});
      break;
    case CG_C:
      // Sweeps clockwise from the lower right over the left side to the upper right, leaving a gap
      // of 90 degrees open to the right.
      p.Arcs({{0.6f, 0.6f, 0.8f, 0.8f, 45, 270}});
      break;
    case CG_Nib:
      p.Lines({{0.8f, 0.5f, 0.8f, 1.3f},
               {1.2f, 0.5f, 1.2f, 1.3f},
               {0.8f, 0.5f, 1.2f, 0.5f},
               {0.8f, 1.3f, 1.0f, 1.5f},
               {1.2f, 1.3f, 1.0f, 1.5f}});
      break;
    case CG_Pulse:
      p.Lines({{0.5f, 1.3f, 0.8f, 1.3f},
               {0.8f, 1.3f, 0.8f, 0.7f},
               {0.8f, 0.7f, 1.2f, 0.7f},
               {1.2f, 0.7f, 1.2f, 1.3f},
               {1.2f, 1.3f, 1.5f, 1.3f}});
      break;
    case CG_Square:
      p.Rectangle(0.6f, 0.6f, W - 1.2f, H - 1.2f);
      break;
    case CG_SmallF:
      p.Lines({{0.8f, 1.4f, 1.2f, 1.4f}, {0.8f, 0.9f, 1.2f, 0.9f}, {1.0f, 0.7f, 1.0f, 1.4f}});
      // The upper half of a small circle whose left end sits just above the stem at x = 1.0,
      // giving the letter its hook.
      p.Arcs({{1.0f, 0.5f, 0.3f, 0.3f, 180, 180}});
      break;
    case CG_Pilcrow:
      p.Lines({{0.9f, 0.6f, 0.9f, 1.4f}, {1.2f, 0.6f, 1.2f, 1.4f}, {0.9f, 0.6f, 1.3f, 0.6f}});
      // The box is centred on x = 0.9, the left stem, and the sweep ends at the top, so the bowl
      // bulges to the left and joins the stem at y = 0.6.
      p.Arcs({{0.55f, 0.6f, 0.7f, 0.5f, 100, 170}});
      break;
    case CG_B:
      p.Lines({{0.85f, 0.5f, 0.85f, 1.5f}});
      // Two bowls stacked at y = 1.0. Each stops 10 degrees short of a half circle on the side
      // where they meet.
      p.Arcs({{0.55f, 0.5f, 0.7f, 0.5f, -90, 170}, {0.55f, 1.0f, 0.7f, 0.5f, -80, 170}});
      break;
    case CG_P:
      p.Lines({{0.9f, 0.5f, 0.9f, 1.5f}});
      p.Arcs({{0.6f, 0.5f, 0.7f, 0.6f, -90, 180}});
      break;
    case CG_FourDots:
      // At 2 by 2 the centres lie at 0.75 and 1.25, so dots of diameter 0.4 keep a gap of 0.1
      // between neighbours.
      for (PointF c : {PointF(0.75f, 0.75f), PointF(0.75f, H - 0.75f), PointF(W - 0.75f, 0.75f),
                       PointF(W - 0.75f, H - 0.75f)})
        p.FillEllipse(c.X - 0.2f, c.Y - 0.2f, 0.4f, 0.4f);
      break;
    case CG_BigDot:
      p.FillEllipse(0.7f, 0.7f, W - 1.4f, H - 1.4f);
      break;
    case CG_FrontFill:
      // Matches the inside of the front bar of CSK_MemArray: at 2 by 2 that bar spans 0.5 to 1.9
      // by 0.8 to 1.6, and less 0.15 of border on each side this leaves 0.65 to 1.75 by 0.95 to
      // 1.45. Painting it in the background colour covers the lines of the back bar that run
      // through the front one. Keep it in step with the bar in BuildShapePath.
      p.FillRectangle(0.65f, 0.95f, W - 0.9f, H - 1.5f, background);
      break;
    case CG_TwoDots:
      // Two dots of diameter 0.4 at 0.5 and 1.1, which leaves 0.2 between them and centres the
      // pair on x = 1.0.
      p.FillEllipse(0.5f, 0.8f, W - 1.6f, H - 1.6f);
      p.FillEllipse(1.1f, 0.8f, W - 1.6f, H - 1.6f);
      break;
    case CG_Bars:
      p.Lines({{0.65f, 0.7f, 0.65f, 1.3f}, {1.35f, 0.7f, 1.35f, 1.3f}});
      break;
    default:
      break;
  }
}

}  // namespace

// Works on the shape passed in, not on m_shape, and appends to whatever the path holds. Array
// shapes and the mem array shadow also switch the path's fill mode to winding, so the caller
// should fill with the mode the path has afterwards.
bool CGOConnectorSymbol::BuildShapePath(Gdiplus::GraphicsPath* path, int shape, float s, Gdiplus::PointF pin,
                                        bool shadow) const {
  // The switch below has no default, so without this check an unknown shape would add nothing and
  // still report true.
  if (shape < CSK_Plain || shape >= CSK_None) return false;
  // Top-left corner of the symbol: with the pin at 10 and a rectangle starting at -1, X is 9.
  float X = pin.X + m_rect.X, Y = pin.Y + m_rect.Y;
  const float W = m_rect.Width, H = m_rect.Height;
  if (shadow) {
    float dx = 0, dy = 0;
    if (!partdraw::ShadowOffset(dx, dy)) return false;
    X += dx;
    Y += dy;
  }
  const float g = shadow ? kShadowGrow : 0.0f;
  switch (shape) {
    case CSK_Plain:
      // The 0.1 inset gives a circle of 1.8 in a symbol of 2. Half the border lies outside it, so
      // the drawn edge ends 0.05 beyond the rectangle.
      path->AddEllipse(Scaled(X + 0.1f - g, Y + 0.1f - g, W - 0.2f + 2 * g, H - 0.2f + 2 * g, s));
      break;
    case CSK_Array:
      AddArrayEllipses(path, X, Y, W, H, g, s);
      break;
    case CSK_DoubleStream: {
      const float x = X + 0.1f, y = Y + 0.1f, w = W - 0.2f, h = H - 0.2f;
      if (!shadow) {
        // The right half of the ellipse, from top centre to bottom centre. GDI+ connects the arc's
        // end to the next line's start by itself, which gives the bottom edge; the line is the
        // left edge and CloseFigure adds the top one.
        path->AddArc(Scaled(x, y, w, h, s), -90, 180);
        path->AddLine(x * s, (y + h) * s, x * s, y * s);
      } else {
        const float m = kShadowGrow;
        path->AddArc(Scaled(x - m, y - m, w + 2 * m, h + 2 * m, s), -90, 180);
        // The shadow needs its two left corners rounded: quarter arcs with a radius of 0.15, lower
        // left first and upper left last, so the outline keeps running clockwise. The edges
        // between the pieces are again added by GDI+.
        path->AddArc(Scaled(x - m, y + h - m, 0.3f, 0.3f, s), 90, 90);
        path->AddLine((x - m) * s, (y + h) * s, (x - m) * s, y * s);
        path->AddArc(Scaled(x - m, y - m, 0.3f, 0.3f, s), 180, 90);
      }
      path->CloseFigure();
      break;
    }
    case CSK_Mem:
      if (!shadow)
        path->AddRectangle(Scaled(X + 0.1f, Y + 0.5f, W - 0.2f, H - 1.0f, s));
      else
        AddShadowBar(path, X + 0.1f, Y + 0.5f, W - 0.2f, H - 1.0f, s);
      break;
    case CSK_MemArray:
      if (!shadow) {
        // The back bar, then the front bar moved by 0.4 both ways. At 2 by 2 they overlap from 0.5
        // to 1.5 by 0.8 to 1.2, and in alternate mode that overlap is not filled; the CG_FrontFill
        // glyph paints over it.
        path->AddRectangle(Scaled(X + 0.1f, Y + 0.4f, W - 0.6f, H - 1.2f, s));
        path->AddRectangle(Scaled(X + 0.5f, Y + 0.8f, W - 0.6f, H - 1.2f, s));
      } else {
        AddShadowBar(path, X + 0.1f, Y + 0.4f, W - 0.6f, H - 1.2f, s);
        AddShadowBar(path, X + 0.5f, Y + 0.8f, W - 0.6f, H - 1.2f, s);
        // The two grown bars overlap, and no glyph is drawn over a shadow, so the overlap has to
        // be filled here by winding mode.
        path->SetFillMode(Gdiplus::FillModeWinding);
      }
      break;
  }
  return true;
}

// Resolves the theme colours, then lets DrawThroughSprite supply the picture; the lambda paints
// shape, border and glyph in that order, so later parts lie on top.
void CGOConnectorSymbol::Draw(Gdiplus::Graphics* g, float s, Gdiplus::PointF pin) {
  if (m_shape == CSK_None) return;
  const Gdiplus::ARGB background = partdraw::Colour(GetColourId(CCS_Background));
  const Gdiplus::ARGB borderColour = partdraw::Colour(GetColourId(CCS_Border));
  const Gdiplus::ARGB icon = partdraw::Colour(GetColourId(CCS_Icon));
  const float X = pin.X + m_rect.X, Y = pin.Y + m_rect.Y;
  // Every pin of a type looks alike: drawn once per sub-pixel position and copied.
  SSpriteKey key;
  // Shape and glyph have no setter, so the owner's address stands for them. The colours come from
  // the theme and can change, so they are part of the key; a picture in old colours is then not
  // matched.
  key.owner = this;
  key.scale = s;
  key.values[0] = background;
  key.values[1] = borderColour;
  key.values[2] = icon;
  // The margin has to hold all that is painted outside the rectangle: an array's border reaches
  // 0.15 out, and 0.25 leaves some room for smoothed edges. A thicker border needs a larger
  // margin.
  const RectF bounds = Scaled(X - 0.25f, Y - 0.25f, m_rect.Width + 0.5f, m_rect.Height + 0.5f, s);
  DrawThroughSprite(g, key, bounds, [&](Gdiplus::Graphics* target) {
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    BuildShapePath(&path, m_shape, s, pin, false);
    Gdiplus::SolidBrush fill{Gdiplus::Color(background)};
    std::unique_ptr<Gdiplus::Pen> border = partdraw::CreateRoundPen(borderColour, kBorderWidth * s);
    if (m_shape == CSK_Array) {
      // The border follows the outline of the union only: its outer half is the stroke outside
      // the union, its inner half the band between the union and the union shrunk by half the
      // border width.
      {
        // Keeps the stroke out of the union, where the outlines of the single ellipses would
        // otherwise show as lines across the symbol. The enclosing braces end the clip before the
        // fills below, which paint inside that same area.
        CClipScope outside(target, &path, Gdiplus::CombineModeExclude);
        target->DrawPath(border.get(), &path);
      }
      Gdiplus::SolidBrush borderFill{Gdiplus::Color(borderColour)};
      // Fills the whole union in the border colour; the shrunken union then covers all but a band
      // of about 0.15, the inner half of the border.
      target->FillPath(&borderFill, &path);
      Gdiplus::GraphicsPath inner(Gdiplus::FillModeWinding);
      // Negative growth shrinks each ellipse around its own centre: at 2 by 2 the small ones go
      // from 1.0 to 0.7 and the middle one from 1.7 to 1.4.
      AddArrayEllipses(&inner, X, Y, m_rect.Width, m_rect.Height, -kBorderWidth / 2, s);
      target->FillPath(&fill, &inner);
    } else {
      // The fill comes first, because the stroke is centred on the outline and its inner half
      // would be painted over otherwise.
      target->FillPath(&fill, &path);
      target->DrawPath(border.get(), &path);
    }
    GlyphPainter painter(target, s, X, Y, m_rect.Width, m_rect.Height, icon);
    DrawGlyph(painter, m_glyph, background);
  });
}

// Follows the same sprite route as Draw, but fills a single grown and shifted outline in one
// colour, without border or glyph.
void CGOConnectorSymbol::DrawShadow(Gdiplus::Graphics* g, float s, Gdiplus::PointF pin) {
  if (!IsVisible() || m_shape == CSK_None) return;
  float dx = 0, dy = 0;
  if (!partdraw::ShadowOffset(dx, dy)) return;
  const Gdiplus::ARGB colour = partdraw::Colour(GetColourId(CCS_Shadow));
  SSpriteKey key;
  key.owner = this;
  // Draw uses the same owner, so the variant keeps shadow pictures apart from symbol pictures.
  key.variant = 1;
  key.scale = s;
  key.values[0] = colour;
  // The offsets are stored as raw float bits, so fractional values such as 0.25 and 0.5 remain
  // different keys instead of being cut to whole numbers.
  std::memcpy(&key.values[1], &dx, sizeof dx);
  std::memcpy(&key.values[2], &dy, sizeof dy);
  // The shifted corner serves the bounds only. BuildShapePath gets the plain pin and adds the
  // offset itself, so passing it a shifted pin would move the shadow twice.
  const float X = pin.X + m_rect.X + dx, Y = pin.Y + m_rect.Y + dy;
  const RectF bounds = Scaled(X - 0.3f, Y - 0.3f, m_rect.Width + 0.6f, m_rect.Height + 0.6f, s);
  DrawThroughSprite(g, key, bounds, [&](Gdiplus::Graphics* target) {
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    if (!BuildShapePath(&path, m_shape, s, pin, true)) return;
    Gdiplus::SolidBrush fill{Gdiplus::Color(colour)};
    target->FillPath(&fill, &path);
  });
}
