// The edit control on the headless back end: typing, caret and selection keys, mouse selection,
// the clipboard, password and multi-line edits, change notices and painting.
#include <gtest/gtest.h>

#include "platform/ui/transfer/Clipboard.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

// The parent: counts change notices of its edit.
class Parent : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message == WM_COMMAND && HIWORD(m.wParam) == EN_CHANGE && LOWORD(m.wParam) == 7) ++changes;
    return false;
  }
  int changes = 0;
};

class EditControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    WindowCreateParams p;
    p.rect = CRect(0, 0, 300, 200);
    p.background = 0xFFC0C0C0;
    top = Window::Create(p, &parent);
    ASSERT_TRUE(top);
  }
  void TearDown() override {
    edit.DestroyWindow();
    if (Window::IsWindow(top)) top->Destroy();
    WindowSystem::Instance().PaintAll();
    UiLoop::Instance().Stop();
  }
  void Open(UINT style) {
    ASSERT_TRUE(edit.Create(style, CRect(10, 10, 210, style & ES_MULTILINE ? 110 : 30), top, 7));
    WindowSystem::Instance().SetFocus(edit.GetWindow());
  }
  void Key(UINT vk) { HeadlessInput::KeyPress(vk); }

  Parent parent;
  Window* top = nullptr;
  EditControl edit;
};

TEST_F(EditControlTest, TypingEditingKeysAndChangeNotices) {
  Open(ES_LEFT | ES_AUTOHSCROLL);
  HeadlessInput::TypeText("hello world");
  EXPECT_EQ(edit.GetText(), "hello world");
  EXPECT_EQ(edit.GetWindow()->GetTitle(), "hello world");
  EXPECT_EQ(parent.changes, 11);

  // Shift+Left selects backwards; typing replaces the selection.
  HeadlessInput::KeyDown(VK_SHIFT);
  for (int i = 0; i < 5; ++i) Key(VK_LEFT);
  HeadlessInput::KeyUp(VK_SHIFT);
  int start = -1, end = -1;
  edit.GetSel(&start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 11);
  HeadlessInput::TypeText("there");
  EXPECT_EQ(edit.GetText(), "hello there");

  Key(VK_HOME);
  Key(VK_DELETE);
  HeadlessInput::KeyPress(VK_END, 0);
  HeadlessInput::KeyPress(VK_BACK, VK_BACK);
  EXPECT_EQ(edit.GetText(), "ello ther");
  // Enter in a single line inserts nothing; a line break pasted in is cut off there.
  HeadlessInput::KeyPress(VK_RETURN, '\r');
  EXPECT_EQ(edit.GetText(), "ello ther");
  const int before = parent.changes;
  edit.SetSel(0, -1);
  Clipboard::SetText("one\r\ntwo");
  WindowSystem::Instance().DispatchChar(0x16);  // Ctrl+V
  EXPECT_EQ(edit.GetText(), "one");
  EXPECT_EQ(parent.changes, before + 1);
  // Setting the same text again is no change.
  edit.SetText("one");
  EXPECT_EQ(parent.changes, before + 1);
}

TEST_F(EditControlTest, ClipboardAndPassword) {
  Open(ES_LEFT);
  edit.SetText("copy me");
  edit.SetSel(0, 4);
  edit.GetWindow()->SendMessage(WM_COPY);
  std::string clip;
  ASSERT_TRUE(Clipboard::GetText(&clip));
  EXPECT_EQ(clip, "copy");
  WindowSystem::Instance().DispatchChar(0x18);  // Ctrl+X
  EXPECT_EQ(edit.GetText(), " me");
  edit.SetSel(-1, 0);
  edit.GetWindow()->SendMessage(WM_PASTE);
  EXPECT_EQ(edit.GetText(), "copy me");

  // A password edit never gives its text to the clipboard.
  edit.DestroyWindow();
  Open(ES_PASSWORD);
  HeadlessInput::TypeText("secret");
  Clipboard::SetText("before");
  WindowSystem::Instance().DispatchChar(0x01);  // Ctrl+A
  edit.GetWindow()->SendMessage(WM_COPY);
  edit.GetWindow()->SendMessage(WM_CUT);
  ASSERT_TRUE(Clipboard::GetText(&clip));
  EXPECT_EQ(clip, "before");
  EXPECT_EQ(edit.GetText(), "secret");
}

TEST_F(EditControlTest, MultiLineLinesAndArrows) {
  Open(ES_MULTILINE);
  HeadlessInput::TypeText("ab");
  HeadlessInput::KeyPress(VK_RETURN, '\r');
  HeadlessInput::TypeText("cd");
  EXPECT_EQ(edit.GetText(), "ab\r\ncd");
  Key(VK_UP);
  HeadlessInput::TypeText("X");
  EXPECT_EQ(edit.GetText(), "abX\r\ncd");
  // Back over a line break removes CR and LF together.
  Key(VK_DOWN);
  Key(VK_HOME);
  HeadlessInput::KeyPress(VK_BACK, VK_BACK);
  EXPECT_EQ(edit.GetText(), "abXcd");
}

TEST_F(EditControlTest, MouseSetsCaretAndDragSelects) {
  Open(ES_LEFT);
  edit.SetText("abcdefghij");
  WindowSystem::Instance().SetFocus(nullptr);
  Window* w = edit.GetWindow();
  // A click far right puts the caret at the end and takes the focus; a drag back to the start
  // selects everything.
  HeadlessInput::MouseDown(w, CPoint(190, 10));
  EXPECT_EQ(WindowSystem::Instance().GetFocus(), w);
  EXPECT_EQ(edit.GetCaret(), 10);
  EXPECT_EQ(WindowSystem::Instance().GetCapture(), w);
  HeadlessInput::MouseMove(w, CPoint(-20, 10), MK_LBUTTON);
  HeadlessInput::MouseUp(w, CPoint(-20, 10));
  EXPECT_EQ(WindowSystem::Instance().GetCapture(), nullptr);
  int start = -1, end = -1;
  edit.GetSel(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 10);
  // A click in the middle lands between characters in order.
  HeadlessInput::Click(w, CPoint(1, 10));
  const int atLeft = edit.GetCaret();
  HeadlessInput::Click(w, CPoint(40, 10));
  EXPECT_EQ(atLeft, 0);
  EXPECT_GT(edit.GetCaret(), 0);
  EXPECT_LT(edit.GetCaret(), 10);
}

TEST_F(EditControlTest, PaintsColoursTextAndCaret) {
  Open(ES_LEFT);
  edit.SetColours(0xFF2040A0, 0xFFFFFF00);
  std::unique_ptr<Gdiplus::Font> font = CreateFontForCellHeight("Arial", 18, Gdiplus::FontStyleBold);
  edit.SetFont(font.get());
  edit.SetText("MMMM");
  std::unique_ptr<Gdiplus::Bitmap> shot = edit.GetWindow()->Snapshot();
  twtest::DrawingCase keep;
  Gdiplus::Bitmap* bitmap = keep.Add("edit", std::move(shot));
  EXPECT_PIXEL_NEAR(bitmap, 190, 10, 0xFF2040A0, 0);
  int yellow = 0;
  for (int x = 0; x < 60; ++x) {
    for (int y = 0; y < 20; ++y) {
      if (twtest::ColorNear(bitmap->GetPixel(x, y).GetValue(), 0xFFFFFF00, 40)) ++yellow;
    }
  }
  EXPECT_GT(yellow, 30) << "the text is drawn in the text colour";
  // The caret: a one-pixel column of the text colour at the caret (the start after SetText).
  const CPoint caret = edit.CaretPoint();
  EXPECT_PIXEL_NEAR(bitmap, caret.x, caret.y + 2, 0xFFFFFF00, 0);
}

}  // namespace
