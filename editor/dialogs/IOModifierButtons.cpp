// The connector-list popup's buttons and icons.
#include "editor/dialogs/IOModifierButtons.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ConnectorSymbol.h"
#include "theme/drawing/DrawingImages.h"
#include "theme/drawing/DrawingScopes.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// The rectangle at origin and scale, in pixels.
RectF IOModifierPlaced(const RectF& r, float scale, PointF origin) {
  // The origin is in unscaled units and is added before scaling: x 4 with origin 10 at scale 2
  // lands on pixel 28.
  return RectF((r.X + origin.X) * scale, (r.Y + origin.Y) * scale, r.Width * scale, r.Height * scale);
}

// A width x height box centred in the rectangle; every edge rounded half away from zero.
RectF IOModifierCentred(const RectF& r, float width, float height) {
  // Position and size are rounded separately. A 7.6 box in a 16 x 22 button at (4, 4) gives x
  // round(8.2) = 8, y round(11.2) = 11 and size 8 x 8.
  return RectF(std::round((r.Width - width) / 2 + r.X), std::round((r.Height - height) / 2 + r.Y), std::round(width),
               std::round(height));
}

}  // namespace

// --- Icons ---------------------------------------------------------------------------------------

void CGOIconConnector::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  const RectF r = IOModifierPlaced(m_rect, scale, origin);
  const int width = static_cast<int>(r.Width), height = static_cast<int>(r.Height);
  // The data type is fixed at construction, so a change of pixel size is what makes the cached
  // bitmap stale. Opacity and fade are not part of it, so hover and selection changes reuse it.
  if (m_cache && (static_cast<int>(m_cache->GetWidth()) != width || static_cast<int>(m_cache->GetHeight()) != height))
    m_cache.reset();
  CGOConnectorSymbol* symbol = GetConnectorSymbol(static_cast<unsigned>(m_dataType));
  if (!symbol) return;
  // A rectangle under one pixel wide or high gets no bitmap, and the null check at the end then
  // skips drawing.
  if (!m_cache && width > 0 && height > 0) {
    m_cache = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics bg(m_cache.get());
    CGraphicsQualityScope quality(&bg, false);
    // The symbol's scale is half of 80% of the shorter side. The centre is divided by that scale
    // because the origin is multiplied by it again: for a 20 x 20 icon s is 8, and 10 / 8 = 1.25
    // scales back to pixel 10.
    const float s = std::min(0.8f * width, 0.8f * height) / 2;
    if (s > 0 && symbol->IsVisible()) symbol->Draw(&bg, s, PointF(width / 2.0f / s, height / 2.0f / s));
  }
  if (m_cache) DrawImageFaded(g, m_cache.get(), r.X, r.Y, m_opacity, m_fade);
}

// Both move icons share id 21, so the id alone does not tell up from down.
int CGOIconConnectorAction::GetId() const {
  switch (m_kind) {
    case EIOModifierButton::MoveUp:
    case EIOModifierButton::MoveDown:
      return 21;
    case EIOModifierButton::Rename:
      return 22;
    case EIOModifierButton::Add:
      return 23;
    default:
      return 24;
  }
}

void CGOIconConnectorAction::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  const RectF r = IOModifierPlaced(m_rect, scale, origin);
  const float left = r.X, top = r.Y, right = r.X + r.Width, bottom = r.Y + r.Height;
  // The line grows with the icon but stays at least one pixel wide; it thickens once the icon is
  // more than 16 pixels high.
  Gdiplus::Pen pen{Gdiplus::Color(m_line), std::max(1.0f, r.Height / 16)};
  pen.SetLineJoin(Gdiplus::LineJoinBevel);
  switch (m_kind) {
    case EIOModifierButton::Add: {
      Gdiplus::Pen plus{Gdiplus::Color(m_line), std::max(1.0f, r.Height / 12)};
      const float midY = top + r.Height / 2, midX = left + r.Width / 2;
      g->DrawLine(&plus, left, midY, right, midY);
      g->DrawLine(&plus, midX, top, midX, bottom);
      break;
    }
    case EIOModifierButton::Remove:
      g->DrawLine(&pen, left, top, right, bottom);
      g->DrawLine(&pen, left, bottom, right, top);
      break;
    case EIOModifierButton::Rename: {
      // One polyline: up the left side, down the diagonal, up the right side. The diagonal's ends
      // are pulled in by half a pixel.
      const PointF n[4] = {{left, bottom}, {left, top + 0.5f}, {right, bottom - 0.5f}, {right, top}};
      g->DrawLines(&pen, n, 4);
      break;
    }
    case EIOModifierButton::MoveUp:
    case EIOModifierButton::MoveDown: {
      const bool up = m_kind == EIOModifierButton::MoveUp;
      // Swapping apex and base turns the same three points into an up or a down triangle.
      const float apexY = up ? top : bottom, baseY = up ? bottom : top;
      const PointF triangle[3] = {{left + r.Width / 2, apexY}, {right, baseY}, {left, baseY}};
      // The top byte is alpha, so a fill such as the default 0x00FFFFFF is skipped. The outline
      // comes after the fill and stays on top of it.
      if ((m_fill >> 24) != 0) {
        Gdiplus::SolidBrush fill{Gdiplus::Color(m_fill)};
        g->FillPolygon(&fill, triangle, 3);
      }
      g->DrawPolygon(&pen, triangle, 3);
      break;
    }
    default:
      break;
  }
}

// --- Buttons -------------------------------------------------------------------------------------

CGOIOModifierBtn::CGOIOModifierBtn(EIOModifierButton kind, const RectF& rect, int dataType)
    : CGOButton(rect, true), m_kind(kind), m_dataType(dataType) {
  // The kind decides the icon's class here, and DrawIcon casts by the same test without checking.
  // Both must change together.
  if (kind == EIOModifierButton::Type) {
    m_icon = std::make_unique<CGOIconConnector>(dataType);
  } else {
    auto icon = std::make_unique<CGOIconConnectorAction>(kind);
    // The move triangles are filled; the other lines stand alone.
    if (kind == EIOModifierButton::MoveUp || kind == EIOModifierButton::MoveDown) icon->SetColours(0xFF000000, 0xFFE1E1E1);
    m_icon = std::move(icon);
  }
  m_icon->SetRect(IconRect(kind, rect));
}

// Sizes follow from the button's shorter usable side. For the popup's 16 x 22 action buttons, add
// gives 16 * 0.6 - 2 = 7.6 and remove gives 16 * 0.5 - 2 = 6, before rounding.
RectF CGOIOModifierBtn::IconRect(EIOModifierButton kind, const RectF& b) {
  switch (kind) {
    case EIOModifierButton::Type:
      return RectF(b.X + 1, b.Y + 1, b.Width - 2, b.Height - 2);
    case EIOModifierButton::Add: {
      const float s = std::min(b.Width, b.Height) * 0.6f - 2;
      return IOModifierCentred(b, s, s);
    }
    case EIOModifierButton::Remove: {
      const float s = std::min(b.Width, b.Height) * 0.5f - 2;
      return IOModifierCentred(b, s, s);
    }
    case EIOModifierButton::Rename: {
      // The width is limited by 0.75 of the height so that the 3:4 letter fits: min(16, 16.5) *
      // 0.6 - 2 = 7.6 wide and 7.6 / 0.75 = 10.1 high, rounded to 8 x 10.
      const float s = std::min(b.Width, 0.75f * b.Height) * 0.6f - 2;
      return IOModifierCentred(b, s, s / 0.75f);
    }
    case EIOModifierButton::MoveUp:
    case EIOModifierButton::MoveDown: {
      const float s = std::min(b.Width, 0.9f * b.Height) * 0.6f - 2;
      return IOModifierCentred(b, s, s / 0.9f);
    }
  }
  return b;
}

bool CGOIOModifierBtn::SetRect(const RectF& rect) {
  CGOButton::SetRect(rect);
  // The base class's result is dropped. Because the action icons are rounded to whole units, a
  // tiny move of the button can leave the icon in place and return false.
  return m_icon->SetRect(IconRect(m_kind, rect));
}

void CGOIOModifierBtn::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  DrawBackground(g, scale, origin);
  DrawIcon(g, scale, origin);
}

int CGOIOModifierBtn::FillAlpha(bool hover, bool selected, bool pressed) {
  // The largest sum is 120 + 40 = 160, which fits the byte it is cast to when the brush is made.
  return (pressed ? (selected ? 120 : 20) : (selected ? 100 : 0)) + (hover ? 40 : 0);
}

int CGOIOModifierBtn::OutlineAlpha(bool hover, bool selected, bool pressed) {
  return (pressed ? (selected ? 50 : 10) : (selected ? 40 : 0)) + (hover ? 20 : 0);
}

void CGOIOModifierBtn::DrawBackground(Gdiplus::Graphics* g, float scale, PointF origin) {
  const bool hover = IsHover(), selected = IsSelected(), pressed = IsPressed();
  // With no flag set both alphas would be 0, so nothing visible is lost by leaving early.
  if (!hover && !selected && !pressed) return;
  const RectF r = IOModifierPlaced(m_rect, scale, origin);
  Gdiplus::SolidBrush fill{Gdiplus::Color(static_cast<Gdiplus::BYTE>(FillAlpha(hover, selected, pressed)), 255, 255, 255)};
  g->FillRectangle(&fill, r);
  Gdiplus::Pen outline{Gdiplus::Color(static_cast<Gdiplus::BYTE>(OutlineAlpha(hover, selected, pressed)), 0, 0, 0),
                       std::max(1.0f, r.Height / 20)};
  g->DrawRectangle(&outline, r.X, r.Y, r.Width, r.Height);
}

void CGOIOModifierBtn::DrawIcon(Gdiplus::Graphics* g, float scale, PointF origin) {
  // Pressed and selected look the same on the icon; the background alphas tell them apart.
  const bool strong = IsPressed() || IsSelected();
  if (m_kind == EIOModifierButton::Type) {
    auto* icon = static_cast<CGOIconConnector*>(m_icon.get());
    if (strong) {
      icon->SetLook(IsHover() ? 1.0f : 0.9f, 0.0f);
    } else {
      icon->SetLook(IsHover() ? 0.75f : 0.7f, IsHover() ? 0.0f : 0.33f);
    }
  } else {
    auto* icon = static_cast<CGOIconConnectorAction*>(m_icon.get());
    const Gdiplus::ARGB line = strong ? 0xFF6E6E6E : 0xFF969696;
    const bool move = m_kind == EIOModifierButton::MoveUp || m_kind == EIOModifierButton::MoveDown;
    // These colours replace the constructor's on each draw. Hover does not change an action icon,
    // so only the background shows it.
    icon->SetColours(line, move ? 0xFFE1E1E1 : 0x00FFFFFF);
  }
  if (m_icon->IsVisible()) m_icon->Draw(g, scale, origin);
}
