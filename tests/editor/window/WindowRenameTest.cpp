// The in-place rename: the edit opened over a label or a connector name (place, style, colours,
// selected text, focus), its end as a rename action only when the text changed, and Tab stepping
// through connectors (wrapping both ways) and through the shown module's components.
#include <cmath>

#include "editor/undo/UndoStack.h"
#include "platform/ui/controls/EditControl.h"
#include "tests/editor/window/WindowTestKit.h"
#include "theme/themes/Theme.h"

namespace {

class RenameWindowTest : public WindowTest {
 protected:
  CInst* Named(int x, int y, const char* label) {
    CInst* inst = Value(root, x, y);
    inst->SetLabel(label);
    return inst;
  }
  Window* EditWnd() { return wnd->GetRenameEdit().GetWindow(); }
  std::string EditText() { return wnd->GetRenameEdit().GetText(); }
  size_t Done() const { return wnd->GetUndoStack().GetDone().size(); }
  void Key(UINT key, bool shift = false) {
    if (shift) HeadlessInput::KeyDown(VK_SHIFT);
    HeadlessInput::KeyPress(key);
    if (shift) HeadlessInput::KeyUp(VK_SHIFT);
  }
  Gdiplus::RectF LabelRect(CInst* inst) {
    Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&measure);
    return CInstHandle(inst).GetLabelRect(&g, wnd->GetView().GetGridSize());
  }
  void Select(CInst* inst) {
    wnd->GetView().ClearSelection();
    wnd->GetView().SetSelected(CInstHandle(inst), true);
  }
};

// At zoom 8 the edit sits 0.3 g inside the label's sides and 0.23 g below its top; it is the
// window's child 2 with the rename style, shows the label selected, has the focus and the label
// colours; Return renames through one undoable action.
TEST_F(RenameWindowTest, LabelEditOpensOverTheLabelAndRenamesOnReturn) {
  CInst* inst = Named(10, 10, "Gain");
  Open();
  Select(inst);
  wnd->RenameSelected();
  Window* edit = EditWnd();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetParent(), W());
  EXPECT_EQ(edit->GetDlgCtrlID(), 2u);
  EXPECT_EQ(wnd->GetRenameEdit().GetStyle(), 0x50000080u);
  EXPECT_EQ(WindowSystem::Instance().GetFocus(), edit);
  EXPECT_EQ(EditText(), "Gain");
  int start = -1, end = -1;
  wnd->GetRenameEdit().GetSel(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  EXPECT_EQ(wnd->GetRenameEdit().m_backColor, GetSchematicThemeValue(93).m_argb);
  EXPECT_EQ(wnd->GetRenameEdit().m_textColor, GetSchematicThemeValue(96).m_argb);
  const Gdiplus::RectF r = LabelRect(inst);  // no scroll: schematic and client pixels agree
  const CRect placed = edit->GetRect();
  EXPECT_EQ(placed.left, std::lround(r.X + 2.4f));
  EXPECT_EQ(placed.right, std::lround(r.X + 2.4f) + std::lround(r.Width - 4.8f));
  EXPECT_EQ(placed.top, std::lround(r.Y + 1.84f));
  EXPECT_EQ(placed.Height(), std::lround(r.Height - 3.68f));
  // A second start while the edit is open changes nothing.
  CInst* other = Named(30, 10, "Other");
  Select(other);
  wnd->RenameSelected();
  EXPECT_EQ(EditWnd(), edit);
  EXPECT_EQ(wnd->GetRenameHandle().inst, inst);
  HeadlessInput::TypeText("Level");
  Key(VK_RETURN);
  EXPECT_EQ(EditWnd(), nullptr);
  EXPECT_EQ(inst->GetLabel(), "Level");
  EXPECT_EQ(other->GetLabel(), "Other");
  EXPECT_EQ(Done(), 1u);
  EXPECT_EQ(WindowSystem::Instance().GetFocus(), W());
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(inst->GetLabel(), "Gain");
  // Escape restores the text: no action.
  Select(inst);
  wnd->RenameSelected();
  HeadlessInput::TypeText("Nope");
  Key(VK_ESCAPE);
  EXPECT_EQ(inst->GetLabel(), "Gain");
  EXPECT_EQ(Done(), 0u);
}

// Tab goes on to the next component in stored order even when the text stayed, Shift+Tab to the
// previous one; each changed text is its own step.
TEST_F(RenameWindowTest, TabStepsThroughTheComponentsLabels) {
  CInst* a = Named(10, 10, "A");
  CInst* b = Named(10, 20, "B");
  CInst* c = Named(10, 30, "C");
  Open();
  Select(a);
  wnd->RenameSelected();
  Key(VK_TAB);  // unchanged: no action, still moves on
  EXPECT_EQ(Done(), 0u);
  ASSERT_NE(EditWnd(), nullptr);
  EXPECT_EQ(wnd->GetRenameHandle().inst, b);
  EXPECT_EQ(EditText(), "B");
  HeadlessInput::TypeText("B2");
  Key(VK_TAB);
  EXPECT_EQ(b->GetLabel(), "B2");
  EXPECT_EQ(wnd->GetRenameHandle().inst, c);
  Key(VK_TAB, true);
  EXPECT_EQ(wnd->GetRenameHandle().inst, b);
  EXPECT_EQ(EditText(), "B2");
  Key(VK_RETURN);
  EXPECT_EQ(EditWnd(), nullptr);
  EXPECT_EQ(Done(), 1u);
  EXPECT_EQ(a->GetLabel(), "A");
}

// "*Name" opens the edit over a connector's name, selecting its component; Tab on the last
// connector wraps to the first and Shift+Tab on the first to the last; a changed name is one
// connector rename.
TEST_F(RenameWindowTest, ConnectorNamesWrapBothWays) {
  auto* inst = Add(root, new PinListInst(root, 2, 2));
  inst->GetInputs()[0]->SetName("in0");
  inst->GetOutputs()[1]->SetName("out1");
  Open();
  CInstHandle h(inst);
  wnd->DoConnectorCommand(h, 3, "*Name");
  ASSERT_NE(EditWnd(), nullptr);
  EXPECT_TRUE(wnd->GetView().IsSelected(h));
  EXPECT_EQ(EditText(), "out1");
  EXPECT_EQ(wnd->GetRenameEdit().m_backColor, GetSchematicThemeValue(55).m_argb);
  EXPECT_EQ(wnd->GetRenameEdit().m_textColor, GetSchematicThemeValue(58).m_argb);
  // An output's edit starts an eighth of the box height in.
  const Gdiplus::RectF r = wnd->GetView().GetConnectorLabelRect(h, 3);
  EXPECT_EQ(EditWnd()->GetRect().left, std::lround(r.X + r.Height / 8));
  Key(VK_TAB);
  EXPECT_EQ(wnd->GetRenameConnectorIndex(), 0);
  EXPECT_EQ(EditText(), "in0");
  Key(VK_TAB, true);
  EXPECT_EQ(wnd->GetRenameConnectorIndex(), 3);
  HeadlessInput::TypeText("level");
  Key(VK_RETURN);
  EXPECT_EQ(EditWnd(), nullptr);
  EXPECT_EQ(wnd->GetRenameConnectorIndex(), -1);
  EXPECT_EQ(CString(inst->GetOutputs()[1]->GetName()), "level");
  EXPECT_EQ(Done(), 1u);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(CString(inst->GetOutputs()[1]->GetName()), "out1");
}

// A press on a label starts the rename; on an empty label only with Ctrl held.
TEST_F(RenameWindowTest, PressOnALabelStartsTheRename) {
  CInst* inst = Named(10, 10, "Gain");
  CInst* blank = Value(root, 30, 10);
  Open();
  const Gdiplus::RectF r = LabelRect(inst);
  HeadlessInput::Click(W(), CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2)));
  ASSERT_NE(EditWnd(), nullptr);
  EXPECT_EQ(wnd->GetRenameHandle().inst, inst);
  Key(VK_RETURN);
  const Gdiplus::RectF e = LabelRect(blank);
  const CPoint onBlank(int(e.X + e.Width / 2), int(e.Y + e.Height / 2));
  HeadlessInput::Click(W(), onBlank);
  EXPECT_EQ(EditWnd(), nullptr);
  HeadlessInput::KeyDown(VK_CONTROL);
  HeadlessInput::Click(W(), onBlank, HeadlessInput::Button::Left, MK_CONTROL);
  HeadlessInput::KeyUp(VK_CONTROL);
  ASSERT_NE(EditWnd(), nullptr);
  EXPECT_EQ(wnd->GetRenameHandle().inst, blank);
  HeadlessInput::TypeText("Named");
  Key(VK_RETURN);
  EXPECT_EQ(blank->GetLabel(), "Named");
}

// The window going while its edit is open takes the edit with it and renames nothing.
TEST_F(RenameWindowTest, WindowGoesWithAnOpenEdit) {
  CInst* inst = Named(10, 10, "Gain");
  Open();
  Select(inst);
  wnd->RenameSelected();
  ASSERT_NE(EditWnd(), nullptr);
  HeadlessInput::TypeText("Lost");
  wnd.reset();
  EXPECT_EQ(inst->GetLabel(), "Gain");
}

}  // namespace
