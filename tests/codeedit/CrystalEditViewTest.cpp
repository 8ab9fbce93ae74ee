// The edit view in a headless window, driven by keys through its accelerator table and by typed
// characters: undo groups of typing, Enter with auto-indent, overwrite mode, tab and untab of
// blocks, deletions at the text's edges, duplicate, cut and paste, undo and redo menu texts, drops
// and the drag scroll band; the replace command with its dialog run on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codeedit/view/CodeEditResources.h"
#include "codeedit/view/CrystalEditView.h"
#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/view/EditReplaceDlg.h"
#include "platform/base/StringTable.h"
#include "platform/registry/AppProfile.h"
#include "platform/ui/transfer/Clipboard.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

// Gives the tests the drag source's state that a real drag loop would set.
class ProbeEditView : public CCrystalEditView {
 public:
  void BeDragSource(CPoint from, CPoint to) {
    m_bDragSource = true;
    m_ptDragFrom = from;
    m_ptDragTo = to;
  }
  void EndDragSource() { m_bDragSource = false; }
};

std::string At(const CPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

class EditViewTest : public ::testing::Test {
 protected:
  static constexpr int kRow = 16;

  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    RegisterCodeEditResources();
    WindowCreateParams params;
    params.title = "frame";
    params.rect = CRect(600, 100, 600 + 420, 100 + 200);
    m_frame = Window::Create(params, &m_frameHandler);
    ASSERT_NE(m_frame, nullptr);
    view = std::make_unique<ProbeEditView>();
    view->SetTextFont("Courier New", kRow);
    view->SetLineNumbers(false);
    ASSERT_TRUE(view->Create(m_frame, CRect(0, 0, 400, 10 * kRow)));
    window = view->GetWindow();
    WindowSystem::Instance().SetFocus(window);
    // Typing is ignored while a mouse button is held: none is, whatever ran before.
    HeadlessInput::MouseUp(m_frame, CPoint(1, 1), HeadlessInput::Button::Left);
    HeadlessInput::MouseUp(m_frame, CPoint(1, 1), HeadlessInput::Button::Right);
  }
  void TearDown() override {
    for (UINT key : {VK_SHIFT, VK_CONTROL}) HeadlessInput::KeyUp(key);
    view.reset();
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }

  void SetLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    buffer.ReplaceAllText(nullptr, text.c_str());
    if (view->GetTextBuffer() != &buffer) view->AttachToBuffer(&buffer);
  }
  std::string Text() {
    CString text;
    buffer.GetAllText(text);
    return text.GetString();
  }
  std::string Sel() {
    CPoint s, e;
    view->GetSelection(s, e);
    return At(s) + "-" + At(e);
  }
  void Caret(CPoint p) {
    view->SetAnchor(p);
    view->SetSelection(p, p);
    view->SetCaretTextPos(p);
  }
  void Select(CPoint from, CPoint to) {
    view->SetAnchor(from);
    view->SetSelection(from, to);
    view->SetCaretTextPos(to);
  }
  static void Key(UINT vk, UINT ch = 0) { HeadlessInput::KeyPress(vk, ch); }
  static void Ctrl(UINT vk) {
    HeadlessInput::KeyDown(VK_CONTROL);
    HeadlessInput::KeyPress(vk, vk >= 'A' && vk <= 'Z' ? vk - 'A' + 1 : 0);
    HeadlessInput::KeyUp(VK_CONTROL);
  }
  static void Shift(UINT vk) {
    HeadlessInput::KeyDown(VK_SHIFT);
    HeadlessInput::KeyPress(vk);
    HeadlessInput::KeyUp(VK_SHIFT);
  }
  static void Type(const char* text) { HeadlessInput::TypeText(text); }
  static void Enter() { Key(VK_RETURN, '\r'); }
  CPoint PointOf(CPoint pos) {
    const CPoint p = view->TextPosToPoint(pos);
    return CPoint(p.x + 1, p.y + kRow / 2);
  }

  CCrystalTextBuffer buffer;
  std::unique_ptr<ProbeEditView> view;
  Window* window = nullptr;

 private:
  IWindowHandler m_frameHandler;
  Window* m_frame = nullptr;
};

TEST_F(EditViewTest, TypedCharactersJoinTheirGroupAndASpaceStartsOne) {
  SetLines({""});
  Type("ab cd");
  EXPECT_EQ(Text(), "ab cd");
  Ctrl('Z');
  EXPECT_EQ(Text(), "ab");
  Ctrl('Z');
  EXPECT_EQ(Text(), "");
  Ctrl('Y');
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(At(view->GetCaretTextPos()), "2,0");

  // A character over a selection deletes it in the same group, which is the typing group before.
  SetLines({"xyz"});
  Caret(CPoint(3, 0));
  Type("q");
  Select(CPoint(0, 0), CPoint(2, 0));
  Type("k");
  EXPECT_EQ(Text(), "kzq");
  Ctrl('Z');
  EXPECT_EQ(Text(), "xyz");

  // Characters below 32 and typing with a mouse button held change nothing.
  HeadlessInput::KeyPress('A', 1);
  HeadlessInput::MouseDown(window, PointOf(CPoint(0, 0)));
  WindowSystem::Instance().DispatchChar('w');
  HeadlessInput::MouseUp(window, PointOf(CPoint(0, 0)));
  EXPECT_EQ(Text(), "xyz");
}

TEST_F(EditViewTest, EnterCopiesTheIndentAsItsOwnGroup) {
  SetLines({"\t\tcode", "next"});
  Caret(CPoint(6, 0));
  Enter();
  EXPECT_EQ(Text(), "\t\tcode\r\n\t\t\r\nnext");
  EXPECT_EQ(At(view->GetCaretTextPos()), "2,1");
  Ctrl('Z');
  EXPECT_EQ(Text(), "\t\tcode\r\n\r\nnext");
  Ctrl('Z');
  EXPECT_EQ(Text(), "\t\tcode\r\nnext");
  // Without auto-indent the new line is bare.
  view->SetAutoIndent(false);
  Enter();
  EXPECT_EQ(Text(), "\t\tcode\r\n\r\nnext");
}

TEST_F(EditViewTest, OverwriteMode) {
  SetLines({"abc", "de"});
  Key(VK_INSERT);
  EXPECT_TRUE(view->GetOverwriteMode());
  CCmdUI ui;
  ui.m_nID = ID_EDIT_SWITCH_OVRMODE;
  view->OnUpdateCommand(&ui);
  EXPECT_TRUE(ui.m_bChecked);
  Caret(CPoint(1, 0));
  Type("XYZ");  // replaces b and c, then appends at the line end
  EXPECT_EQ(Text(), "aXYZ\r\nde");
  // Enter on a line that is not the last moves to the next line's start, on the last it breaks.
  Enter();
  EXPECT_EQ(At(view->GetCaretTextPos()), "0,1");
  EXPECT_EQ(Text(), "aXYZ\r\nde");
  Caret(CPoint(1, 1));
  Enter();
  EXPECT_EQ(Text(), "aXYZ\r\nd\r\ne");
  // Tab in overwrite mode only moves to the next tab stop.
  Caret(CPoint(1, 0));
  Key(VK_TAB);
  EXPECT_EQ(At(view->GetCaretTextPos()), "4,0");
  EXPECT_EQ(Text(), "aXYZ\r\nd\r\ne");
  Key(VK_INSERT);
  EXPECT_FALSE(view->GetOverwriteMode());
}

TEST_F(EditViewTest, TabAndUntabOfBlocks) {
  SetLines({"l0", "l1", "l2", "l3", "l4", "l5", "l6"});
  Select(CPoint(3, 2), CPoint(0, 5));  // ends at character 0: line 5 stays out
  Key(VK_TAB);
  EXPECT_EQ(Text(), "l0\r\nl1\r\n\tl2\r\n\tl3\r\n\tl4\r\nl5\r\nl6");
  EXPECT_EQ(Sel(), "0,2-0,5");
  Ctrl('Z');
  EXPECT_EQ(Text(), "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6");

  struct Case {
    const char* line;
    const char* after;
  } cases[] = {
      {"      a", "  a"},  // at most a tab width of spaces
      {"  \tb", "b"},      // spaces before a tab, with the tab
      {"\tc", "c"},
      {"x  ", "x  "},      // another first character: nothing
      {"", ""},
  };
  std::vector<std::string> lines, expected;
  for (const Case& c : cases) lines.push_back(c.line), expected.push_back(c.after);
  SetLines(lines);
  Select(CPoint(0, 0), CPoint(0, 4));
  Shift(VK_TAB);
  std::string want;
  for (size_t i = 0; i < expected.size(); ++i) want += (i ? "\r\n" : "") + expected[i];
  EXPECT_EQ(Text(), want);

  // Without a block Untab moves the caret to the previous tab stop.
  SetLines({"abcdefghijk"});
  Caret(CPoint(9, 0));
  Shift(VK_TAB);
  EXPECT_EQ(At(view->GetCaretTextPos()), "8,0");
  Shift(VK_TAB);
  EXPECT_EQ(At(view->GetCaretTextPos()), "4,0");
  // Tab without a block inserts a tab character.
  Key(VK_TAB);
  EXPECT_EQ(Text(), "abcd\tefghijk");
}

TEST_F(EditViewTest, DeletionsAtTheEdgesAndByWordsAndLines) {
  SetLines({"one two", "three"});
  Caret(CPoint(0, 0));
  Key(VK_BACK);
  Caret(CPoint(5, 1));
  Key(VK_DELETE);
  EXPECT_EQ(Text(), "one two\r\nthree");
  EXPECT_FALSE(buffer.CanUndo());
  // Delete at a line end joins the lines; Backspace at a line start joins them back.
  Caret(CPoint(7, 0));
  Key(VK_DELETE);
  EXPECT_EQ(Text(), "one twothree");
  Key(VK_RETURN, '\r');
  Key(VK_BACK);
  EXPECT_EQ(Text(), "one twothree");
  Caret(CPoint(4, 0));
  Ctrl(VK_DELETE);
  EXPECT_EQ(Text(), "one ");
  Ctrl(VK_BACK);
  EXPECT_EQ(Text(), "");

  SetLines({"a", "b", "c"});
  Caret(CPoint(0, 1));
  Ctrl('L');
  EXPECT_EQ(Text(), "a\r\nc");
  Caret(CPoint(0, 1));
  Ctrl('L');  // the last line: its text goes, the line stays
  EXPECT_EQ(Text(), "a\r\n");
}

TEST_F(EditViewTest, DuplicateCutAndPasteAreOneGroupEach) {
  SetLines({"l0", "l1", "l2", "line3", "l4"});
  Caret(CPoint(2, 3));
  Ctrl('D');
  EXPECT_EQ(Text(), "l0\r\nl1\r\nl2\r\nline3\r\nline3\r\nl4");
  EXPECT_EQ(At(view->GetCaretTextPos()), "2,4");
  Select(CPoint(0, 0), CPoint(2, 0));
  Ctrl('D');
  EXPECT_EQ(Text().substr(0, 6), "l0l0\r\n");
  EXPECT_EQ(Sel(), "2,0-4,0");

  SetLines({"abc def"});
  Select(CPoint(0, 0), CPoint(4, 0));
  Ctrl('X');
  EXPECT_EQ(Text(), "def");
  Caret(CPoint(3, 0));
  Ctrl('V');
  EXPECT_EQ(Text(), "defabc ");
  EXPECT_EQ(At(view->GetCaretTextPos()), "7,0");
  Ctrl('Z');
  EXPECT_EQ(Text(), "def");
  // Paste over a selection with an empty clipboard still deletes the selection.
  Clipboard::Clear();
  Select(CPoint(0, 0), CPoint(1, 0));
  Ctrl('V');
  EXPECT_EQ(Text(), "ef");
  // A read-only buffer takes nothing.
  buffer.SetReadOnly(true);
  Type("zz");
  Ctrl('D');
  EXPECT_EQ(Text(), "ef");
}

TEST_F(EditViewTest, UndoAndRedoMenuTexts) {
  SetLines({""});
  auto menu = [&](UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_bMenuItem = true;
    view->OnUpdateCommand(&ui);
    return std::string(ui.m_bEnabled ? "on " : "off ") + ui.m_text.GetString();
  };
  EXPECT_EQ(menu(ID_EDIT_UNDO), "off " + LoadResString(3303));
  EXPECT_EQ(menu(ID_EDIT_REDO), "off " + LoadResString(3304));
  Type("a");
  CString typing;
  buffer.DescribeUndo(typing);
  EXPECT_EQ(menu(ID_EDIT_UNDO), "on &Undo " + std::string(typing.GetString()) + "\tCtrl+Z");
  Ctrl('Z');
  EXPECT_EQ(menu(ID_EDIT_REDO), "on &Redo " + std::string(typing.GetString()) + "\tCtrl+Y");
  // A toolbar's update asks no text.
  CCmdUI plain;
  plain.m_nID = ID_EDIT_REDO;
  view->OnUpdateCommand(&plain);
  EXPECT_TRUE(plain.m_text.IsEmpty());
}

TEST_F(EditViewTest, DropsCopyMoveAndRefuseTheirOwnSelection) {
  SetLines({"one two", "three"});
  DragData data;
  Select(CPoint(4, 0), CPoint(7, 0));
  ASSERT_TRUE(view->PrepareDragData(data));
  CEditDropTargetImpl target(view.get());
  // Onto its own dragged text: nothing, the caret goes there.
  view->BeDragSource(CPoint(4, 0), CPoint(7, 0));
  EXPECT_EQ(target.OnDragEnter(*window, data, 0, PointOf(CPoint(5, 0))), DROPEFFECT_MOVE);
  EXPECT_TRUE(view->IsDropCaretShown());
  EXPECT_EQ(target.OnDragOver(*window, data, MK_CONTROL, PointOf(CPoint(5, 0))), DROPEFFECT_COPY);
  EXPECT_FALSE(target.OnDrop(*window, data, DROPEFFECT_MOVE, PointOf(CPoint(5, 0))));
  EXPECT_FALSE(view->IsDropCaretShown());
  EXPECT_EQ(Text(), "one two\r\nthree");
  EXPECT_EQ(Sel(), "5,0-5,0");
  // Elsewhere without Ctrl: inserted there, then the source deletes its range.
  Select(CPoint(4, 0), CPoint(7, 0));
  EXPECT_TRUE(target.OnDrop(*window, data, DROPEFFECT_MOVE, PointOf(CPoint(2, 1))));
  view->OnDropSource(DROPEFFECT_MOVE);
  view->EndDragSource();
  EXPECT_EQ(Text(), "one \r\nthtworee");
  // Data without text is refused.
  DragData files;
  files.formats[CF_HDROP] = {0};
  EXPECT_EQ(target.OnDragEnter(*window, files, 0, PointOf(CPoint(0, 0))), DROPEFFECT_NONE);
  EXPECT_FALSE(target.OnDrop(*window, files, DROPEFFECT_COPY, PointOf(CPoint(0, 0))));
}

TEST_F(EditViewTest, DragNearTheTopScrollsOneLine) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
  SetLines(lines);
  view->ScrollToLine(10, true, true);
  CEditDropTargetImpl target(view.get());
  target.OnDragScroll(0, CPoint(100, 4));
  EXPECT_EQ(view->GetTopRow(), 9);
  target.OnDragScroll(0, CPoint(100, 5));  // outside the band
  EXPECT_EQ(view->GetTopRow(), 9);
  target.OnDragScroll(0, CPoint(100, 10 * kRow - 5));
  EXPECT_EQ(view->GetTopRow(), 10);
  view->HideDropCaret();
}

TEST_F(EditViewTest, ReplaceAllInTheBlockKeepsTheSelectionAndWritesTheProfile) {
  MessageBoxRecorder boxes;
  SetLines({"a a", "a a a", "a"});
  AppProfile::WriteString("CrystalEdit\\Replace", "FindWhat", "a");
  AppProfile::WriteString("CrystalEdit\\Replace", "ReplaceWith", "bb");
  Select(CPoint(2, 0), CPoint(3, 1));  // the block: the second a of line 0 and the first two of line 1
  twtest::RunStepsWhileModal({[&] {
            // Ctrl+H opened the dialog; the user lets go of Ctrl. The search text is focused
            // first, Tab goes on to the replacement.
            HeadlessInput::KeyUp(VK_CONTROL);
            HeadlessInput::KeyPress(VK_TAB);
            HeadlessInput::TypeText("cc");
          },
          [&] {
            HeadlessInput::KeyDown(VK_MENU);
            HeadlessInput::KeyPress('A', 'a');  // Replace All
            HeadlessInput::KeyUp(VK_MENU);
          },
          [&] { HeadlessInput::KeyPress(VK_ESCAPE); }});
  Ctrl('H');
  EXPECT_EQ(Text(), "a cc\r\ncc cc a\r\na");  // Tab into the replacement selected its text
  EXPECT_EQ(Sel(), "2,0-5,1");  // the saved block, its end following the last replacement in it
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"3 occurrences of \"a\" were replaced."}));
  EXPECT_EQ(AppProfile::GetString("CrystalEdit\\Replace", "ReplaceWith", ""), "cc");
  EXPECT_EQ(AppProfile::GetString("CrystalEdit\\Replace", "FindWhat", ""), "a");
}

TEST_F(EditViewTest, ReplaceAllOverTheWholeTextEndsWhenTheReplacementHoldsTheSearch) {
  MessageBoxRecorder boxes;
  SetLines({"xa", "ya a"});
  Caret(CPoint(0, 1));
  CEditReplaceDlg dlg(view.get());
  dlg.m_sFindText = "a";
  dlg.m_sReplaceText = "aa";
  dlg.m_nScope = 1;
  dlg.m_bScopeChoice = false;
  dlg.m_ptSearchFrom = CPoint(0, 1);
  twtest::RunStepsWhileModal({[&] {
            HeadlessInput::KeyDown(VK_MENU);
            HeadlessInput::KeyPress('A', 'a');
            HeadlessInput::KeyUp(VK_MENU);
          },
          [&] { HeadlessInput::KeyPress(VK_ESCAPE); }});
  dlg.DoModal();
  EXPECT_EQ(Text(), "xaa\r\nyaa aa");
  EXPECT_EQ(dlg.GetLastReplaceCount(), 3);

  // No match, and exactly one, have their own messages.
  boxes.Clear();
  SetLines({"xyz"});
  for (const char* what : {"q", "y"}) {
    CEditReplaceDlg one(view.get());
    one.m_sFindText = what;
    one.m_nScope = 1;
    twtest::RunStepsWhileModal({[&] {
              HeadlessInput::KeyDown(VK_MENU);
              HeadlessInput::KeyPress('A', 'a');
              HeadlessInput::KeyUp(VK_MENU);
            },
            [&] { HeadlessInput::KeyPress(VK_ESCAPE); }});
    one.DoModal();
  }
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"The text \"q\" was not found.",
                                                      "One occurrence of \"y\" was replaced."}));
  EXPECT_EQ(Text(), "xz");
}

}  // namespace
