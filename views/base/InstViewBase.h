#pragma once
// CInstViewBase: the base of the view components that pass drawing on. A view component has its
// View input at input 0 and its View output at output 0; every view-chain operation is passed on
// unchanged: drawing, mouse events, hit queries, GUI-item and wireless-output collection and view
// area notices go down through output 0, repaint and capture requests and questions about the
// view go up through input 0. The forwarders are also free functions, for view components on
// other bases (the redraw components on the 10 ms ticker).
#include "engine/component/Inst.h"

// The seven arguments of a paint pass as one value: pass stamp, graphics, view origin in pixels,
// pixels per grid unit, the input the call came through and the part being repainted (scaled
// coordinates of the receiving component; null: all of it).
struct ViewDrawContext {
  int32_t stamp = 0;
  Gdiplus::Graphics* graphics = nullptr;
  float originX = 0.0f;
  float originY = 0.0f;
  float scale = 8.0f;
  int inputIndex = 0;
  const Gdiplus::RectF* repaintArea = nullptr;
};

namespace viewchain {

// The View connectors of every view component.
constexpr int kViewIn = 0;
constexpr int kViewOut = 0;

// Grid positions and type ids as the component constructors take them.
inline uint16_t U16(int v) { return static_cast<uint16_t>(v); }

// Passes a draw call to the targets of output 0, in link order.
void PassDraw(CInst* inst, const ViewDrawContext& c);
void PassCaptureMouse(CInst* inst, TriggerId id);
int32_t PassReleaseMouse(CInst* inst, TriggerId id);
CMousePositionInfo* PassGetMousePositionInfo(CInst* inst, TriggerId id, Gdiplus::PointF point);
void PassRedrawView(CInst* inst, TriggerId id);
void PassRedrawViewArea(CInst* inst, TriggerId id, Gdiplus::RectF* area);
void PassGetGuiItems(CInst* inst, TriggerId id, CGuiItemList* items);
void PassMouseEvent(CInst* inst, TriggerId id, CGuiMouseEvent* event);
void PassGetWirelessOuts(CInst* inst, TriggerId id, WirelessOutList* list);
CWndArea* PassGetWndArea(CInst* inst, TriggerId id, Gdiplus::RectF* rect, float scale);
Gdiplus::RectF* PassGetViewArea(CInst* inst, TriggerId id);
void PassViewAreaChanged(CInst* inst, TriggerId id);
CInstModuleGui* PassGetView(CInst* inst, TriggerId id);

// The pixel rectangle of an Area (grid units) in a paint pass.
Gdiplus::RectF PixelBox(const Gdiplus::RectF& area, const ViewDrawContext& c);
// A scaled point (grid units times scale) less the origin.
Gdiplus::PointF PixelPoint(float x, float y, const ViewDrawContext& c);

}  // namespace viewchain

// Every view-chain operation passed on along the chain, written once for each base a chain
// component derives from (the component base, the redraw components). A paint pass draws the
// component's own part first (DrawView) and then passes on.
template <class Base>
class TViewChainPassing : public Base {
 public:
  using Base::Base;

  void R2L_CaptureMouse(TriggerId id, CLink*, int) override { viewchain::PassCaptureMouse(this, id); }
  int32_t R2L_ReleaseMouse(TriggerId id, int) override { return viewchain::PassReleaseMouse(this, id); }
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) override {
    return viewchain::PassGetMousePositionInfo(this, id, point);
  }
  void R2L_RedrawView(TriggerId id, int) override { viewchain::PassRedrawView(this, id); }
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) override {
    viewchain::PassRedrawViewArea(this, id, area);
  }
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int) override { viewchain::PassGetGuiItems(this, id, items); }
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) override { viewchain::PassMouseEvent(this, id, event); }
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override {
    const ViewDrawContext c{stamp, g, x, y, scale, i, clip};
    if (g) DrawView(c);
    viewchain::PassDraw(this, c);
  }
  void L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int) override {
    viewchain::PassGetWirelessOuts(this, id, list);
  }
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int) override {
    return viewchain::PassGetWndArea(this, id, rect, scale);
  }
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int) override { return viewchain::PassGetViewArea(this, id); }
  void L2R_ViewAreaChanged(TriggerId id, int) override { viewchain::PassViewAreaChanged(this, id); }
  CInstModuleGui* R2L_GetView(TriggerId id, int) override { return viewchain::PassGetView(this, id); }

 protected:
  // The component's own drawing in a paint pass; by default it draws nothing.
  virtual void DrawView(const ViewDrawContext&) {}
};

class CInstViewBase : public TViewChainPassing<CInst> {
 public:
  CInstViewBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstViewBase() override;

 protected:
  bool IsLinked(int input);
};
