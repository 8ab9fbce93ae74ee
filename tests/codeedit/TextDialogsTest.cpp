// The find and go-to dialogs over a small fake view, driven with synthetic input while they are
// modal: button enabling, the transfer on OK and on Cancel, the search call and its flags, the
// not-found and not-a-number messages keeping the dialog open, the go-to clamp and the placement
// beside the view.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "codeedit/view/FindTextDlg.h"
#include "codeedit/view/GotoTextDlg.h"
#include "codeedit/view/TextDialogSupport.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

// Adds nothing to the interface's default handling; the fake view's two windows need a handler but
// no behaviour of their own.
class NullHandler : public IWindowHandler {};

// A view of some lines that records the dialogs' calls; FindText answers from `matches`.
class FakeView : public ITextSearchTarget {
 public:
  // One recorded FindText call, with the arguments as the dialog passed them, so a test can check
  // the start point and flags as well as the text.
  struct Search {
    std::string what;
    CPoint start;
    unsigned flags;
    bool wrap;
  };
  // Builds a top-level frame at the given screen rectangle and a child that fills it. The child's
  // rectangle is relative to the frame, hence the zero origin; the placement test relies on the
  // child covering the same screen area.
  FakeView(int lineCount, CRect screenRect) : m_lineCount(lineCount) {
    WindowCreateParams p;
    p.rect = screenRect;
    m_frame = Window::Create(p, &m_null);
    p.parent = m_frame;
    p.rect = CRect(0, 0, screenRect.Width(), screenRect.Height());
    m_view = Window::Create(p, &m_null);
  }
  // The handler goes with the view: so do its windows.
  ~FakeView() override {
    // The frame may already be gone, so it is checked first. Destroying it here, in the destructor
    // body, happens while m_null still exists, because members are destroyed only afterwards.
    if (Window::IsWindow(m_frame)) m_frame->Destroy();
  }
  // Records the call before answering, so misses are counted too. Each hit uses up the front entry
  // of `matches`; once the list is empty the answer is false and `found` is left unwritten.
  bool FindText(const char* what, const CPoint& start, unsigned flags, bool wrap, CPoint* found) override {
    searches.push_back({what, start, flags, wrap});
    if (matches.empty()) return false;
    *found = matches.front();
    matches.erase(matches.begin());
    return true;
  }
  // Leaves no record: a dialog that searched through this call would show up as missing entries in
  // `searches`.
  bool FindTextInRange(const char*, const CPoint&, const CPoint&, const CPoint&, unsigned, bool, CPoint*) override {
    return false;
  }
  void SelectFound(const CPoint& pos, int length) override { selected.emplace_back(pos, length); }
  int GetLineCount() override { return m_lineCount; }
  Window* GetSearchWindow() override { return m_view; }

  std::vector<Search> searches;
  std::vector<CPoint> matches;
  std::vector<std::pair<CPoint, int>> selected;

 private:
  int m_lineCount;
  NullHandler m_null;
  Window* m_frame = nullptr;
  Window* m_view = nullptr;
};

class TextDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  }
  // Closes windows a test may have left open, then lets the loop handle what that queued before it
  // is stopped.
  void TearDown() override {
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  // Also false when the control does not exist, so the lookup result is never dereferenced as
  // null.
  static bool Enabled(CDialog& d, UINT id) { return d.GetDlgItem(id) && d.GetDlgItem(id)->IsEnabled(); }
  // Expects an upper-case letter, which doubles as the virtual key code; the character sent with
  // it is the lower-case one, so 'C' (67) goes out with 'c' (67 - 65 + 97 = 99).
  static void Alt(char letter) {
    HeadlessInput::KeyDown(VK_MENU);
    HeadlessInput::KeyPress(static_cast<UINT>(letter), static_cast<UINT>(letter - 'A' + 'a'));
    HeadlessInput::KeyUp(VK_MENU);
  }
  static void Return() { HeadlessInput::KeyPress(VK_RETURN, '\r'); }
  MessageBoxRecorder m_boxes;
};

TEST_F(TextDialogsTest, FindSearchesWithTheTypedOptionsAndClosesOnAMatch) {
  FakeView view(20, CRect(600, 200, 1000, 500));
  view.matches = {CPoint(5, 1)};
  CFindTextDlg dlg(&view);
  dlg.m_ptSearchFrom = CPoint(2, 3);
  std::vector<bool> okEnabled;
  // The steps are set up before DoModal because that call returns only once the dialog has closed.
  // They capture by reference, so they see the live dialog and view.
  twtest::RunStepsWhileModal({[&] {
    okEnabled.push_back(Enabled(dlg, IDOK));  // empty text: the find button is off
    HeadlessInput::TypeText("ab");
    okEnabled.push_back(Enabled(dlg, IDOK));
    HeadlessInput::KeyPress(VK_BACK, 8);
    HeadlessInput::KeyPress(VK_BACK, 8);
    okEnabled.push_back(Enabled(dlg, IDOK));
    Return();  // pressing a disabled button does nothing
    EXPECT_TRUE(view.searches.empty());
    HeadlessInput::TypeText("Abc");
    Alt('C');  // match case
    Alt('W');  // whole word
    Alt('U');  // upwards
    Alt('N');  // back to the text: Alt letters are never typed
    Return();
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(okEnabled, (std::vector<bool>{false, true, false}));
  ASSERT_EQ(view.searches.size(), 1u);
  EXPECT_EQ(view.searches[0].what, "Abc");
  EXPECT_EQ(view.searches[0].start, CPoint(2, 3));
  EXPECT_EQ(view.searches[0].flags, FIND_MATCH_CASE | FIND_WHOLE_WORD | FIND_DIRECTION_UP);
  EXPECT_TRUE(view.searches[0].wrap);
  ASSERT_EQ(view.selected.size(), 1u);
  // The selected length is that of the typed text: 3 for "Abc".
  EXPECT_EQ(view.selected[0], std::make_pair(CPoint(5, 1), 3));
  EXPECT_EQ(dlg.m_sText, "Abc");
  EXPECT_TRUE(dlg.m_bMatchCase);
  EXPECT_TRUE(dlg.m_bWholeWord);
  EXPECT_EQ(dlg.m_nDirection, 0);
  EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(TextDialogsTest, FindNotFoundShowsTheMessageStaysOpenAndRestartsAtTheTop) {
  FakeView view(20, CRect(600, 200, 1000, 500));
  CFindTextDlg dlg(&view);
  dlg.m_sText = "needle";
  dlg.m_bMatchCase = true;
  dlg.m_ptSearchFrom = CPoint(4, 9);
  twtest::RunStepsWhileModal({
      [&] {
        EXPECT_TRUE(Enabled(dlg, IDOK));  // a remembered text: on at start
        EXPECT_EQ(dlg.GetDlgItemText(3202), "needle");
        EXPECT_TRUE(dlg.IsDlgButtonChecked(3201));
        EXPECT_TRUE(dlg.IsDlgButtonChecked(3208));  // downwards
        Return();
      },
      [&] {
        // An ASSERT inside a lambda leaves only this step, not the test, so nothing is typed when
        // the dialog has closed.
        ASSERT_NE(dlg.GetSafeHwnd(), nullptr);
        // The miss moved the start from (4, 9) to the top, which is where the second search then
        // begins.
        EXPECT_EQ(dlg.m_ptSearchFrom, CPoint(0, 0));
        HeadlessInput::TypeText("hay");  // replaces the selected text
        Return();
      },
      [&] {
        // Switches off the match-case option that was set before opening, so the check after
        // Cancel can tell a transferred value from the old one.
        Alt('C');
        HeadlessInput::KeyPress(VK_ESCAPE, 0x1B);
      },
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(view.searches.size(), 2u);
  EXPECT_EQ(view.searches[0].start, CPoint(4, 9));
  EXPECT_EQ(view.searches[0].flags, static_cast<unsigned>(FIND_MATCH_CASE));
  EXPECT_EQ(view.searches[1].start, CPoint(0, 0));
  EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"The text \"needle\" was not found.", "The text \"hay\" was not found."}));
  EXPECT_TRUE(view.selected.empty());
  // Cancel kept what was typed.
  EXPECT_EQ(dlg.m_sText, "hay");
  EXPECT_FALSE(dlg.m_bMatchCase);
}

// Typed numbers count from 1 and positions from 0. With five lines, "3" gives 2, "7" is held to 4,
// and "0" and "-3" are held to 0. Leading blanks and a sign are accepted.
TEST_F(TextDialogsTest, GoToClampsToTheTextAndRefusesTrailingCharacters) {
  struct Case {
    const char* typed;
    int expectLine;  // -1: the message, the dialog stays open
  } cases[] = {
      {"3", 2},           {"7", 4},        {"5", 4},
      {"0", 0},           {"-3", 0},       {"  +2", 1},
      {"99999999999", 4},  // saturates: the last line, not a wrapped negative number
      {"-99999999999", 0}, {"3a", -1},     {"2 ", -1},
      {" ", -1},          {"-", -1},       {"0x1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FakeView view(5, CRect(600, 200, 1000, 500));
    // The recorder belongs to the fixture and outlives each case, so earlier messages must be
    // dropped.
    m_boxes.Clear();
    CGotoTextDlg dlg(&view);
    bool openAfterOk = false;
    twtest::RunStepsWhileModal({
        [&] {
          EXPECT_FALSE(Enabled(dlg, IDOK));
          HeadlessInput::TypeText(c.typed);
          // The button needs only some text, even a blank; whether it is a number is decided on
          // OK.
          EXPECT_TRUE(Enabled(dlg, IDOK));
          Return();
        },
        [&] {
          // Tells refusal from acceptance. After a refusal the dialog is still modal, and Escape
          // is what lets DoModal return.
          openAfterOk = dlg.GetSafeHwnd() != nullptr;
          if (openAfterOk) HeadlessInput::KeyPress(VK_ESCAPE);
        },
    });
    const int result = dlg.DoModal();
    EXPECT_EQ(dlg.m_sLineNumber, c.typed);  // kept after OK and after Cancel
    if (c.expectLine < 0) {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_TRUE(openAfterOk);
      EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"\"" + std::string(c.typed) + "\" is not a line number."});
      EXPECT_TRUE(view.selected.empty());
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(m_boxes.Texts().empty());
      ASSERT_EQ(view.selected.size(), 1u);
      // Column 0 with length 0: the jump goes to the line's start and selects nothing.
      EXPECT_EQ(view.selected[0], std::make_pair(CPoint(0, c.expectLine), 0));
    }
  }
}

TEST_F(TextDialogsTest, DialogsArePlacedLeftOfTheViewAndKeptOnTheScreen) {
  const CSize screen = WindowSystem::Instance().GetScreenSize();
  struct Case {
    CRect view;
    bool find;
    // Takes the dialog's real size, so no size is fixed here. A dialog 300 wide beside a view at x
    // = 900 is expected at 900 - 300 - 45 = 555, level with the view's top. In the bottom case it
    // is raised until its lower edge meets the screen's.
    std::function<CPoint(CSize dialog)> expect;
  } cases[] = {
      {CRect(900, 200, 1300, 600), true, [](CSize d) { return CPoint(900 - d.cx - 45, 200); }},
      {CRect(900, 200, 1300, 600), false, [](CSize d) { return CPoint(900 - d.cx - 45, 200); }},
      {CRect(0, 100, 400, 400), true, [](CSize) { return CPoint(0, 100); }},  // the left edge: x = 0
      {CRect(900, screen.cy - 20, 1300, screen.cy), false,
       [screen](CSize d) { return CPoint(900 - d.cx - 45, screen.cy - d.cy); }},  // near the bottom
  };
  for (const Case& c : cases) {
    FakeView view(5, c.view);
    CRect placed;
    // Both dialogs are constructed for each case, but only the chosen one is shown.
    CFindTextDlg find(&view);
    CGotoTextDlg go(&view);
    CDialog& dlg = c.find ? static_cast<CDialog&>(find) : static_cast<CDialog&>(go);
    twtest::RunStepsWhileModal({[&] {
      // Read while the dialog is modal, since its window is needed for the rectangle.
      placed = dlg.GetSafeHwnd()->GetWindowRect();
      HeadlessInput::KeyPress(VK_ESCAPE);
    }});
    dlg.DoModal();
    EXPECT_EQ(placed.TopLeft(), c.expect(placed.Size())) << c.view.left << "," << c.view.top;
  }
}

}  // namespace
