// The window's commands that add components and change connectors: connector commands as text
// (a "$" joins the step before), creation ids, and a link released with Ctrl on empty space.
#include <cmath>

#include "editor/handle/TypeIds.h"
#include "engine/component/ConnectorOut.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

class WindowCommandsTest : public WindowTest {
 protected:
  size_t Done() const { return wnd->GetUndoStack().GetDone().size(); }
  CPoint Pin(CInst* inst, int pin) {
    const Gdiplus::PointF p =
        wnd->GetView().SchematicToClient(CInstHandle(inst).GetPinPosition(pin, wnd->GetView().GetGridSize()));
    return CPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
  }
};

TEST_F(WindowCommandsTest, ConnectorCommandsPairUpByDollar) {
  auto* inst = Add(root, new PinListInst(root, 3, 2));
  Open();
  CInstHandle h(inst);
  wnd->DoConnectorCommand(h, 1, "*Add");
  wnd->DoConnectorCommand(h, 4 + 0, "*Add$");  // after the first output, now at pin 4
  EXPECT_EQ(inst->GetInputCount(), 4);
  EXPECT_EQ(inst->GetOutputCount(), 3);
  ASSERT_EQ(Done(), 2u);
  EXPECT_TRUE(wnd->GetUndoStack().GetDone()[1]->IsGroupedWithPrevious());
  // One step takes the pair back.
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(inst->GetInputCount(), 3);
  EXPECT_EQ(inst->GetOutputCount(), 2);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 0u);
  // Commands that build nothing: a move past the top, a rename start, anything else.
  for (const char* command : {"*MoveUp", "*Name", "*Frobnicate"}) wnd->DoConnectorCommand(h, 0, command);
  EXPECT_EQ(Done(), 0u);
  wnd->DoConnectorCommand(h, 0, "*MoveDn");
  EXPECT_EQ(Done(), 1u);
  wnd->DoConnectorCommand(h, 0, "*Delete");
  EXPECT_EQ(inst->GetInputCount(), 2);
  EXPECT_FALSE(wnd->GetUndoStack().GetDone().back()->IsGroupedWithPrevious());
}

TEST_F(WindowCommandsTest, CreationIds) {
  CInstCustom* sub = Module(root, 40, 40);
  sub->SetZoom(8.0f);
  Open();
  // A primitive lands two grid units above the point (kept at 0 above the top).
  CInstHandle h = wnd->CreateComponentAt(Gdiplus::PointF(80, 80), ValueInst::kType, nullptr);
  ASSERT_FALSE(h.IsEmpty());
  EXPECT_EQ(h.inst->GetY(), 8);
  h = wnd->CreateComponentAt(Gdiplus::PointF(80, 8), ValueInst::kType, nullptr);
  EXPECT_EQ(h.inst->GetY(), 0);
  // A module output of the type below -2000, never in the root; toolbox ids and others: nothing.
  EXPECT_TRUE(wnd->CreateComponentAt(Gdiplus::PointF(80, 80), -2006, nullptr).IsEmpty());
  for (int id : {-1, -9, -16, -1999}) EXPECT_TRUE(wnd->CreateComponentAt(Gdiplus::PointF(80, 80), id, nullptr).IsEmpty()) << id;
  engine->SetCurrentModule(sub);
  wnd->GetView().ShowModule(CInstHandle(sub));
  h = wnd->CreateComponentAt(Gdiplus::PointF(80, 80), -2006, nullptr);
  ASSERT_FALSE(h.IsEmpty());
  EXPECT_EQ(h.GetTypeId(), TypeIds::kModuleOutput);
  EXPECT_EQ(h.GetPinDataType(0), 6);
  // The data types' creation ids.
  for (auto [type, id] : {std::pair<int, int>{1, 88}, {2, 11}, {3, 29}, {7, -7}, {9, -9}, {15, 406}, {24, 236},
                          {39, -39}, {51, -51}, {4, 0}})
    EXPECT_EQ(CSchematicWnd::CreationIdForDataType(type), id) << type;
  // Nothing here is an edit yet: entering them is.
  EXPECT_EQ(Done(), 0u);
}

// A link from an output released with Ctrl on empty space ends on a new component suited to the
// output's type (with Shift, a module output of that type), placed and linked in two steps.
TEST_F(WindowCommandsTest, CtrlShiftReleaseOfALinkMakesAModuleOutputAndLinksIt) {
  CInstCustom* sub = Module(root, 40, 40);
  sub->SetZoom(8.0f);
  ValueInst* inst = Value(sub, 10, 10);
  engine->SetCurrentModule(sub);
  Open();
  wnd->GetView().ShowModule(CInstHandle(sub));
  WindowSystem::Instance().SetFocus(W());
  const int children = sub->GetChildCount();
  HeadlessInput::KeyDown(VK_CONTROL);
  HeadlessInput::KeyDown(VK_SHIFT);
  const CPoint from = Pin(inst, 1);  // its output
  HeadlessInput::MouseDown(W(), from, HeadlessInput::Button::Left, MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(wnd->GetDragMode(), DragLink);
  HeadlessInput::MouseMove(W(), CPoint(400, 300), MK_LBUTTON | MK_CONTROL | MK_SHIFT);
  HeadlessInput::MouseUp(W(), CPoint(400, 300), HeadlessInput::Button::Left, MK_CONTROL | MK_SHIFT);
  HeadlessInput::KeyUp(VK_SHIFT);
  HeadlessInput::KeyUp(VK_CONTROL);
  ASSERT_EQ(sub->GetChildCount(), children + 1);
  CInstHandle made;
  for (int i = 0; i < sub->GetChildCount(); ++i)
    if (sub->GetChildAt(i)->GetTypeId() == TypeIds::kModuleOutput) made = CInstHandle(sub->GetChildAt(i));
  ASSERT_FALSE(made.IsEmpty());
  EXPECT_EQ(made.GetPinDataType(0), CInstHandle(inst).GetPinDataType(1));
  EXPECT_TRUE(inst->GetOutputAt(0)->HasLinks());
  EXPECT_EQ(Done(), 2u);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_FALSE(inst->GetOutputAt(0)->HasLinks());
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(sub->GetChildCount(), children);
}

}  // namespace
