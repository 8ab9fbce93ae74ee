// The overlay of the front-panel item editor: the veil around a sub-module's panel, the item
// outlines and group frames, the selection frame, the position readout, the panel's edge bands
// with their grips and the marks of items outside it, and the edge-alignment buttons of a single
// selected item. Sizes scale with the grid size; colours and widths come from the schematic theme.
#include <cmath>
#include <memory>

#include "editor/guiedit/GuiEditor.h"
#include "engine/modules/InstCustom.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "plugin/base/AppSettings.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Schematic theme entries.
enum : int {
  // The numbers select entries of the schematic theme, so they have to agree with its table. The
  // Color entries are read through GeColour and the Float entries, which are pen widths in grid
  // units, through GeFloat.
  kGeColorEdgeSnapped = 64,
  kGeColorEdgeMoved = 65,
  kGeColorEdgeItemOutOfBound = 66,
  kGeColorEdgeHandle = 67,
  kGeColorFocusGrayOut = 68,
  kGeFloatItemGroup = 69,
  kGeColorItemGroup = 70,
  kGeFloatUnselected = 71,
  kGeColorUnselected = 72,
  // Shared by the outlines of several selected items and by the outline and corner arcs of a
  // single one.
  kGeFloatSelected = 73,
  kGeColorSelected = 74,
  kGeColorSingleSelected = 75,
  kGeColorSingleSelectedCorner = 76,
  kGeFloatSelectionRect = 77,
  kGeColorSelectionRect = 78,
  kGeColorAlignBackground = 79,
  kGeColorAlignIcon = 80,
  kGeColorAlignActiveBackground = 81,
  kGeColorAlignActiveIcon = 82,
  kGeColorItemCoords = 83,
  kGeColorItemCoordsOutline = 84,
};

// GeColour and GeFloat read different members of the same kind of theme value, so the entry passed
// must be of the matching kind.
uint32_t GeColour(int id) { return GetSchematicThemeValue(id).m_argb; }
float GeFloat(int id) { return GetSchematicThemeValue(id).m_float; }

// Moves every side out by d, so width and height grow by twice that amount.
RectF GeGrown(const RectF& r, float d) {
  RectF g = r;
  g.Inflate(d, d);
  return g;
}

bool GeOverlaps(const RectF& a, const RectF& b) { return a.IntersectsWith(b); }

// Half away from zero, to two decimals.
double GeRoundTwo(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

// --- Readout -------------------------------------------------------------------------------------

RectF CGuiEditor::ReadoutRect(float scale) const {
  if (m_selection.empty()) return RectF();
  const RectF S = SelectionBounds(scale);
  const float h = 1.4f * scale;
  // The readout stands half a grid unit above the selection if its height fits there, otherwise
  // below. At scale 10 the height is 14: a selection at Y 20 puts it at 1, while one at Y 10 with
  // height 30 puts it at 45.
  const float y = S.Y >= h ? S.Y - h - 0.5f * scale : S.Y + S.Height + 0.5f * scale;
  return RectF(S.X, y, 20.0f * scale, h);
}

CString CGuiEditor::ReadoutText(float scale) const {
  if (m_selection.empty() || !(scale > 0)) return CString();
  std::string text;
  for (size_t i = 0; i < m_selection.size(); ++i) {
    const CString label = m_selection[i].GetLabel();
    // Items without a label add no name, but they still count towards the bounds whose corner is
    // shown.
    if (label.IsEmpty()) continue;
    text += label.GetString();
    text += i + 1 < m_selection.size() ? ", " : " ";
  }
  const RectF S = SelectionBounds(scale);
  // The position is the top left corner of the whole selection within the edited panel,
  // independent of the zoom. The pixel form counts 8 pixels per grid unit: 25 panel pixels at
  // scale 10 read as 2.5 sqr or 20 pxl.
  if (CAppSettings::Instance().m_showMeasurementsInPixels)
    text += FormatCLocale("(%.6g,%.6g) pxl", GeRoundTwo(S.X * 8.0 / scale), GeRoundTwo(S.Y * 8.0 / scale));
  else
    text += FormatCLocale("(%.6g,%.6g) sqr", GeRoundTwo(S.X / scale), GeRoundTwo(S.Y / scale));
  return CString(text.c_str());
}

void CGuiEditor::DrawReadout(Gdiplus::Graphics* g, float scale) const {
  if (m_selection.empty()) return;
  CGraphicsQualityScope quality(g, true);
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kReadoutFontRole, 1.2f * scale));
  // Without a font the readout is left out, and HitReadout likewise answers false.
  if (!font) return;
  const RectF box = ReadoutRect(scale);
  const CString text = ReadoutText(scale);
  // A one-pixel outline all round keeps the text readable on any panel.
  const PointF shifts[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  // The four shifted copies go first, so that the text painted last covers their middle and only
  // the rim remains visible.
  for (const PointF& d : shifts)
    DrawTextInRect(g, RectF(box.X + d.X, box.Y + d.Y, box.Width, box.Height), text, font.get(),
                   GeColour(kGeColorItemCoordsOutline), 0, 0, false);
  DrawTextInRect(g, box, text, font.get(), GeColour(kGeColorItemCoords), 0, 0, false);
}

// --- Items, groups and the selection frame --------------------------------------------------------

void CGuiEditor::DrawItems(Gdiplus::Graphics* g, float scale) const {
  const float s = scale;
  // Group frames are painted before the items, so the item outlines lie over them.
  for (const SGuiItemGroup& group : m_groups) {
    if (!group.IsGroup()) continue;
    Gdiplus::Pen pen(GeColour(kGeColorItemGroup), GeFloat(kGeFloatItemGroup) * s);
    pen.SetDashStyle(Gdiplus::DashStyleDot);
    DrawRoundRect(g, &pen, ScaleRectF(group.GetBounds(), s, true), s);
  }
  const bool single = m_selection.size() == 1;
  for (const SGuiItemRef& item : m_items) {
    if (!item.panel) continue;
    const RectF a = ScaleRectF(item.GetArea(), s, true);
    if (!IsSelected(item)) {
      Gdiplus::Pen pen(GeColour(kGeColorUnselected), GeFloat(kGeFloatUnselected) * s);
      pen.SetDashStyle(Gdiplus::DashStyleDash);
      DrawRoundRect(g, &pen, a, s);
    } else if (!single) {
      Gdiplus::Pen pen(GeColour(kGeColorSelected), GeFloat(kGeFloatSelected) * s);
      DrawRoundRect(g, &pen, a, s);
    } else {
      {
        // The outline leaves room for the alignment buttons.
        Gdiplus::Region buttons;
        // A new Region covers the infinite plane. Without emptying it the union would stay
        // infinite, and excluding it would hide the whole outline.
        buttons.MakeEmpty();
        // Grown by a quarter unit to match the discs that DrawAlignButtons fills.
        for (const SAlignButton& button : AlignButtons(s)) buttons.Union(GeGrown(button.square, s / 4));
        CClipScope aside(g, &buttons, Gdiplus::CombineModeExclude);
        Gdiplus::Pen pen(GeColour(kGeColorSingleSelected), GeFloat(kGeFloatSelected) * s);
        DrawRoundRect(g, &pen, a, s);
      }
      // The corner arcs are drawn after the inner block has ended, so the cut-out for the buttons
      // does not apply to them.
      Gdiplus::Pen corner(GeColour(kGeColorSingleSelectedCorner), GeFloat(kGeFloatSelected) * s);
      // GDI+ measures angles clockwise from the positive X axis, so 180 to 270 degrees is the top
      // left quarter. The four arcs have a diameter of one grid unit and mark the corners that
      // HitSelectionCorner tests.
      g->DrawArc(&corner, RectF(a.X, a.Y, s, s), 180.0f, 90.0f);
      g->DrawArc(&corner, RectF(a.GetRight() - s, a.Y, s, s), 270.0f, 90.0f);
      g->DrawArc(&corner, RectF(a.GetRight() - s, a.GetBottom() - s, s, s), 0.0f, 90.0f);
      g->DrawArc(&corner, RectF(a.X, a.GetBottom() - s, s, s), 90.0f, 90.0f);
    }
  }
  // A frame round the whole selection is needed only for two or more items; for a single one it
  // would coincide with the item's own outline.
  if (m_selection.size() >= 2) {
    Gdiplus::Pen pen(GeColour(kGeColorSelectionRect), GeFloat(kGeFloatSelectionRect) * s);
    pen.SetDashStyle(Gdiplus::DashStyleDash);
    DrawRoundRect(g, &pen, SelectionBounds(s), s);
  }
}

// --- Edge bands, out-of-bound marks and grips ------------------------------------------------------

void CGuiEditor::DrawEdgeBands(Gdiplus::Graphics* g, float scale) const {
  CInstCustom* edited = m_edited.inst && m_edited.inst->IsModule() ? static_cast<CInstCustom*>(m_edited.inst) : nullptr;
  if (!edited) return;
  CCrispGraphicsScope crisp(g, false);
  const RectF R = PanelRect(scale);
  const float b = GeFloat(kThemeEdgeWidth) * scale;
  const float x = R.X, y = R.Y, w = R.Width, h = R.Height;
  const struct {
    int edge;
    RectF band;
  } bands[] = {{1, RectF(x - b, y - b, b, h + 2 * b)},
               {2, RectF(x - b, y - b, w + 2 * b, b)},
               {4, RectF(x + w, y - b, b, h + 2 * b)},
               {8, RectF(x - b, y + h, w + 2 * b, b)}};
  Gdiplus::Region snapped, moved;
  // Both regions must be emptied before the unions, as a new Region is infinite.
  snapped.MakeEmpty();
  moved.MakeEmpty();
  // The edge numbers 1, 2, 4 and 8 double as the panel's flag bits; a band whose flag is set goes
  // to the snapped colour.
  for (const auto& band : bands) (edited->TestPanelFlags(static_cast<uint8_t>(band.edge)) ? snapped : moved).Union(band.band);
  // Neighbouring bands overlap in the corners. Taking the moved region out of the snapped one
  // paints each corner once: with left set and top not set, their shared corner gets the moved
  // colour.
  snapped.Combine(&moved, Gdiplus::CombineModeExclude);
  Gdiplus::SolidBrush snappedBrush(GeColour(kGeColorEdgeSnapped)), movedBrush(GeColour(kGeColorEdgeMoved));
  g->FillRegion(&snappedBrush, &snapped);
  g->FillRegion(&movedBrush, &moved);

  // Items wholly outside the panel are marked in the band on their side, alongside them.
  const RectF G = GeGrown(R, b);
  Gdiplus::Region marks;
  marks.MakeEmpty();
  bool anyMark = false;
  for (const SGuiItemRef& item : m_items) {
    if (!item.panel) continue;
    const RectF A = ScaleRectF(item.GetArea(), scale, true);
    // An item that reaches even partly into the panel gets no mark.
    if (GeOverlaps(A, R)) continue;
    const bool left = A.GetRight() <= R.X, right = R.GetRight() <= A.X;
    const bool above = A.GetBottom() <= R.Y, below = R.GetBottom() <= A.Y;
    // The two tests are independent, so an item lying diagonally off a corner is marked in both
    // bands.
    if (left || right) {
      // The clamping keeps a mark at least one band width long, even for an item far past the end.
      // With the bands spanning -4 to 54 and a width of 4, an item at the right from Y 80 to 90 is
      // marked from 50 to 54.
      const float y0 = std::min(std::max(G.Y, A.Y), G.GetBottom() - b);
      const float y1 = std::max(G.Y + b, std::min(G.GetBottom(), A.GetBottom()));
      marks.Union(RectF(left ? G.X : G.GetRight() - b, y0, b, y1 - y0));
      anyMark = true;
    }
    if (above || below) {
      const float x0 = std::min(std::max(G.X, A.X), G.GetRight() - b);
      const float x1 = std::max(G.X + b, std::min(G.GetRight(), A.GetRight()));
      marks.Union(RectF(x0, above ? G.Y : G.GetBottom() - b, x1 - x0, b));
      anyMark = true;
    }
  }
  if (anyMark) {
    Gdiplus::SolidBrush markBrush(GeColour(kGeColorEdgeItemOutOfBound));
    g->FillRegion(&markBrush, &marks);
  }

  // Grips across the middle of each band.
  Gdiplus::Region ring(G);
  // Leaves just the frame between the panel and the outer rim of the bands. Clipped to it, each
  // line drawn across the whole panel shows as a grip in two opposite bands.
  ring.Exclude(R);
  CClipScope clip(g, &ring, Gdiplus::CombineModeIntersect);
  Gdiplus::Pen grip(GeColour(kGeColorEdgeHandle), b / 2);
  const float cx = R.X + R.Width / 2, cy = R.Y + R.Height / 2;
  // The odd factors place lines half a band thick with equal gaps, symmetric about the middle: for
  // a band of 4 they lie at -6, -2, 2 and 6.
  for (int k : {-3, -1, 1, 3}) {
    g->DrawLine(&grip, G.X, cy + b / 2 * k, G.GetRight(), cy + b / 2 * k);
    g->DrawLine(&grip, cx + b / 2 * k, G.Y, cx + b / 2 * k, G.GetBottom());
  }
}

// --- Alignment buttons ----------------------------------------------------------------------------

void CGuiEditor::DrawAlignButtons(Gdiplus::Graphics* g, float scale, const PointF& origin) const {
  const std::vector<SAlignButton> buttons = AlignButtons(scale);
  if (buttons.empty()) return;
  RectF box = m_shown.GetScaledRect(scale);
  // The graphics are already shifted to the panel's corner, so the box is brought from window
  // pixels into panel pixels before clipping.
  box.Offset(-origin.X, -origin.Y);
  CClipScope clip(g, box, Gdiplus::CombineModeIntersect);
  // AlignButtons answers buttons only for exactly one selected item, so front() is valid once the
  // list is known not to be empty.
  const SGuiItemRef& item = m_selection.front();
  for (const SAlignButton& button : buttons) {
    const bool on = item.GetEdgeAlignment(button.edge);
    Gdiplus::SolidBrush background(GeColour(on ? kGeColorAlignActiveBackground : kGeColorAlignBackground));
    // The disc extends a quarter unit beyond the button's square on each side, while the hit test
    // uses the square alone.
    g->FillEllipse(&background, GeGrown(button.square, scale / 4));
    Gdiplus::SolidBrush icon(GeColour(on ? kGeColorAlignActiveIcon : kGeColorAlignIcon));
    const bool sideways = button.edge == 1 || button.edge == 4;
    // The arrow depends on the axis and the state, not on which of the two opposite edges it is:
    // right or down when aligned, left or up when not.
    const int direction = sideways ? (on ? ArrowRight : ArrowLeft) : (on ? ArrowDown : ArrowUp);
    FillArrow(g, &icon, button.square, direction, 0.65f, 0.35f);
  }
}

// --- The overlay ----------------------------------------------------------------------------------

void CGuiEditor::Draw(Gdiplus::Graphics* g, float scale, const PointF& viewOrigin) const {
  if (!g || m_hidden || !m_edited.inst || !m_edited.inst->IsModule() || !(scale > 0)) return;
  CGraphicsQualityScope quality(g, false);
  const PointF origin = PanelOrigin(scale);
  // After this shift everything is drawn in panel pixels, with (0,0) at the edited panel's corner.
  const PointF shift = origin - viewOrigin;
  g->TranslateTransform(shift.X, shift.Y);
  const RectF R = PanelRect(scale);

  if (!(m_edited == m_shown)) {
    // The shown panel is veiled around the edited sub-panel.
    const PointF path = PathOffset(scale);
    const RectF shownPanel = m_shown.GetPanelRect(scale);
    Gdiplus::GraphicsPath focus;
    AddRoundRectPath(&focus, R, scale, false);
    // Cuts the edited panel's rounded shape out, so that the veil leaves it clear.
    CClipScope outside(g, &focus, Gdiplus::CombineModeExclude);
    Gdiplus::SolidBrush veil(GeColour(kGeColorFocusGrayOut));
    // The outer panel begins before the origin by the path's offset: with a sub-panel at (40,8)
    // the veil starts at (-40,-8).
    g->FillRectangle(&veil, RectF(-path.X, -path.Y, shownPanel.Width, shownPanel.Height));
  }
  {
    // Items and readout are cut off at the panel's edge; the marks in the edge bands stand for
    // items lying wholly outside. The block ends the clip before the bands, which lie outside this
    // rectangle, are painted.
    CClipScope inside(g, R, Gdiplus::CombineModeIntersect);
    DrawItems(g, scale);
    DrawReadout(g, scale);
  }
  // The same condition as in HitPanelEdge, so bands are visible exactly where they can be grabbed.
  if (m_edited == m_shown) DrawEdgeBands(g, scale);
  // Painted last and outside the panel clip, since a button on an item at the panel's edge extends
  // over the bands.
  DrawAlignButtons(g, scale, origin);
  // The shift is undone by hand, not by a scope, so a return added between the two calls would
  // leave the caller's graphics displaced.
  g->TranslateTransform(-shift.X, -shift.Y);
}
