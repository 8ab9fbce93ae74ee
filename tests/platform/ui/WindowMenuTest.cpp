// Pop-up menus as modal windows, driven by synthetic input while the modal loop runs.
#include <gtest/gtest.h>

#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/menus/WindowMenu.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

// Runs pop-up menus as real windows and operates them with synthetic mouse and key input.
// TrackPopupMenu returns only when the menu has closed, so a test first queues its steps with
// Script; their timers fire inside the modal loop, and the result is checked after the call. Owner
// collects the commands sent to the window that the menu belongs to. The resource test at the end
// needs no window and checks that loaded menus are separate copies.
class Owner : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message == WM_COMMAND) commands.push_back(static_cast<UINT>(m.wParam));
    return false;
  }
  std::vector<UINT> commands;
};

// Builds the menu that the tests address by position. Separators count: Cut is 0, Paste 1, the
// separator 2, More 3 and Delete 4. The back end is a member, so it is there for the whole test.
class WindowMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    m_menu.AppendItem(MF_STRING, 100, "Cut");
    m_menu.AppendItem(MF_GRAYED, 101, "Paste");
    m_menu.AppendSeparator();
    Menu& more = m_menu.AppendPopup("More");
    more.AppendItem(MF_STRING, 200, "Deep");
    more.AppendItem(MF_CHECKED, 201, "Checked");
    m_menu.AppendItem(MF_STRING, 102, "Delete");
    WindowCreateParams p;
    p.rect = CRect(0, 0, 400, 300);
    m_owner = Window::Create(p, &m_handler);
  }
  void TearDown() override {
    if (Window::IsWindow(m_owner)) m_owner->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  // Runs the steps one after another once the menu is up, 20 ms apart.
  void Script(std::vector<std::function<void()>> steps) {
    // Delays count from the call to Script, so three steps run at 20, 40 and 60 ms. The gaps let
    // one step see what the step before it has caused.
    uint32_t delay = 20;
    for (auto& step : steps) {
      auto shared = std::make_shared<std::function<void()>>(std::move(step));
      UiLoop::Instance().AddTimer(delay, [shared](uint32_t id) {
        // Timers repeat, so this one is removed before its step runs, which makes each step happen
        // once.
        UiLoop::Instance().RemoveTimer(id);
        (*shared)();
      });
      delay += 20;
    }
  }
  // Level 0 is the menu itself and level 1 its open sub-menu. The rectangle is relative to that
  // level's window, as Click expects. A failed assertion leaves only this helper, not the test
  // that queued it.
  static void ClickItem(size_t level, size_t item) {
    std::vector<Window*> levels = WindowMenuBackend::OpenLevels();
    ASSERT_GT(levels.size(), level);
    CRect r;
    ASSERT_TRUE(WindowMenuBackend::ItemRect(level, item, &r));
    HeadlessInput::Click(levels[level], r.CenterPoint());
  }
  Menu m_menu;
  Owner m_handler;
  Window* m_owner = nullptr;
  WindowMenuBackend m_backend;
  twtest::DrawingCase m_case;
};

TEST_F(WindowMenuTest, ClickChoosesAndSendsTheCommand) {
  Script({[&] {
    ASSERT_EQ(WindowMenuBackend::OpenLevels().size(), 1u);
    EXPECT_EQ(WindowMenuBackend::OpenLevels()[0]->GetWindowRect().TopLeft(), CPoint(30, 40));
    m_case.Add("menu", WindowMenuBackend::OpenLevels()[0]->Snapshot());
    // Position 4 is Delete, with command 102.
    ClickItem(0, 4);
  }});
  // The flags lack TPM_RETURNCMD, so 1 stands for success and the command goes to the owner.
  EXPECT_EQ(TrackPopupMenu(m_menu, 0, CPoint(30, 40), m_owner), 1u);
  EXPECT_EQ(m_handler.commands, (std::vector<UINT>{102}));
  EXPECT_TRUE(WindowMenuBackend::OpenLevels().empty());
  // The one window left is the owner, so every menu window has been destroyed.
  EXPECT_EQ(WindowSystem::Instance().TopLevelWindows().size(), 1u);
  EXPECT_EQ(WindowSystem::Instance().GetCapture(), nullptr);
}

TEST_F(WindowMenuTest, SubMenuOpensToTheRight) {
  // Clicking an item with a sub-menu opens it and keeps the modal loop running, so the next step
  // finds two levels and can choose "Deep" in the second.
  Script({[&] { ClickItem(0, 3); },
          [&] {
            std::vector<Window*> levels = WindowMenuBackend::OpenLevels();
            ASSERT_EQ(levels.size(), 2u);
            EXPECT_EQ(levels[1]->GetWindowRect().left, levels[0]->GetWindowRect().right);
            ClickItem(1, 0);
          }});
  EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, CPoint(10, 10), m_owner), 200u);
  EXPECT_TRUE(m_handler.commands.empty()) << "TPM_RETURNCMD sends no command";
}

TEST_F(WindowMenuTest, DisabledItemsStayAndClicksOutsideDismiss) {
  // The check that the menu is still open needs a step of its own, after the click on the grayed
  // item has been handled. The last click lies in the owner, well away from the menu at (10, 10),
  // and ends it with 0.
  Script({[&] { ClickItem(0, 1); },  // grayed: nothing happens
          [&] { EXPECT_EQ(WindowMenuBackend::OpenLevels().size(), 1u); },
          [&] { HeadlessInput::Click(m_owner, CPoint(350, 250)); }});
  EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, CPoint(10, 10), m_owner), 0u);
  EXPECT_TRUE(WindowMenuBackend::OpenLevels().empty());
}

TEST_F(WindowMenuTest, KeyboardMovesSkipsSeparatorsAndChooses) {
  // Down: Cut; Down: Paste (grayed, lit but not choosable); Down: More (the separator is skipped);
  // Right opens it; Down: Deep; Enter chooses.
  Script({[] { HeadlessInput::KeyPress(VK_DOWN); }, [] { HeadlessInput::KeyPress(VK_DOWN); },
          [] { HeadlessInput::KeyPress(VK_DOWN); }, [] { HeadlessInput::KeyPress(VK_RIGHT); },
          [] { HeadlessInput::KeyPress(VK_DOWN); }, [] { HeadlessInput::KeyPress(VK_RETURN); }});
  EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, CPoint(10, 10), m_owner), 200u);
  // The earlier steps have removed their timers, so only this Escape reaches the second menu.
  Script({[] { HeadlessInput::KeyPress(VK_ESCAPE); }});
  EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD, CPoint(10, 10), m_owner), 0u);
  // No window had the focus before the menu opened, so none may have it now.
  EXPECT_EQ(WindowSystem::Instance().GetFocus(), nullptr) << "focus goes back to where it was";
}

}  // namespace

// The right button's release where the menu opened belongs to the press that opened it and chooses
// nothing; the menu stays until a release on an item (the button dragged there) chooses it.
TEST_F(WindowMenuTest, OpeningRightReleaseChoosesNothing) {
  Script({[&] {
            Window* level = WindowMenuBackend::OpenLevels()[0];
            // The level's corner (0, 0) is the screen point (30, 40) where the menu was opened, so
            // this release counts as the end of the opening click.
            HeadlessInput::MouseUp(level, CPoint(0, 0), HeadlessInput::Button::Right);
          },
          [&] {
            ASSERT_EQ(WindowMenuBackend::OpenLevels().size(), 1u);
            // The back end reports the caller's own menu object, not a copy, and null for a level
            // that is not open.
            EXPECT_EQ(WindowMenuBackend::OpenMenu(0), &m_menu);
            EXPECT_EQ(WindowMenuBackend::OpenMenu(1), nullptr);
            CRect first;
            ASSERT_TRUE(WindowMenuBackend::ItemRect(0, 0, &first));
            HeadlessInput::MouseUp(WindowMenuBackend::OpenLevels()[0], first.CenterPoint(), HeadlessInput::Button::Right);
          }});
  EXPECT_EQ(TrackPopupMenu(m_menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, CPoint(30, 40), m_owner), 100u);
}

// A registered template loads as a copy: changing the copy, sub-menus included, leaves it alone.
TEST(MenuResourceTest, LoadsIndependentCopies) {
  Menu menu;
  Menu& sub = menu.AppendPopup("Top");
  sub.AppendItem(MF_STRING, 7, "Seven");
  RegisterMenuResource(4711, menu);
  Menu a;
  ASSERT_TRUE(LoadMenuResource(4711, &a));
  ASSERT_NE(a.GetSubMenu(0), nullptr);
  // Both changes are made inside the sub-menu. If copies shared their sub-menus, the second load
  // would find it empty, or its item no longer plain MF_STRING.
  a.GetSubMenu(0)->EnableItem(7, false);
  EXPECT_TRUE(a.GetSubMenu(0)->RemoveItemAt(0));
  Menu b;
  ASSERT_TRUE(LoadMenuResource(4711, &b));
  ASSERT_EQ(b.GetSubMenu(0)->GetItemCount(), 1u);
  EXPECT_EQ(b.GetSubMenu(0)->Items()[0].flags, MF_STRING);
  EXPECT_FALSE(LoadMenuResource(4712, &b));
}
