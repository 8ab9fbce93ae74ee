// Drawing of the shown module: the background with its cached grid tile, the contents, and the
// selection with everything drawn around it (frame, outline, resize grip, copy count, long labels,
// action bar, the badges of the copy reached by stepping and of the followed wireless partner).
// Rectangles are client pixels unless said otherwise; sizes scale with the grid size g.
#include "editor/view/SchematicDrawing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/guiedit/GuiEditor.h"
#include "editor/handle/LinkHandle.h"
#include "editor/view/SchematicView.h"
#include "engine/component/ConnectorBase.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/component/Inst.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::GraphicsPath;
using Gdiplus::Pen;
using Gdiplus::PointF;
using Gdiplus::RectF;
using Gdiplus::SolidBrush;

namespace {

// Schematic theme entries.
enum : int {
  kColorBackground = 1,
  kColorGridBackground = 2,
  kColorGridMajor = 3,
  kColorGridMinor = 4,
  kColorGridEnd = 5,
  kColorSelectionBackground = 8,
  kColorSelectionBorder = 9,
  kColorResizeHandle = 10,
  kColorSelectionAreaBorder = 11,
  kFloatSelection = 12,
  kFloatResizeHandle = 13,
  kFloatSelectionArea = 14,
  kColorFlashBackground = 15,
  kColorFlashBorder = 16,
  kColorFlashResizeHandle = 17,
  kColorGreyOutPrimitive = 25,
  kColorFollowBackground = 26,
  kColorFollowBorder = 27,
  kColorFollowCaptionBackground = 28,
  kColorFollowCaptionBorder = 29,
  kColorFollowCaptionText = 30,
  kFloatFollowBorder = 31,
  kFloatFollowCaptionBorder = 32,
  kColorSyncBackground = 33,
  kColorSyncBorder = 34,
  kColorSyncCaptionBackground = 35,
  kColorSyncCaptionBorder = 36,
  kColorSyncCaptionText = 37,
  kFloatSyncBorder = 38,
  kFloatSyncCaptionBorder = 39,
  kColorSyncErrorBackground = 40,
  kColorSyncErrorBorder = 41,
  kColorSyncErrorCaptionBackground = 42,
  kColorSyncErrorCaptionBorder = 43,
  kColorSyncErrorCaptionText = 44,
  kFloatSyncErrorBorder = 45,
  kFloatSyncErrorCaptionBorder = 46,
  kColorSyncErrorMessage = 47,
  kColorLongLabelBackground1 = 48,
  kColorLongLabelBackground2 = 49,
  kFloatLongLabelBorder = 50,
  kColorLongLabelBorder = 51,
  kColorLongLabelText = 52,
  kColorModuleSyncCount = 122,
};

// Font roles.
constexpr int kFontLongLabel = 9;
constexpr int kFontSyncCount = 14;
constexpr int kFontFollowCaption = 16;
constexpr int kFontSyncCaption = 17;
constexpr int kFontSyncMessage = 18;

constexpr float kExtent = 1024.0f;    // grid units of a module's editable area

uint32_t Colour(int id) { return GetSchematicThemeValue(id).m_argb; }
float Float(int id) { return GetSchematicThemeValue(id).m_float; }

RectF Moved(const RectF& r, float dx, float dy) { return RectF(r.X + dx, r.Y + dy, r.Width, r.Height); }
float Right(const RectF& r) { return r.X + r.Width; }
float Bottom(const RectF& r) { return r.Y + r.Height; }
// The comparisons are strict, so rectangles that merely touch do not overlap: 0 to 10 and 10 to 20
// give false.
bool Overlaps(const RectF& a, const RectF& b) {
  return a.X < Right(b) && b.X < Right(a) && a.Y < Bottom(b) && b.Y < Bottom(a);
}

// IsModule is what justifies the static cast. Null and primitives both give null, so callers can
// use the result as the test for a module.
CInstCustom* AsModule(CInst* inst) {
  return inst && inst->IsModule() ? static_cast<CInstCustom*>(inst) : nullptr;
}

// Looking through the inputs is enough, because a link from a component to itself also ends at one
// of its inputs. Links without a source are passed over.
bool HasLinkToItself(const CInstHandle& h) {
  if (h.IsEmpty()) return false;
  for (CConnectorIn* in : h.inst->GetInputs())
    for (CLink* link : in->GetLinks())
      if (link->GetSource() && link->GetSource()->GetOwner() == h.inst) return true;
  return false;
}

// The text a connector's long label shows: after the first two-character "\n" marker, else all.
CString LongLabelShown(const CString& name) {
  // The marker is a backslash followed by the letter n, not a line break. Skipping both characters
  // turns Gain\nInput level into Input level, and a marker at the very end leaves an empty text.
  const std::string s = name.GetString();
  const size_t at = s.find("\\n");
  return CString(at == std::string::npos ? s.c_str() : s.c_str() + at + 2);
}

// The caller owns the font through the pointer. It is null when none could be made, and the
// callers then leave out their text but keep what they have drawn.
std::unique_ptr<Gdiplus::Font> ThemeFont(int role, float size) {
  return std::unique_ptr<Gdiplus::Font>(CreateThemeFont(role, size));
}

// Where a badge stands and whether it carries a caption.
struct BadgeTarget {
  CInst* inst = nullptr;
  bool caption = false;
};

// The followed component's badge: around the current partner (or the module of a partner that is
// a module's wireless output to its parent) with a caption, else around the source without one.
BadgeTarget FollowTarget(const SWirelessFollowState& follow, CInstCustom* shown) {
  if (!follow.current || !shown) return {};
  // Covers a partner one level deeper than the shown module: its parent is a module standing
  // directly in shown, so the badge goes around that parent, which is visible here.
  auto grandParentShows = [&](CInst* inst) {
    return CInstHandle(inst).IsUpWirelessOutput() && inst->GetParent() && inst->GetParent()->GetParent() == shown;
  };
  // The partner is tried before the source, and for each a direct place in the shown module before
  // the one a level deeper. If nothing matches, the result holds a null component and no badge is
  // drawn.
  CInst* partner = follow.current;
  if (partner->GetParent() == shown) return {partner, true};
  if (grandParentShows(partner)) return {partner->GetParent(), true};
  if (CInst* source = follow.source) {
    if (source->GetParent() == shown) return {source, false};
    if (grandParentShows(source)) return {source->GetParent(), false};
  }
  return {};
}

// The disc of a badge around a client rectangle: centre and radius.
void BadgeDisc(const RectF& m, float gs, PointF& centre, float& radius) {
  centre = PointF(m.X + m.Width / 2, m.Y + m.Height / 2);
  // Half the longer side plus five grid units: a component of 100 by 60 pixels at gs 10 gives a
  // radius of 50 + 50 = 100.
  radius = std::max(m.Width, m.Height) / 2 + 5 * gs;
}

struct BadgeStyle {
  int background, border, borderWidth, captionBackground, captionBorder, captionBorderWidth, captionText, font;
};

// A disc around m with a caption box at its bottom.
void PaintBadge(Gdiplus::Graphics* g, const RectF& m, float gs, const BadgeStyle& style, const CString* caption) {
  PointF c;
  float radius = 0;
  BadgeDisc(m, gs, c, radius);
  const RectF disc(c.X - radius, c.Y - radius, 2 * radius, 2 * radius);
  SolidBrush fill(Colour(style.background));
  g->FillEllipse(&fill, disc);
  const float borderWidth = Float(style.borderWidth) * gs;
  Pen border(Colour(style.border), borderWidth);
  g->DrawEllipse(&border, disc);
  if (!caption) return;
  auto font = ThemeFont(style.font, gs * 1.1f);
  if (!font) return;
  // The large width limit keeps the caption on one line, so the box can be sized from the text: at
  // gs 10 a text of 60 by 12 gives a box of 80 by 17.
  const RectF t = MeasureText(g, *caption, font.get(), 10000.0f);
  const float w = t.Width + 2 * gs, h = t.Height + gs / 2;
  // The box's lower edge lies one border width below the disc, so the caption sits over the disc's
  // outline instead of hanging beneath it.
  const RectF box(c.X - w / 2, Bottom(disc) + borderWidth - h, w, h);
  SolidBrush boxFill(Colour(style.captionBackground));
  FillRoundRect(g, &boxFill, box, h);
  Pen boxBorder(Colour(style.captionBorder), Float(style.captionBorderWidth) * gs);
  DrawRoundRect(g, &boxBorder, box, h);
  DrawTextInRect(g, Moved(box, 0, gs / 8), *caption, font.get(), Colour(style.captionText), 1, 1, false);
}

constexpr float kMaxGridTile = 2048.0f;  // pixels on a side

// Grid lines straight into r: every cell a line one pixel wide, every fifth in the major colour,
// at schematic multiples of the grid size moved by the scroll.
void FillGridLines(Gdiplus::Graphics* g, const RectF& r, const PointF& scroll, float gs, uint32_t major,
                   uint32_t minor) {
  SolidBrush majorBrush(major), minorBrush(minor);
  // Major lines go in the second pass so that they run unbroken over the minor ones where they
  // cross.
  for (bool majors : {false, true})
    for (int axis = 0; axis < 2; ++axis) {
      const float s = axis == 0 ? scroll.X : scroll.Y;
      const float from = axis == 0 ? r.X : r.Y, to = axis == 0 ? Right(r) : Bottom(r);
      // Counting starts at the cell that contains the region's near edge: with gs 300, scroll 700
      // and from 0, k starts at 2 (position -100) and goes on with 3 (position 200). As k numbers
      // schematic cells, a major line stays major while scrolling.
      for (double k = std::floor((from + s) / gs); k * gs - s < to; k += 1) {
        if ((std::fmod(std::fabs(k), 5.0) == 0) != majors) continue;
        const float at = std::floor(static_cast<float>(k * gs - s));
        const SolidBrush* brush = majors ? &majorBrush : &minorBrush;
        if (axis == 0)
          g->FillRectangle(brush, at, r.Y, 1.0f, r.Height);
        else
          g->FillRectangle(brush, r.X, at, r.Width, 1.0f);
      }
    }
}

}  // namespace

// --- Contents ------------------------------------------------------------------------------------

void CSchematicView::DrawContentsOf(Gdiplus::Graphics* g, const RectF* clip, const std::vector<CInst*>& only,
                                    const std::vector<CInst*>& except, bool skipLinksOfExcepted,
                                    bool panelsAsConnectors, bool linksOnTop, bool noLinks) {
  // Without an engine or a shown module nothing is drawn, so callers need no check of their own.
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!shown) return;
  PointF s;
  GetScroll(s);
  shown->DrawContents(g, s, GetGridSize(), only, except, skipLinksOfExcepted, clip, panelsAsConnectors, linksOnTop,
                      noLinks);
}

namespace {

// Keeps the order and length of the list; an empty handle gives a null entry.
std::vector<CInst*> InstsOf(const HandleList& handles) {
  std::vector<CInst*> out;
  out.reserve(handles.size());
  for (const CInstHandle& h : handles) out.push_back(h.inst);
  return out;
}

}  // namespace

// --- Entry points --------------------------------------------------------------------------------

bool CSchematicView::BeginRegion(Gdiplus::Graphics* g, const RectF& r, PointF* scroll, RectF* clip) {
  // Scroll and background come first because the other Draw...Region methods paint over them. The
  // clip is the same region in schematic pixels: at scroll (100, 50) a region at (10, 10) becomes
  // one at (110, 60).
  GetScroll(*scroll);
  DrawBackground(g, r, *scroll);
  *clip = Moved(r, scroll->X, scroll->Y);
  // False means there is no module to draw; the background has been painted by then, so the region
  // does not keep stale pixels.
  return m_pSynth && m_pSynth->GetCurrentModule();
}

void CSchematicView::DrawShownModule(Gdiplus::Graphics* g, const RectF& r) {
  PointF s;
  RectF clip;
  if (!BeginRegion(g, r, &s, &clip)) return;
  CGraphicsQualityScope quality(g, false);
  const bool linksOnTop = EngineSettings().GetLinksOnTop();
  if (IsEditorRunMode()) {
    // The selection is left out together with its links and no overlays follow, so selected
    // components do not appear in this picture.
    DrawContentsOf(g, &clip, {}, InstsOf(m_selection), true, false, linksOnTop, false);
    return;
  }
  // Outside the editor only the module under the scroll point shows.
  const float gs = GetGridSize();
  CInst* under = nullptr;
  // The scroll point is the window's upper left corner in schematic pixels, the same units as the
  // scaled rectangle.
  auto hits = [&](CInst* inst) { return inst && inst->IsModule() && CInstHandle(inst).GetScaledRect(gs).Contains(s); };
  // Selected modules are tried before the module's children. Both lists are walked from the back,
  // so where several modules contain the point, the last in the list wins.
  for (auto it = m_selection.rbegin(); it != m_selection.rend() && !under; ++it)
    if (hits(it->inst)) under = it->inst;
  const auto& children = m_pSynth->GetCurrentModule()->GetContents()->GetChildren();
  for (auto it = children.rbegin(); it != children.rend() && !under; ++it)
    if (hits(*it)) under = *it;
  if (under) DrawContentsOf(g, &clip, {under}, {}, true, false, linksOnTop, false);
}

void CSchematicView::DrawSchematicRegion(Gdiplus::Graphics* g, const RectF& r, bool longLabels) {
  PointF s;
  RectF clip;
  if (!BeginRegion(g, r, &s, &clip)) return;
  {
    CGraphicsQualityScope quality(g, false);
    // Selected components are left out because DrawOverlays draws them later, between and above
    // their selection fill.
    DrawContentsOf(g, &clip, {}, InstsOf(m_selection), false, false, EngineSettings().GetLinksOnTop(), false);
  }
  DrawOverlays(g, r, false, false, longLabels);
}

void CSchematicView::DrawComponentRegion(Gdiplus::Graphics* g, const RectF& r, CInst* component) {
  PointF s;
  RectF clip;
  if (!BeginRegion(g, r, &s, &clip)) return;
  // A selected component is skipped for the same reason as in DrawSchematicRegion: DrawOverlays
  // draws it, and drawing it here too would show it twice over.
  if (component && !IsSelected(CInstHandle(component))) {
    CGraphicsQualityScope quality(g, false);
    DrawContentsOf(g, &clip, {component}, {}, false, false, EngineSettings().GetLinksOnTop(), false);
  }
  DrawOverlays(g, r, false, false, true);
}

void CSchematicView::DrawPlainRegion(Gdiplus::Graphics* g, const RectF& r) {
  PointF s;
  RectF clip;
  if (!BeginRegion(g, r, &s, &clip)) return;
  CGraphicsQualityScope quality(g, false);
  // Nothing is excepted and no overlays follow, so selected components look like all the others.
  DrawContentsOf(g, &clip, {}, {}, false, false, EngineSettings().GetLinksOnTop(), false);
}

void CSchematicView::DrawComponents(Gdiplus::Graphics* g, std::vector<CInstHandle> handles) {
  if (handles.empty() || !m_pSynth) return;
  // No clip and no background: the components are drawn whole onto whatever the graphics already
  // holds.
  DrawContentsOf(g, nullptr, InstsOf(handles), {}, true, false, EngineSettings().GetLinksOnTop(), false);
}

// --- Background ----------------------------------------------------------------------------------

void CSchematicView::DrawBackground(Gdiplus::Graphics* g, const RectF& r, const PointF& scroll) {
  // Outside the editor there is no grid, just the engine's background colour, or opaque white
  // without an engine.
  if (!IsEditorRunMode()) {
    SolidBrush fill(m_pSynth ? static_cast<Gdiplus::ARGB>(m_pSynth->GetBackgroundColor()) : 0xFFFFFFFFu);
    g->FillRectangle(&fill, r);
    return;
  }
  const float gs = m_pSynth ? GetGridSize() : 8.0f;
  const float side = kExtent * gs;
  // The editable area in client pixels; its origin moves against the scroll. At gs 8 it is 1024 *
  // 8 = 8192 pixels on a side.
  const RectF extent(-scroll.X, -scroll.Y, side, side);
  const bool nearEdge = Right(r) > Right(extent) - 2 * gs || Bottom(r) > Bottom(extent) - 2 * gs;
  if (nearEdge) {
    SolidBrush outside(Colour(kColorBackground));
    g->FillRectangle(&outside, r);
  }
  RectF inside;
  if (IntersectRectF(inside, r, extent)) {
    // The ground must be painted before the grid, because the grid tile is transparent between its
    // lines.
    SolidBrush ground(Colour(kColorGridBackground));
    g->FillRectangle(&ground, inside);
    FillGrid(g, inside, scroll);
  }
  if (nearEdge) {
    // The rectangle is q larger on each side and an inset pen paints inwards from it, so the band
    // ends exactly at the area's edge. At gs 10 it is 19 pixels wide and covers none of the grid.
    const float q = 1.5f * gs + 4;
    Pen border(Colour(kColorGridEnd), q);
    border.SetAlignment(Gdiplus::PenAlignmentInset);
    g->DrawRectangle(&border, RectF(extent.X - q, extent.Y - q, side + 2 * q, side + 2 * q));
  }
}

void CSchematicView::FillGrid(Gdiplus::Graphics* g, const RectF& r, const PointF& scroll) {
  const float gs = m_pSynth ? GetGridSize() : 8.0f;
  // Written as a negated comparison so that a NaN grid size is caught as well as zero and negative
  // ones.
  if (!(gs > 0) || !std::isfinite(gs)) return;
  const uint32_t major = Colour(kColorGridMajor), minor = Colour(kColorGridMinor);
  // A tile holds ten cells, so with a limit of 2048 pixels any grid size above 204.8 takes the
  // direct way.
  if (gs * 10 > kMaxGridTile) {
    // A zoom read from a schematic may be far beyond what a tile can hold: the few lines that
    // fall into r are drawn one by one instead.
    FillGridLines(g, r, scroll, gs, major, minor);
    return;
  }
  SGridTile& tile = m_gridTile;
  // The tile depends on the grid size and both line colours, so a change of zoom or theme rebuilds
  // it; otherwise it is reused for each region.
  if (!tile.bitmap || tile.gridSize != gs || tile.majorColour != major || tile.minorColour != minor) {
    const int side = std::max(1, static_cast<int>(std::lround(gs * 10)));
    auto bitmap = std::make_shared<Gdiplus::Bitmap>(side, side, Gdiplus::PixelFormat32bppPARGB);
    {
      Gdiplus::Graphics tg(bitmap.get());
      // Lines at every cell, one pixel wide, every fifth in the major colour; the major lines go
      // last so that they run unbroken through the crossings.
      SolidBrush majorBrush(major), minorBrush(minor);
      for (bool majors : {false, true}) {
        int k = 0;
        // Each position is computed from the count rather than by adding gs, so that rounding
        // errors do not pile up. At gs 8.5 the lines fall on 0, 8, 17, 25, 34.
        for (float at = 0; at < static_cast<float>(side); at = static_cast<float>(++k) * gs) {
          if ((k % 5 == 0) != majors) continue;
          const SolidBrush* brush = majors ? &majorBrush : &minorBrush;
          const float x = std::floor(at);
          tg.FillRectangle(brush, x, 0.0f, 1.0f, static_cast<float>(side));
          tg.FillRectangle(brush, 0.0f, x, static_cast<float>(side), 1.0f);
        }
      }
    }
    tile.bitmap = std::move(bitmap);
    tile.gridSize = gs;
    // Half the tile is five cells, one period of major lines. The other half is there so that a
    // whole period can be cut out from any offset below wrap.
    tile.wrap = side / 2;
    tile.majorColour = major;
    tile.minorColour = minor;
  }
  const int w = tile.wrap;
  // A tile one pixel wide has a wrap of 0, and the remainder taken below would then divide by
  // zero.
  if (w <= 0) return;
  // The pattern moves with the scroll position through the texture's source offset: one period
  // of the tile, from that offset, is taken out and tiled (a texture brush over a sub-rectangle
  // of the tile does not wrap at the sub-rectangle's first column alike in libgdiplus).
  auto offset = [w](float v) {
    // The remainder of a negative number is negative in C++, so it is moved up by one period: with
    // w 40, a scroll of 47 gives 7 and -3 gives 37.
    const int m = static_cast<int>(v) % w;
    return static_cast<float>(m < 0 ? m + w : m);
  };
  std::unique_ptr<Gdiplus::Bitmap> period(tile.bitmap->Clone(static_cast<int>(offset(scroll.X)),
                                                             static_cast<int>(offset(scroll.Y)), w, w,
                                                             Gdiplus::PixelFormat32bppPARGB));
  if (!period) return;
  // A texture brush tiles from the origin of the graphics, not from the corner of r, so regions
  // painted separately join without a break in the grid.
  Gdiplus::TextureBrush brush(period.get(), Gdiplus::WrapModeTile);
  g->FillRectangle(&brush, RectF(r.X - 1, r.Y - 1, r.Width + 2, r.Height + 2));
}

// --- Overlays ------------------------------------------------------------------------------------

void CSchematicView::DrawOverlays(Gdiplus::Graphics* g, const RectF& r, bool noBar, bool greyPrimitives,
                                  bool longLabels) {
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  if (!shown) return;
  // Drawing can change the selection here: with nothing selected, the followed partner, or else
  // its source, is selected if it stands in the shown module. Without that, the return below would
  // leave out the follow badge too.
  if (m_selection.empty() && m_follow.current && IsInSchematic(m_follow.current) && IsInSchematic(m_follow.source)) {
    if (m_follow.current->GetParent() == shown)
      SetSelected(CInstHandle(m_follow.current), true);
    else if (m_follow.source && m_follow.source->GetParent() == shown)
      SetSelected(CInstHandle(m_follow.source), true);
  }
  if (m_selection.empty()) return;
  // The badges go first so that their discs lie behind the selected components and frames.
  DrawFollowBadge(g);
  DrawSyncCopyBadge(g);

  const float gs = GetGridSize();
  PointF s;
  GetScroll(s);
  const RectF clip = Moved(r, s.X, s.Y);
  CGraphicsQualityScope quality(g, false);

  // Nothing is drawn when everything the overlays may cover misses the clip (schematic pixels).
  if (!Overlaps(GetOverlayBounds(true), clip)) return;
  const RectF frame = GetSelectionBounds(true, false, false);

  const std::vector<CInst*> selected = InstsOf(m_selection);
  if (!m_showSelection) {
    // The components are drawn twice: first with their links, then with noLinks set, which puts
    // the components themselves above the links.
    DrawContentsOf(g, &clip, selected, {}, true, true, false, false);
    DrawContentsOf(g, &clip, selected, {}, true, false, false, true);
    return;
  }
  if (m_selection.size() == 1) {
    const CInstHandle& h = m_selection.front();
    DrawContentsOf(g, &clip, selected, {}, true, true, false, false);
    // The order matters: the frame's fill covers part of what the first pass drew, and the second
    // pass puts the component back on top of it. Tag, outline and label come later so that the
    // component does not hide them.
    DrawSelectionFrame(g, h, r, noBar, false);
    DrawContentsOf(g, &clip, selected, {}, true, false, false, true);
    DrawSyncCountTag(g, h);
    DrawSelectionOutline(g, h, noBar);
    DrawSelectedLabel(g, h);
    if (!noBar) DrawResizeGrip(g, h);
    DrawPanelEditOverlay(g, h);
  } else {
    DrawContentsOf(g, &clip, selected, {}, true, true, false, false);
    // All fills are finished before the second pass, so that the fill of one component cannot
    // cover a neighbour it overlaps.
    for (const CInstHandle& h : m_selection) DrawSelectionFrame(g, h, r, noBar, greyPrimitives);
    DrawContentsOf(g, &clip, selected, {}, true, false, false, true);
    for (const CInstHandle& h : m_selection) {
      // The grey lies over the finished primitive but beneath its outline, label and tag, which
      // stay readable.
      if (greyPrimitives && !h.IsModule()) {
        SolidBrush grey(Colour(kColorGreyOutPrimitive));
        FillRoundRect(g, &grey, Moved(h.GetScaledRect(gs), -s.X, -s.Y), 2 * gs);
      }
      DrawSelectionOutline(g, h, noBar);
      DrawSelectedLabel(g, h);
      DrawSyncCountTag(g, h);
      DrawPanelEditOverlay(g, h);
    }
  }
  if (!noBar) {
    const RectF f = Moved(frame, -s.X, -s.Y);
    // A single component already has its outline. The dashed frame is for cases where the bounds
    // can reach further: several components, or a link that loops back to its own component.
    if (m_selection.size() > 1 || HasLinkToItself(m_selection.front())) {
      Pen dashed(Colour(kColorSelectionAreaBorder), Float(kFloatSelectionArea) * gs);
      dashed.SetDashStyle(Gdiplus::DashStyleDash);
      DrawRoundTopRect(g, &dashed, f, 2 * gs);
    }
    if (longLabels && m_selection.size() == 1) DrawConnectorLongLabels(g);
    // Uses the same client rectangle as the dashed frame, so bar and frame fit together, and comes
    // after the long labels so that it lies over them.
    DrawActionBar(g, f, m_hoveredAction);
  }
  DrawOwnPanelEditOverlay(g);
}

// A selected module in panel editing that the window is not editing shows the overlay of an
// editor of its own, without a selection.
void CSchematicView::DrawPanelEditOverlay(Gdiplus::Graphics* g, const CInstHandle& h) {
  // The module shown by the window's own editor is left to DrawOwnPanelEditOverlay; drawing it
  // here as well would paint its overlay twice.
  if (!m_pGuiEditor || !h.IsModule() || h.IsPanelLocked() || h == m_pGuiEditor->GetShownModule()) return;
  CGuiEditor own;
  own.SetModule(h);
  PointF s;
  GetScroll(s);
  own.Draw(g, GetGridSize(), s);
}

// Last, the window's own editor over its module, when that is selected and in panel editing.
void CSchematicView::DrawOwnPanelEditOverlay(Gdiplus::Graphics* g) {
  if (!m_pGuiEditor) return;
  const CInstHandle& module = m_pGuiEditor->GetShownModule();
  if (module.IsEmpty() || !IsSelected(module) || module.IsPanelLocked()) return;
  PointF s;
  GetScroll(s);
  m_pGuiEditor->Draw(g, GetGridSize(), s);
}

void CSchematicView::DrawSelectionFrame(Gdiplus::Graphics* g, const CInstHandle& h, const RectF& r, bool noBar,
                                        bool greyPrimitives) {
  if (h.IsEmpty()) return;
  const float gs = GetGridSize();
  PointF s;
  GetScroll(s);
  const RectF m = Moved(h.GetScaledRect(gs), -s.X, -s.Y);
  CInstCustom* module = AsModule(h.inst);
  // The module's own area, which keeps the grid: its box inside the connector columns, or its
  // panel. A primitive has none.
  GraphicsPath path;
  if (module && module->PanelHasFrame()) {
    // Leaves out a strip of one grid unit at each side: a module from 0 to 100 at gs 10 keeps the
    // area from 11 to 90.
    AddRoundRectPath(&path, RectF(m.X + gs + 1, m.Y, m.Width - 2 * gs - 1, m.Height), gs, false);
  } else if (module) {
    const RectF p = module->GetPanelRect();
    // The panel rectangle is in grid units relative to the module and shifted two units to the
    // right: p.X 3 at gs 10 and m.X 0 gives 30 + 1 + 20 = 51.
    path.AddRectangle(RectF(p.X * gs + m.X + 1 + 2 * gs, p.Y * gs + m.Y, p.Width * gs - 1, p.Height * gs));
  }
  if (!(greyPrimitives && !module)) {
    // Created just for modules and gone at the end of this block. If it lasted longer,
    // intersecting with the same path below would leave nothing to draw on.
    std::unique_ptr<CClipScope> outsidePath;
    if (module) outsidePath = std::make_unique<CClipScope>(g, &path, Gdiplus::CombineModeExclude);
    SolidBrush fill(Colour(h.highlight ? kColorFlashBackground : kColorSelectionBackground));
    if (outsidePath && !outsidePath->Ok()) {
      // The module's area could not be left out: no fill, rather than one over its grid.
    } else if (m_selection.size() == 1 && !HasLinkToItself(h) && !noBar) {
      FillRoundTopRect(g, &fill, m, 2 * gs);
    } else {
      FillRoundRect(g, &fill, m, 2 * gs);
    }
  }
  if (module) {
    // The module's own area shows the grid through the selection fill.
    CClipScope insidePath(g, &path, Gdiplus::CombineModeIntersect);
    // The whole region's background is drawn again under the clip with the same scroll, so the
    // grid inside the module lines up with the grid around it.
    if (insidePath.Ok()) DrawBackground(g, r, s);
  }
}

void CSchematicView::DrawSelectionOutline(Gdiplus::Graphics* g, const CInstHandle& h, bool noBar) {
  if (h.IsEmpty()) return;
  const float gs = GetGridSize();
  PointF s;
  GetScroll(s);
  Pen pen(Colour(h.highlight ? kColorFlashBorder : kColorSelectionBorder), Float(kFloatSelection) * gs);
  const RectF m = Moved(h.GetScaledRect(gs), -s.X, -s.Y);
  if (m_selection.size() == 1 && !noBar)
    DrawRoundTopRect(g, &pen, m, 2 * gs);
  else
    DrawRoundRect(g, &pen, m, 2 * gs);
}

// A label reaches over the top of its component's rectangle: drawn again over the selection's fill
// and outline, it stays whole.
void CSchematicView::DrawSelectedLabel(Gdiplus::Graphics* g, const CInstHandle& h) {
  if (h.IsEmpty() || h.GetLabel().IsEmpty()) return;
  PointF s;
  GetScroll(s);
  // DrawLabel gets the component's position without the scroll, so the graphics is shifted
  // instead. The shift back afterwards must match, or everything drawn later would be displaced.
  g->TranslateTransform(-s.X, -s.Y);
  h.inst->DrawLabel(g, PointF(static_cast<float>(h.inst->GetX()), static_cast<float>(h.inst->GetY())), GetGridSize());
  g->TranslateTransform(s.X, s.Y);
}

void CSchematicView::DrawResizeGrip(Gdiplus::Graphics* g, const CInstHandle& h) {
  if (!h.IsResizable()) return;
  const float gs = GetGridSize();
  PointF s;
  GetScroll(s);
  // w and c are in grid units, side is in pixels. With w 0.5, c is 1.75: for a right edge at 20
  // and gs 10 the grip spans 182.5 to 195, and half the pen's width takes it to 197.5, just inside
  // 200.
  const float w = Float(kFloatResizeHandle), c = w / 2 + 1.5f, side = 1.25f * gs;
  const SIntRect R = h.GetRect();
  const float x = (static_cast<float>(R.x + R.width) - c) * gs - s.X;
  const float y = (static_cast<float>(R.y + R.height) - c) * gs - s.Y;
  GraphicsPath path;
  path.AddLine(x + side, y + side / 3, x + side, y + side / 2);
  // A quarter circle around the lower right corner, lengthened by a short straight piece at each
  // end.
  path.AddArc(x, y, side, side, 0.0f, 90.0f);
  path.AddLine(x + side / 2, y + side, x + side / 3, y + side);
  Pen pen(Colour(h.highlight ? kColorFlashResizeHandle : kColorResizeHandle), w * gs);
  g->DrawPath(&pen, &path);
}

void CSchematicView::DrawSyncCountTag(Gdiplus::Graphics* g, const CInstHandle& h) {
  const int n = h.CountSyncedCopies();
  // A count below 2 means there is no other copy to tell of.
  if (n < 2) return;
  CInstCustom* module = AsModule(h.inst);
  // The tag starts three grid units in, or five when the component has an error and is not a
  // module with a current panel.
  const int k = h.inst->HasError() && !(module && module->GetCurrentPanel()) ? 5 : 3;
  const SIntRect R = h.GetRect();
  // Too narrow a component gets no tag: with k 3 a width of 4 is refused, while 5 leaves a box of
  // three units that ends one unit past the right edge.
  if (R.width - (k + 1) <= 0) return;
  const float gs = GetGridSize();
  PointF s;
  GetScroll(s);
  auto font = ThemeFont(kFontSyncCount, gs);
  if (!font) return;
  const RectF box(static_cast<float>(R.x + k) * gs - s.X, static_cast<float>(R.y) * gs - s.Y,
                  static_cast<float>(R.width - k + 1) * gs, static_cast<float>(R.height) * gs);
  const CString text(FormatCLocale("x%d ", n).c_str());
  DrawTextInRect(g, box, text, font.get(), Colour(kColorModuleSyncCount), 0, 2, true);
}

void CSchematicView::DrawConnectorLongLabels(Gdiplus::Graphics* g) {
  if (m_selection.size() != 1) return;
  const CInstHandle& h = m_selection.front();
  const float gs = GetGridSize();
  PointF s;
  GetScroll(s);
  auto font = ThemeFont(kFontLongLabel, gs * 1.1f);
  if (!font) return;
  Pen border(Colour(kColorLongLabelBorder), Float(kFloatLongLabelBorder) * gs);
  for (int pin = 0; pin < h.GetPinCount(); ++pin) {
    const CString name = h.GetPinName(pin);
    if (name.IsEmpty()) continue;
    const RectF box = Moved(GetConnectorLabelRect(h, pin), -s.X, -s.Y);
    // t is the radius of the rounded end, half the height, and the body is shortened by t / 2: a
    // box of 100 by 20 gives t 10 and w 95.
    const float t = box.Height / 2, x = box.X, y = box.Y, w = box.Width - t / 2, hh = box.Height;
    GraphicsPath fill, outline;
    RectF text;
    if (h.IsInputPin(pin)) {
      // Rounded on the left, open towards the pin on the right.
      fill.AddArc(x, y, 2 * t, 2 * t, 90.0f, 180.0f);
      fill.AddLine(x + t, y, x + w, y);
      fill.AddLine(x + w, y + hh, x + t, y + hh);
      fill.CloseFigure();
      // The outline traces the same shape but is not closed, so no border line is drawn across the
      // side that faces the pin.
      outline.AddLine(x + w, y + hh, x + t, y + hh);
      outline.AddArc(x, y, 2 * t, 2 * t, 90.0f, 180.0f);
      outline.AddLine(x + t, y, x + w, y);
      text = RectF(x + t / 2, y + 0.1f * gs, w, hh);
    } else {
      fill.AddLine(x, y, x + w - t, y);
      fill.AddArc(x + w - 2 * t, y, 2 * t, 2 * t, 270.0f, 180.0f);
      fill.AddLine(x + w - t, y + hh, x, y + hh);
      fill.CloseFigure();
      outline.AddLine(x, y, x + w - t, y);
      outline.AddArc(x + w - 2 * t, y, 2 * t, 2 * t, 270.0f, 180.0f);
      outline.AddLine(x + w - t, y + hh, x, y + hh);
      text = RectF(x, y + 0.1f * gs, w, hh);
    }
    // GDI+ refuses a gradient over an empty rectangle, hence the minimum of one pixel each way.
    // The angle of 90 degrees runs the colours from top to bottom.
    Gdiplus::LinearGradientBrush gradient(RectF(x, y, std::max(w, 1.0f), std::max(hh, 1.0f)),
                                          Colour(kColorLongLabelBackground1), Colour(kColorLongLabelBackground2),
                                          90.0f);
    g->FillPath(&gradient, &fill);
    g->DrawPath(&border, &outline);
    DrawTextInRect(g, text, LongLabelShown(name), font.get(), Colour(kColorLongLabelText), 1, 1, false);
  }
}

// --- Badges --------------------------------------------------------------------------------------

void CSchematicView::DrawSyncCopyBadge(Gdiplus::Graphics* g) {
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  CInst* copy = m_syncStep.current;
  // The copy reached by stepping may stand in another module than the one shown, and then there is
  // nothing to put a badge around.
  if (!shown || !copy || copy->GetParent() != shown) return;
  const float gs = GetGridSize();
  PointF s;
  GetScroll(s);
  const RectF m = Moved(CInstHandle(copy).GetScaledRect(gs), -s.X, -s.Y);
  const bool bad = m_syncStep.outOfSync;
  const BadgeStyle style =
      bad ? BadgeStyle{kColorSyncErrorBackground, kColorSyncErrorBorder, kFloatSyncErrorBorder,
                       kColorSyncErrorCaptionBackground, kColorSyncErrorCaptionBorder, kFloatSyncErrorCaptionBorder,
                       kColorSyncErrorCaptionText, kFontSyncCaption}
          : BadgeStyle{kColorSyncBackground, kColorSyncBorder, kFloatSyncBorder, kColorSyncCaptionBackground,
                       kColorSyncCaptionBorder, kFloatSyncCaptionBorder, kColorSyncCaptionText, kFontSyncCaption};
  // The position counts from zero, so position 0 of 3 copies reads "1 OF 3".
  const CString caption = CString(FormatCLocale("%d OF %d", m_syncStep.position + 1, m_syncStep.count).c_str());
  CGraphicsQualityScope quality(g, false);
  PaintBadge(g, m, gs, style, &caption);
  if (!bad) return;
  auto font = ThemeFont(kFontSyncMessage, gs);
  if (!font) return;
  PointF c;
  float radius = 0;
  // Computes the same disc that PaintBadge has just drawn, so that the message lands inside it,
  // two grid units below its top.
  BadgeDisc(m, gs, c, radius);
  DrawTextAt(g, PointF(c.X, c.Y - radius + 2 * gs), "OUT OF SYNC", font.get(), Colour(kColorSyncErrorMessage), 1, 0);
}

void CSchematicView::DrawFollowBadge(Gdiplus::Graphics* g) {
  CInstCustom* shown = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr;
  // FollowTarget accepts a null module and then gives no target, so the missing engine or module
  // is handled by the check below.
  const BadgeTarget target = FollowTarget(m_follow, shown);
  if (!target.inst) return;
  const float gs = GetGridSize();
  PointF s;
  GetScroll(s);
  const RectF m = Moved(CInstHandle(target.inst).GetScaledRect(gs), -s.X, -s.Y);
  const BadgeStyle style{kColorFollowBackground,        kColorFollowBorder,        kFloatFollowBorder,
                         kColorFollowCaptionBackground, kColorFollowCaptionBorder, kFloatFollowCaptionBorder,
                         kColorFollowCaptionText,       kFontFollowCaption};
  // The source itself (position 0) or a partner no longer found reads "SOURCE".
  int count = 0;
  bool isInput = false;
  const int position = GetFollowPosition(count, isInput);
  // This position already counts from one, unlike the one in DrawSyncCopyBadge: position 2 with
  // count 5 reads "2 OF 5".
  const CString caption =
      position < 1 ? CString("SOURCE") : CString(FormatCLocale("%d OF %d", position, count).c_str());
  CGraphicsQualityScope quality(g, false);
  // A null caption makes PaintBadge stop after the disc, which is how the badge around the source
  // differs from the one around the partner.
  PaintBadge(g, m, gs, style, target.caption ? &caption : nullptr);
}
