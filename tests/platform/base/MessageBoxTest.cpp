/*
 * Checks how message boxes are answered without a user and what happens to one raised away from
 * the UI thread. MessageBoxRecorder takes the place of the real boxes, and FakeUiThread holds
 * posted work until the test drains it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/base/UiThread.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {
// A UI dispatcher whose UI thread is the test's thread; posted work waits until Drain().
class FakeUiThread : public IUiThreadDispatcher {
 public:
  explicit FakeUiThread(std::thread::id ui) : m_ui(ui) { SetUiThreadDispatcher(this); }
  ~FakeUiThread() override { SetUiThreadDispatcher(nullptr); }
  bool IsUiThread() const override { return std::this_thread::get_id() == m_ui; }
  // There is no lock here: the test joins the posting thread before it looks at or drains the
  // list.
  void Post(std::function<void()> work) override { m_posted.push_back(std::move(work)); }
  void Drain() {
    for (auto& w : m_posted) w();
    m_posted.clear();
  }
  std::thread::id m_ui;
  std::vector<std::function<void()>> m_posted;
};
}  // namespace

TEST(MessageBox, RecorderAnswersFromItsScriptThenTheDefaultButton) {
  MessageBoxRecorder rec;
  rec.QueueAnswer(IDNO);
  EXPECT_EQ(ShowMessageBox("Overwrite?", "Tarnwick", MB_YESNO), IDNO);
  // The queued answer was used up by the first box, so this one takes its default, the second
  // button, which is No.
  EXPECT_EQ(ShowMessageBox("Overwrite?", "Tarnwick", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(AfxMessageBox("Done"), IDOK);
  ASSERT_EQ(rec.Boxes().size(), 3u);
  EXPECT_EQ(rec.Boxes()[2].caption, "Tarnwick");
  EXPECT_EQ(DefaultMessageBoxAnswer(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
}

TEST(MessageBox, ABoxFromAnotherThreadIsPostedToTheUiThread) {
  MessageBoxRecorder rec;
  FakeUiThread ui(std::this_thread::get_id());
  int answer = 0;
  std::thread audio([&] { answer = ShowMessageBox("CInstAllIn::R2L_GetFloat> m_inIndex==-1", "", MB_OK); });
  // This join returns only because a posted box answers IDOK at once; waiting for the UI thread,
  // which is blocked here, would hang.
  audio.join();
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(rec.Boxes().empty());  // not shown on the audio thread
  ui.Drain();
  ASSERT_EQ(rec.Boxes().size(), 1u);
  EXPECT_TRUE(rec.Boxes()[0].posted);
}
