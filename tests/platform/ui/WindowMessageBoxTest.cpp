// Message boxes as modal windows, answered with synthetic input while the modal loop runs.
#include <gtest/gtest.h>

#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/dialogs/WindowMessageBox.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

// Shows message boxes as windows and answers them with synthetic clicks and keys. On the UI thread
// ShowMessageBox returns only once a button is chosen, so each test queues its answer with Later
// first and the timer fires inside the modal loop. A test that shows boxes creates its own back
// end, which serves until the test ends. From another thread the call does not wait: the box is
// posted to the loop and the default answer is returned at once.
class WindowMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  }
  void TearDown() override {
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  // Does the action once, a little after the box has come up.
  void Later(std::function<void()> action) {
    auto shared = std::make_shared<std::function<void()>>(std::move(action));
    UiLoop::Instance().AddTimer(50, [shared](uint32_t id) {
      // The timer would repeat, so it is removed before the action, which may close the box and
      // end the modal loop.
      UiLoop::Instance().RemoveTimer(id);
      (*shared)();
    });
  }
  twtest::DrawingCase m_case;
};

TEST_F(WindowMessageBoxTest, ButtonsOfEachType) {
  EXPECT_EQ(WindowMessageBoxBackend::Buttons(MB_OK), (std::vector<int>{IDOK}));
  // The icon bits share the same flags value and must not change the set of buttons.
  EXPECT_EQ(WindowMessageBoxBackend::Buttons(MB_YESNOCANCEL | MB_ICONQUESTION), (std::vector<int>{IDYES, IDNO, IDCANCEL}));
  EXPECT_EQ(WindowMessageBoxBackend::Buttons(MB_ABORTRETRYIGNORE), (std::vector<int>{IDABORT, IDRETRY, IDIGNORE}));
  EXPECT_STREQ(WindowMessageBoxBackend::ButtonText(IDNO), "No");
}

TEST_F(WindowMessageBoxTest, ClickOnAButtonAnswersTheBox) {
  WindowMessageBoxBackend boxes;
  // An assertion that fails in the queued action leaves only that action, so this flag shows that
  // it really found the box.
  bool sawBox = false;
  Later([&] {
    Window* box = WindowMessageBoxBackend::CurrentBox();
    ASSERT_NE(box, nullptr);
    sawBox = true;
    EXPECT_EQ(box->GetTitle(), "Question");
    m_case.Add("box", box->Snapshot());
    CRect no;
    ASSERT_TRUE(WindowMessageBoxBackend::ButtonRect(IDNO, &no));
    HeadlessInput::Click(box, no.CenterPoint());
  });
  EXPECT_EQ(ShowMessageBox("Save the changes to\nthe schematic?", "Question", MB_YESNOCANCEL), IDNO);
  EXPECT_TRUE(sawBox);
  EXPECT_EQ(WindowMessageBoxBackend::CurrentBox(), nullptr);
  // This test made no window of its own, so the list must be empty once the box is gone.
  EXPECT_TRUE(WindowSystem::Instance().TopLevelWindows().empty());
}

TEST_F(WindowMessageBoxTest, KeysAnswerWithTheDefaultAndCancel) {
  WindowMessageBoxBackend boxes;
  Later([] { HeadlessInput::KeyPress(VK_RETURN); });
  EXPECT_EQ(ShowMessageBox("Retry?", "Box", MB_RETRYCANCEL), IDRETRY);
  Later([] { HeadlessInput::KeyPress(VK_RETURN); });
  // MB_DEFBUTTON2 moves the default to the second button, so Enter gives No instead of Yes.
  EXPECT_EQ(ShowMessageBox("Second?", "Box", MB_YESNO | MB_DEFBUTTON2), IDNO);
  Later([] { HeadlessInput::KeyPress(VK_ESCAPE); });
  // Escape works here because the box has a Cancel button.
  EXPECT_EQ(ShowMessageBox("Cancel me", "Box", MB_OKCANCEL), IDCANCEL);
}

class BoxOwner : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message == WM_LBUTTONDOWN) ++clicks;
    return false;
  }
  int clicks = 0;
};

TEST_F(WindowMessageBoxTest, OtherWindowsTakeNoInputWhileTheBoxIsUp) {
  BoxOwner owner;
  WindowCreateParams p;
  p.rect = CRect(0, 0, 600, 400);
  Window* main = Window::Create(p, &owner);
  WindowSystem::Instance().SetFocus(main);
  WindowMessageBoxBackend boxes;
  Later([&] {
    // The box is modal, so this press must not reach the main window's handler.
    HeadlessInput::Click(main, CPoint(5, 5));  // outside the box, which is centred
    Window* box = WindowMessageBoxBackend::CurrentBox();
    CRect r = box->GetWindowRect();
    EXPECT_GT(r.left, 0);
    EXPECT_GT(r.top, 0);
    CRect ok;
    WindowMessageBoxBackend::ButtonRect(IDOK, &ok);
    HeadlessInput::Click(box, ok.CenterPoint());
  });
  EXPECT_EQ(ShowMessageBox("Note", "Box", MB_OK), IDOK);
  EXPECT_EQ(owner.clicks, 0);
  EXPECT_TRUE(main->IsEnabled());
  EXPECT_EQ(WindowSystem::Instance().GetFocus(), main);
  // The same click now counts, which proves that the first was held back by the box and did not
  // simply miss the window.
  HeadlessInput::Click(main, CPoint(5, 5));
  EXPECT_EQ(owner.clicks, 1);
  // TearDown destroys no windows, and the handler is a local of this test, so the window has to go
  // first.
  main->Destroy();
}

TEST_F(WindowMessageBoxTest, OffTheUiThreadTheBoxIsPostedAndAnswersItsDefault) {
  // Declared before the window back end, so it is already in place when that one is created and
  // outlives it.
  MessageBoxRecorder recorder;  // the back end the window boxes fall back on
  WindowMessageBoxBackend boxes;
  int answer = 0;
  // The loop is not running while the worker is joined, so a call that waited for the UI thread
  // would hang here.
  std::thread([&] { answer = ShowMessageBox("From a worker", "Box", MB_YESNO); }).join();
  EXPECT_EQ(answer, IDYES);
  Later([] { HeadlessInput::KeyPress(VK_ESCAPE); });  // MB_YESNO has no way out by Escape ...
  Later([] { HeadlessInput::KeyPress(VK_RETURN); });  // ... Enter takes the default
  UiLoop::Instance().RunPending();                    // the posted box comes up now, modal
  UiLoop::Instance().AdvanceBy(100);
  // The posted box was shown as a window, so none reached the fallback.
  EXPECT_TRUE(recorder.Boxes().empty());
  EXPECT_EQ(WindowMessageBoxBackend::CurrentBox(), nullptr);
}

}  // namespace
