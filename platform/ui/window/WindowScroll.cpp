// Moving a window's shown pixels, as views scroll by whole rows or cells without repainting what
// stays visible, and drawing onto them at once, as through a client device context.
#include <algorithm>
#include <cstring>

#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/Window.h"

namespace {

CRect Overlap(const CRect& a, const CRect& b) {
  CRect r;
  r.IntersectRect(a, b);
  return r;
}

// The parts of outer outside inner (inner lying within outer), as up to four bands.
void Subtract(const CRect& outer, const CRect& inner, CRect bands[4]) {
  if (inner.IsRectEmpty()) {
    bands[0] = outer;
    bands[1] = bands[2] = bands[3] = CRect();
    return;
  }
  bands[0] = CRect(outer.left, outer.top, outer.right, inner.top);
  bands[1] = CRect(outer.left, inner.bottom, outer.right, outer.bottom);
  bands[2] = CRect(outer.left, inner.top, inner.left, inner.bottom);
  bands[3] = CRect(inner.right, inner.top, outer.right, inner.bottom);
}

}  // namespace

void Window::ScrollWindow(int dx, int dy, const CRect* scrollArea, const CRect* clipArea) {
  if (!IsWindow(this) || (dx == 0 && dy == 0)) return;
  const CRect client = GetClientRect();
  const CRect area = scrollArea ? Overlap(*scrollArea, client) : client;
  const CRect clip = clipArea ? Overlap(*clipArea, client) : client;
  if (area.IsRectEmpty() || clip.IsRectEmpty()) return;
  const CRect reach = Overlap(area, clip);

  // Pixels move only where they are shown: source and destination both inside the part of this
  // window that its parents leave visible.
  Window* top = GetTopLevel();
  const CPoint off = OffsetInTopLevel();
  CRect visible = VisibleRectInTopLevel();
  visible.OffsetRect(-off.x, -off.y);
  CRect dst;
  if (IsVisible() && top->m_surface && static_cast<int>(top->m_surface->GetWidth()) == top->m_rect.Width() &&
      static_cast<int>(top->m_surface->GetHeight()) == top->m_rect.Height()) {
    CRect moved = Overlap(area, visible);
    moved.OffsetRect(dx, dy);
    dst = Overlap(Overlap(moved, clip), visible);
  }
  if (!dst.IsRectEmpty()) {
    Gdiplus::Bitmap& surface = *top->m_surface;
    Gdiplus::BitmapData data;
    if (surface.LockBits(nullptr, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, surface.GetPixelFormat(), &data) ==
        Gdiplus::Ok) {
      const size_t bytes = static_cast<size_t>(dst.Width()) * 4;
      auto row = [&](int y) { return static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y + off.y) * data.Stride; };
      auto copyRow = [&](int y) { std::memmove(row(y) + (dst.left + off.x) * 4, row(y - dy) + (dst.left - dx + off.x) * 4, bytes); };
      if (dy > 0) {
        for (int y = dst.bottom - 1; y >= dst.top; --y) copyRow(y);
      } else {
        for (int y = dst.top; y < dst.bottom; ++y) copyRow(y);
      }
      surface.UnlockBits(&data);
    } else {
      dst = CRect();
    }
  }

  // What the move uncovered, and stale pixels that moved with it: areas still waiting to be
  // painted, and the caret drawn over this window.
  CRect stale = m_dirty;
  stale.OffsetRect(dx, dy);
  stale = Overlap(stale, dst);
  if (!stale.IsRectEmpty()) Invalidate(&stale);
  CRect bands[4];
  Subtract(reach, dst, bands);
  for (const CRect& band : bands) {
    if (!band.IsRectEmpty()) Invalidate(&band);
  }
  // Children stay where they are: their pixels that moved are painted over again.
  for (Window* child : m_children) {
    if (!child->m_shown) continue;
    CRect movedChild = child->m_rect;
    movedChild.OffsetRect(dx, dy);
    movedChild = Overlap(movedChild, dst);
    if (movedChild.IsRectEmpty()) continue;
    Invalidate(&movedChild);
    Invalidate(&child->m_rect);
  }
  const CaretState caret = GetCaretState();
  if (caret.exists && caret.hideCount == 0 && caret.owner == this) {
    CRect at(caret.x, caret.y, caret.x + caret.width, caret.y + caret.height);
    CRect movedCaret = at;
    movedCaret.OffsetRect(dx, dy);
    Invalidate(&at);
    movedCaret = Overlap(movedCaret, dst);
    if (!movedCaret.IsRectEmpty()) Invalidate(&movedCaret);
  }
  if (!dst.IsRectEmpty()) {
    CRect shown = dst;
    shown.OffsetRect(off.x, off.y);
    WindowSystem::Instance().Backend()->Present(top, *top->m_surface, shown);
  }
}

bool Window::DrawNow(const CRect* area, const std::function<void(Gdiplus::Graphics&)>& draw) {
  if (!IsWindow(this) || !IsVisible() || !draw) return false;
  Window* top = GetTopLevel();
  if (!top->m_surface || static_cast<int>(top->m_surface->GetWidth()) != std::max(1, top->m_rect.Width()) ||
      static_cast<int>(top->m_surface->GetHeight()) != std::max(1, top->m_rect.Height()))
    return false;
  const CPoint off = OffsetInTopLevel();
  CRect visible = VisibleRectInTopLevel();
  if (area) {
    CRect inTop = *area;
    inTop.OffsetRect(off.x, off.y);
    visible = Overlap(visible, inTop);
  }
  if (visible.IsRectEmpty()) return false;
  ++top->m_paintDepth;
  {
    Gdiplus::Graphics g(top->m_surface.get());
    g.SetClip(Gdiplus::Rect(visible.left, visible.top, visible.Width(), visible.Height()));
    g.TranslateTransform(static_cast<Gdiplus::REAL>(off.x), static_cast<Gdiplus::REAL>(off.y));
    draw(g);
  }
  --top->m_paintDepth;
  if (IsWindow(top)) WindowSystem::Instance().Backend()->Present(top, *top->m_surface, visible);
  return true;
}
