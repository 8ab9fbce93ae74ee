// The View chain through real links: every view type is made with its pins, the base passes each
// operation the right way, draw order follows link order, mouse events go last link first until
// stopped, capture flags ride on the links, and drawing components keep the chain going when they
// have nothing to draw.
#include <tuple>

#include "tests/views/ViewsTestKit.h"
#include "views/base/InstViewBase.h"

namespace {

TEST_F(ViewsTest, EveryViewTypeIsMadeWithItsPins) {
  // (type, inputs, outputs, View input 0 and View output 0)
  const std::tuple<int, int, int, bool> types[] = {
      {62, 3, 1, true},    {219, 3, 1, true},  {218, 3, 1, true}, {98, 4, 1, true},   {53, 4, 1, true},
      {221, 3, 1, true},   {220, 3, 1, true},  {109, 5, 1, true}, {618, 6, 1, true},  {230, 8, 1, true},
      {241, 6, 1, true},   {96, 6, 1, true},   {116, 4, 2, true}, {446, 6, 1, true},  {447, 9, 1, true},
      {224, 3, 1, true},   {1055, 1, 0, false}, {107, 4, 1, true}, {162, 3, 1, true},  {428, 3, 1, true},
      {132, 3, 1, true},   {131, 4, 1, true},  {478, 1, 1, false}, {477, 0, 1, false}, {420, 1, 1, false},
      {421, 1, 2, false},  {12, 4, 1, true},   {609, 2, 1, true}, {1109, 2, 1, true}, {84, 5, 1, true},
      {106, 4, 1, true},   {172, 5, 1, true},  {372, 4, 1, true},
  };
  for (const auto& [type, inputs, outputs, view] : types) {
    CInst* inst = Make(type);
    ASSERT_NE(inst, nullptr) << type;
    EXPECT_EQ(inst->GetInputCount(), inputs) << type;
    EXPECT_EQ(inst->GetOutputCount(), outputs) << type;
    if (view) {
      EXPECT_EQ(inst->GetInput(0)->GetDataType(), CT_View) << type;
      EXPECT_EQ(inst->GetOutputAt(0)->GetDataType(), CT_View) << type;
    }
  }
}

TEST_F(ViewsTest, BasePassesEveryOperationOnItsWay) {
  CInst* base = Make(62);  // a line: the base's forwarders, with nothing to draw
  ViewProbe* above = ProbeAbove(base);
  ViewProbe* below = ProbeBelow(base);
  auto* hit = reinterpret_cast<CMousePositionInfo*>(0x20);
  below->hit = hit;
  above->view = panel;

  Gdiplus::Bitmap bitmap(10, 10);
  Gdiplus::Graphics g(&bitmap);
  const Gdiplus::RectF repaint(1, 2, 3, 4);
  above->GetOutputAt(0)->L2R_TriggerId4(77, &g, 5, 6, 16, &repaint);
  ASSERT_EQ(below->draws.size(), 1u);
  const ProbeDraw& d = below->draws[0];
  EXPECT_EQ(d.stamp, 77);
  EXPECT_EQ(d.x, 5.0f);
  EXPECT_EQ(d.y, 6.0f);
  EXPECT_EQ(d.scale, 16.0f);
  EXPECT_EQ(d.inputIndex, 0);
  EXPECT_TRUE(d.hasRepaint && RectIs(d.repaint, 1, 2, 3, 4));

  CGuiMouseEvent event;
  event.position = Gdiplus::PointF(3, 4);
  above->GetOutputAt(0)->L2R_TriggerId3(NewId(), &event);
  ASSERT_EQ(below->mousePositions.size(), 1u);
  EXPECT_EQ(above->GetOutputAt(0)->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(1, 1)), hit);
  above->GetOutputAt(0)->L2R_ViewAreaChanged(NewId());
  EXPECT_EQ(below->areaChanges, 1);

  base->R2L_RedrawView(NewId(), 0);
  Gdiplus::RectF area(1, 1, 2, 2);
  base->R2L_RedrawViewArea(NewId(), &area, 0);
  EXPECT_EQ(above->wholeRedraws, 1);
  ASSERT_EQ(above->redraws.size(), 1u);
  EXPECT_TRUE(RectIs(above->redraws[0], 1, 1, 2, 2));
  EXPECT_EQ(base->R2L_GetViewArea(NewId(), 0), &above->viewArea);
  EXPECT_EQ(base->R2L_GetView(NewId(), 0), panel);
  Gdiplus::RectF wnd(1, 2, 3, 4);
  base->R2L_GetWndArea(NewId(), &wnd, 2.0f, 0);
  ASSERT_EQ(above->wndRects.size(), 1u);
  EXPECT_EQ(above->wndScales[0], 2.0f);
  EXPECT_EQ(base->R2L_ReleaseMouse(NewId(), 0), 1);
}

TEST_F(ViewsTest, LaterLinksDrawOnTopAndSeeTheMouseFirstUntilStopped) {
  CInst* base = Below(219);
  ViewProbe* first = ProbeBelow(base);
  ViewProbe* second = ProbeBelow(base);
  std::vector<ViewProbe*> order;
  first->onDraw = [&](Gdiplus::Graphics*, float, float, float) { order.push_back(first); };
  second->onDraw = [&](Gdiplus::Graphics*, float, float, float) { order.push_back(second); };
  twtest::DrawingCase drawing;
  Paint(drawing, "order", 8.0f);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], first);
  EXPECT_EQ(order[1], second);

  // A handled event goes on; a stopped one does not.
  second->takeMouse = true;
  CGuiMouseEvent event;
  event.kind = 1;
  event.position = Gdiplus::PointF(3, 3);
  panel->L2R_TriggerId3(NewId(), &event, 0);
  EXPECT_EQ(second->mousePositions.size(), 1u);
  EXPECT_EQ(first->mousePositions.size(), 1u);
  second->stopMouse = true;
  panel->L2R_TriggerId3(NewId(), &event, 0);
  EXPECT_EQ(second->mousePositions.size(), 2u);
  EXPECT_EQ(first->mousePositions.size(), 1u);
}

TEST_F(ViewsTest, CaptureRidesOnTheLinksUpToThePanel) {
  CInst* a = Below(219);
  CInst* b = Below(219);
  ViewProbe* pa = ProbeBelow(a);
  ViewProbe* pb = ProbeBelow(b);
  // b's probe takes the mouse: the capture goes up through b to the panel.
  pb->GetInput(0)->R2L_CaptureMouse(NewId());
  EXPECT_EQ(panel->GetCaptureLink(), b->GetInput(0)->GetLinks().front());
  CGuiMouseEvent drag;
  drag.kind = GMEK_CapturedMove;
  drag.position = Gdiplus::PointF(5, 5);
  panel->L2R_TriggerId3(NewId(), &drag, 0);
  EXPECT_EQ(pb->mousePositions.size(), 1u);
  EXPECT_TRUE(pa->mousePositions.empty());
  pb->GetInput(0)->R2L_ReleaseMouse(NewId());
  EXPECT_EQ(panel->GetCaptureLink(), nullptr);
  panel->L2R_TriggerId3(NewId(), &drag, 0);
  EXPECT_EQ(pb->mousePositions.size(), 1u);
}

TEST_F(ViewsTest, MissingValuesSkipOnlyTheComponentsOwnDrawingAndTwoPathsDrawTwice) {
  CInst* fill = Below(218);  // no Area, no Colour
  ViewProbe* below = ProbeBelow(fill);
  CInst* second = Below(219);  // a second path to the same probe
  Connect(second->GetOutputAt(0), below->GetInput(0));
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* bitmap = Paint(drawing, "nothing", 8.0f);
  EXPECT_EQ(below->draws.size(), 2u);
  EXPECT_PIXEL_NEAR(bitmap, 10, 10, 0xFFFFFFFFu, 0);

  // A repaint request from a component whose View input has no link goes nowhere.
  CInst* lone = Make(132);
  lone->R2L_RedrawView(NewId(), 0);
  Gdiplus::RectF area(0, 0, 1, 1);
  lone->R2L_RedrawViewArea(NewId(), &area, 0);
}

}  // namespace
