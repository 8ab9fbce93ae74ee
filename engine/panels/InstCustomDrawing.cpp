// How a module draws itself as a box on the schematic: background by panel state, connector name
// tags, sync glyph, wireless mark, panel button, error tab or purgeable outline, connectors, and
// its current panel inside the box. Also the contents drawing and child creation of the view.
#include <algorithm>
#include <cmath>
#include <memory>

#include "catalogue/PrimitiveFactory.h"
#include "engine/support/OutlinePen.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "engine/moduletypes/TextShortening.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/moduletypes/PanelEngine.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/Locks.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

// Read by Draw in the editor's run mode only. It governs the module's own label, not the connector
// name tags.
bool CInstCustom::DrawLabels = true;

namespace {

// Schematic theme entries of module drawing.
enum ModuleColour : int {
  kErrorTabFill = 104, kErrorTabBorder = 105, kErrorText = 106,
  kPurgeStripes = 107, kPurgeGround = 108,
  kNoPanelFill = 111, kFramedFill = 112, kPropertiesFill = 113, kEmptyOutline = 114,
  kSyncIcon = 115, kWireless = 116, kWirelessActive = 117,
  kInTagFill = 118, kInTagText = 119, kOutTagFill = 120, kOutTagText = 121,
  kButtonFill = 123, kButtonBorder = 124, kButtonIcon = 125,
  kPinnedFill = 126, kPinnedBorder = 127, kPinnedIcon = 128,
  kCloseFill = 129, kCloseBorder = 130, kCloseIcon = 131,
};
constexpr int kFontTag = 8, kFontError = 13;

Gdiplus::ARGB Colour(int id) { return GetSchematicThemeValue(id).m_argb; }

// Scales position and size alike, so the rectangle must already be in absolute grid units, not
// relative to the module.
RectF Px(const RectF& r, float s) { return RectF(r.X * s, r.Y * s, r.Width * s, r.Height * s); }

void FillRounded(Gdiplus::Graphics* g, const RectF& px, float s, int colour) {
  Gdiplus::SolidBrush brush{Gdiplus::Color(Colour(colour))};
  FillRoundRect(g, &brush, px, s);
}

float TextWidth(Gdiplus::Graphics* g, const CString& text, const Gdiplus::Font* font) {
  return MeasureText(g, text, font, 1024.0f).Width;
}

// The name shortened with ".." to be narrower than room; empty when not even one character fits.
CString Shorten(Gdiplus::Graphics* g, const CString& name, const Gdiplus::Font* font, float room) {
  // With 10 characters, prefixes of 1 to 9 are candidates; if 7 is the first that is too wide, 6
  // characters and ".." remain. A name of one character cannot be shortened and comes back empty.
  const int keep = ShortenedPrefixLength(name.GetLength(), [&](int k) {
    return TextWidth(g, name.Left(k) + "..", font) < room;
  });
  return keep > 0 ? name.Left(keep) + ".." : CString();
}

// G is in grid units. A rectangle of 2 by 2 units gives an outer arc of 1 by 1.5 units; the inner
// arc and the dot are fractions of that, so the glyph keeps its proportions at every zoom.
void DrawWirelessGlyph(Gdiplus::Graphics* g, const RectF& G, bool connected, float s) {
  const Gdiplus::ARGB colour = Colour(connected ? kWirelessActive : kWireless);
  const float X = (G.X + 0.5f) * s, Y = (G.Y + 0.25f) * s, w = (G.Width - 1) * s, h = (G.Height - 0.5f) * s;
  Gdiplus::Pen pen(Gdiplus::Color(colour), 0.2f * s);
  g->DrawArc(&pen, X, Y, w, h, 280, 160);
  g->DrawArc(&pen, X + 0.1f * w, Y + 0.2f * h, 0.5f * w, 0.6f * h, 275, 170);
  Gdiplus::SolidBrush dot{Gdiplus::Color(colour)};
  g->FillEllipse(&dot, X + 0.36f * w - 0.18f * h, Y + 0.41f * h, 0.18f * h, 0.18f * h);
}

}  // namespace

// --- Pieces of the box ----------------------------------------------------------------------------

namespace {

// Position and size in grid units, with s as pixels per unit. The visible box starts one unit left
// of the module's position, so code that places something on the box has to use Box() or subtract
// 1 from x.
struct ModuleBox {
  float x, y, W, H, s;
  RectF Box() const { return RectF(x - 1, y, W, H); }
};

// Row i pairs input i with output i. The input name gets its room first and the output name has to
// manage with what is left, so a long input name can push the output name out altogether.
void DrawConnectorTags(Gdiplus::Graphics* g, const ModuleBox& m, const std::vector<CInstAllIn*>& ins,
                       const std::vector<CInstAllOut*>& outs) {
  if (m.W < 2) return;
  const float s = m.s, h = 1.6f * s;
  CGraphicsQualityScope quality(g, true);
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kFontTag, 1.1f * s));
  if (!font) return;
  const size_t rows = std::max(ins.size(), outs.size());
  for (size_t i = 0; i < rows; ++i) {
    const bool hasIn = i < ins.size(), hasOut = i < outs.size();
    CString inName = hasIn && ins[i] ? ins[i]->GetLabel() : CString();
    // An input labelled "<0>" is treated as unnamed; an output label is taken as it is.
    if (inName == "<0>") inName = CString();
    CString outName = hasOut && outs[i] ? outs[i]->GetLabel() : CString();
    if (inName.IsEmpty() && outName.IsEmpty()) continue;
    // Rows lie 2 grid units apart. For a module at (10, 5), the tags of row 2 start at x 9.7 and y
    // 10.2, before scaling to pixels.
    const float x0 = (m.x - 1 + 0.7f) * s, y0 = (m.y + 1.2f + 2.0f * static_cast<float>(i)) * s;
    // A is the pixel room of the row. A box 10 units wide offers 7.5 units when the row has an
    // output connector and 8.5 when it has none.
    const float A = (m.W - (hasOut ? 2.5f : 1.5f)) * s;
    float inTag = 0, outX = 0, outTag = 0;
    // Without an output name the input text must stay 0.65 units below A; with one it may exceed A
    // by almost 0.1 unit before it is shortened.
    const float gap = outName.IsEmpty() ? 0.65f : -0.1f;
    bool inFits = TextWidth(g, inName, font.get()) < A - gap * s;
    if (inFits) {
      inTag = TextWidth(g, inName, font.get()) + 0.35f * s;
    } else {
      // An input name that is too long takes the whole row, so the output name is dropped even if
      // a few characters of it would have fitted.
      inName = Shorten(g, inName, font.get(), A - 0.65f * s);
      inTag = A;
      outName = CString();
    }
    if (inFits && !outName.IsEmpty()) {
      // R is in pixels: with less than one pixel left there is nothing to lay out.
      const float R = A - inTag;
      if (R < 1) {
        outName = CString();
      } else {
        // The offsets depend on whether an input connector exists, not on whether it has a name.
        // With one, the output text starts 0.7 units after the input part and loses 0.8 of R;
        // without one, it starts 0.8 earlier and gains 0.7. Either way it ends 0.1 unit before x0
        // + A.
        const float b = hasIn ? 0.5f : -1.0f, c = hasIn ? 1.0f : -0.5f;
        outX = x0 + inTag + (b + 0.2f) * s;
        outTag = R - (c - 0.2f) * s;
        const float outW = TextWidth(g, outName, font.get());
        if (outW < outTag) {
          // Moves a short name to the right, in steps of an eighth of a pixel rounded down so that
          // the text still fits. With 50 pixels of room and a text of 30.3, the move is 19.625 and
          // 30.375 pixels remain.
          const float move = std::floor((outTag - outW) * 8.0f) / 8.0f;
          outX += move;
          outTag -= move;
        } else {
          outName = Shorten(g, outName, font.get(), outTag);
        }
      }
    }
    // The rounded end is added only now, because the output's place above was worked out from the
    // input part without it.
    inTag += 0.65f * s;
    if (!inName.IsEmpty()) {
      Gdiplus::GraphicsPath path;
      path.AddLine(x0, y0, x0 + inTag - h, y0);
      // Two quarter circles make the round right end of the input tag; its left end stays square.
      path.AddArc(x0 + inTag - h, y0, h, h, 270, 90);
      path.AddArc(x0 + inTag - h, y0, h, h, 0, 90);
      path.AddLine(x0 + inTag - h, y0 + h, x0, y0 + h);
      path.CloseFigure();
      Gdiplus::SolidBrush fill{Gdiplus::Color(Colour(kInTagFill))};
      g->FillPath(&fill, &path);
      DrawTextInRect(g, RectF(x0 + 0.4f * s, y0 + 0.1f * s, inTag + 0.125f * s, h), inName, font.get(),
                     Colour(kInTagText), 0, 1, false);
    }
    if (!outName.IsEmpty()) {
      Gdiplus::GraphicsPath path;
      // The mirror image of the input tag: round on the left and square on the right, where it
      // reaches h beyond the text width.
      path.AddArc(outX, y0, h, h, 270, -90);
      path.AddArc(outX, y0, h, h, 180, -90);
      path.AddLine(outX + h / 2, y0 + h, outX + outTag + h, y0 + h);
      path.AddLine(outX + outTag + h, y0 + h, outX + outTag + h, y0);
      path.CloseFigure();
      Gdiplus::SolidBrush fill{Gdiplus::Color(Colour(kOutTagFill))};
      g->FillPath(&fill, &path);
      DrawTextInRect(g, RectF(outX + 0.7f * s, y0 + 0.1f * s, outTag, h), outName, font.get(), Colour(kOutTagText), 0,
                     1, false);
    }
  }
}

void DrawSyncGlyph(Gdiplus::Graphics* g, const ModuleBox& m, bool error, bool frontPanel) {
  const float s = m.s;
  // The glyph is a square of one unit, set half a unit into the bottom left corner of the box.
  float left = (m.x - 1) * s + 0.5f * s, top = (m.y + m.H - 2) * s + 0.5f * s;
  // The error tab uses the same corner, so the glyph gives way: to the right without a front
  // panel, upward with one. The clamps keep it from moving the opposite way and can reduce the
  // shift to nothing.
  if (error && !frontPanel) {
    // The box width in grid units is compared with pixel amounts, as the editor always has.
    const float d = 15 * s <= m.W ? 14 * s : 2 * s;
    left += std::max(0.0f, std::min(d, m.W - 2 * s));
  } else if (error) {
    top += std::min(0.0f, std::max(-2 * s, 2 * s - m.H));
  }
  const RectF square(left, top, s, s);
  Gdiplus::Pen arcs(Gdiplus::Color(Colour(kSyncIcon)), 0.18f * s);
  // The two sweeps of 110 degrees start half a turn apart, which leaves two equal gaps of 70
  // degrees for the arrow heads.
  g->DrawArc(&arcs, square, -20, 110);
  g->DrawArc(&arcs, square, 160, 110);
  // GDI+ sizes an anchor cap by the width of its pen, so the heads need a thicker pen of their
  // own; the arcs would otherwise grow with them.
  Gdiplus::Pen heads(Gdiplus::Color(Colour(kSyncIcon)), 0.32f * s);
  heads.SetEndCap(Gdiplus::LineCapArrowAnchor);
  const float right = left + s, bottom = top + s;
  g->DrawLine(&heads, right - 0.32f * s, top, right, top);
  g->DrawLine(&heads, left + 0.32f * s, bottom, left, bottom);
}

// The values index the colour tables in DrawPanelButton, so a new look needs an entry at the same
// position in each table.
enum ButtonLook { kShowProperties, kPinned, kClose };

void DrawPanelButton(Gdiplus::Graphics* g, const RectF& P, ButtonLook look, float s) {
  const RectF p = Px(P, s);
  const float px = p.X, py = p.Y, pw = p.Width, ph = p.Height;
  const int fills[] = {kButtonFill, kPinnedFill, kCloseFill}, borders[] = {kButtonBorder, kPinnedBorder, kCloseBorder};
  const int icons[] = {kButtonIcon, kPinnedIcon, kCloseIcon};
  Gdiplus::SolidBrush fill{Gdiplus::Color(Colour(fills[look]))};
  g->FillEllipse(&fill, p);
  Gdiplus::Pen border(Gdiplus::Color(Colour(borders[look])), 0.18f * s);
  g->DrawEllipse(&border, p);
  const Gdiplus::ARGB icon = Colour(icons[look]);
  switch (look) {
    case kShowProperties: {
      const float stem = px + 0.525f * s, top = py + 0.4f * s;
      // GDI+ joins each added segment to the end of the one before, so the order matters: up the
      // stem, along the top, round the bowl and back to the stem.
      Gdiplus::GraphicsPath letter;
      letter.AddLine(stem, top + 0.5f * ph, stem, top);
      letter.AddLine(stem, top, stem + 0.225f * pw, top);
      letter.AddArc(stem + 0.15f * pw, top, 0.15f * pw, 0.25f * ph, -90, 180);
      letter.AddLine(stem + 0.225f * pw, top + 0.25f * ph, stem, top + 0.25f * ph);
      Gdiplus::Pen pen(Gdiplus::Color(icon), 0.18f * s);
      g->DrawPath(&pen, &letter);
      break;
    }
    case kPinned: {
      // For the button of 1.4 units that Draw passes, e is 1.3 and m is 0.95 units, and c falls at
      // 0.7, the middle of the circle. The upper half of m is the pin's head, the lower half its
      // needle.
      const float e = 0.6f * s + 0.5f * pw, m = 0.25f * s + 0.5f * ph;
      const float c = px + 0.05f * s + 0.5f * e, t = py + 0.225f * s;
      Gdiplus::Pen needle(Gdiplus::Color(icon), 0.125f * s);
      g->DrawLine(&needle, c, t + 0.5f * m, c, t + m);
      Gdiplus::SolidBrush head{Gdiplus::Color(icon)};
      g->FillRectangle(&head, c - 0.15f * e, t, 0.3f * e, 0.5f * m);
      g->FillRectangle(&head, c - 0.2f * e, t, 0.4f * e, 0.15f * m);
      g->FillRectangle(&head, c - 0.2f * e, t + 0.35f * m, 0.4f * e, 0.15f * m);
      break;
    }
    case kClose: {
      Gdiplus::Pen cross(Gdiplus::Color(icon), 0.18f * s);
      // On a button of 1.4 units the cross runs from 0.35 to 1.05 in both directions and is
      // therefore centred.
      const float l = px + 0.35f * s, t = py + 0.35f * s;
      g->DrawLine(&cross, l, t + 0.5f * ph, l + 0.5f * pw, t);
      g->DrawLine(&cross, l, t, l + 0.5f * pw, t + 0.5f * ph);
      break;
    }
  }
}

void DrawErrorMark(Gdiplus::Graphics* g, const ModuleBox& m) {
  const float s = m.s;
  const RectF B = m.Box();
  // Replaces the clip in force with the box, so neither the tab nor the hatched outline drawn at
  // the end can paint outside it.
  CClipScope clip(g, Px(B, s), Gdiplus::CombineModeReplace);
  // The full tab is 13 units wide. Boxes narrower than 15 units get a tab of 2.25 units that holds
  // just the exclamation mark.
  const bool narrow = m.W < 15;
  const float t = narrow ? 2.25f * s : 13 * s;
  const float bx = B.X * s, bottom = (B.Y + m.H) * s, top = (B.Y + m.H - 2) * s;
  Gdiplus::GraphicsPath tab;
  // The bottom left arc has the same diameter, s, as the corners of the box outline, while the top
  // right one is three times as large. The tab's top edge is not added here: GDI+ draws it as the
  // joining line between the left edge and the second arc.
  tab.AddArc(bx, bottom - s, s, s, 90, 90);
  tab.AddLine(bx, bottom - s / 2, bx, top);
  tab.AddArc(bx + t - 3 * s, top, 3 * s, 3 * s, -90, 90);
  tab.AddLine(bx + t, top + 1.5f * s, bx + t, bottom);
  tab.CloseFigure();
  Gdiplus::SolidBrush fill{Gdiplus::Color(Colour(kErrorTabFill))};
  g->FillPath(&fill, &tab);
  Gdiplus::Pen border(Gdiplus::Color(Colour(kErrorTabBorder)), 0.2f * s);
  g->DrawPath(&border, &tab);
  {
    // The block limits the quality scope to the text; the outline below is drawn with the previous
    // settings.
    CGraphicsQualityScope quality(g, true);
    std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kFontError, 1.1f * s));
    if (font)
      DrawTextInRect(g, RectF(bx + 0.75f * s, top + 0.375f * s, t, 2 * s), narrow ? "!" : "! Error Inside Module",
                     font.get(), Colour(kErrorText), 0, 0, false);
  }
  Gdiplus::GraphicsPath outline;
  AddRoundRectPath(&outline, Px(B, s), s, false);
  DrawHatchedOutline(g, &outline, kErrorGround, kErrorStripes, s);
}

}  // namespace

// --- The module's operations ------------------------------------------------------------------

void CInstCustom::Draw(Gdiplus::Graphics* g, PointF origin, float s, const RectF* clip) {
  // At scale 0 every rectangle and pen width would collapse to nothing.
  if (s == 0.0f) return;
  // The size comes from the current panel when there is one, so the same module can have a
  // different box after a panel switch.
  const ModuleBox m{origin.X, origin.Y, GetBoxWidth(), GetBoxHeight(), s};
  const bool editor = IsEditorRunMode();
  CInstModuleGui* panel = m_pCurrentPanel;
  const RectF view = panel ? panel->GetPanelViewRect() : RectF();
  const RectF viewPx(view.X * s, view.Y * s, view.Width * s, view.Height * s);  // relative to the position

  // Outside the editor's run mode this whole block is skipped and just the current panel is drawn.
  if (editor) {
    const RectF boxPx = Px(m.Box(), s);
    if (!panel) {
      FillRounded(g, boxPx, s, kNoPanelFill);
      DrawConnectorTags(g, m, m_inputBoundaries, m_outputBoundaries);
    } else if (panel->IsPropertiesPanel()) {
      FillRounded(g, boxPx, s, kPropertiesFill);
    } else if (panel->HasFrame()) {
      // The panel's view is cut out of the background, so the fill forms a frame around it and
      // does not lie under panels that leave parts of their area unpainted.
      CClipScope hole(g, RectF(origin.X * s + viewPx.X, origin.Y * s + viewPx.Y, viewPx.Width, viewPx.Height),
                      Gdiplus::CombineModeExclude);
      FillRounded(g, boxPx, s, kFramedFill);
    } else if (panel->IsEmpty() && m.W > 2) {
      // An empty panel without a frame would leave nothing to see, so its box gets a dashed line.
      // GDI+ measures dashes in pen widths: 4 and 1 at 0.125 units make dashes of 0.5 and gaps of
      // 0.125 units.
      Gdiplus::Pen dashed(Gdiplus::Color(Colour(kEmptyOutline)), 0.125f * s);
      const float pattern[] = {4, 1};
      dashed.SetDashPattern(pattern, 2);
      DrawRoundRect(g, &dashed, boxPx, s);
    }
    if (m_syncId > 0 && !m_dragging && GetEngine() && HasSyncedCopies())
      DrawSyncGlyph(g, m, HasError(), HasFrontPanel());
    if (DrawLabels) DrawLabel(g, origin, s);
  }

  if (panel) {
    const RectF* panelClip = nullptr;
    RectF cut;
    if (clip) {
      // Moves the clip into the panel's own pixels in two steps. With the module at (10, 5), scale
      // 10, a view of (10, 20, 80, 40) pixels and a clip of (120, 60, 100, 100), the relative clip
      // is (20, 10, 100, 100), the overlap (20, 20, 70, 40) and the result (10, 0, 70, 40).
      const RectF relative(clip->X - origin.X * s, clip->Y - origin.Y * s, clip->Width, clip->Height);
      // Without an overlap the panel still receives an empty rectangle; a null pointer is passed
      // only when the caller gave no clip.
      if (!RectF::Intersect(cut, relative, viewPx)) cut = RectF(0, 0, 0, 0);
      cut.X -= viewPx.X;
      cut.Y -= viewPx.Y;
      panelClip = &cut;
    }
    IPanelEngine* engine = GetPanelEngine(m_pSynth);
    // Without a panel engine the cache is used.
    const bool useCache = !(engine && engine->IsDirectDrawing());
    panel->DrawInModuleBox(PointF(origin.X + view.X, origin.Y + view.Y), g, s, panelClip, useCache);
  }
  // What follows lies on top of the panel, so it has to come after DrawInModuleBox.
  if (!editor) return;

  if (!panel || !panel->IsPropertiesPanel()) {
    // An up-going wireless output inside: the mark shows it, lit when it has receivers.
    CInstWirelessOut* found = nullptr;
    for (CInst* child : m_pContents->GetChildren()) {
      if (!child || child->GetTypeId() != CInstWirelessOut::kUpTypeId) continue;
      auto* out = dynamic_cast<CInstWirelessOut*>(child);
      if (!out) continue;
      found = out;
      // The search ends at the first output that has receivers. If none has any, the last one
      // found stands for all and the mark is drawn unlit.
      if (!out->GetReceivers().empty()) break;
    }
    if (found) {
      // The panel button occupies the bottom right corner, so the mark moves to the top right when
      // the module has a properties panel.
      const RectF mark = HasPropertiesPanel() ? RectF(m.x + m.W - 3, m.y, 2, 2) : RectF(m.x + m.W - 3, m.y + m.H - 2, 2, 2);
      DrawWirelessGlyph(g, mark, !found->GetReceivers().empty(), s);
    }
  }
  if (HasPropertiesPanel()) {
    // The cross appears only while the properties panel is shown, is not pinned and closes
    // automatically. With automatic closing switched off, the panel looks pinned even if the user
    // did not pin it.
    ButtonLook look = kClose;
    if (!IsShowingPropertiesPanel())
      look = kShowProperties;
    else if (m_propertiesPinned || !EngineSettings().GetAutoCloseProperties())
      look = kPinned;
    DrawPanelButton(g, RectF(m.x + m.W - 2.7f, m.y + m.H - 1.7f, 1.4f, 1.4f), look, s);
  }
  // An error hides the purgeable outline, since both are drawn along the same edge.
  if (HasError()) {
    DrawErrorMark(g, m);
  } else if (m_purgeable) {
    Gdiplus::GraphicsPath outline;
    AddRoundRectPath(&outline, Px(m.Box(), s), s, false);
    DrawHatchedOutline(g, &outline, kPurgeGround, kPurgeStripes, s);
  }
  DrawConnectors(g, origin, s, false);
}

void CInstCustom::DrawContents(Gdiplus::Graphics* g, PointF viewOffset, float scale, const InstList& only,
                               const InstList& except, bool linkFilter, const RectF* clip, bool panelsAsConnectors,
                               bool linksOnTop, bool noLinks) {
  IModuleEngine* engine = GetModuleEngine(m_pSynth);
  CMutex* mutex = engine ? engine->GetDrawingMutex() : nullptr;
  // The mutex is released and the shift undone by hand at the end, so a return added in between
  // would leave the mutex locked and the graphics displaced.
  if (mutex) mutex->Lock();
  g->TranslateTransform(-viewOffset.X, -viewOffset.Y);
  m_pContents->Draw(g, scale, only, except, linkFilter, clip, panelsAsConnectors, linksOnTop, noLinks);
  g->TranslateTransform(viewOffset.X, viewOffset.Y);
  if (mutex) mutex->Unlock();
}

CInst* CInstCustom::CreateChildAt(float pixelX, float pixelY, int typeId, float zoom) {
  // Also keeps the division below from meeting a zoom of 0, and the rounding from meeting negative
  // values.
  if (pixelX < 0 || pixelY < 0 || zoom <= 0) return nullptr;
  // Rounds to the nearest grid unit by adding a half and truncating: at zoom 10, pixel 37 gives 4
  // and pixel 34 gives 3.
  const int x = static_cast<int>(pixelX / zoom + 0.5f), y = static_cast<int>(pixelY / zoom + 0.5f);
  CInst* child = CreatePrimitive(typeId, m_pSynth, this, x, y);
  // The factory is given the module as parent, but the child joins the contents only here. When
  // the factory returns null, nothing is added and the caller receives the null.
  if (child) m_pContents->AddChild(child);
  return child;
}
