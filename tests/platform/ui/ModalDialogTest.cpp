// Dialogs of check boxes and radio groups as modal windows, answered with synthetic input while
// the modal loop runs; the scripted recorder of the tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/dialogs/ModalDialog.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

// Runs modal dialogs in two ways: as a real window driven by synthetic input, and through a
// recorder that answers from a script. RunModalDialog returns only once the dialog is answered, so
// a window test queues its input with Later first and the steps run inside the modal loop. The
// outcome is the return value plus the states written back into the request. The sample starts
// with check 1 set, 2 clear, 3 clear and disabled, and group 9 at index 0.
ModalDialogRequest Sample() {
  ModalDialogRequest r;
  r.resourceId = 7;
  r.title = "Choose";
  r.checks = {{1, "One", true, true}, {2, "Two", true, false}, {3, "Three", false, false}};
  r.radios = {{9, {"a", "b", "c"}, 0}};
  return r;
}

class ModalDialogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  }
  void TearDown() override {
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  // Call this before RunModalDialog, which blocks. The timer removes itself before the action
  // starts, so the action runs once.
  void Later(std::function<void()> action) {
    auto shared = std::make_shared<std::function<void()>>(std::move(action));
    UiLoop::Instance().AddTimer(50, [shared](uint32_t id) {
      UiLoop::Instance().RemoveTimer(id);
      (*shared)();
    });
  }
  // The rectangle must stay a reference: callers fill it in the call that yields the first
  // argument, and a by-value copy could be made before that.
  void Click(bool found, const CRect& r) {
    ASSERT_TRUE(found);
    HeadlessInput::Click(WindowModalDialogBackend::CurrentDialog(), r.CenterPoint());
  }
  twtest::DrawingCase m_case;
};

TEST_F(ModalDialogWindowTest, ClicksSetTheStatesAndOkKeepsThem) {
  WindowModalDialogBackend dialogs;
  Later([&] {
    Window* w = WindowModalDialogBackend::CurrentDialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetTitle(), "Choose");
    CRect r;
    Click(WindowModalDialogBackend::CheckRect(1, &r), r);
    Click(WindowModalDialogBackend::CheckRect(2, &r), r);
    Click(WindowModalDialogBackend::CheckRect(3, &r), r);  // disabled: stays clear
    // Index 2 is the third option, "c"; the group started at 0.
    Click(WindowModalDialogBackend::OptionRect(9, 2, &r), r);
    m_case.Add("dialog", w->Snapshot());
    Click(WindowModalDialogBackend::ButtonRect(IDOK, &r), r);
  });
  ModalDialogRequest request = Sample();
  EXPECT_EQ(RunModalDialog(request), IDOK);
  EXPECT_FALSE(request.checks[0].checked);
  EXPECT_TRUE(request.checks[1].checked);
  EXPECT_FALSE(request.checks[2].checked);
  EXPECT_EQ(request.radios[0].index, 2);
  EXPECT_EQ(WindowModalDialogBackend::CurrentDialog(), nullptr);
  EXPECT_TRUE(WindowSystem::Instance().TopLevelWindows().empty());
}

TEST_F(ModalDialogWindowTest, CancelLeavesTheRequestAlone) {
  WindowModalDialogBackend dialogs;
  bool clicked = false;
  Later([&] {
    CRect r;
    Click(WindowModalDialogBackend::CheckRect(2, &r), r);
    clicked = true;
    HeadlessInput::KeyPress(VK_ESCAPE);
  });
  ModalDialogRequest request = Sample();
  EXPECT_EQ(RunModalDialog(request), IDCANCEL);
  // Without this, a dialog cancelled before any input would pass too, since check 2 starts clear.
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(request.checks[1].checked);
}

// Plain TEST, not the fixture, because the loop must not be started here.
TEST(ModalDialogService, WithoutAWayToAskTheAnswerIsCancel) {
  ModalDialogRequest request = Sample();
  EXPECT_EQ(RunModalDialog(request), IDCANCEL);  // no display, no loop
  WindowModalDialogBackend dialogs;
  EXPECT_EQ(RunModalDialog(request), IDCANCEL);  // not on a running UI loop
}

TEST(ModalDialogService, RecorderAnswersByScript) {
  ModalDialogRecorder recorder;
  // Checks and groups are named by id, not position: {2, true} sets checks[1], and {9, 1} picks
  // "b".
  recorder.QueueAnswer({IDOK, {{2, true}, {3, true}}, {{9, 1}}});
  ModalDialogRequest request = Sample();
  EXPECT_EQ(RunModalDialog(request), IDOK);
  EXPECT_TRUE(request.checks[0].checked);   // not scripted: unchanged
  EXPECT_TRUE(request.checks[1].checked);
  EXPECT_FALSE(request.checks[2].checked);  // disabled
  EXPECT_EQ(request.radios[0].index, 1);
  // The one queued answer is used up, so this call cancels, but it is still recorded.
  EXPECT_EQ(RunModalDialog(request), IDCANCEL);
  ASSERT_EQ(recorder.Requests().size(), 2u);
  EXPECT_EQ(recorder.Requests()[0].title, "Choose");
}

}  // namespace
