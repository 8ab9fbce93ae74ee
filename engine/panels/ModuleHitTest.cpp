// The module's GUI hit test: the item of its current panel under a point.
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"

int CInstCustom::HitTestGui(Gdiplus::PointF point) {
  m_pHitItem = nullptr;
  CInstModuleGui* panel = GetCurrentPanel();
  if (!panel) return 0;
  const Gdiplus::RectF& view = panel->GetPanelViewRect();
  if (point.X < view.X || point.Y < view.Y || point.X >= view.X + view.Width || point.Y >= view.Y + view.Height)
    return 0;
  m_pHitItem = panel->FindItemAt(Gdiplus::PointF(point.X - view.X, point.Y - view.Y));
  return m_pHitItem ? 1 : 0;
}
