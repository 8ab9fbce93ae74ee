// The window layer on the headless back end: tree, painting, input routing, focus, capture,
// cursors, timers, notifications and snapshots.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/base/DebugOutput.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/Timers.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A handler that records messages and fills its client area with one colour.
class Recorder : public IWindowHandler {
 public:
  // A fill of 0 makes the recorder draw nothing: OnPaint then only counts the call and notes the
  // dirty rectangle.
  explicit Recorder(Gdiplus::ARGB fill = 0) : m_fill(fill) {}
  // Handlers must outlive their windows: a recorder that goes first takes its windows with it.
  ~Recorder() override {
    // Cleared first, because the Destroy calls below send messages back into this object. A test's
    // callback may capture locals declared after the recorder, such as the destroyed list in
    // CreateAndDestroyInOrder, and those are gone by now.
    onMessage = nullptr;
    std::vector<Window*> all = WindowSystem::Instance().TopLevelWindows();
    // Walks by index because the loop appends to the vector it is reading: each window's children
    // go to the end and get their own turn, so the whole tree is collected. Iterators would not
    // survive the growth.
    for (size_t i = 0; i < all.size(); ++i) {
      for (Window* c : all[i]->GetChildren()) all.push_back(c);
    }
    for (Window* w : all) {
      // Destroying a parent takes its children with it, so later entries may be dead pointers;
      // IsWindow has to come before the GetHandler call.
      if (Window::IsWindow(w) && w->GetHandler() == this) w->Destroy();
    }
  }
  bool OnMessage(Window& w, const Message& m, LRESULT* result) override {
    // Logged before the callback runs, so a message is on record even when the callback throws or
    // destroys the window.
    log.push_back(m);
    if (onMessage) return onMessage(w, m, result);
    return false;
  }
  bool PreTranslateMessage(Window& w, const Message& m) override {
    offered.push_back(m.message);
    return preTranslate ? preTranslate(w, m) : false;
  }
  void OnPaint(Window& w, Gdiplus::Graphics& g, const CRect& dirty) override {
    // Runs before the count, so a paint whose callback throws is not counted.
    if (onPaint) onPaint(w);
    ++paints;
    lastDirty = dirty;
    if (m_fill) {
      Gdiplus::SolidBrush brush{Gdiplus::Color(m_fill)};
      g.FillRectangle(&brush, -1000.0f, -1000.0f, 3000.0f, 3000.0f);  // the clip keeps it inside
    }
  }
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const Message& m : log) out.push_back(m.message);
    return out;
  }
  bool Got(UINT message) const {
    for (const Message& m : log) {
      if (m.message == message) return true;
    }
    return false;
  }
  // Searches from the newest entry and returns null when the message never came, hence the
  // ASSERT_NE before many uses. The pointer leads into the log and goes stale once another message
  // is recorded or the log is cleared.
  const Message* Last(UINT message) const {
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (it->message == message) return &*it;
    }
    return nullptr;
  }
  std::vector<Message> log;
  std::function<bool(Window&, const Message&, LRESULT*)> onMessage;
  std::function<bool(Window&, const Message&)> preTranslate;
  std::function<void(Window&)> onPaint;
  std::vector<UINT> offered;  // messages offered for pre-translation
  int paints = 0;
  CRect lastDirty;

 private:
  Gdiplus::ARGB m_fill;
};

constexpr Gdiplus::ARGB kBlue = 0xFF0000FF;
constexpr Gdiplus::ARGB kRed = 0xFFFF0000;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    // Manual mode leaves the loop to the test: posted messages, idle painting and timers are
    // driven by RunPending and AdvanceBy.
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  }
  void TearDown() override {
    // Recorders local to the test body have already destroyed their windows, so this picks up what
    // other handlers left. The loop is drained before it is stopped.
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  // The rectangle is in screen coordinates for a top-level window and in the parent's client
  // coordinates for a child.
  Window* Make(Recorder* r, CRect rect, Window* parent = nullptr, UINT id = 0) {
    WindowCreateParams p;
    p.rect = rect;
    p.parent = parent;
    p.id = id;
    return Window::Create(p, r);
  }
  twtest::DrawingCase m_case;
};

TEST_F(WindowTest, CreateAndDestroyInOrder) {
  Recorder top, child;
  std::vector<std::string> destroyed;
  top.onMessage = [&](Window&, const Message& m, LRESULT*) {
    if (m.message == WM_DESTROY) destroyed.push_back("top");
    return false;
  };
  child.onMessage = [&](Window&, const Message& m, LRESULT*) {
    if (m.message == WM_DESTROY) destroyed.push_back("child");
    return false;
  };
  Window* t = Make(&top, CRect(100, 100, 300, 200));
  Window* c = Make(&child, CRect(10, 10, 50, 40), t, 7);
  ASSERT_TRUE(t && c);
  // Creation delivers exactly these two messages in this order, and creating the child adds
  // nothing to the parent's log.
  EXPECT_EQ(top.Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE}));
  // WM_SIZE packs the client size, not the corner: 50 - 10 = 40 wide here and 40 - 10 = 30 high
  // below.
  EXPECT_EQ(GET_X_LPARAM(child.Last(WM_SIZE)->lParam), 40);
  EXPECT_EQ(GET_Y_LPARAM(child.Last(WM_SIZE)->lParam), 30);
  EXPECT_EQ(t->GetDlgItem(7), c);
  // The parent's corner (100,100) is added to the child's rectangle (10,10,50,40). The way back,
  // below, subtracts (110,110) from (115,120) and leaves (5,10).
  EXPECT_EQ(c->GetWindowRect(), CRect(110, 110, 150, 140));
  EXPECT_EQ(c->ScreenToClient(CPoint(115, 120)), CPoint(5, 10));
  t->Destroy();
  // The child hears WM_DESTROY before its parent does, so a parent's handler must not count on
  // live children at that point.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"child", "top"}));
  EXPECT_FALSE(Window::IsWindow(t));
  EXPECT_FALSE(Window::IsWindow(c));
}

TEST_F(WindowTest, HandlerMayDestroyItsOwnWindow) {
  Recorder r;
  r.onMessage = [](Window& w, const Message& m, LRESULT*) {
    if (m.message == WM_LBUTTONDOWN) w.Destroy();
    return false;
  };
  Window* w = Make(&r, CRect(0, 0, 50, 50));
  // The press destroys the window in the middle of the click, so the release half must cope with a
  // target that no longer exists.
  HeadlessInput::Click(w, CPoint(5, 5));
  EXPECT_FALSE(Window::IsWindow(w));
  EXPECT_FALSE(r.Got(WM_LBUTTONUP));
  UiLoop::Instance().RunPending();
}

TEST_F(WindowTest, ChildrenPaintOverParentsAndHideToReveal) {
  Recorder parent(kBlue), child(kRed);
  Window* p = Make(&parent, CRect(0, 0, 60, 40));
  Window* c = Make(&child, CRect(10, 10, 30, 30), p);
  std::unique_ptr<Gdiplus::Bitmap> shot = p->Snapshot();
  Gdiplus::Bitmap* s = m_case.Add("shown", std::move(shot));
  // The child covers 10 to 30 on both axes: (20,20) is inside it, while (5,5) and (35,20) are bare
  // parent. A tolerance of 0 asks for exact colours.
  EXPECT_PIXEL_NEAR(s, 5, 5, kBlue, 0);
  EXPECT_PIXEL_NEAR(s, 20, 20, kRed, 0);
  EXPECT_PIXEL_NEAR(s, 35, 20, kBlue, 0);
  Gdiplus::Bitmap* childShot = m_case.Add("child", c->Snapshot());
  // A child's snapshot has the child's own size, 30 - 10 = 20, and starts at its own corner.
  EXPECT_EQ(childShot->GetWidth(), 20u);
  EXPECT_PIXEL_NEAR(childShot, 0, 0, kRed, 0);

  c->Show(false);
  UiLoop::Instance().RunPending();  // the idle round paints
  Gdiplus::Bitmap* hidden = m_case.Add("hidden", p->Snapshot());
  EXPECT_PIXEL_NEAR(hidden, 20, 20, kBlue, 0);
}

TEST_F(WindowTest, InvalidateRepaintsOnlyTheDirtyArea) {
  Recorder parent(kBlue);
  Window* p = Make(&parent, CRect(0, 0, 60, 40));
  // Gets the first paint after creation out of the way, so that the count taken next covers only
  // the invalidations below.
  p->UpdateWindow();
  int before = parent.paints;
  CRect area(5, 6, 15, 16);
  p->Invalidate(&area);
  // The second call for the same area must merge with the first: one paint follows, and its dirty
  // rectangle is still just that area.
  p->Invalidate(&area);
  UiLoop::Instance().RunPending();
  EXPECT_EQ(parent.paints, before + 1);
  EXPECT_EQ(parent.lastDirty, area);
  UiLoop::Instance().RunPending();
  EXPECT_EQ(parent.paints, before + 1) << "nothing dirty, nothing painted";
}

TEST_F(WindowTest, MouseGoesToTheWindowUnderThePointOrToTheCapture) {
  Recorder parent, child;
  Window* p = Make(&parent, CRect(100, 100, 200, 200));
  Window* c = Make(&child, CRect(10, 10, 50, 50), p);
  HeadlessInput::Click(p, CPoint(20, 30));
  ASSERT_NE(child.Last(WM_LBUTTONDOWN), nullptr);
  // The click is given in the parent's coordinates and arrives in the child's: (20,30) less the
  // child's corner (10,10) is (10,20).
  EXPECT_EQ(child.Last(WM_LBUTTONDOWN)->point, CPoint(10, 20));
  EXPECT_EQ(child.Last(WM_LBUTTONDOWN)->wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_FALSE(parent.Got(WM_LBUTTONDOWN));

  WindowSystem::Instance().SetCapture(c);
  HeadlessInput::MouseMove(p, CPoint(90, 90));
  ASSERT_NE(child.Last(WM_MOUSEMOVE), nullptr);
  // (90,90) less (10,10) gives (80,80), well outside the 40 by 40 child.
  EXPECT_EQ(child.Last(WM_MOUSEMOVE)->point, CPoint(80, 80)) << "captured moves keep coming, outside too";
  EXPECT_FALSE(parent.Got(WM_MOUSEMOVE));
  WindowSystem::Instance().ReleaseCapture();
  EXPECT_TRUE(child.Got(WM_CAPTURECHANGED));
  HeadlessInput::MouseMove(p, CPoint(90, 90));
  EXPECT_TRUE(parent.Got(WM_MOUSEMOVE));
  // The cursor position is kept in screen coordinates: the parent's corner (100,100) plus (90,90).
  EXPECT_EQ(WindowSystem::Instance().GetCursorPos(), CPoint(190, 190));

  // The wheel goes to the focus window and climbs to the parent when unhandled.
  WindowSystem::Instance().SetFocus(c);
  HeadlessInput::Wheel(p, CPoint(20, 20), -WHEEL_DELTA);
  ASSERT_NE(parent.Last(WM_MOUSEWHEEL), nullptr);
  // The delta is the signed high word of wParam, so the macro is needed to get the negative value
  // back.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(parent.Last(WM_MOUSEWHEEL)->wParam), -WHEEL_DELTA);
}

TEST_F(WindowTest, FocusAndKeyboard) {
  Recorder a, b;
  Window* wa = Make(&a, CRect(0, 0, 10, 10));
  Window* wb = Make(&b, CRect(20, 0, 30, 10));
  // SetFocus returns the window that had the focus before. Null here shows that creating windows
  // does not move the focus.
  EXPECT_EQ(WindowSystem::Instance().SetFocus(wa), nullptr);
  EXPECT_TRUE(a.Got(WM_SETFOCUS));
  WindowSystem::Instance().SetFocus(wb);
  ASSERT_NE(a.Last(WM_KILLFOCUS), nullptr);
  // WM_KILLFOCUS names the window that gains the focus, as a pointer in wParam.
  EXPECT_EQ(a.Last(WM_KILLFOCUS)->wParam, reinterpret_cast<WPARAM>(wb));
  HeadlessInput::TypeText("Hi");
  std::string typed;
  for (const Message& m : b.log) {
    if (m.message == WM_CHAR) typed.push_back(static_cast<char>(m.wParam));
  }
  EXPECT_EQ(typed, "Hi");
  HeadlessInput::KeyPress(VK_ESCAPE);
  EXPECT_EQ(b.Last(WM_KEYDOWN)->wParam, VK_ESCAPE);
  EXPECT_FALSE(a.Got(WM_KEYDOWN));
  wb->Destroy();
  // Destroying the focus window leaves no focus at all; it does not pass to the other window.
  EXPECT_EQ(WindowSystem::Instance().GetFocus(), nullptr);
}

TEST_F(WindowTest, CursorFollowsTheWindowUnderTheMouse) {
  Recorder plain, hand, cross;
  WindowCreateParams p;
  p.rect = CRect(0, 0, 100, 50);
  Window* top = Window::Create(p, &plain);
  p.parent = top;
  p.rect = CRect(0, 0, 40, 50);
  p.cursor = IDC_HAND;
  Window::Create(p, &hand);
  p.rect = CRect(50, 0, 100, 50);
  // The parameters are reused, so this window also carries IDC_HAND. Its handler has to override
  // that cursor, which makes the last check meaningful.
  Window::Create(p, &cross);
  cross.onMessage = [](Window&, const Message& m, LRESULT* result) {
    if (m.message != WM_SETCURSOR) return false;
    SetCursor(IDC_CROSS);
    *result = 1;
    // Returning true marks WM_SETCURSOR as handled, which keeps the window's own hand cursor from
    // replacing the cross.
    return true;
  };
  HeadlessInput::MouseMove(top, CPoint(10, 10));
  EXPECT_EQ(GetCursor(), IDC_HAND);
  // x = 45 falls in the gap between the children (0 to 40 and 50 to 100), so the top window's
  // default arrow applies.
  HeadlessInput::MouseMove(top, CPoint(45, 10));
  EXPECT_EQ(GetCursor(), IDC_ARROW);
  HeadlessInput::MouseMove(top, CPoint(60, 10));
  EXPECT_EQ(GetCursor(), IDC_CROSS);
}

TEST_F(WindowTest, WindowTimersPostedMessagesAndNotifications) {
  Recorder parent, child;
  Window* p = Make(&parent, CRect(0, 0, 50, 50));
  Window* c = Make(&child, CRect(0, 0, 10, 10), p, 42);
  EXPECT_EQ(c->SetTimer(5, 25), 5u);
  UiLoop::Instance().AdvanceBy(100);
  int timers = 0;
  for (const Message& m : child.log) timers += (m.message == WM_TIMER && m.wParam == 5) ? 1 : 0;
  // A period of 25 within 100 ms fires at 25, 50, 75 and 100; a timer due exactly at the end of
  // the advance counts.
  EXPECT_EQ(timers, 4);
  EXPECT_TRUE(c->KillTimer(5));
  EXPECT_FALSE(c->KillTimer(5));

  c->PostMessage(WM_USER + 1, 3, 4);
  // A posted message waits for the loop; nothing is delivered inside PostMessage itself.
  EXPECT_FALSE(child.Got(WM_USER + 1));
  UiLoop::Instance().RunPending();
  ASSERT_NE(child.Last(WM_USER + 1), nullptr);
  EXPECT_EQ(child.Last(WM_USER + 1)->lParam, 4);

  parent.onMessage = [](Window&, const Message& m, LRESULT* result) {
    if (m.message != WM_NOTIFY) return false;
    const NMHDR* h = reinterpret_cast<const NMHDR*>(m.lParam);
    *result = static_cast<LRESULT>(h->code + h->idFrom);
    return true;
  };
  // Notify fills the header with the child's id and hands back the parent's result: 99000 + 42 =
  // 99042.
  EXPECT_EQ(c->Notify(99000), 99042);

  // Timers and posted messages of a destroyed window stop.
  c->SetTimer(6, 10);
  c->PostMessage(WM_USER + 2);
  // Taken while the posted message is still queued and the 10 ms timer has not fired, so either
  // one getting through after Destroy would push the count past before + 1.
  size_t before = child.log.size();
  c->Destroy();
  UiLoop::Instance().AdvanceBy(50);
  EXPECT_EQ(child.log.size(), before + 1);  // WM_DESTROY only
  EXPECT_EQ(UiLoop::Instance().TimerCount(), 0u);
}

int g_procCalls = 0;
UINT_PTR g_procId = 0;
// The timer takes a plain function, which cannot capture, so the results go through globals. Calls
// with a window or another message are not counted.
void CountingProc(HWND window, UINT message, UINT_PTR id, uint32_t) {
  if (window == nullptr && message == WM_TIMER) {
    ++g_procCalls;
    g_procId = id;
  }
}

TEST_F(WindowTest, WindowlessTimersCallTheirProcedure) {
  // The global outlives a test, so each use has to start from zero.
  g_procCalls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 10, CountingProc);
  ASSERT_NE(id, 0u);
  // An id of 0 asks for a new timer, so the same procedure can run under two ids at once.
  UINT_PTR other = SetTimer(nullptr, 0, 10, CountingProc);
  EXPECT_NE(other, id);
  EXPECT_TRUE(KillTimer(nullptr, other));
  UiLoop::Instance().AdvanceBy(35);
  // Fires at 10, 20 and 30 within 35 ms. The killed timer would have doubled the count.
  EXPECT_EQ(g_procCalls, 3);
  EXPECT_EQ(g_procId, id);
  EXPECT_EQ(SetTimer(nullptr, id, 5, CountingProc), id) << "restarting keeps the id (period raised to the minimum)";
  UiLoop::Instance().AdvanceBy(20);
  // The requested 5 ms is raised to 10, so 20 ms add two calls to the three before; at 5 ms there
  // would have been four more.
  EXPECT_EQ(g_procCalls, 5);
  EXPECT_TRUE(KillTimer(nullptr, id));
  UiLoop::Instance().AdvanceBy(50);
  EXPECT_EQ(g_procCalls, 5);
}

TEST_F(WindowTest, SnapshotPngReadsBackIndependently) {
  Recorder r(kRed);
  Window* w = Make(&r, CRect(0, 0, 8, 6));
  std::string path = twtest::MakeTempSubdir("snap") + "/w.png";
  ASSERT_TRUE(w->SaveSnapshotPng(path));
  std::string out;
  // The file is read back by a separate Python script, so an error shared by the program's own
  // writer and reader cannot hide. (7,5) is the last pixel of the 8 by 6 image.
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::FixturePath("images/png_pixels.py"), path, "0,0", "7,5"}, &out), 0);
  EXPECT_EQ(out, "8x6\n0,0:FFFF0000\n7,5:FFFF0000\n");
}

}  // namespace

TEST_F(WindowTest, KeyMessagesArePreTranslatedFromTheFocusUpToTheTopLevel) {
  Recorder top, middle, leaf;
  Window* wt = Make(&top, CRect(0, 0, 100, 100));
  Window* wm = Make(&middle, CRect(10, 10, 90, 90), wt);
  Window* wl = Make(&leaf, CRect(5, 5, 20, 20), wm);
  WindowSystem::Instance().SetFocus(wl);
  std::vector<std::string> order;
  leaf.preTranslate = [&](Window&, const Message& m) {
    order.push_back("leaf");
    EXPECT_EQ(m.hwnd, wl);
    return false;
  };
  middle.preTranslate = [&](Window&, const Message& m) {
    order.push_back("middle");
    return m.message == WM_KEYDOWN && m.wParam == VK_F1 + 2;  // F3 is an accelerator here
  };
  top.preTranslate = [&](Window&, const Message&) {
    order.push_back("top");
    return false;
  };
  HeadlessInput::KeyDown(VK_F1 + 2);
  // The top window is not asked, because the walk stops at the first handler that returns true.
  EXPECT_EQ(order, (std::vector<std::string>{"leaf", "middle"}));
  EXPECT_FALSE(leaf.Got(WM_KEYDOWN));  // consumed: never delivered
  order.clear();
  HeadlessInput::KeyPress('A', 'a');
  // One press makes a key-down, a character and a key-up, and each climbs all three levels when
  // nobody takes it.
  EXPECT_EQ(order, (std::vector<std::string>{"leaf", "middle", "top", "leaf", "middle", "top", "leaf", "middle", "top"}));
  EXPECT_EQ(leaf.Messages().back(), static_cast<UINT>(WM_KEYUP));
  EXPECT_TRUE(leaf.Got(WM_CHAR));
  // Mouse messages and sent messages are not offered.
  HeadlessInput::Click(wl, CPoint(2, 2));
  wl->SendMessage(WM_KEYDOWN, 'B');
  for (UINT m : leaf.offered) EXPECT_TRUE(m >= WM_KEYFIRST && m <= WM_KEYLAST) << m;
  // One offer for the F3 key-down and three for the press of A; the click and the sent key-down
  // add none.
  EXPECT_EQ(leaf.offered.size(), 4u);
}

TEST_F(WindowTest, AltMakesSystemKeysAndCharacters) {
  Recorder r;
  Window* w = Make(&r, CRect(0, 0, 10, 10));
  WindowSystem::Instance().SetFocus(w);
  struct Case {
    std::vector<UINT> held;
    UINT expectDown, expectChar;
  } cases[] = {
      {{}, WM_KEYDOWN, WM_CHAR},
      {{VK_MENU}, WM_SYSKEYDOWN, WM_SYSCHAR},
      {{VK_CONTROL, VK_MENU}, WM_KEYDOWN, WM_CHAR},  // Ctrl+Alt stays plain (AltGr)
      {{VK_SHIFT, VK_MENU}, WM_SYSKEYDOWN, WM_SYSCHAR},
  };
  for (const Case& c : cases) {
    for (UINT k : c.held) HeadlessInput::KeyDown(k);
    // Drops the messages of the held keys, so that the log holds just the three from the press of
    // F.
    r.log.clear();
    HeadlessInput::KeyPress('F', 'f');
    ASSERT_EQ(r.log.size(), 3u);
    EXPECT_EQ(r.log[0].message, c.expectDown);
    EXPECT_EQ(r.log[1].message, c.expectChar);
    // Relies on each key-up constant being one above its key-down, for plain and system keys
    // alike.
    EXPECT_EQ(r.log[2].message, c.expectDown + 1);  // the matching key-up
    // Released in reverse order, so that the next case starts with no key held.
    for (auto k = c.held.rbegin(); k != c.held.rend(); ++k) HeadlessInput::KeyUp(*k);
  }
  // The log still holds the last case, Shift with Alt. Alt is let go after F, so the newest system
  // key-up is Alt's.
  EXPECT_EQ(r.Last(WM_SYSKEYUP)->wParam, static_cast<WPARAM>(VK_MENU));  // Alt's own release
}

// A side's Alt key arrives as VK_MENU (a system key) and stays apart in the key state; VK_MENU's
// own release lets both sides go.
TEST_F(WindowTest, AltSidesAreKeptApartInTheKeyState) {
  Recorder r;
  Window* w = Make(&r, CRect(0, 0, 10, 10));
  WindowSystem& system = WindowSystem::Instance();
  system.SetFocus(w);
  HeadlessInput::KeyDown(VK_LMENU);
  ASSERT_NE(r.Last(WM_SYSKEYDOWN), nullptr);
  EXPECT_EQ(r.Last(WM_SYSKEYDOWN)->wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_TRUE(system.IsKeyDown(VK_MENU));
  EXPECT_TRUE(system.IsKeyDown(VK_LMENU));
  EXPECT_FALSE(system.IsKeyDown(VK_RMENU));
  HeadlessInput::KeyUp(VK_LMENU);
  EXPECT_FALSE(system.IsKeyDown(VK_MENU));
  EXPECT_FALSE(system.IsKeyDown(VK_LMENU));
  HeadlessInput::KeyDown(VK_RMENU);
  // Only the right key went down, yet releasing the general VK_MENU must clear it too.
  HeadlessInput::KeyUp(VK_MENU);
  EXPECT_FALSE(system.IsKeyDown(VK_RMENU));
}

TEST_F(WindowTest, HandlerExceptionsStopAtTheWindowLayer) {
  std::vector<std::string> debug;
  DebugSink previous = SetDebugSink([&](const std::string& text) { debug.push_back(text); });
  Recorder r;
  Window* w = Make(&r, CRect(0, 0, 10, 10));
  WindowSystem::Instance().SetFocus(w);
  r.onMessage = [](Window&, const Message& m, LRESULT*) -> bool {
    if (m.message == WM_KEYDOWN) throw std::out_of_range("line 7 of 5");
    // Not a std::exception, so the window layer must also catch types that have no what() text.
    if (m.message == WM_TIMER) throw 42;
    return false;
  };
  r.preTranslate = [](Window&, const Message& m) -> bool {
    if (m.message == WM_CHAR) throw std::runtime_error("filter broke");
    return false;
  };
  // Makes two reports: the handler throws on the key-down, then the filter throws on the
  // character. The character still follows, so a handler that throws does not count as having
  // taken the key.
  HeadlessInput::KeyPress('A', 'a');
  // A handler that throws yields a result of 0 to the sender.
  EXPECT_EQ(w->SendMessage(WM_KEYDOWN, VK_DOWN), 0);
  w->SetTimer(5, 10);
  UiLoop::Instance().AdvanceBy(10);
  r.onPaint = [](Window&) { throw std::length_error("paint broke"); };
  w->Invalidate();
  // Paints at once, so the exception is reported while the test's sink is still in place.
  w->UpdateWindow();
  // Put back before the ASSERT, which may leave the test early: the sink holds a reference to the
  // local debug vector.
  SetDebugSink(previous);
  ASSERT_EQ(debug.size(), 5u);
  EXPECT_NE(debug[0].find("0x0100"), std::string::npos);
  EXPECT_NE(debug[0].find("line 7 of 5"), std::string::npos);
  EXPECT_NE(debug[1].find("filter broke"), std::string::npos);
  EXPECT_FALSE(r.Got(WM_CHAR));  // a throwing filter consumed it
  EXPECT_NE(debug[2].find("line 7 of 5"), std::string::npos);
  EXPECT_NE(debug[3].find("0x0113"), std::string::npos);
  EXPECT_NE(debug[4].find("paint broke"), std::string::npos);
  // The window lives on and still takes messages.
  EXPECT_TRUE(Window::IsWindow(w));
  // Without this the handler would throw again on the next key-down.
  r.onMessage = nullptr;
  r.log.clear();
  HeadlessInput::KeyPress(VK_LEFT);
  EXPECT_TRUE(r.Got(WM_KEYDOWN));
}

TEST_F(WindowTest, ADisabledTopLevelWindowTakesNoMouseInput) {
  Recorder top, child;
  Window* wt = Make(&top, CRect(0, 0, 50, 50));
  Window* wc = Make(&child, CRect(10, 10, 40, 40), wt);
  EXPECT_EQ(WindowSystem::Instance().WindowFromPoint(CPoint(20, 20)), wc);
  wt->Enable(false);
  // The child itself was never disabled; its disabled top-level window takes the whole tree out of
  // the hit test, so the same point now finds nothing.
  EXPECT_EQ(WindowSystem::Instance().WindowFromPoint(CPoint(20, 20)), nullptr);
  HeadlessInput::Click(nullptr, CPoint(20, 20));
  EXPECT_FALSE(child.Got(WM_LBUTTONDOWN));
}
