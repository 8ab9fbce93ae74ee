// The schematic window's keys on the virtual clock: shortcut letters only without modifiers,
// Escape, Delete, zoom keys of both keyboards, Home, arrows, Page Up and Down by the setting,
// bookmarks, the sync-id question, the hover refresh on first key-downs only, the plug-in's keys,
// and what losing the focus ends.
#include "editor/handle/TypeIds.h"
#include "editor/undo/UndoStack.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/base/AppSettings.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

class KeysWindowTest : public WindowTest {
 protected:
  void OpenFocused() {
    Open();
    WindowSystem::Instance().SetFocus(W());
  }
  size_t Done() const { return wnd->GetUndoStack().GetDone().size(); }
  void Select(CInst* inst) {
    wnd->GetView().ClearSelection();
    wnd->GetView().SetSelected(CInstHandle(inst), true);
  }
  // A key pressed with the modifiers given held around it.
  void Press(UINT key, std::initializer_list<UINT> modifiers = {}) {
    for (UINT m : modifiers) HeadlessInput::KeyDown(m);
    HeadlessInput::KeyDown(key);
    HeadlessInput::KeyUp(key);
    for (UINT m : modifiers) HeadlessInput::KeyUp(m);
  }
  float Zoom() { return wnd->GetView().GetGridSize(); }
};

// The letter M adds a module at the mouse, used up as one step; with any modifier it adds none.
TEST_F(KeysWindowTest, ShortcutLettersOnlyWithoutModifiers) {
  OpenFocused();
  HeadlessInput::MouseMove(W(), CPoint(200, 200));
  for (UINT modifier : {VK_SHIFT, VK_CONTROL, VK_MENU}) Press('M', {modifier});
  EXPECT_EQ(root->GetChildCount(), 0);
  Press('M');
  ASSERT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(root->GetChildAt(0)->GetTypeId(), TypeIds::kPlainModule);
  EXPECT_EQ(Done(), 1u);
}

TEST_F(KeysWindowTest, EscapeDeleteAndUndo) {
  ValueInst* a = Value(root, 10, 10);
  OpenFocused();
  Select(a);
  Press(VK_ESCAPE);
  EXPECT_TRUE(wnd->GetView().GetSelection().empty());
  Press(VK_DELETE);  // nothing selected: nothing deleted
  EXPECT_EQ(root->GetChildCount(), 1);
  Select(a);
  Press(VK_DELETE);
  EXPECT_EQ(root->GetChildCount(), 0);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(root->GetChildCount(), 1);
}

TEST_F(KeysWindowTest, ZoomKeysOfBothKeyboardsAndHome) {
  OpenFocused();
  ASSERT_EQ(Zoom(), 8.0f);
  for (auto [key, zoom] : {std::pair<UINT, float>{VK_ADD, 9}, {VK_OEM_PLUS, 10}, {VK_SUBTRACT, 9}, {VK_OEM_MINUS, 8}, {VK_ADD, 9}}) {
    Press(key);
    EXPECT_EQ(Zoom(), zoom) << key;
  }
  Press(VK_HOME);
  EXPECT_EQ(Zoom(), 8.0f);
}

TEST_F(KeysWindowTest, ArrowsNudgeTheSelection) {
  ValueInst* a = Value(root, 10, 10);
  OpenFocused();
  Press(VK_RIGHT);  // nothing selected: nothing moves
  EXPECT_EQ(a->GetX(), 10);
  Select(a);
  for (auto [key, x, y] : {std::tuple<UINT, int, int>{VK_RIGHT, 11, 10}, {VK_DOWN, 11, 11}, {VK_LEFT, 10, 11}, {VK_UP, 10, 10}}) {
    Press(key);
    EXPECT_EQ(a->GetX(), x) << key;
    EXPECT_EQ(a->GetY(), y) << key;
  }
}

// By default Page Up leaves the shown module and Page Down enters the selected one, or goes
// forward in the history; "Pgup Out of Module" swaps them.
TEST_F(KeysWindowTest, PageKeysByTheSetting) {
  CInstCustom* sub = Module(root, 10, 10);
  sub->SetZoom(8.0f);
  OpenFocused();
  int& setting = CAppSettings::Instance().m_pgupOutOfModule;
  const int saved = setting;
  for (int swap : {0, 1}) {
    setting = swap;
    const UINT enter = swap ? VK_PRIOR : VK_NEXT, leave = swap ? VK_NEXT : VK_PRIOR;
    Select(sub);
    Press(enter);
    EXPECT_EQ(wnd->GetView().GetShownModule().inst, sub) << swap;
    Press(leave);
    EXPECT_EQ(wnd->GetView().GetShownModule().inst, root) << swap;
    wnd->GetView().ClearSelection();
    Press(enter);  // nothing selected: forward in the history
    EXPECT_EQ(wnd->GetView().GetShownModule().inst, sub) << swap;
    Press(leave);
  }
  setting = saved;
}

// Shift+F13 sets a bookmark on the shown module, F13 comes back to it; digits go to history entries.
TEST_F(KeysWindowTest, BookmarksAndHistoryKeys) {
  CInstCustom* sub = Module(root, 10, 10);
  sub->SetZoom(8.0f);
  OpenFocused();
  ASSERT_TRUE(wnd->GetView().OpenModule(CInstHandle(sub)));
  const UINT f13 = VK_F1 + 12;
  Press(f13, {VK_SHIFT});
  ASSERT_TRUE(wnd->GetView().GoToParentModule());
  Press(f13);
  EXPECT_EQ(wnd->GetView().GetShownModule().inst, sub);
  Press('1');
  EXPECT_EQ(wnd->GetView().GetShownModule().inst, root);
  Press('2');
  EXPECT_EQ(wnd->GetView().GetShownModule().inst, sub);
}

TEST_F(KeysWindowTest, ClearingSyncIdsAsksFirst) {
  CInstCustom* sub = Module(root, 10, 10);
  sub->SetSyncId(7);
  OpenFocused();
  MessageBoxRecorder boxes;
  boxes.QueueAnswer(IDNO);
  boxes.QueueAnswer(IDYES);
  Press('S', {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(sub->GetSyncId(), 7);
  Press('S', {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(sub->GetSyncId(), 0);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].type & 0xF, unsigned(MB_YESNO));
  Press('S', {VK_CONTROL});  // not the question without Shift
  EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(KeysWindowTest, XTogglesThePanelOverlay) {
  OpenFocused();
  const bool hidden = wnd->GetGuiEditor().IsHidden();
  Press('X');
  EXPECT_NE(wnd->GetGuiEditor().IsHidden(), hidden);
  Press('X', {VK_SHIFT});
  EXPECT_NE(wnd->GetGuiEditor().IsHidden(), hidden);
}

// The hover is rebuilt at the pointer for the first key-down of a press, not for its repeats
// (bit 30 of the key data), and for every key-up.
TEST_F(KeysWindowTest, HoverRefreshOnFirstKeyDownOnly) {
  ProbeInst* probe = Probe(root, 10, 10);
  OpenFocused();
  const Gdiplus::RectF r = wnd->GetView().SchematicRectToClient(CInstHandle(probe).GetScaledRect(8.0f));
  HeadlessInput::MouseMove(W(), CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2)));
  auto moves = [&] {
    int n = 0;
    for (const CGuiMouseEvent& e : probe->events) n += e.kind == GMEK_Move;
    return n;
  };
  const int start = moves();
  HeadlessInput::KeyDown(VK_SHIFT);
  const int afterFirst = moves();
  EXPECT_GT(afterFirst, start);
  HeadlessInput::KeyDown(VK_SHIFT);  // an auto-repeat
  HeadlessInput::KeyDown(VK_SHIFT);
  EXPECT_EQ(moves(), afterFirst);
  HeadlessInput::KeyUp(VK_SHIFT);
  EXPECT_GT(moves(), afterFirst);
}

// Tab steps to the next edit box from the selected one, Shift+Tab back.
TEST_F(KeysWindowTest, TabStepsThroughEditBoxes) {
  ProbeInst* e1 = Probe(root, 10, 10);
  Value(root, 15, 10);
  ProbeInst* e2 = Probe(root, 20, 10);
  e1->editBox = e2->editBox = true;
  OpenFocused();
  Select(e1);
  Press(VK_TAB);
  ASSERT_EQ(wnd->GetView().GetSelection().size(), 1u);
  EXPECT_EQ(wnd->GetView().GetSelection().front().inst, e2);
  Press(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(wnd->GetView().GetSelection().front().inst, e1);
}

// In the plug-in keys reach only the engine: no letter adds, no Delete deletes.
TEST_F(KeysWindowTest, PluginKeysOnlyReachTheEngine) {
  ValueInst* a = Value(root, 10, 10);
  OpenFocused();
  RunModeScope plugin(ERunMode::Vst2Plugin);
  Select(a);
  for (UINT key : {UINT('M'), UINT(VK_DELETE), UINT(VK_ESCAPE), UINT(VK_ADD)})
    Press(key);
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(wnd->GetView().GetSelection().size(), 1u);
  EXPECT_EQ(Zoom(), 8.0f);
}

// Losing the focus while a component's GUI holds the mouse sends it the capture end once and
// frees it.
TEST_F(KeysWindowTest, LosingTheFocusFreesTheHeldComponent) {
  ProbeInst* probe = Probe(root, 10, 10);
  probe->takes = true;
  OpenFocused();
  const Gdiplus::RectF r = wnd->GetView().SchematicRectToClient(CInstHandle(probe).GetScaledRect(8.0f));
  HeadlessInput::MouseDown(W(), CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2)));
  ASSERT_EQ(wnd->GetCaptureHandle().inst, probe);
  probe->events.clear();
  WindowSystem::Instance().SetFocus(host);
  EXPECT_TRUE(wnd->GetCaptureHandle().IsEmpty());
  int ends = 0;
  for (const CGuiMouseEvent& e : probe->events) ends += e.kind == GMEK_CaptureEnd;
  EXPECT_EQ(ends, 1);
  WindowSystem::Instance().ReleaseCapture();
}

}  // namespace
