#include "views/base/InstViewBase.h"

#include "engine/links/ConnectorIn.h"
#include "engine/links/ConnectorOut.h"

namespace viewchain {

namespace {
CConnectorIn* ViewIn(CInst* inst) { return inst ? inst->GetInput(kViewIn) : nullptr; }
CConnectorOut* ViewOut(CInst* inst) { return inst ? inst->GetOutputAt(kViewOut) : nullptr; }
}  // namespace

void PassDraw(CInst* inst, const ViewDrawContext& c) {
  if (CConnectorOut* out = ViewOut(inst))
    out->L2R_TriggerId4(c.stamp, c.graphics, c.originX, c.originY, c.scale, c.repaintArea);
}

void PassCaptureMouse(CInst* inst, TriggerId id) {
  if (CConnectorIn* in = ViewIn(inst)) in->R2L_CaptureMouse(id);
}

int32_t PassReleaseMouse(CInst* inst, TriggerId id) {
  CConnectorIn* in = ViewIn(inst);
  return in ? in->R2L_ReleaseMouse(id) : 0;
}

CMousePositionInfo* PassGetMousePositionInfo(CInst* inst, TriggerId id, Gdiplus::PointF point) {
  CConnectorOut* out = ViewOut(inst);
  return out ? out->L2R_GetMousePositionInfo(id, point) : nullptr;
}

void PassRedrawView(CInst* inst, TriggerId id) {
  if (CConnectorIn* in = ViewIn(inst)) in->R2L_RedrawView(id);
}

void PassRedrawViewArea(CInst* inst, TriggerId id, Gdiplus::RectF* area) {
  if (CConnectorIn* in = ViewIn(inst)) in->R2L_RedrawViewArea(id, area);
}

void PassGetGuiItems(CInst* inst, TriggerId id, CGuiItemList* items) {
  if (CConnectorOut* out = ViewOut(inst)) out->L2R_GetGuiItems(id, items);
}

void PassMouseEvent(CInst* inst, TriggerId id, CGuiMouseEvent* event) {
  if (CConnectorOut* out = ViewOut(inst)) out->L2R_TriggerId3(id, event);
}

void PassGetWirelessOuts(CInst* inst, TriggerId id, WirelessOutList* list) {
  if (CConnectorOut* out = ViewOut(inst)) out->L2R_GetWirelessOuts(id, list);
}

CWndArea* PassGetWndArea(CInst* inst, TriggerId id, Gdiplus::RectF* rect, float scale) {
  CConnectorIn* in = ViewIn(inst);
  return in ? in->R2L_GetWndArea(id, rect, scale) : nullptr;
}

Gdiplus::RectF* PassGetViewArea(CInst* inst, TriggerId id) {
  CConnectorIn* in = ViewIn(inst);
  return in ? in->R2L_GetViewArea(id) : nullptr;
}

void PassViewAreaChanged(CInst* inst, TriggerId id) {
  if (CConnectorOut* out = ViewOut(inst)) out->L2R_ViewAreaChanged(id);
}

CInstModuleGui* PassGetView(CInst* inst, TriggerId id) {
  CConnectorIn* in = ViewIn(inst);
  return in ? in->R2L_GetView(id) : nullptr;
}

Gdiplus::RectF PixelBox(const Gdiplus::RectF& a, const ViewDrawContext& c) {
  return Gdiplus::RectF(a.X * c.scale - c.originX, a.Y * c.scale - c.originY, a.Width * c.scale, a.Height * c.scale);
}

Gdiplus::PointF PixelPoint(float x, float y, const ViewDrawContext& c) {
  return Gdiplus::PointF(x * c.scale - c.originX, y * c.scale - c.originY);
}

}  // namespace viewchain

CInstViewBase::CInstViewBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInst(typeId, synth, parent, x, y) {}

CInstViewBase::~CInstViewBase() = default;

bool CInstViewBase::IsLinked(int input) {
  CConnectorIn* in = GetInput(input);
  return in && in->HasLinks();
}

void CInstViewBase::DrawView(const ViewDrawContext&) {}

void CInstViewBase::R2L_CaptureMouse(TriggerId id, CLink*, int) { viewchain::PassCaptureMouse(this, id); }
int32_t CInstViewBase::R2L_ReleaseMouse(TriggerId id, int) { return viewchain::PassReleaseMouse(this, id); }
CMousePositionInfo* CInstViewBase::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  return viewchain::PassGetMousePositionInfo(this, id, point);
}
void CInstViewBase::R2L_RedrawView(TriggerId id, int) { viewchain::PassRedrawView(this, id); }
void CInstViewBase::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) {
  viewchain::PassRedrawViewArea(this, id, area);
}
void CInstViewBase::L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int) {
  viewchain::PassGetGuiItems(this, id, items);
}
void CInstViewBase::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  viewchain::PassMouseEvent(this, id, event);
}

void CInstViewBase::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                   const Gdiplus::RectF* clip) {
  const ViewDrawContext c{stamp, g, x, y, scale, i, clip};
  if (g) DrawView(c);
  viewchain::PassDraw(this, c);
}

void CInstViewBase::L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int) {
  viewchain::PassGetWirelessOuts(this, id, list);
}
CWndArea* CInstViewBase::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int) {
  return viewchain::PassGetWndArea(this, id, rect, scale);
}
Gdiplus::RectF* CInstViewBase::R2L_GetViewArea(TriggerId id, int) { return viewchain::PassGetViewArea(this, id); }
void CInstViewBase::L2R_ViewAreaChanged(TriggerId id, int) { viewchain::PassViewAreaChanged(this, id); }
CInstModuleGui* CInstViewBase::R2L_GetView(TriggerId id, int) { return viewchain::PassGetView(this, id); }
