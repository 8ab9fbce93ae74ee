// Toolbox items: the row's layout, its parts' placing and their drawing. Colours are looked up in
// the ui theme at every paint.
#include <cmath>
#include <string>

#include "editor/modulefile/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "engine/component/Inst.h"
#include "engine/support/PrimitiveShortcuts.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"
#include "theme/themes/ThemeFontCache.h"

using Gdiplus::PointF;
using Gdiplus::RectF;
using Gdiplus::SizeF;

namespace {

// Side of the square box that texts are measured in. Text is measured with no format object, so a
// line wider than this wraps and comes back taller instead of wider.
constexpr float kToolboxMeasureWidth = 1000.0f;

Gdiplus::Color ToolboxColour(int id) { return Gdiplus::Color(GetUiThemeValue(id).m_argb); }

// Rounds half away from zero.
float RoundAway(float v) { return std::round(v); }

// Shifts without resizing. Parts that draw through this take no account of the scale, unlike the
// icons, which go through IconRect.
RectF Moved(const RectF& r, PointF offset) { return RectF(r.X + offset.X, r.Y + offset.Y, r.Width, r.Height); }

// The size of a text in a layout box 1000 pixels wide.
SizeF MeasureToolboxText(Gdiplus::Graphics* g, const CString& text, const Gdiplus::Font* font) {
  // Without a graphics or a font the size is zero by zero, which passes whatever bounds Fit tests
  // it against.
  if (!g || !font) return SizeF();
  RectF bounds;
  g->MeasureString(Cp1252ToUtf8(text.str()), font, RectF(0, 0, kToolboxMeasureWidth, kToolboxMeasureWidth), nullptr,
                   &bounds);
  return SizeF(bounds.Width, bounds.Height);
}

// The colour is a theme id, resolved here at each call, not an ARGB value.
void DrawToolboxText(Gdiplus::Graphics* g, const CString& text, const Gdiplus::Font* font, const RectF& r, int colour,
                     Gdiplus::StringAlignment horizontal, Gdiplus::StringAlignment vertical) {
  Gdiplus::StringFormat format;
  format.SetAlignment(horizontal);
  format.SetLineAlignment(vertical);
  Gdiplus::SolidBrush brush(ToolboxColour(colour));
  g->DrawString(Cp1252ToUtf8(text.str()), font, r, &format, &brush);
}

// The crossing of the lines a1-a2 and b1-b2 (a1 when they are parallel).
PointF Crossing(PointF a1, PointF a2, PointF b1, PointF b2) {
  // Cross product of the two directions. It is zero for parallel lines, so the test below also
  // keeps the division by d from blowing up.
  const float d = (a2.X - a1.X) * (b2.Y - b1.Y) - (a2.Y - a1.Y) * (b2.X - b1.X);
  if (std::fabs(d) < 1e-9f) return a1;
  // Position of the crossing along a1-a2: 0 at a1, 1 at a2. Values outside that range are valid
  // too, since the lines are taken as endless.
  const float t = ((b1.X - a1.X) * (b2.Y - b1.Y) - (b1.Y - a1.Y) * (b2.X - b1.X)) / d;
  return PointF(a1.X + t * (a2.X - a1.X), a1.Y + t * (a2.Y - a1.Y));
}

// A colour whose alpha byte is zero skips its pass, so a caller gets only the outline or only the
// fill by passing 0 for the other.
void DrawIconShape(Gdiplus::Graphics* g, const std::vector<PointF>& points, uint32_t fill, uint32_t line, float h) {
  if ((fill >> 24) != 0) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(fill)};
    g->FillPolygon(&brush, points.data(), static_cast<int>(points.size()));
  }
  if ((line >> 24) != 0) {
    // The line grows with the icon but stays at least one pixel: a height of 12 gives 1, a height
    // of 24 gives 2.
    Gdiplus::Pen pen(Gdiplus::Color(line), std::max(h / 12.0f, 1.0f));
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    g->DrawPolygon(&pen, points.data(), static_cast<int>(points.size()));
  }
}

// The offset is added before scaling, so it is in unscaled units. A rect at X 7, 12 wide, with
// offset 3 and scale 2 lands at X 20 and is 24 wide.
RectF IconRect(const RectF& rect, float scale, PointF offset) {
  const RectF r = Moved(rect, offset);
  return RectF(r.X * scale, r.Y * scale, r.Width * scale, r.Height * scale);
}

}  // namespace

// --- Icons -------------------------------------------------------------------------------------

std::vector<PointF> CGOIconFavorite::StarPoints(const RectF& r) {
  const float w = r.Width, h = r.Height, cx = r.X + w / 2, cy = r.Y + h / 2;
  // The tips run clockwise from the top. In a 12 by 12 rect at the origin they are (6, 0), (12,
  // 4.5), (9.9, 12), (2.1, 12) and (0, 4.5). The index steps in the loop depend on this order.
  const PointF outer[5] = {PointF(cx, r.Y), PointF(r.X + w, cy - h / 8), PointF(cx + 0.325f * w, r.Y + h),
                           PointF(cx - 0.325f * w, r.Y + h), PointF(r.X, cy - h / 8)};
  std::vector<PointF> points;
  // Each pass adds a tip and the notch after it, giving ten points in drawing order. For i = 0 in
  // the 12 by 12 rect, the line from the top to the lower right tip meets the line between the
  // side tips at about (7.46, 4.5).
  for (int i = 0; i < 5; ++i) {
    points.push_back(outer[i]);
    // Between two outer points: where the edges leaving each of them towards the far points cross.
    points.push_back(Crossing(outer[i], outer[(i + 2) % 5], outer[(i + 1) % 5], outer[(i + 4) % 5]));
  }
  return points;
}

void CGOIconFavorite::Draw(Gdiplus::Graphics* g, float scale, PointF offset) {
  const RectF r = IconRect(m_rect, scale, offset);
  DrawIconShape(g, StarPoints(r), m_fillColour, m_lineColour, r.Height);
}

void CGOIconTag::Draw(Gdiplus::Graphics* g, float scale, PointF offset) {
  const RectF r = IconRect(m_rect, scale, offset);
  const float w = r.Width, h = r.Height;
  const std::vector<PointF> points = {PointF(r.X + 0.55f * w, r.Y), PointF(r.X + w, r.Y + 0.45f * h),
                                      PointF(r.X + 0.45f * w, r.Y + h), PointF(r.X, r.Y + h),
                                      PointF(r.X, r.Y + 0.55f * h)};
  // The hole lies near the lower left corner. In a 10 by 10 icon it spans 1.8 to 3.6 across and
  // 6.4 to 8.2 down.
  const RectF hole(r.X + 0.18f * w, r.Y + h - 0.36f * h, 0.18f * w, 0.18f * h);
  if ((m_fillColour >> 24) != 0) {
    Gdiplus::GraphicsPath holePath;
    holePath.AddEllipse(hole.X, hole.Y, hole.Width, hole.Height);
    // Leaving the hole out of the clip lets the row's background show through it. The scope lives
    // only in this block, because the hole's own outline is drawn afterwards.
    CClipScope clip(g, &holePath, Gdiplus::CombineModeExclude);
    DrawIconShape(g, points, m_fillColour, 0, h);
  }
  if ((m_lineColour >> 24) != 0) {
    DrawIconShape(g, points, 0, m_lineColour, h);
    Gdiplus::Pen pen(Gdiplus::Color(m_lineColour), std::max(h / 12.0f, 1.0f));
    g->DrawEllipse(&pen, hole);
  }
}

// --- The item ----------------------------------------------------------------------------------

bool CGOToolboxItem::Layout(Gdiplus::Graphics* g, PointF position, float width, float scale) {
  float height = 21.0f;
  m_compact = true;
  const SizeF picture = GetPictureSize();
  if (scale > 0 && picture.Width > 0 && picture.Height > 0) {
    // Leaves the 12 pixels on either side that SetRect places the picture with. At width 200 the
    // room is 176, so a picture 352 by 100 at scale 1 is reduced to a factor of 0.5 and a height
    // of 50.
    const float room = width - 24.0f;
    const float effective = picture.Width * scale > room ? room / picture.Width : scale;
    const float d = picture.Height * effective;
    // A picture less than a pixel high is not worth a row of its own, so the item stays in the
    // compact 21 pixel form.
    if (d >= 1.0f) {
      // The 30 extra pixels are 7 above the picture, 3 below it and 20 for the strip with the
      // label. A picture height of 50 makes a row of 80. SetRect subtracts the same 30, so the two
      // must change together.
      height = RoundAway(d) + 30.0f;
      m_compact = false;
    }
  }
  float reserved = 0;
  if (m_favouriteButton.IsVisible()) reserved = 13.0f;
  // Besides giving the width, this call stores the badge size that SetRect reads back with a null
  // graphics.
  if (m_shortcut.IsVisible()) reserved += m_shortcut.GetSize(g).Width + 5.0f;
  // Must come before SetRect, which places the label by the size stored here. At width 200 with a
  // star and no shortcut, the label may take 200 - 34 - 13 = 153 pixels.
  m_label.Fit(g, width - 34.0f - reserved, height);
  SetRect(RectF(position.X, position.Y, width, height));
  return true;
}

// Places the parts from left to right, with c as the space still free. It measures nothing: it
// relies on m_compact and on the label and shortcut sizes that Layout has left behind.
bool CGOToolboxItem::SetRect(const RectF& rect) {
  CGraphicsObj::SetRect(rect);
  RectF c = rect;
  m_image.SetVisible(!m_compact);
  if (!m_compact) {
    const SizeF picture = GetPictureSize();
    // Recovers the rounded picture height from the row height. The width then follows from the
    // picture's proportions, with a zero height guarded against in the division.
    const float a = rect.Height - 30.0f;
    m_image.SetRect(RectF(rect.X + 12.0f, rect.Y + 7.0f, picture.Height > 0 ? picture.Width * a / picture.Height : 0, a));
    // Moves c down to the label strip, which is 20 pixels high below a picture. In a compact row c
    // stays the whole row.
    c.Y += a + 10.0f;
    c.Height -= a + 10.0f;
  }
  if (IsExperimental()) {
    // The flag is created the first time an experimental item is placed and reused afterwards.
    // Draw therefore has to test the pointer.
    if (!m_flag) m_flag = std::make_unique<CGOToolboxItemFlag>(this);
    // The flag ends one pixel above the row's bottom, leaving free the separator line that Draw
    // puts there.
    m_flag->SetRect(RectF(c.X, c.Y, 4.0f, rect.Y + rect.Height - c.Y - 1.0f));
  }
  c.X += 7.0f;
  // 7 pixels go to the left margin just skipped, the other 12 stay free on the right.
  c.Width -= 19.0f;
  if (m_favouriteButton.IsVisible()) {
    // Centred, then raised by one pixel. In a compact row (21 - 12) / 2 = 4.5 rounds to 5, so the
    // star starts 4 pixels down.
    m_favouriteButton.SetRect(RectF(c.X, RoundAway((c.Height - 12.0f) * 0.5f) + c.Y - 1.0f, 12.0f, 12.0f));
    c.X += 13.0f;
    c.Width -= 13.0f;
  }
  // A null graphics asks for the stored size from the last fit, not for a new measurement.
  const SizeF label = m_label.GetSize(nullptr);
  m_label.SetRect(RectF(c.X, RoundAway((c.Height - label.Height) * 0.5f) + c.Y, label.Width, label.Height));
  c.X += label.Width + 5.0f;
  c.Width -= label.Width + 5.0f;
  if (m_shortcut.IsVisible()) {
    const SizeF s = m_shortcut.GetSize(nullptr);
    // The label left a gap of 5, so stepping back 4 puts the badge one pixel after the label's
    // box.
    m_shortcut.SetRect(RectF(c.X - 4.0f, RoundAway((c.Height - s.Height) * 0.5f) + c.Y + 1.0f, s.Width, s.Height));
    c.X += s.Width + 5.0f;
    c.Width -= s.Width + 5.0f;
  }
  // The tags get whatever is left. At width 200 with a star and a label 60 wide, that is 200 - 19
  // - 13 - 65 = 103 pixels.
  m_tags.SetRect(c);
  m_counter.SetRect(rect);
  return true;
}

// Paints from back to front: background, picture, the hatch for items that can't be inserted, then
// the small parts. The hatch thus covers the picture but leaves the label and buttons readable.
void CGOToolboxItem::Draw(Gdiplus::Graphics* g, float scale, PointF offset) {
  const RectF r = Moved(m_rect, offset);
  const bool selected = IsSelected(), hover = IsHover();
  {
    // Colours come in top and bottom pairs: 374 plain, 376 hovered, 378 selected, 380 selected and
    // hovered.
    const int top = (selected ? 378 : 374) + (hover ? 2 : 0);
    const Gdiplus::PixelOffsetMode old = g->GetPixelOffsetMode();
    // Half pixel offset lines the fill up with whole pixel edges. The old mode is put back because
    // the graphics is shared with the rows that follow.
    g->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Gdiplus::LinearGradientBrush brush(r, ToolboxColour(top), ToolboxColour(top + 1), 90.0f);
    g->FillRectangle(&brush, r);
    g->SetPixelOffsetMode(old);
    Gdiplus::Pen border(ToolboxColour(384), 1.0f);
    g->DrawLine(&border, r.X, r.Y + r.Height - 1.0f, r.X + r.Width, r.Y + r.Height - 1.0f);
  }
  if (!m_compact && m_image.IsVisible()) {
    CGraphicsQualityScope quality(g, false);
    m_image.Draw(g, scale, offset);
  }
  if (m_owner && !m_owner->IsItemInsertable(this)) {
    Gdiplus::HatchBrush hatch(Gdiplus::HatchStyleWideDownwardDiagonal, ToolboxColour(382), ToolboxColour(383));
    g->FillRectangle(&hatch, r);
  }
  CGraphicsQualityScope quality(g, true);
  if (m_flag && m_flag->IsVisible()) m_flag->Draw(g, scale, offset);
  if (m_favouriteButton.IsVisible()) m_favouriteButton.Draw(g, scale, offset);
  if (m_label.IsVisible()) m_label.Draw(g, scale, offset);
  if (m_shortcut.IsVisible()) m_shortcut.Draw(g, scale, offset);
  if (m_tags.IsVisible()) m_tags.Draw(g, scale, offset);
  // Matches GetText of the counter, which is empty for counts below 2.
  if (GetInsertCount() > 1) m_counter.Draw(g, scale, offset);
}

// The parts lie inside the row, so they must be asked before the row itself or they could not be
// hit. The label, shortcut and picture are not asked, so a click on them counts as one on the row.
CGraphicsObj* CGOToolboxItem::HitTest(PointF p) {
  if (CGraphicsObj* hit = m_favouriteButton.HitTest(p)) return hit;
  if (CGraphicsObj* hit = m_tags.HitTest(p)) return hit;
  return CGraphicsObj::HitTest(p);
}

// --- Parts -------------------------------------------------------------------------------------

void CGOToolboxItemImage::Draw(Gdiplus::Graphics* g, float, PointF offset) {
  // DrawShadows is a static shared by all instances. It is saved here and restored at the end, so
  // a return added in between would leave shadows off elsewhere.
  const bool shadows = CInst::DrawShadows;
  CInst::DrawShadows = false;
  const RectF r = Moved(m_rect, offset);
  // A module takes precedence over an instance. With neither, the picture area stays empty.
  if (CModule* module = m_item->GetModule()) {
    module->DrawPreview(g, r);
  } else if (CInst* instance = m_item->GetInstance()) {
    instance->DrawScaledInto(g, r);
  }
  CInst::DrawShadows = shadows;
}

bool CGOToolboxItemFavoriteBtn::SetRect(const RectF& rect) {
  CGraphicsObj::SetRect(rect);
  // The icon draws from its own rect, so it has to follow the button's.
  m_icon.SetRect(rect);
  return true;
}

void CGOToolboxItemFavoriteBtn::Draw(Gdiplus::Graphics* g, float scale, PointF offset) {
  int s = IsPressed() ? 2 : IsHover() ? 1 : 0;
  if (IsActive()) s += 3;
  if (m_item->IsSelected()) s += 6;
  m_icon.m_fillColour = GetUiThemeValue(397 + s).m_argb;
  m_icon.m_lineColour = GetUiThemeValue(385 + s).m_argb;
  if (m_icon.IsVisible()) m_icon.Draw(g, scale, offset);
}

bool CGOToolboxItemAddTagBtn::SetRect(const RectF& rect) {
  CGraphicsObj::SetRect(rect);
  m_icon.SetRect(rect);
  return true;
}

void CGOToolboxItemAddTagBtn::Draw(Gdiplus::Graphics* g, float scale, PointF offset) {
  int s = IsPressed() ? 2 : IsHover() ? 1 : 0;
  if (m_item->IsSelected()) s += 3;
  m_icon.m_fillColour = GetUiThemeValue(435 + s).m_argb;
  m_icon.m_lineColour = GetUiThemeValue(429 + s).m_argb;
  if (m_icon.IsVisible()) m_icon.Draw(g, scale, offset);
}

bool CGOToolboxItemTags::SetRect(const RectF& rect) {
  CGraphicsObj::SetRect(rect);
  m_addButton.SetRect(RectF(rect.X + rect.Width - 10.0f, rect.Y + (rect.Height - 10.0f) / 2.0f, 10.0f, 10.0f));
  return true;
}

// The add button lies within the tag area, so it is tested first.
CGraphicsObj* CGOToolboxItemTags::HitTest(PointF p) {
  if (CGraphicsObj* hit = m_addButton.HitTest(p)) return hit;
  return CGraphicsObj::HitTest(p);
}

void CGOToolboxItemTags::Draw(Gdiplus::Graphics* g, float scale, PointF offset) {
  const RectF t = Moved(m_rect, offset);
  const RectF add = m_addButton.GetRect();
  // Free width up to 3 pixels before the add button. Both rects are without the offset, which
  // cancels out. An area 103 wide leaves 103 - 10 - 3 = 90. The room is kept even while the button
  // is hidden.
  float available = t.Width - (m_rect.X + m_rect.Width - add.X) - 3.0f;
  // The boxes describe the latest paint only, and they include the offset it was drawn with.
  m_drawnBoxes.clear();
  const std::vector<CString> tags = m_item->GetTags();
  if (!tags.empty()) {
    // Each state owns four ids in a row: fill, border, text and strike line. The bases are 413
    // plain, 417 hovered, 421 selected and 425 for both.
    const int base = (m_item->IsSelected() ? 421 : 413) + (m_item->IsHover() ? 4 : 0);
    const std::shared_ptr<Gdiplus::Font> font = GetThemeFont(23, 9.0f);
    Gdiplus::SolidBrush fill(ToolboxColour(base));
    Gdiplus::Pen border(ToolboxColour(base + 1), scale);
    Gdiplus::Pen strike(ToolboxColour(base + 3), scale);
    const ToolboxRemovedTags& removed = GetToolboxRemovedTags();
    for (const CString& tag : tags) {
      const SizeF measured = MeasureToolboxText(g, tag, font.get());
      const SizeF box(measured.Width + 2.0f, measured.Height - 2.0f);
      // Stops at the first tag that doesn't fit instead of trying narrower ones later, so the
      // shown tags are always the leading ones of the list.
      if (available < box.Width) break;
      // Boxes are set from right to left, so the first tag is the rightmost. With 90 free and
      // boxes 30 and 40 wide, they start at 60 and at 18.
      const RectF r(t.X + available - box.Width, RoundAway((t.Height - box.Height) * 0.5f + t.Y), box.Width, box.Height);
      FillRoundRect(g, &fill, r, 5.0f);
      DrawRoundRect(g, &border, r, 5.0f);
      DrawToolboxText(g, tag, font.get(), r, base + 2, Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter);
      // A tag marked as removed stays visible with a line through its middle.
      if (removed.Contains(tag)) g->DrawLine(&strike, r.X, r.Y + r.Height / 2, r.X + r.Width, r.Y + r.Height / 2);
      m_drawnBoxes.push_back(r);
      available -= box.Width + 2.0f;
    }
  }
  if (m_addButton.IsVisible()) m_addButton.Draw(g, scale, offset);
}

CGOToolboxItemLabel::CGOToolboxItemLabel(CGOToolboxItem* item) : CGOToolboxItemPart(item) {}
CGOToolboxItemLabel::~CGOToolboxItemLabel() = default;

Gdiplus::Font* CGOToolboxItemLabel::GetFont() {
  // Made on first use and then kept, so fitting and drawing share one font.
  if (!m_font) m_font.reset(CreateThemeFont(25, 10.0f));
  return m_font.get();
}

CString CGOToolboxItemLabel::GetShownText() const {
  const CString name = m_item->GetName();
  // Fit decides the length. A negative length, or one that covers the name, shows it whole; with
  // length 5, "Oscillator" becomes "Oscil...".
  if (m_shownLength < 0 || m_shownLength >= name.GetLength()) return name;
  return name.Left(m_shownLength) + "...";
}

Gdiplus::SizeF CGOToolboxItemLabel::GetSize(Gdiplus::Graphics* g, int minimum, int maximum) {
  // A width bound only; Layout passes both bounds through Fit.
  (void)minimum;
  if (!g) return SizeF(m_width, m_height);
  // This goes through Fit, so it replaces the stored size and the shown text as well as returning
  // a size. A maximum of 0 or less means no bound.
  return Fit(g, maximum > 0 ? static_cast<float>(maximum) : 0.0f, 0.0f);
}

// Finds the longest form of the name that fits, whole or cut with dots, and stores its size and
// length for SetRect and Draw. A bound of zero or less is not applied, and a null graphics only
// reads the stored size.
Gdiplus::SizeF CGOToolboxItemLabel::Fit(Gdiplus::Graphics* g, float maxWidth, float maxHeight) {
  if (!g) return SizeF(m_width, m_height);
  const CString name = m_item->GetName();
  // A list rebuild lays every shown item out again: the same name within the same bounds keeps
  // its fit without measuring.
  if (m_fitValid && name == m_fitName && maxWidth == m_fitMaxWidth && maxHeight == m_fitMaxHeight)
    return SizeF(m_width, m_height);
  m_fitValid = true;
  m_fitName = name;
  m_fitMaxWidth = maxWidth;
  m_fitMaxHeight = maxHeight;
  Gdiplus::Font* font = GetFont();
  // Runs from the full name downwards, so the first candidate that fits is the longest. Each step
  // costs a text measurement, which is why the fit is remembered. At n = 0 only the dots remain.
  for (int n = name.GetLength(); n >= 0; --n) {
    const CString candidate = n == name.GetLength() ? name : name.Left(n) + "...";
    const SizeF size = MeasureToolboxText(g, candidate, font);
    if ((maxWidth <= 0 || size.Width <= maxWidth) && (maxHeight <= 0 || size.Height <= maxHeight)) {
      m_width = size.Width;
      m_height = size.Height;
      m_shownLength = n;
      break;
    }
  }
  return SizeF(m_width, m_height);
}

void CGOToolboxItemLabel::Draw(Gdiplus::Graphics* g, float, PointF offset) {
  const int colour = (m_item->IsSelected() ? 411 : 409) + (m_item->IsHover() ? 1 : 0);
  DrawToolboxText(g, GetShownText(), GetFont(), Moved(m_rect, offset), colour, Gdiplus::StringAlignmentNear,
                  Gdiplus::StringAlignmentCenter);
}

CGOToolboxItemShortcut::CGOToolboxItemShortcut(CGOToolboxItem* item) : CGOToolboxItemPart(item) {}
CGOToolboxItemShortcut::~CGOToolboxItemShortcut() = default;

Gdiplus::Font* CGOToolboxItemShortcut::GetFont() {
  if (!m_font) m_font.reset(CreateThemeFont(26, 9.0f));
  return m_font.get();
}

// A key of 0 means that the type has no shortcut. Layout and Draw ask this before using the badge,
// so neither handles an empty letter.
bool CGOToolboxItemShortcut::IsVisible() const {
  return m_visible && m_item->IsPrimitiveItem() && GetPrimitiveShortcutKey(m_item->GetTypeId()) != 0;
}

Gdiplus::SizeF CGOToolboxItemShortcut::BadgeSize(SizeF measured) {
  SizeF size(measured.Width + 4.0f, measured.Height - 3.0f);
  // Never narrower than high, so a slim letter still gets an even badge: a text of 8 by 17 becomes
  // 12 by 14 and is widened to 14 by 14.
  if (size.Height > size.Width) size.Width = size.Height;
  return size;
}

Gdiplus::SizeF CGOToolboxItemShortcut::GetSize(Gdiplus::Graphics* g, int, int) {
  if (!g) return SizeF(m_width, m_height);
  // The second element ends the string, so the single key can be passed on as text.
  const char letter[2] = {GetPrimitiveShortcutKey(m_item->GetTypeId()), 0};
  const SizeF size = BadgeSize(MeasureToolboxText(g, letter, GetFont()));
  m_width = size.Width;
  m_height = size.Height;
  return size;
}

void CGOToolboxItemShortcut::Draw(Gdiplus::Graphics* g, float scale, PointF offset) {
  // Three ids in a row for fill, border and letter: 441 to 443, or 444 to 446 when selected.
  const int base = m_item->IsSelected() ? 444 : 441;
  const RectF r = Moved(m_rect, offset);
  Gdiplus::SolidBrush fill(ToolboxColour(base));
  Gdiplus::Pen border(ToolboxColour(base + 1), scale);
  FillRoundRect(g, &fill, r, r.Height);
  DrawRoundRect(g, &border, r, r.Height);
  const char letter[2] = {GetPrimitiveShortcutKey(m_item->GetTypeId()), 0};
  DrawToolboxText(g, letter, GetFont(), r, base + 2, Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter);
}

CString CGOToolboxItemInsertCounter::GetText() const {
  const int count = m_item->GetInsertCount();
  if (count < 2) return CString();
  return CString(("+" + std::to_string(count)).c_str());
}

void CGOToolboxItemInsertCounter::Draw(Gdiplus::Graphics* g, float, PointF offset) {
  const RectF item = Moved(m_item->GetRect(), offset);
  const float x = item.X, y = item.Y;
  {
    // The ellipses are centred on the row's top left corner, so the clip leaves just a quarter of
    // each, 25 by 18 for the fill. One pixel less in height protects the separator line.
    CClipScope clip(g, RectF(item.X, item.Y, item.Width, item.Height - 1.0f), Gdiplus::CombineModeIntersect);
    Gdiplus::SolidBrush border(ToolboxColour(448));
    // Drawn first and shifted by 1 and 2 pixels. The fill then covers all but a thin crescent,
    // which serves as the edge.
    g->FillEllipse(&border, x - 25.0f + 1.0f, y - 18.0f + 2.0f, 50.0f, 36.0f);
    Gdiplus::SolidBrush fill(ToolboxColour(447));
    g->FillEllipse(&fill, x - 25.0f, y - 18.0f, 50.0f, 36.0f);
  }
  const std::shared_ptr<Gdiplus::Font> font = GetThemeFont(27, 10.0f);
  Gdiplus::SolidBrush text(ToolboxColour(449));
  g->DrawString(Cp1252ToUtf8(GetText().str()), font.get(), RectF(x + 2.0f, y, kToolboxMeasureWidth, item.Height), nullptr,
                &text);
}

void CGOToolboxItemFlag::Draw(Gdiplus::Graphics* g, float, PointF offset) {
  const bool selected = m_item->IsSelected(), hover = m_item->IsHover();
  // Colour pairs: selected (plain, hovered), then not selected (plain, hovered).
  const int fore = selected ? (hover ? 452 : 450) : (hover ? 456 : 454);
  CCrispGraphicsScope crisp(g, true);
  // The two ids of a pair are the stripe colour and the colour behind the stripes.
  Gdiplus::HatchBrush hatch(Gdiplus::HatchStyleWideUpwardDiagonal, ToolboxColour(fore), ToolboxColour(fore + 1));
  g->FillRectangle(&hatch, Moved(m_rect, offset));
}
