// The small window controls on the headless back end with synthetic input: the title menu, the
// section header, the styled and the in-place edit, the link and the hint notice.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/ui/window/Application.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/dialogs/ShellOpen.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/menus/WindowMenu.h"
#include "theme/controls/EditAutoClose.h"
#include "theme/controls/HintNotify.h"
#include "theme/controls/SectionHeader.h"
#include "theme/controls/StaticLink.h"
#include "theme/controls/TitleMenu.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Puts each control on a window of the headless back end and checks what it reports, what it
// paints and how it closes. The fixture starts the UI loop and creates one top window, whose
// handler records hint notices; tests use that window as the parent or owner of their controls.
// Input goes in as synthetic clicks and keys, and results come back through recording objects,
// pixels of snapshots or, for links, the log of a small opener script. Handlers are held by plain
// pointer, so a window has to be gone before its handler is.
class ControlParent : public IWindowHandler {
 public:
  // The notice is only a pointer in lParam, so its strings are copied during the call. Title and
  // text are joined with a bar, and an empty text leaves the bar at the end, as in "2 Components
  // Selected|".
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message == WM_NOTIFY && m.wParam == kHintNotifyCode) {
      const auto* hint = reinterpret_cast<const CHintNotify*>(m.lParam);
      hints.push_back(hint->title.str() + "|" + hint->text.str());
      hintFrom = hint->hdr.hwndFrom;
      hintId = hint->hdr.idFrom;
    }
    return false;
  }
  std::vector<std::string> hints;
  // Overwritten by each notice: this and hintId describe the last sender, while hints keeps every
  // notice in order.
  HWND hintFrom = nullptr;
  UINT_PTR hintId = 0;
};

// Records what an in-place edit tells its owner.
class RecordingOwner : public IEditorOwner {
 public:
  void OnEditChanged(const CString& text) override { changes.push_back(text.str()); }
  // Appends instead of overwriting, so an edit that reports its end twice shows up as a count of
  // 2.
  void OnEditFinished(const CString& start, const CString& final, bool tab, bool outside) override {
    finished.push_back({start.str(), final.str(), tab, outside});
  }
  struct End {
    std::string start, final;
    bool tab, outside;
  };
  std::vector<std::string> changes;
  std::vector<End> finished;
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    WindowCreateParams p;
    p.rect = CRect(100, 100, 500, 400);
    // The section header test expects this colour to show through the transparent header.
    p.background = 0xFFE0E0E0;
    top = Window::Create(p, &plain);
    ASSERT_TRUE(top);
  }
  void TearDown() override {
    // The hint test destroys top itself, and a failed SetUp leaves it null while TearDown still
    // runs, so the pointer is checked before use.
    if (Window::IsWindow(top)) top->Destroy();
    WindowSystem::Instance().PaintAll();
    UiLoop::Instance().Stop();
  }
  ControlParent plain;
  Window* top = nullptr;
};

TEST_F(ControlsTest, TitleMenuTitleIsDisabledOwnerDrawnAndTenPixelsTaller) {
  CTitleMenu menu("Snippets");
  ASSERT_TRUE(menu.CreateWithTitle());
  menu.GetMenu()->AppendItem(MF_STRING, 5, "First");
  ASSERT_EQ(menu.GetMenu()->GetItemCount(), 2u);
  const Menu::Item& title = menu.GetMenu()->Items()[0];
  EXPECT_EQ(title.id, kTitleMenuItemId);
  EXPECT_EQ(title.flags, static_cast<UINT>(MF_OWNERDRAW | MF_DISABLED));
  EXPECT_EQ(title.text, "Snippets");

  // The title cannot be chosen; a real item can.
  MenuRecorder recorder;
  // The queued answer is the title's own id, yet the result must be 0, which TPM_RETURNCMD gives
  // when nothing was chosen.
  recorder.QueueCommand(kTitleMenuItemId);
  EXPECT_EQ(TrackPopupMenu(*menu.GetMenu(), TPM_RETURNCMD, CPoint(0, 0), top), 0u);
  recorder.QueueCommand(5);
  EXPECT_EQ(TrackPopupMenu(*menu.GetMenu(), TPM_RETURNCMD, CPoint(0, 0), top), 5u);

  MenuMeasureItem measure{kTitleMenuItemId, "Snippets"};
  menu.MeasureItem(&measure);
  // One text line of the test font is 13 high and the title adds 10. The resulting 23 is also the
  // row height expected in the menu window test.
  EXPECT_EQ(measure.itemHeight, 13u + 10u);
  MenuMeasureItem longer{kTitleMenuItemId, "Snippets and more"};
  menu.MeasureItem(&longer);
  EXPECT_GT(measure.itemWidth, 30u);
  EXPECT_GT(longer.itemWidth, measure.itemWidth);
  MenuMeasureItem other{5, "First", 7, 9};
  menu.MeasureItem(&other);
  EXPECT_EQ(other.itemWidth, 7u);  // other items are left alone

  twtest::DrawingCase keep;
  Gdiplus::Bitmap* bitmap = keep.NewBitmap("title", 120, measure.itemHeight, 0xFFFFFFFF);
  Gdiplus::Graphics g(bitmap);
  menu.DrawItem(MenuDrawItem{kTitleMenuItemId, "Snippets", &g, CRect(0, 0, 120, static_cast<int>(measure.itemHeight))});
  // 23 - 4 = 19: the black line is expected in row 19, and row 21 must still be white.
  const int bottom = static_cast<int>(measure.itemHeight) - 4;
  EXPECT_PIXEL_NEAR(bitmap, 2, 2, 0xFFF0F0F0, 0);             // button face
  EXPECT_PIXEL_NEAR(bitmap, 2, bottom, 0xFF000000, 0);        // the line at the moved bottom
  EXPECT_PIXEL_NEAR(bitmap, 118, bottom, 0xFF000000, 0);
  EXPECT_PIXEL_NEAR(bitmap, 2, bottom + 2, 0xFFFFFFFF, 0);    // below it nothing is drawn
}

TEST_F(ControlsTest, TitleMenuShowsItsDrawnTitleInTheMenuWindow) {
  CTitleMenu menu("Snippets");
  ASSERT_TRUE(menu.CreateWithTitle());
  menu.GetMenu()->AppendItem(MF_STRING, 5, "First");
  WindowMenuBackend backend;
  // An ASSERT that fails inside the timer callback leaves only the callback. This flag then stays
  // false, so the last expectation also catches a callback that stopped early or did not run.
  bool checked = false;
  // TrackPopupMenu does not return while the menu is open, so the checks have to run from a timer
  // that fires during the call. The timer removes itself first so that it cannot fire a second
  // time.
  UiLoop::Instance().AddTimer(20, [&](uint32_t id) {
    UiLoop::Instance().RemoveTimer(id);
    std::vector<Window*> levels = WindowMenuBackend::OpenLevels();
    ASSERT_EQ(levels.size(), 1u);
    CRect title, first;
    ASSERT_TRUE(WindowMenuBackend::ItemRect(0, 0, &title));
    ASSERT_TRUE(WindowMenuBackend::ItemRect(0, 1, &first));
    EXPECT_EQ(title.Height(), 23);
    twtest::DrawingCase keep;
    Gdiplus::Bitmap* b = keep.Add("menu", levels[0]->Snapshot());
    EXPECT_PIXEL_NEAR(b, 4, title.top + 2, 0xFFF0F0F0, 0);
    EXPECT_PIXEL_NEAR(b, 4, title.bottom - 4, 0xFF000000, 0);
    // Hovering and clicking the title neither highlights nor chooses it.
    HeadlessInput::Click(levels[0], title.CenterPoint());
    EXPECT_EQ(WindowMenuBackend::OpenLevels().size(), 1u);
    EXPECT_PIXEL_NEAR(levels[0]->Snapshot(), 4, title.top + 2, 0xFFF0F0F0, 0);
    // Choosing the real item closes the menu and lets TrackPopupMenu return 5; without this click
    // it would go on waiting.
    HeadlessInput::Click(levels[0], first.CenterPoint());
    checked = true;
  });
  EXPECT_EQ(TrackPopupMenu(*menu.GetMenu(), TPM_RETURNCMD, CPoint(20, 20), top), 5u);
  EXPECT_TRUE(checked);
}

TEST_F(ControlsTest, SectionHeaderDrawsBoldDarkGreyTextOnWhatLiesBelow) {
  CSectionHeader header;
  ASSERT_TRUE(header.Create("Plug-in", CRect(10, 10, 150, 30), top, 3));
  std::unique_ptr<Gdiplus::Bitmap> shot = header.GetWindow()->Snapshot();
  twtest::DrawingCase keep;
  // The snapshot is moved into the drawing case, so from here on b is the pointer to use, and only
  // while keep lives.
  Gdiplus::Bitmap* b = keep.Add("header", std::move(shot));
  EXPECT_PIXEL_NEAR(b, 139, 18, 0xFFE0E0E0, 0);  // transparent: the parent shows through
  // Counting pixels close to the text colour avoids depending on exact glyph shapes. The tolerance
  // of 24 leaves out the paler pixels at the smoothed edges.
  int dark = 0;
  for (int x = 0; x < 70; ++x)
    for (int y = 0; y < 16; ++y)
      if (twtest::ColorNear(b->GetPixel(x, y).GetValue(), 0xFF404040, 24)) ++dark;
  EXPECT_GT(dark, 20);
}

TEST_F(ControlsTest, StyledEditTakesAllKeysAndPaintsItsColours) {
  CEditStyled edit;
  ASSERT_TRUE(edit.Create(ES_LEFT, CRect(10, 10, 210, 30), top, 4));
  // With DLGC_WANTALLKEYS a dialog leaves Tab, Enter and Escape to the control instead of acting
  // on them itself.
  EXPECT_EQ(edit.GetWindow()->SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_WANTALLKEYS));
  EXPECT_EQ(edit.GetWindow()->GetClassCursor(), static_cast<CursorId>(IDC_IBEAM));
  // The format rectangle is in client coordinates: 10..210 by 10..30 in the parent becomes 0..200
  // by 0..20.
  EXPECT_EQ(edit.GetFormatRect(), CRect(0, 0, 200, 20));
  edit.SetBackColor(0xFF102030);
  edit.m_textColor = 0xFFF0E000;
  edit.SetStyledFont("Arial", 1, 0);
  edit.SetText("WWW");
  twtest::DrawingCase keep;
  Gdiplus::Bitmap* b = keep.Add("styled", edit.GetWindow()->Snapshot());
  // Column 190 lies well to the right of the three letters, so only the background can show there.
  EXPECT_PIXEL_NEAR(b, 190, 5, 0xFF102030, 0);
  int ink = 0;
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 20; ++y)
      if (twtest::ColorNear(b->GetPixel(x, y).GetValue(), 0xFFF0E000, 40)) ++ink;
  EXPECT_GT(ink, 30);
}

// One opening of an in-place edit and how it ends.
struct CloseCase {
  const char* name;
  UINT style;
  // Runs while the edit has the focus and the capture and its text is "startX". It must leave the
  // edit's window destroyed.
  std::function<void(Window* edit, Window* top)> act;
  std::string final;
  bool tab, outside;
};

// A single edit object goes through all the cases, so state left over from one opening would show
// in the next. Each round sets "start", types X at the end, lets the case's action close the edit
// and then compares the one ending the owner received.
TEST_F(ControlsTest, InPlaceEditEndsOnceWithTheRightFlags) {
  ControlParent other;
  WindowCreateParams op;
  op.parent = top;
  op.rect = CRect(300, 200, 380, 260);
  // A second child window that can take the focus. It lies apart from the edit, which covers
  // 20..220 by 20..60.
  Window* elsewhere = Window::Create(op, &other);
  // Escape is the one case that ends with the starting text; the others keep the X. Losing the
  // focus sets neither flag. In the multi-line edit Enter adds a CR LF instead of closing, so it
  // takes the Tab to end it.
  const std::vector<CloseCase> cases = {
      {"enter", ES_LEFT, [](Window*, Window*) { HeadlessInput::KeyPress(VK_RETURN, '\r'); }, "startX", false, false},
      {"tab", ES_LEFT, [](Window*, Window*) { HeadlessInput::KeyPress(VK_TAB, '\t'); }, "startX", true, false},
      {"escape", ES_LEFT, [](Window*, Window*) { HeadlessInput::KeyPress(VK_ESCAPE, 0x1B); }, "start", false, false},
      {"click outside", ES_LEFT, [](Window*, Window* t) { HeadlessInput::Click(t, CPoint(5, 250)); }, "startX", false, true},
      {"focus moves", ES_LEFT, [&](Window*, Window*) { WindowSystem::Instance().SetFocus(elsewhere); }, "startX", false, false},
      {"multi-line enter then tab", ES_MULTILINE,
       [](Window*, Window*) {
         HeadlessInput::KeyPress(VK_RETURN, '\r');
         HeadlessInput::KeyPress(VK_TAB, '\t');
       },
       "startX\r\n", true, false},
  };
  RecordingOwner owner;
  CEditAutoClose edit(&owner);  // one object, a new window for each opening
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    owner.changes.clear();
    owner.finished.clear();
    ASSERT_TRUE(edit.Create(c.style, CRect(20, 20, 220, 60), top, 9));
    Window* w = edit.GetWindow();
    edit.SetText("start");
    WindowSystem::Instance().SetFocus(w);
    // The open edit holds the mouse capture, which is how it learns of a click on another window.
    EXPECT_EQ(WindowSystem::Instance().GetCapture(), w);
    // Selects everything; the End key then drops the selection and puts the caret last. Without
    // that key the X would replace "start" instead of following it.
    edit.SetSel(0, -1);
    HeadlessInput::KeyPress(VK_END);
    HeadlessInput::TypeText("X");
    // The wheel does nothing to an open edit.
    HeadlessInput::Wheel(w, CPoint(5, 5), -WHEEL_DELTA);
    EXPECT_TRUE(Window::IsWindow(w));
    // A click inside keeps it open and the capture comes back after the button is up.
    HeadlessInput::Click(w, CPoint(2, 5));
    EXPECT_TRUE(Window::IsWindow(w));
    EXPECT_EQ(WindowSystem::Instance().GetCapture(), w);
    // The click at 2, 5 moved the caret to the front of the text. Back at the end, the line break
    // of the multi-line case lands after "startX".
    HeadlessInput::KeyPress(VK_END);
    c.act(w, top);
    EXPECT_FALSE(Window::IsWindow(w));
    // Closing by a key also takes the focus away, and losing the focus is itself a reason to
    // close, so the count shows that the owner hears of it just once.
    ASSERT_EQ(owner.finished.size(), 1u);
    EXPECT_EQ(owner.finished[0].start, "start");
    EXPECT_EQ(owner.finished[0].final, c.final);
    EXPECT_EQ(owner.finished[0].tab, c.tab);
    EXPECT_EQ(owner.finished[0].outside, c.outside);
    // Every change was reported; Escape's restored text too.
    ASSERT_FALSE(owner.changes.empty());
    EXPECT_EQ(owner.changes.back(), c.final == "start" ? "start" : std::string(c.final));
    // Later input reaches no closed edit and tells the owner nothing more.
    HeadlessInput::KeyPress(VK_TAB, '\t');
    HeadlessInput::Click(top, CPoint(5, 250));
    EXPECT_EQ(owner.finished.size(), 1u);
  }
  elsewhere->Destroy();  // before its handler goes
}

TEST_F(ControlsTest, InPlaceEditAcceleratorsReachTheClipboard) {
  RecordingOwner owner;
  CEditAutoClose edit(&owner);
  ASSERT_TRUE(edit.Create(ES_LEFT, CRect(20, 20, 220, 40), top, 9));
  edit.SetText("abc");
  WindowSystem::Instance().SetFocus(edit.GetWindow());
  edit.SetSel(0, 2);
  // The high word 1 marks the command as an accelerator. Cutting "ab" out of "abc" leaves "c" with
  // the caret in front, and the two pastes then give "abc" and "ababc".
  edit.GetWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(CEditAutoClose::kCutCommand, 1));
  EXPECT_EQ(edit.GetText(), "c");
  edit.GetWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(CEditAutoClose::kPasteCommand, 1));
  edit.GetWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(CEditAutoClose::kPasteCommand, 1));
  EXPECT_EQ(edit.GetText(), "ababc");
  // A menu command (high word 0) is not an accelerator.
  edit.SetSel(0, -1);
  edit.GetWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(CEditAutoClose::kCutCommand, 0));
  EXPECT_EQ(edit.GetText(), "ababc");
  // SetText, the cut and the two pastes each report once; the refused cut adds nothing.
  EXPECT_EQ(owner.changes, (std::vector<std::string>{"abc", "c", "abc", "ababc"}));
}

// A stand-in for the desktop's opener: logs its working folder and arguments, and fails for texts
// that contain "fail" unless it runs in the folder "ok".
class LinkTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    dir = twtest::MakeTempSubdir("link");
    log = dir + "/log";
    const std::string script = dir + "/opener";
    // Each run appends one line made of folder name, argument count and first argument. The
    // temporary stream closes at the end of this statement, so the script is complete before it is
    // run.
    std::ofstream(script) << "#!/bin/sh\necho \"$(basename \"$PWD\")|$#|$1\" >> '" << log
                          << "'\ncase \"$1\" in *fail*) [ \"$(basename \"$PWD\")\" = ok ] || exit 4;; esac\nexit 0\n";
    // A file made by ofstream has no execute permission, and the opener is started as a program.
    chmod(script.c_str(), 0755);
    SetShellOpenProgram(script);
  }
  void TearDown() override {
    // The opener is set for the whole process, so it is reset here to keep later tests from using
    // this script.
    SetShellOpenProgram(std::string());
    ControlsTest::TearDown();
  }
  // When the opener has not run there is no log to open, and the result is an empty string. The
  // option test relies on that.
  std::string Log() {
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir, log;
};

TEST_F(LinkTest, ClickOpensTheTextAndTurnsVisited) {
  CStaticLink link;
  ASSERT_TRUE(link.Create("https://example.org/a b;$(touch x)", SS_LEFT, CRect(10, 10, 300, 30), top, 5));
  EXPECT_EQ(link.TextColour(), 0xFF0000FFu);
  HeadlessInput::Click(link.GetWindow(), CPoint(5, 5));
  // Turning visited depends on the opener's exit status, so the script has finished by now and its
  // log line can be read below.
  EXPECT_TRUE(link.IsVisited());
  EXPECT_EQ(link.TextColour(), 0xFF800080u);
  // One argument, exactly the text: no shell saw it.
  EXPECT_EQ(Log().substr(Log().find('|')), "|1|https://example.org/a b;$(touch x)\n");
  EXPECT_EQ(link.GetLinkText().str(), "https://example.org/a b;$(touch x)");
}

TEST_F(LinkTest, FailedOpenRetriesInTheFolderAndKeepsTheColour) {
  // Only "ok" is created. The second link names the folder "nowhere", which does not exist, so its
  // retry cannot succeed.
  mkdir((dir + "/ok").c_str(), 0755);
  CStaticLink found, missing;
  ASSERT_TRUE(found.Create(CString(dir + "/ok/fail.txt"), SS_LEFT, CRect(10, 10, 300, 30), top, 5));
  found.OnClicked();
  EXPECT_TRUE(found.IsVisited());
  ASSERT_TRUE(missing.Create(CString(dir + "/nowhere/fail.txt"), SS_LEFT, CRect(10, 40, 300, 60), top, 6));
  missing.OnClicked();
  EXPECT_FALSE(missing.IsVisited());
  EXPECT_EQ(missing.TextColour(), 0xFF0000FFu);
  const std::string log = Log();
  // The first attempt runs in whatever folder the tests were started from, so its line is matched
  // from the bar onwards. The retry must follow at once and name "ok" as its folder.
  EXPECT_NE(log.find("|1|" + dir + "/ok/fail.txt\nok|1|" + dir + "/ok/fail.txt\n"), std::string::npos) << log;
}

TEST_F(LinkTest, OptionLikeTextsAndIconStylesAreLeftAlone) {
  CStaticLink option, icon;
  ASSERT_TRUE(option.Create("--help", SS_LEFT, CRect(10, 10, 300, 30), top, 5));
  // A text that starts with a dash would be read by the opener as an option, so the click must end
  // without starting it.
  option.OnClicked();
  EXPECT_FALSE(option.IsVisited());
  EXPECT_EQ(Log(), "");  // the opener never ran
  ASSERT_TRUE(icon.Create("x", SS_ICON, CRect(10, 40, 300, 60), top, 6));
  EXPECT_EQ(icon.TextColour(), 0xFF000000u);
  // The caller passed SS_ICON alone. The link adds SS_NOTIFY itself, since a static control
  // reports no clicks without it.
  EXPECT_NE(icon.GetStyle() & SS_NOTIFY, 0u);
}

// Goes through the stages in order: no application object, an application without a main window,
// one with a main window, and one whose main window has been destroyed.
TEST_F(ControlsTest, HintGoesToTheMainWindowOnlyWhenThereIsOne) {
  EXPECT_FALSE(CHintNotify::Send(top, "Selected Component: Knob", "Turns"));
  CWinApp app("test");
  EXPECT_FALSE(CHintNotify::Send(top, "Selected Component: Knob", "Turns"));
  app.m_pMainWnd = top;
  WindowCreateParams p;
  p.parent = top;
  p.id = 42;
  p.rect = CRect(0, 0, 10, 10);
  ControlParent child;
  Window* sender = Window::Create(p, &child);
  // The sender is a child with its own handler, but the notice must arrive at the handler of top,
  // carrying the child's window and id.
  EXPECT_TRUE(CHintNotify::Send(sender, "2 Components Selected", ""));
  EXPECT_EQ(plain.hints, (std::vector<std::string>{"2 Components Selected|"}));
  EXPECT_EQ(plain.hintFrom, sender);
  EXPECT_EQ(plain.hintId, 42u);
  // Takes the child window down too, before its handler leaves scope. The test does not clear
  // m_pMainWnd, so Send has to return false without that help.
  top->Destroy();
  EXPECT_FALSE(CHintNotify::Send(nullptr, "a", "b"));
}

}  // namespace
