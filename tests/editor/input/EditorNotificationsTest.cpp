// The notices the schematic window receives, headless: a finished single-line edit and a finished
// code edit each become one undoable step (undo and redo round trips), Tab steps on, a click that
// ended an edit is replayed; notices from windows that are not this one's, or naming components
// outside its engine, change nothing (and a refused code notice leaves its states to the sender);
// the tooltip's notice before it shows.
#include "codeedit/editor/CodeEditNotify.h"
#include "editor/undo/Action.h"
#include "engine/core/EditStateData.h"
#include "tests/editor/input/FeedbackTestKit.h"
#include "theme/controls/ToolTip.h"
#include "values/support/EditNotifications.h"
#include "views/text/InstEditBox.h"

namespace {

class NoticeTextInst : public CInst {
 public:
  explicit NoticeTextInst(CInstCustom* parent, int y = 4) : CInst(240, parent->GetSynth(), parent, 4, y) {}
  void SetStateData(CStateData* state) override {
    if (auto* edit = dynamic_cast<CEditStateData*>(state)) text = edit->text;
  }
  bool IsEditBox() override { return true; }
  void RefreshEdit() override { ++refreshed; }
  CString text = "before";
  int refreshed = 0;
};

class NoticeCodeInst : public CInst {
 public:
  explicit NoticeCodeInst(CInstCustom* parent) : CInst(240, parent->GetSynth(), parent, 4, 20) {}
  void SetStateData(CStateData* state) override {
    if (auto* code = dynamic_cast<CMultiLineStateData*>(state)) {
      text = code->text;
      flags = code->lineFlags;
    }
  }
  CString text = "old";
  std::map<int32_t, int32_t> flags;
};

class NoticeTest : public FeedbackTest {
 protected:
  size_t Done() const { return wnd->GetUndoStack().GetDone().size(); }
  LRESULT SendEditNotice(Window* from, CInst* component, const char* before, const char* after, bool tab = false,
                         bool click = false) {
    SEditFinishedNotify record;
    record.header = NMHDR{from, 0, 0};
    record.component = component;
    record.startText = before;
    record.finalText = after;
    record.tab = tab;
    record.clickedOutside = click;
    return W()->SendMessage(WM_NOTIFY, kEditFinishedNotifyCode, reinterpret_cast<LPARAM>(&record));
  }
  static CMultiLineStateData Code(const char* text, std::map<int32_t, int32_t> flags = {}) {
    CMultiLineStateData s;
    s.text = text;
    s.lineFlags = std::move(flags);
    return s;
  }
};

TEST_F(NoticeTest, AFinishedEditIsOneUndoableStepAndAnUnchangedOneNone) {
  auto* inst = Add(root, new NoticeTextInst(root));
  Open();
  EXPECT_EQ(SendEditNotice(W(), inst, "before", "after"), 1);
  EXPECT_EQ(inst->text.str(), "after");
  ASSERT_EQ(Done(), 1u);
  EXPECT_EQ(mainHandler.modified.back(), 1);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(inst->text.str(), "before");
  EXPECT_TRUE(wnd->Redo());
  EXPECT_EQ(inst->text.str(), "after");
  // The same text: nothing recorded, still answered.
  EXPECT_EQ(SendEditNotice(W(), inst, "after", "after"), 1);
  EXPECT_EQ(Done(), 1u);
}

// Tab moves on to the next edit box (Shift+Tab back) and asks it to refresh its edit.
TEST_F(NoticeTest, TabStepsToTheNextEditBoxAndShiftTabBack) {
  auto* first = Add(root, new NoticeTextInst(root, 4));
  auto* second = Add(root, new NoticeTextInst(root, 20));
  Open();
  SendEditNotice(W(), first, "a", "b", true);
  ASSERT_EQ(wnd->GetView().GetSelection().size(), 1u);
  EXPECT_EQ(wnd->GetView().GetSelection().front().inst, second);
  EXPECT_EQ(second->refreshed, 1);
  HeadlessInput::KeyDown(VK_SHIFT);
  SendEditNotice(W(), second, "x", "x", true);
  HeadlessInput::KeyUp(VK_SHIFT);
  EXPECT_EQ(wnd->GetView().GetSelection().front().inst, first);
  EXPECT_EQ(first->refreshed, 1);
  EXPECT_EQ(Done(), 1u);
}

// A click that ended an edit is pressed again where the pointer is: here it selects a component.
TEST_F(NoticeTest, TheClickThatEndedAnEditIsReplayed) {
  auto* inst = Add(root, new NoticeTextInst(root));
  ValueInst* other = Value(root, 30, 30);
  Open();
  WindowSystem::Instance().SetCursorPos(W()->ClientToScreen(Centre(other)));
  SendEditNotice(W(), inst, "before", "typed", false, true);
  EXPECT_EQ(inst->text.str(), "typed");
  EXPECT_TRUE(wnd->GetView().IsSelected(CInstHandle(other)));
  HeadlessInput::MouseUp(W(), Centre(other), HeadlessInput::Button::Left);
}

// Only the window's own edits and editors, for components of its engine, are acted on.
TEST_F(NoticeTest, NoticesFromStrangersOrForOtherEnginesChangeNothing) {
  auto* inst = Add(root, new NoticeTextInst(root));
  CSynth other;
  auto* foreign = Add(other.GetRootModule(), new NoticeTextInst(other.GetRootModule()));
  Open();
  WindowCreateParams params;
  params.title = "stranger";
  params.rect = CRect(0, 0, 10, 10);
  IWindowHandler strangerHandler;
  Window* stranger = Window::Create(params, &strangerHandler);
  ASSERT_NE(stranger, nullptr);
  EXPECT_EQ(SendEditNotice(stranger, inst, "before", "x"), 0);
  EXPECT_EQ(SendEditNotice(nullptr, inst, "before", "x"), 0);
  EXPECT_EQ(SendEditNotice(W(), foreign, "before", "x"), 0);
  // A pointer that names no component is compared, never followed.
  EXPECT_EQ(SendEditNotice(W(), reinterpret_cast<CInst*>(uintptr_t{0x10}), "before", "x"), 0);
  EXPECT_EQ(inst->text.str(), "before");
  EXPECT_EQ(foreign->text.str(), "before");
  EXPECT_EQ(Done(), 0u);

  // A child window of the schematic window is one of its own (the code editor's).
  WindowCreateParams child;
  child.title = "editor";
  child.rect = CRect(0, 0, 10, 10);
  child.parent = W();
  IWindowHandler childHandler;
  Window* editor = Window::Create(child, &childHandler);
  ASSERT_NE(editor, nullptr);
  auto* code = Add(root, new NoticeCodeInst(root));
  SendCodeEditNotify(W(), stranger, 0, code, 1, Code("old"), Code("new"));
  EXPECT_EQ(code->text.str(), "old");
  EXPECT_EQ(Done(), 0u);
  editor->Show(false);
  SendCodeEditNotify(W(), editor, 0, code, 1, Code("old"), Code("new"));
  EXPECT_EQ(code->text.str(), "new");
  EXPECT_EQ(Done(), 1u);
  editor->Destroy();
  stranger->Destroy();
}

// A code edit: one step when the text or only the line data changed, none when nothing did; the
// window owns the states it took (a leak here shows under the address sanitizer).
TEST_F(NoticeTest, ACodeEditIsOneUndoableStepWhenAnythingChanged) {
  auto* code = Add(root, new NoticeCodeInst(root));
  Open();
  SendCodeEditNotify(W(), W(), 0, code, 1, Code("old"), Code("new"));
  EXPECT_EQ(code->text.str(), "new");
  ASSERT_EQ(Done(), 1u);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(code->text.str(), "old");
  EXPECT_TRUE(wnd->Redo());
  EXPECT_EQ(code->text.str(), "new");
  SendCodeEditNotify(W(), W(), 0, code, 1, Code("new"), Code("new", {{3, 1}}));
  EXPECT_EQ(Done(), 2u);
  EXPECT_EQ(code->flags.size(), 1u);
  SendCodeEditNotify(W(), W(), 0, code, 1, Code("new", {{3, 1}}), Code("new", {{3, 1}}));
  EXPECT_EQ(Done(), 2u);
}

// A front panel's edit box tells the window when its edit ends: the change is one undoable step.
TEST_F(NoticeTest, AnEditBoxsFinishedEditIsUndoable) {
  auto* box = Add(root, new CInstGuiEdit(CInstGuiEdit::kTypeId, engine.get(), root, 4, 4));
  Open();
  box->OnEditChanged("typed");
  box->OnEditFinished("", "typed", false, false);
  ASSERT_EQ(Done(), 1u);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(box->GetText().str(), "");
  EXPECT_TRUE(wnd->Redo());
  EXPECT_EQ(box->GetText().str(), "typed");
}

TEST_F(NoticeTest, TheTooltipsNoticeIsAnswered) {
  Open();
  NMHDR header{W(), 0, 0};
  EXPECT_EQ(W()->SendMessage(WM_NOTIFY, kToolTipShowCode, reinterpret_cast<LPARAM>(&header)), 1);
  // Any other notice goes on to the default handling.
  EXPECT_EQ(W()->SendMessage(WM_NOTIFY, 12345, reinterpret_cast<LPARAM>(&header)), 0);
}

}  // namespace
