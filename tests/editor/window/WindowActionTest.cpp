// Edits made in the schematic window take the editor's one road: a move inside a synchronised
// module is repeated in its copy as one user step, and the application's main window hears the
// modified state after each edit and step.
#include <memory>
#include <vector>

#include "editor/window/ModifiedNotify.h"
#include "engine/core/EditStateData.h"
#include "platform/ui/window/Application.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

// The main window: notes the modified states it is sent.
class MainWindowHandler : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& message, LRESULT* result) override {
    if (message.message != WM_NOTIFY || message.wParam != kModifiedNotifyCode) return false;
    states.push_back(reinterpret_cast<const SModifiedNotify*>(message.lParam)->modified);
    *result = 0;
    return true;
  }
  std::vector<int> states;
};

// A component whose state is a text, changed from its own GUI.
class RecordingTextInst : public CInst {
 public:
  explicit RecordingTextInst(CInstCustom* parent) : CInst(240, parent->GetSynth(), parent, 4, 4) {}
  CStateData* GetStateData() override { return new CEditStateData(text); }
  void SetStateData(CStateData* state) override {
    if (auto* edit = dynamic_cast<CEditStateData*>(state)) text = edit->text;
  }
  CString text = "before";
};

class WindowActionTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    main = std::make_unique<MainWindowScope>(&mainHandler);
    mainWnd = main->window;
  }
  void TearDown() override {
    main.reset();
    WindowTest::TearDown();
  }
  CInstCustom* Copy(int y) {
    CInstCustom* copy = Module(root, 2, y);
    copy->SetSyncId(5);
    copy->SetZoom(8.0f);
    Value(copy, 10, 10);
    return copy;
  }

  MainWindowHandler mainHandler;
  std::unique_ptr<MainWindowScope> main;
  Window* mainWnd = nullptr;
};

TEST_F(WindowActionTest, AMoveInASynchronisedModuleReachesItsCopyAsOneStep) {
  CInstCustom* first = Copy(2);
  CInstCustom* second = Copy(22);
  engine->SetCurrentModule(first);
  Open();
  WindowSystem::Instance().SetFocus(W());
  CInst* a = first->GetChildAt(0);
  CInst* b = second->GetChildAt(0);
  const Gdiplus::RectF r = wnd->GetView().SchematicRectToClient(CInstHandle(a).GetScaledRect(8.0f));
  const CPoint from(int(r.X + r.Width / 2), int(r.Y + r.Height / 2));
  const CPoint to(from.x + 4 * 8, from.y + 3 * 8);
  HeadlessInput::MouseMove(W(), from, 0);
  HeadlessInput::MouseDown(W(), from, HeadlessInput::Button::Left, 0);
  HeadlessInput::MouseMove(W(), to, MK_LBUTTON);
  HeadlessInput::MouseUp(W(), to, HeadlessInput::Button::Left, 0);

  EXPECT_EQ(a->GetX(), 14);
  EXPECT_EQ(a->GetY(), 13);
  EXPECT_EQ(b->GetX(), 14);
  EXPECT_EQ(b->GetY(), 13);
  // The move and its clone, the clone grouped with it.
  ASSERT_EQ(wnd->GetUndoStack().GetDone().size(), 2u);
  EXPECT_TRUE(wnd->GetUndoStack().GetDone()[1]->IsGroupedWithPrevious());
  EXPECT_EQ(mainHandler.states, std::vector<int>({1}));
  EXPECT_FALSE(wnd->IsActionBusy());
}

// With the window, a state a component records is an edit that steps back and forth; without
// one, it just happens.
TEST_F(WindowActionTest, AComponentsStateRecordIsUndoneAndRedone) {
  auto* text = new RecordingTextInst(root);
  Add(root, text);
  text->RecordStateForUndo(new CEditStateData("alone"));
  EXPECT_EQ(text->text, "alone");
  text->text = "before";
  Open();
  text->RecordStateForUndo(new CEditStateData("after"));
  EXPECT_EQ(text->text, "after");
  ASSERT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  wnd->GetUndoStack().Undo();
  EXPECT_EQ(text->text, "before");
  wnd->GetUndoStack().Redo();
  EXPECT_EQ(text->text, "after");
}

}  // namespace
