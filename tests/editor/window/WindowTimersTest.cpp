// The schematic window's automatic links and recovery tick on the virtual clock: the hold delay,
// the blinks, the commit and the link landing in the undo stack at the release; ids that are not
// the automatic-link timers; a recovery tick without a writer.
#include "editor/undo/Action.h"
#include "engine/component/ConnectorIn.h"
#include "plugin/base/AppSettings.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

class WindowTimersTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    CAppSettings& s = CAppSettings::Instance();
    saved = {s.m_enableAutoLink, s.m_autoComplete, s.m_completeDelay, s.m_enableAutoRecovery, s.m_recoverySaveFrequency};
    s.m_enableAutoLink = s.m_autoComplete = true;
    s.m_completeDelay = 350;
  }
  void TearDown() override {
    CAppSettings& s = CAppSettings::Instance();
    s.m_enableAutoLink = saved.autoLink;
    s.m_autoComplete = saved.autoComplete;
    s.m_completeDelay = saved.delay;
    s.m_enableAutoRecovery = saved.recovery;
    s.m_recoverySaveFrequency = saved.frequency;
    WindowTest::TearDown();
  }
  // Two components side by side; the right one is pressed (held) in the middle of its body.
  void HoldBesideANeighbour() {
    left = Value(root, 4, 4);
    const int width = CInstHandle(left).GetRect().width;
    right = Value(root, 4 + width + 2, 4);
    Open();
    WindowSystem::Instance().SetFocus(W());
    const Gdiplus::RectF r = wnd->GetView().SchematicRectToClient(CInstHandle(right).GetScaledRect(8.0f));
    press = CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2));
    HeadlessInput::MouseDown(W(), press);
    ASSERT_EQ(wnd->GetDragMode(), DragMove);
  }
  bool Linked() const { return right->GetInputAt(0)->HasLinks(); }

  struct Saved {
    bool autoLink, autoComplete;
    int delay;
    bool recovery;
    int frequency;
  } saved{};
  ValueInst* left = nullptr;
  ValueInst* right = nullptr;
  CPoint press;
};

// Held still: after the delay (350 ms) the blink starts 100 ms later, blinks every 50 ms, and 50 ms
// after the fifth blink the link is made; the release enters it into the undo stack.
TEST_F(WindowTimersTest, AHeldComponentIsLinkedToItsNeighbourAfterTheDelayAndFiveBlinks) {
  HoldBesideANeighbour();
  ASSERT_EQ(wnd->GetAutoLinkCandidates().size(), 1u);
  struct Step {
    uint64_t at;  // ms since the press
    UINT_PTR timer;
    int blinks;
    bool linked;
  };
  const Step steps[] = {{349, 1, 0, false}, {350, 2, 0, false}, {449, 2, 0, false}, {450, 2, 1, false},
                        {500, 2, 2, false}, {550, 2, 3, false}, {600, 2, 4, false}, {650, 3, 5, false},
                        {699, 3, 5, false}, {700, 0, 0, true}};
  uint64_t now = 0;
  for (const Step& s : steps) {
    Advance(s.at - now);
    now = s.at;
    EXPECT_EQ(wnd->GetAutoLinkTimerId(), s.timer) << s.at;
    EXPECT_EQ(wnd->GetAutoLinkBlinkCount(), s.blinks) << s.at;
    EXPECT_EQ(Linked(), s.linked) << s.at;
  }
  EXPECT_TRUE(wnd->GetAutoLinkCandidates().empty());
  EXPECT_TRUE(wnd->GetUndoStack().GetDone().empty());  // applied, kept for the release
  HeadlessInput::MouseUp(W(), press);
  EXPECT_TRUE(Linked());
  ASSERT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  wnd->GetUndoStack().Undo();
  EXPECT_FALSE(Linked());
  wnd->GetUndoStack().Redo();
  EXPECT_TRUE(Linked());
}

// Timer messages of other ids leave the automatic links alone: none of them commits a candidate
// nobody accepted, nor restarts the blinking.
TEST_F(WindowTimersTest, OnlyTheAutomaticLinkIdsRunTheAutomaticLinks) {
  HoldBesideANeighbour();
  Advance(460);  // blinking, count 1
  for (UINT_PTR id : {4, 6, 7, 99, 103, 1000, 65535}) {
    W()->SendMessage(WM_TIMER, id, 0);
    EXPECT_EQ(wnd->GetAutoLinkTimerId(), 2u) << id;
    EXPECT_EQ(wnd->GetAutoLinkBlinkCount(), 1) << id;
    EXPECT_EQ(wnd->GetAutoLinkCandidates().size(), 1u) << id;
    EXPECT_FALSE(Linked()) << id;
  }
  Advance(40);  // the blink due at 500 ms still comes
  EXPECT_EQ(wnd->GetAutoLinkBlinkCount(), 2);
  // A release before the commit ends the run: nothing is linked.
  HeadlessInput::MouseUp(W(), press);
  Advance(1000);
  EXPECT_FALSE(Linked());
  EXPECT_EQ(wnd->GetAutoLinkTimerId(), 0u);
}

// Without Auto Complete the candidates wait for the user; a stray timer message must not start the
// blinks that end in a commit.
TEST_F(WindowTimersTest, AStrayTimerIdDoesNotCommitCandidatesNobodyAccepted) {
  CAppSettings::Instance().m_autoComplete = false;
  HoldBesideANeighbour();
  W()->SendMessage(WM_TIMER, 42, 0);
  Advance(2000);
  EXPECT_EQ(wnd->GetAutoLinkTimerId(), 0u);
  EXPECT_EQ(wnd->GetAutoLinkCandidates().size(), 1u);
  EXPECT_FALSE(Linked());
  HeadlessInput::MouseUp(W(), press);
}

TEST_F(WindowTimersTest, WithoutAutoCompleteTheCandidatesShowButAreNeverCommitted) {
  CAppSettings::Instance().m_autoComplete = false;
  HoldBesideANeighbour();
  EXPECT_EQ(wnd->GetAutoLinkCandidates().size(), 1u);
  Advance(2000);
  EXPECT_EQ(wnd->GetAutoLinkCandidates().size(), 1u);
  EXPECT_FALSE(Linked());
  HeadlessInput::MouseUp(W(), press);
}

// No recovery writer exists: a tick writes and reports nothing, leaves "Enable Auto Recovery" on,
// and re-arms only while the window has the focus.
TEST_F(WindowTimersTest, ARecoveryTickWithoutAWriterLeavesTheSettingOn) {
  CAppSettings& settings = CAppSettings::Instance();
  settings.m_enableAutoRecovery = true;
  settings.m_recoverySaveFrequency = 1;
  Open();
  WindowSystem::Instance().SetFocus(W());
  const size_t before = UiLoop::Instance().TimerCount();
  wnd->ArmAutoSaveTimer();
  EXPECT_EQ(UiLoop::Instance().TimerCount(), before + 1);
  Advance(1000);
  EXPECT_TRUE(settings.m_enableAutoRecovery);
  EXPECT_EQ(UiLoop::Instance().TimerCount(), before + 1);
  WindowSystem::Instance().SetFocus(nullptr);
  Advance(1000);
  EXPECT_TRUE(settings.m_enableAutoRecovery);
  EXPECT_EQ(UiLoop::Instance().TimerCount(), before);
  // Outside the editor the tick does nothing and the timer keeps running.
  RunModeScope mode(ERunMode::Vst2Plugin);
  wnd->ArmAutoSaveTimer();
  Advance(3000);
  EXPECT_EQ(UiLoop::Instance().TimerCount(), before + 1);
}

}  // namespace
