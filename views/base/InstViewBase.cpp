/*
 * Carries view-chain calls from one component to its neighbours and maps grid units to pixels for
 * painting. The overrides in TViewChainPassing end in these forwarders, which look up the View
 * connector at each call and hold no state. Where the connector is missing, the call ends there:
 * nothing happens, or the answer is 0 or null.
 */
#include "views/base/InstViewBase.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"

namespace viewchain {

namespace {
// Accepts a null component as well, so the forwarders need to test only the connector.
CConnectorIn* ViewIn(CInst* inst) { return inst ? inst->GetInput(kViewIn) : nullptr; }
CConnectorOut* ViewOut(CInst* inst) { return inst ? inst->GetOutputAt(kViewOut) : nullptr; }
}  // namespace

// inputIndex is not handed on: it names the input of this component, not one of the receiver's.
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

// The area is passed on as the same pointer, not as a copy.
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

// The origin shifts the position only, never the size. At scale 8 with origin (16, 0), the area
// (3, 2, 4, 1) becomes x 24 - 16 = 8, y 16, width 32 and height 8.
Gdiplus::RectF PixelBox(const Gdiplus::RectF& a, const ViewDrawContext& c) {
  return Gdiplus::RectF(a.X * c.scale - c.originX, a.Y * c.scale - c.originY, a.Width * c.scale, a.Height * c.scale);
}

Gdiplus::PointF PixelPoint(float x, float y, const ViewDrawContext& c) {
  return Gdiplus::PointF(x * c.scale - c.originX, y * c.scale - c.originY);
}

}  // namespace viewchain

CInstViewBase::CInstViewBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : TViewChainPassing<CInst>(typeId, synth, parent, x, y) {}

CInstViewBase::~CInstViewBase() = default;

// An input that does not exist counts as unlinked, just like one without links.
bool CInstViewBase::IsLinked(int input) {
  CConnectorIn* in = GetInput(input);
  return in && in->HasLinks();
}

