// The in-process drag loop, driven headless with synthetic input on the virtual clock: targets
// found under the pointer (and above it), enter/over/leave/drop in order, the effect the source
// allows and Ctrl chooses, Escape, the keys kept from the focus window, and the cursor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/transfer/DragDrop.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/support/ModalSteps.h"
#include "platform/ui/window/Window.h"

namespace {

class KeyLog : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ++keys;
    return false;
  }
  int keys = 0;
};

// Logs each call as text; offers `offer` for data with text.
class LoggingTarget : public IDropTarget {
 public:
  DROPEFFECT OnDragEnter(Window& w, const DragData& data, UINT keys, CPoint p) override {
    Log("enter", w, keys, p);
    return data.Has(CF_TEXT) ? offer : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(Window& w, const DragData& data, UINT keys, CPoint p) override {
    Log("over", w, keys, p);
    return data.Has(CF_TEXT) ? offer : DROPEFFECT_NONE;
  }
  void OnDragLeave(Window& w) override { log.push_back("leave " + w.GetTitle()); }
  bool OnDrop(Window& w, const DragData& data, DROPEFFECT effect, CPoint p) override {
    log.push_back("drop " + w.GetTitle() + " " + std::to_string(effect) + " " + std::to_string(p.x) + "," +
                  std::to_string(p.y) + " " + std::string(data.formats.at(CF_TEXT).begin(), data.formats.at(CF_TEXT).end()));
    return accept;
  }
  void Log(const char* what, Window& w, UINT keys, CPoint p) {
    log.push_back(std::string(what) + " " + w.GetTitle() + " " + std::to_string(p.x) + "," + std::to_string(p.y) +
                  ((keys & MK_CONTROL) ? " ctrl" : ""));
  }
  DROPEFFECT offer = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  bool accept = true;
  std::vector<std::string> log;
};

class DragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    m_source = Make("source", CRect(0, 0, 100, 100), nullptr);
    m_target = Make("target", CRect(200, 0, 300, 100), nullptr);
    m_inner = Make("inner", CRect(10, 10, 50, 50), m_target);  // unregistered: its parent takes the drop
    m_other = Make("other", CRect(400, 0, 500, 100), nullptr);
    RegisterDropTarget(m_target, &m_drop);
    WindowSystem::Instance().SetFocus(m_source);
  }
  void TearDown() override {
    RegisterDropTarget(m_target, nullptr);
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  Window* Make(const char* title, CRect rect, Window* parent) {
    WindowCreateParams p;
    p.title = title;
    p.rect = rect;
    p.parent = parent;
    return Window::Create(p, &m_keys);
  }
  // Starts a drag of the text with the button down on the source.
  DROPEFFECT Drag(DROPEFFECT allowed) {
    HeadlessInput::MouseDown(m_source, CPoint(5, 5));
    DragData data;
    data.formats[CF_TEXT] = {'h', 'i'};
    return DoDragDrop(data, allowed);
  }
  static void Move(int x, int y) { HeadlessInput::MouseMove(nullptr, CPoint(x, y), MK_LBUTTON); }
  KeyLog m_keys;
  LoggingTarget m_drop;
  Window *m_source, *m_target, *m_inner, *m_other;
};

TEST_F(DragDropTest, TheTargetUnderThePointerIsToldInOrderAndTakesTheDrop) {
  std::vector<CursorId> cursors;
  twtest::RunStepsWhileModal({[&] {
    Move(250, 60);
    cursors.push_back(GetCursor());
    Move(215, 20);  // over the unregistered child: still the target
    Move(450, 50);  // over a window without a target
    cursors.push_back(GetCursor());
    Move(260, 70);
    HeadlessInput::MouseUp(nullptr, CPoint(262, 71));
  }});
  EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  EXPECT_EQ(m_drop.log, (std::vector<std::string>{"enter target 50,60", "over target 15,20", "leave target",
                                                  "enter target 60,70", "over target 62,71", "drop target 2 62,71 hi"}));
  EXPECT_EQ(cursors, (std::vector<CursorId>{IDC_ARROW, IDC_NO}));
  EXPECT_EQ(WindowSystem::Instance().GetCapture(), nullptr);
  EXPECT_EQ(WindowSystem::Instance().TopLevelWindows().size(), 3u);  // the drag's own window is gone
}

TEST_F(DragDropTest, TheEffectIsOneTheSourceAllowsAndCtrlAsksForACopy) {
  struct Case {
    DROPEFFECT offer, allowed;
    bool ctrl, accept;
    DROPEFFECT expect;
    CursorId cursor;
  } cases[] = {
      {DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE, false, true, DROPEFFECT_MOVE, IDC_ARROW},
      {DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE, true, true, DROPEFFECT_COPY, IDC_CROSS},
      {DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE, true, true, DROPEFFECT_MOVE, IDC_ARROW},
      {DROPEFFECT_COPY, DROPEFFECT_MOVE, false, true, DROPEFFECT_NONE, IDC_NO},  // no drop: a leave
      {DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY, false, false, DROPEFFECT_NONE, IDC_CROSS},  // refused
  };
  for (const Case& c : cases) {
    m_drop.log.clear();
    m_drop.offer = c.offer;
    m_drop.accept = c.accept;
    CursorId cursor = 0;
    twtest::RunStepsWhileModal({[&] {
      if (c.ctrl) HeadlessInput::KeyDown(VK_CONTROL);
      Move(250, 50);
      cursor = GetCursor();
      HeadlessInput::MouseUp(nullptr, CPoint(250, 50));
      if (c.ctrl) HeadlessInput::KeyUp(VK_CONTROL);
    }});
    EXPECT_EQ(Drag(c.allowed), c.expect);
    EXPECT_EQ(cursor, c.cursor);
    const bool dropCalled = !m_drop.log.empty() && m_drop.log.back().rfind("drop", 0) == 0;
    EXPECT_EQ(dropCalled, (c.offer & c.allowed) != 0);
    if (!dropCalled) {
      EXPECT_EQ(m_drop.log.back(), "leave target");
    }
  }
}

TEST_F(DragDropTest, EscapeCancelsAndKeysReachNoWindowMeanwhile) {
  twtest::RunStepsWhileModal({[&] {
    Move(250, 50);
    HeadlessInput::KeyDown(VK_CONTROL);  // the target hears of Ctrl at once
    HeadlessInput::KeyPress('A', 'a');
    HeadlessInput::KeyPress(VK_ESCAPE);
    HeadlessInput::KeyUp(VK_CONTROL);
  }});
  EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_NONE);
  EXPECT_EQ(m_drop.log, (std::vector<std::string>{"enter target 50,50", "over target 50,50 ctrl", "leave target"}));
  EXPECT_EQ(m_keys.keys, 0);  // neither the keys nor their characters
  // After the drag keys go to the focus window again.
  HeadlessInput::KeyPress('B', 'b');
  EXPECT_EQ(m_keys.keys, 3);
}

}  // namespace
