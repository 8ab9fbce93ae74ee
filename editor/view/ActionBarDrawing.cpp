// The action bar's picture: the tab under the selection frame and the icon of each button, in the
// schematic theme's colours, every size scaled with the grid size.
#include <algorithm>

#include "editor/view/SchematicView.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/gdiplus/classes/Region.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Schematic theme entries of the action bar.
constexpr int kBorder = 9;
constexpr int kFlashBorder = 16;
constexpr int kBackground = 18;
constexpr int kBorderWidth = 19;
constexpr int kIcon = 20;
constexpr int kHoverBackground = 21;
constexpr int kHoverIcon = 22;
constexpr int kActiveBackground = 23;
constexpr int kActiveIcon = 24;

Gdiplus::Color ThemeColour(int id) { return Gdiplus::Color(GetSchematicThemeValue(id).m_argb); }

// Takes dx off the left and right and dy off the top and bottom. Icons derive both from the
// button's width: 40 wide with w / 4 leaves 20.
RectF Inset(const RectF& r, float dx, float dy) { return RectF(r.X + dx, r.Y + dy, r.Width - 2 * dx, r.Height - 2 * dy); }

// Places three letters one by one around the middle of the box, so letters must hold at least
// three characters. A box 35 wide gives a step of 10 and offsets of -10, 0 and 10 from the centre.
void DrawLetters(Gdiplus::Graphics* g, const RectF& box, const char* letters, float size, Gdiplus::ARGB colour) {
  const float step = box.Width / 3.5f;
  const PointF centre(box.X + box.Width / 2.0f, box.Y + box.Height / 2.0f);
  for (int i = 0; i < 3; ++i) {
    const char text[2] = {letters[i], 0};
    DrawTextAtByFamily(g, PointF(centre.X + (i - 1) * step, centre.Y), CString(text), u"Arial", size, 0, colour, 1, 1);
  }
}

}  // namespace

// Builds one outline and uses it three times: filled as the ground, as the clip for the buttons,
// and stroked as the border. The early return on an empty selection is also what allows front() to
// be read further down.
void CSchematicView::DrawActionBar(Gdiplus::Graphics* g, const RectF& frame, int hoveredIndex) const {
  if (!g || m_selection.empty()) return;
  const float gs = GetGridSize();
  const RectF bar = GetActionBarRect(&frame);
  const std::vector<SelectionAction> actions = GetAvailableActions();
  const float right = bar.X + bar.Width, bottom = bar.Y + bar.Height;
  Gdiplus::GraphicsPath outline;
  if (frame.Width >= bar.Width - gs) {
    // A tab that merges into the frame.
    outline.AddLine(bar.X, bar.Y, right - gs, bar.Y);
    // The circle's radius is the bar's height and its centre lies on the bar's bottom line, so the
    // curve runs out past the bar: with gs 10, height 20 and right 100 it goes from x 90 at the
    // top to x 110 at the bottom.
    outline.AddArc(right - gs - bar.Height, bar.Y, 2 * bar.Height, 2 * bar.Height, 270.0f, 90.0f);
  } else {
    outline.AddLine(bar.X, bar.Y, right - 2 * gs, bar.Y);
    // A frame too narrow to carry the tab gets a bar with rounded corners of radius gs on the
    // right. They end at right - gs, one grid unit short of the bar's rectangle.
    outline.AddArc(right - 3 * gs, bar.Y, 2 * gs, 2 * gs, 270.0f, 90.0f);
    outline.AddArc(right - 3 * gs, bottom - 2 * gs, 2 * gs, 2 * gs, 0.0f, 90.0f);
  }
  // The outline runs clockwise, hence right to left here. GDI+ joins successive pieces of a figure
  // with a straight line, so it stays connected when this line is left out for a single button.
  if (actions.size() > 1) outline.AddLine(right - 2 * gs, bottom, bar.X + 2 * gs, bottom);
  outline.AddArc(bar.X, bottom - 2 * gs, 2 * gs, 2 * gs, 90.0f, 90.0f);
  outline.CloseFigure();

  Gdiplus::SolidBrush fill(ThemeColour(kBackground));
  g->FillPath(&fill, &outline);
  // Button backgrounds are plain rectangles and would spill over the rounded corners. The clip
  // found here is put back after the loop, so the border is not cut to the inner half of its
  // width.
  Gdiplus::Region oldClip;
  g->GetClip(&oldClip);
  g->SetClip(&outline, Gdiplus::CombineModeIntersect);
  // The position in the list links an action to its button rectangle and to hoveredIndex, so all
  // three must count in the order of GetAvailableActions. An index outside the list, such as -1,
  // highlights none.
  for (size_t i = 0; i < actions.size(); ++i)
    DrawActionButton(g, actions[i], GetActionButtonRect(static_cast<int>(i), &frame), static_cast<int>(i) == hoveredIndex);
  g->SetClip(&oldClip);
  // The first selected component decides for the whole bar whether it flashes.
  const bool flashing = m_selection.front().highlight;
  Gdiplus::Pen border(ThemeColour(flashing ? kFlashBorder : kBorder),
                      GetSchematicThemeValue(kBorderWidth).m_float * gs);
  g->DrawPath(&border, &outline);
}

void CSchematicView::DrawActionButton(Gdiplus::Graphics* g, int kind, const RectF& box, bool hovered) const {
  if (!g || kind < 0 || kind >= SA_Count) return;
  const float gs = GetGridSize();
  // With several components selected this stays an empty handle, so the states asked of it below
  // are not those of whichever component happens to be first.
  const CInstHandle single = m_selection.size() == 1 ? m_selection.front() : CInstHandle();
  const bool on = (kind == SA_EnableProperty && (single.HasPropertiesPanel() || single.IsProperty())) ||
                  (kind == SA_ToggleFrontPanel && single.HasFrontPanels());
  // A background of 0 has alpha 0 and means that no rectangle is painted. Hovering is tested first
  // and therefore wins over the active colours.
  Gdiplus::Color iconColour = ThemeColour(kIcon), background(0);
  if (hovered) {
    iconColour = ThemeColour(kHoverIcon);
    background = ThemeColour(kHoverBackground);
  } else if (on) {
    iconColour = ThemeColour(kActiveIcon);
    background = ThemeColour(kActiveBackground);
  }
  if (background.GetA() != 0) {
    Gdiplus::SolidBrush brush(background);
    g->FillRectangle(&brush, box);
  }
  const float w = box.Width;
  Gdiplus::Pen pen(iconColour, gs * 0.2f);
  pen.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
  switch (kind) {
    case SA_Delete: {
      const RectF r = Inset(box, w / 4, w / 4);
      g->DrawLine(&pen, r.X, r.Y, r.X + r.Width, r.Y + r.Height);
      g->DrawLine(&pen, r.X + r.Width, r.Y, r.X, r.Y + r.Height);
      break;
    }
    case SA_SetName: {
      const RectF r = Inset(box, w / 3.3f, w / 3.8f);
      // One stroke through four points draws an N: up the left side, down the diagonal, up the
      // right side.
      const PointF n[] = {{r.X, r.Y + r.Height}, {r.X, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X + r.Width, r.Y}};
      g->DrawLines(&pen, n, 4);
      break;
    }
    case SA_MoveIntoModule: {
      const RectF r = Inset(box, w / 3.5f, w / 3.5f);
      const PointF t[] = {{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width / 2, r.Y + r.Height}};
      g->DrawPolygon(&pen, t, 3);
      break;
    }
    case SA_MakeModule: {
      const RectF r = Inset(box, w / 4, w / 3.8f);
      // The corner radius is a quarter of the icon's width: a button 40 wide gives an icon 20 wide
      // and a radius of 5.
      const float radius = r.Width / 2 / 2;
      Gdiplus::GraphicsPath p;
      p.AddArc(r.X, r.Y, 2 * radius, 2 * radius, 180, 90);
      p.AddArc(r.X + r.Width - 2 * radius, r.Y, 2 * radius, 2 * radius, 270, 90);
      p.AddArc(r.X + r.Width - 2 * radius, r.Y + r.Height - 2 * radius, 2 * radius, 2 * radius, 0, 90);
      p.AddArc(r.X, r.Y + r.Height - 2 * radius, 2 * radius, 2 * radius, 90, 90);
      p.CloseFigure();
      g->DrawPath(&pen, &p);
      break;
    }
    case SA_LinkSelected: {
      const RectF r = Inset(box, w / 4, w / 4);
      // The circles are centred on the lower left and upper right corners. The line starts d / 2
      // from each centre on both axes, about 0.7 d away, which leaves a small gap to the circle's
      // edge at 0.5 d.
      const float d = r.Width / 2.2f;
      g->DrawEllipse(&pen, r.X - d / 2, r.Y + r.Height - d / 2, d, d);
      g->DrawEllipse(&pen, r.X + r.Width - d / 2, r.Y - d / 2, d, d);
      g->DrawLine(&pen, r.X + d / 2, r.Y + r.Height - d / 2, r.X + r.Width - d / 2, r.Y + d / 2);
      break;
    }
    case SA_AddToToolbox: {
      const RectF r = Inset(box, w / 5, w / 5);
      g->DrawLine(&pen, r.X + r.Width / 2, r.Y, r.X + r.Width / 2, r.Y + r.Height);
      g->DrawLine(&pen, r.X, r.Y + r.Height / 2, r.X + r.Width, r.Y + r.Height / 2);
      break;
    }
    case SA_EnableProperty: {
      const RectF r = Inset(box, w / 3.2f, w / 3.8f);
      g->DrawLine(&pen, r.X, r.Y, r.X, r.Y + r.Height);
      g->DrawLine(&pen, r.X, r.Y, r.X + 0.75f * r.Width, r.Y);
      g->DrawLine(&pen, r.X, r.Y + r.Height / 2, r.X + 0.75f * r.Width, r.Y + r.Height / 2);
      // The bowl of a P: its circle is centred at 0.75 of the width, so the half circle starts and
      // ends exactly where the two horizontal bars stop.
      g->DrawArc(&pen, r.X + 0.75f * r.Width - r.Width / 4, r.Y, r.Width / 2, r.Height / 2, 270, 180);
      break;
    }
    case SA_ToggleFrontPanel: {
      const RectF r = Inset(box, w / 4, w / 3.8f);
      // The arc runs from 25 to 335 degrees, leaving a gap on the right around the bar that comes
      // from the centre.
      g->DrawArc(&pen, r, 25, 310);
      g->DrawLine(&pen, r.X + r.Width / 2, r.Y + r.Height / 2, r.X + r.Width, r.Y + r.Height / 2);
      break;
    }
    case SA_ToggleMinimize: {
      const RectF r = Inset(box, w / 4, w / 3.8f);
      // A component that can switch its panel shows a box with an arrow to the lower right.
      // Otherwise two boxes overlap, the second shifted by 0.3 so that 0.3 + 0.7 reaches the
      // icon's far corner.
      if (single.CanSwitchPanel()) {
        g->DrawRectangle(&pen, r.X, r.Y, 0.875f * r.Width, 0.6f * r.Height);
        const PointF tip(r.X + r.Width, r.Y + r.Height);
        g->DrawLine(&pen, r.X + r.Width / 2, r.Y + 0.8f * r.Height, tip.X, tip.Y);
        g->DrawLine(&pen, tip.X - r.Width / 4, tip.Y, tip.X, tip.Y);
        g->DrawLine(&pen, tip.X, tip.Y - r.Height / 4, tip.X, tip.Y);
      } else {
        g->DrawRectangle(&pen, r.X, r.Y, 0.7f * r.Width, 0.7f * r.Height);
        g->DrawRectangle(&pen, r.X + 0.3f * r.Width, r.Y + 0.3f * r.Height, 0.7f * r.Width, 0.7f * r.Height);
      }
      break;
    }
    case SA_ToggleShowInParent: {
      const RectF r = Inset(box, w / 5, w / 3);
      Gdiplus::Pen thin(iconColour, gs * 0.1f);
      g->DrawEllipse(&thin, r);
      const float pupil = r.Height / 2;
      g->DrawEllipse(&thin, r.X + r.Width / 2 - pupil / 2, r.Y + r.Height / 2 - pupil / 2, pupil, pupil);
      // The eye is struck through while the selection does not show in its parent.
      if (!SelectionShowsInParent()) {
        Gdiplus::Pen slash(iconColour, gs * 0.125f);
        g->DrawLine(&slash, r.X, r.Y + r.Height, r.X + r.Width, r.Y);
      }
      break;
    }
    case SA_ToggleEditPanel: {
      const RectF r = Inset(box, w / 4, w / 4);
      const float bodyHeight = 0.6f * r.Height;
      g->DrawRectangle(&pen, r.X, r.Y + r.Height - bodyHeight, r.Width, bodyHeight);
      const float shackle = r.Width * 0.6f;
      // Locked draws a full half circle over the body. Unlocked shifts it right by a quarter of
      // the width and stops after 140 degrees, so its right end hangs open.
      if (SelectionHasLockedPanel())
        g->DrawArc(&pen, r.X + (r.Width - shackle) / 2, r.Y, shackle, shackle, 180, 180);
      else
        g->DrawArc(&pen, r.X + (r.Width - shackle) / 2 + r.Width / 4, r.Y, shackle, shackle, 180, 140);
      break;
    }
    case SA_CreateVst:
      DrawLetters(g, box, "VST", gs * 1.1f, iconColour.GetValue());
      break;
    case SA_CreateStandalone:
      DrawLetters(g, box, "EXE", gs * 1.1f, iconColour.GetValue());
      break;
    case SA_FocusMode: {
      const RectF r = Inset(box, w / 4.5f, w / 4.5f);
      const float d = 0.7f * r.Width;
      g->DrawEllipse(&pen, r.X, r.Y, d, d);
      // The handle begins on the lens's edge: centre and radius are both 0.35 of the width, and at
      // 45 degrees the edge lies at 0.35 + 0.25, about 0.6.
      g->DrawLine(&pen, r.X + 0.6f * r.Width, r.Y + 0.6f * r.Height, r.X + 0.95f * r.Width, r.Y + 0.95f * r.Height);
      break;
    }
    default:
      break;
  }
}
