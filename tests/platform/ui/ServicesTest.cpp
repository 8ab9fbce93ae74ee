// Menus answered by script, the in-process clipboard and the caret.
#include <gtest/gtest.h>

#include "platform/ui/transfer/Clipboard.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/menus/Menu.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"

namespace {

// Checks three services: pop-up menus answered from a queue, the clipboard, and the single caret
// with its hide count. In the menu test each TrackPopupMenu call takes the next queued answer, and
// CommandRecorder collects the commands that reach the owner window. The answers come from a
// recorder that lives only for an inner block, after which menus are dismissed at once. The
// clipboard and caret tests work on process-wide state and start no loop.
class CommandRecorder : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message == WM_COMMAND) commands.push_back(static_cast<UINT>(m.wParam));
    return false;
  }
  std::vector<UINT> commands;
};

TEST(MenuTest, ScriptedAnswersChooseItems) {
  UiLoop::Instance().StartManual(0);
  CommandRecorder handler;
  WindowCreateParams p;
  p.rect = CRect(0, 0, 10, 10);
  Window* owner = Window::Create(p, &handler);

  Menu menu;
  menu.AppendItem(MF_STRING, 100, "Cut");
  menu.AppendItem(MF_GRAYED, 101, "Paste");
  menu.AppendSeparator();
  Menu& more = menu.AppendPopup("More");
  more.AppendItem(MF_STRING, 200, "Deep");
  menu.CheckItem(100, true);
  EXPECT_TRUE(menu.FindItem(100)->flags & MF_CHECKED);

  {
    MenuRecorder recorder;
    recorder.QueueItemText("Cut");
    // An answer that cannot be chosen is still used up: the second call returns 0 and does not go
    // on to the next answer.
    recorder.QueueCommand(101);  // grayed: not choosable
    // The text is also looked for in sub-menus, as this item is inside "More".
    recorder.QueueItemText("Deep");
    // Without TPM_RETURNCMD the result 1 only means success and the id goes to the owner as
    // WM_COMMAND. With the flag the id itself is returned and nothing is sent, which is why only
    // 100 is recorded.
    EXPECT_EQ(TrackPopupMenu(menu, 0, CPoint(5, 6), owner), 1u);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, CPoint(5, 6), owner), 0u);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, CPoint(5, 6), owner), 200u);
    EXPECT_EQ(TrackPopupMenu(menu, 0, CPoint(5, 6), owner), 0u) << "empty script dismisses";
    // Dismissed menus are recorded too, so four calls give four entries.
    ASSERT_EQ(recorder.Menus().size(), 4u);
    EXPECT_EQ(recorder.Menus()[0].texts, (std::vector<std::string>{"Cut", "Paste", "-", "More"}));
    EXPECT_EQ(recorder.Menus()[0].at, CPoint(5, 6));
  }
  EXPECT_EQ(handler.commands, (std::vector<UINT>{100}));
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, CPoint(0, 0), owner), 0u) << "no back end: dismissed";
  owner->Destroy();
  UiLoop::Instance().RunPending();
  UiLoop::Instance().Stop();
}

TEST(ClipboardTest, TextFormatsAndRegisteredFormats) {
  uint32_t seq = Clipboard::SequenceNumber();
  Clipboard::SetText("caf\xE9");  // ANSI e-acute
  EXPECT_GT(Clipboard::SequenceNumber(), seq);
  std::string text;
  ASSERT_TRUE(Clipboard::GetText(&text));
  EXPECT_EQ(text, "caf\xE9");
  std::vector<uint8_t> wide;
  ASSERT_TRUE(Clipboard::GetData(CF_UNICODETEXT, &wide));
  // Four characters of two bytes make 8, and a terminator may follow. The accented letter is the
  // fourth, so its low byte is at index 6 and its high byte at 7.
  ASSERT_GE(wide.size(), 8u);
  EXPECT_EQ(wide[6], 0xE9);
  EXPECT_EQ(wide[7], 0x00);

  ClipboardFormat f = Clipboard::RegisterFormat("Tarnwick Schematic");
  // Registered formats start at 0xC000, which keeps them apart from the predefined ones such as
  // CF_TEXT.
  EXPECT_GE(f, 0xC000u);
  EXPECT_EQ(Clipboard::RegisterFormat("Tarnwick Schematic"), f);
  EXPECT_NE(Clipboard::RegisterFormat("Other"), f);
  Clipboard::SetData(f, {1, 2, 3});
  EXPECT_TRUE(Clipboard::IsFormatAvailable(f));
  EXPECT_TRUE(Clipboard::IsFormatAvailable(CF_TEXT)) << "adding a format keeps the others";
  Clipboard::Clear();
  EXPECT_FALSE(Clipboard::IsFormatAvailable(f));
  EXPECT_FALSE(Clipboard::GetText(&text));
}

TEST(CaretTest, OneCaretShownAndHiddenByCount) {
  // The owner serves as an identity here, so the address of any object will do.
  int owner = 0;
  EXPECT_TRUE(CreateCaret(&owner, 2, 14));
  // A new caret starts hidden with a count of 1, so a single ShowCaret makes it visible.
  EXPECT_EQ(GetCaretState().hideCount, 1);
  EXPECT_TRUE(ShowCaret(&owner));
  EXPECT_FALSE(ShowCaret(&owner)) << "already visible";
  int other = 0;
  // A caller that does not own the caret is refused and leaves the count alone, so it is still 0
  // below.
  EXPECT_FALSE(HideCaret(&other));
  EXPECT_TRUE(SetCaretPos(3, 4));
  CaretState s = GetCaretState();
  EXPECT_EQ(s.x, 3);
  EXPECT_EQ(s.hideCount, 0);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(SetCaretPos(1, 1));
}

}  // namespace
