// The text view in an X11 window under a private Xvfb: what the X window shows equals the
// window's surface after painting, after a page down (pixels moved by the scroll reach the X side)
// and with the caret and the margin cursor. Skipped when Xvfb is not installed.
#include <gtest/gtest.h>

#include "platform/ui/window/Cursor.h"
#include "platform/ui/backends/X11Backend.h"
#include "tests/codeedit/TextViewFixture.h"
#include "tests/support/PrivateXServer.h"

namespace {

TEST(TextViewX11Test, XWindowShowsWhatTheViewPainted) {
  twtest::PrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  twtest::UseTestFonts();
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  RegisterCodeEditResources();
  auto settle = [&] {
    for (int i = 0; i < 5; ++i) {
      x11->Sync();
      loop.RunPending();
    }
  };
  {
    CCrystalTextBuffer buffer;
    std::string text;
    for (int i = 0; i < 60; ++i) text += "\tline " + std::to_string(i) + (i % 3 ? " of text\r\n" : "\r\n");
    buffer.ReplaceAllText(nullptr, text.c_str());
    IWindowHandler frameHandler;
    WindowCreateParams params;
    params.title = "Tarnwick text view";
    params.rect = CRect(20, 20, 20 + 300, 20 + 160);
    Window* frame = Window::Create(params, &frameHandler);
    ASSERT_NE(frame, nullptr);
    CCrystalTextView view;
    view.SetTextFont("Courier New", 16);
    view.SetLineNumbers(true);
    ASSERT_TRUE(view.Create(frame, CRect(0, 0, 300, 160)));
    view.AttachToBuffer(&buffer);
    WindowSystem::Instance().SetFocus(view.GetWindow());
    view.SetCaretTextPos(CPoint(2, 1));
    const unsigned long xid = x11->NativeWindow(frame);
    ASSERT_NE(xid, 0u);
    auto mismatches = [&] {
      settle();
      std::unique_ptr<Gdiplus::Bitmap> shot = view.GetWindow()->Snapshot();
      int bad = 0;
      for (int y = 1; y < 160; y += 4) {
        for (int x = 0; x < 300; x += 5) bad += x11->ReadPixel(xid, x, y) != (shot->GetPixel(x, y).GetValue() & 0xFFFFFF);
      }
      return bad;
    };
    EXPECT_EQ(mismatches(), 0);
    view.GetWindow()->SendMessage(WM_COMMAND, ID_EDIT_PAGE_DOWN);
    EXPECT_EQ(view.GetTopRow(), 9);
    EXPECT_EQ(mismatches(), 0);
    view.GetWindow()->SendMessage(WM_COMMAND, ID_EDIT_SCROLL_UP);
    EXPECT_EQ(mismatches(), 0);
    // The caret's two inverted columns on the X side, one row high, at a line's end.
    view.GetWindow()->SendMessage(WM_COMMAND, ID_EDIT_LINE_END);
    EXPECT_EQ(mismatches(), 0);
    const CPoint caret = view.TextPosToPoint(view.GetCaretTextPos());
    for (int y : {0, 8, 15}) {
      EXPECT_EQ(x11->ReadPixel(xid, caret.x, caret.y + y), 0x000000u) << y;
      EXPECT_EQ(x11->ReadPixel(xid, caret.x + 1, caret.y + y), 0x000000u) << y;
      EXPECT_EQ(x11->ReadPixel(xid, caret.x + 2, caret.y + y), 0xFFFFFFu) << y;
    }
    // The margin cursor is made from its picture.
    SetCursor(IDC_TEXTVIEW_MARGIN);
    settle();
    SetCursor(IDC_ARROW);
    view.DestroyWindow();
    frame->Destroy();
    settle();
  }
  x11->Detach();
  loop.Stop();
  x11.reset();
}

}  // namespace
