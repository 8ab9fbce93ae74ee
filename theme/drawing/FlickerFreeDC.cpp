/*
 * Redirects painting into a bitmap from construction to destruction, so the target must outlive
 * this object.
 */
#include "theme/drawing/FlickerFreeDC.h"

CFlickerFreeDC::CFlickerFreeDC(CDC* target, const CRect* area)
    : m_target(target), m_area(area ? *area : (target ? target->GetClipBox() : CRect())) {
  m_area.NormalizeRect();
  CreateCompatibleDC(target);
  if (m_buffer.CreateCompatibleBitmap(target, m_area.Width(), m_area.Height())) m_previous = SelectObject(&m_buffer);
  // Maps the area's corner to the bitmap's first pixel: with left at 100, x = 100 lands in column
  // 0.
  SetWindowOrg(m_area.left, m_area.top);
  FillSolidRect(m_area, target ? target->GetBkColor() : GetBkColor());
}

CFlickerFreeDC::~CFlickerFreeDC() {
  if (m_target && m_buffer.IsValid())
    m_target->BitBlt(m_area.left, m_area.top, m_area.Width(), m_area.Height(), this, m_area.left, m_area.top);
  // GDI does not delete a bitmap that is selected into a context, so the previous one goes back
  // first.
  SelectObject(m_previous);
  m_buffer.DeleteObject();
  DeleteDC();
}
