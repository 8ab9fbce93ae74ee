/*
 * Default behaviour of a drawn object, held in a visibility flag and one rectangle: setters report
 * whether anything changed, the size is the rectangle's, and hit testing needs both.
 */
#include "catalogue/GraphicsObj.h"

bool CGraphicsObj::SetVisible(bool visible) {
  if (m_visible == visible) return false;
  m_visible = visible;
  return true;
}

bool CGraphicsObj::SetRect(const Gdiplus::RectF& rect) {
  if (m_rect.Equals(rect)) return false;
  m_rect = rect;
  return true;
}

Gdiplus::SizeF CGraphicsObj::GetSize(Gdiplus::Graphics*, int, int) {
  return Gdiplus::SizeF(m_rect.Width, m_rect.Height);
}

CGraphicsObj* CGraphicsObj::HitTest(Gdiplus::PointF p) {
  if (!m_visible) return nullptr;
  return m_rect.Contains(p) ? this : nullptr;
}
