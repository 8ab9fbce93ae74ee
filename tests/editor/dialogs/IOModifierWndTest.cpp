// The connector-list popup headless: its buttons and separators for the connector's allowed types,
// its place inside the screen, hover with tooltips and hints, and the clicks and keys that close
// it, each edit going to the schematic window as one undoable step.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "editor/dialogs/IOModifierWnd.h"
#include "tests/editor/input/FeedbackTestKit.h"

namespace {

// A component whose first input may take the types given; with variable connectors or not.
class PopupRetypeInst : public PinListInst {
 public:
  PopupRetypeInst(CInstCustom* parent, std::vector<int> allowed, bool variable)
      : PinListInst(parent, 3, 2), m_allowed(std::move(allowed)), m_variable(variable) {
    SetPosition(10, 10);
  }
  bool HasVariableConnectors() override { return m_variable; }
  // Tall enough to hold its pins, which stand two units apart.
  Gdiplus::RectF GetRect(float scale) override {
    return Gdiplus::RectF(GetX() * scale, GetY() * scale, 6 * scale, 16 * scale);
  }
  bool CanChangeInputType(int) override { return true; }
  bool CanChangeOutputType(int) override { return true; }
  ConnectorTypeList GetAllowedInputTypes(int) override { return ConnectorTypeList(m_allowed.begin(), m_allowed.end()); }
  ConnectorTypeList GetAllowedOutputTypes(int) override { return ConnectorTypeList(m_allowed.begin(), m_allowed.end()); }

 private:
  std::vector<int> m_allowed;
  bool m_variable;
};

// An owner that records what the popup asks of it.
class PopupOwnerRecorder : public IConnectorPopupOwner {
 public:
  explicit PopupOwnerRecorder(Window* window) : m_window(window) {}
  Window* GetWindow() const override { return m_window; }
  void ChangeConnectorType(const CInstHandle&, int pin, int type) override {
    calls.push_back("type " + std::to_string(pin) + " " + std::to_string(type));
  }
  void DoConnectorCommand(const CInstHandle&, int pin, const CString& command) override {
    calls.push_back("command " + std::to_string(pin) + " " + command.str());
  }
  void RedrawAll() override { calls.push_back("redraw"); }
  std::vector<std::string> calls;

 private:
  Window* m_window;
};

class IOModifierPopupTest : public FeedbackTest {
 protected:
  void TearDown() override {
    if (CIOModifierWnd* open = CIOModifierWnd::Current()) open->Close();
    FeedbackTest::TearDown();
  }
  static std::vector<std::pair<int, Gdiplus::RectF>> Layout(const CIOModifierWnd& popup) {
    std::vector<std::pair<int, Gdiplus::RectF>> out;
    for (const auto& b : popup.GetButtons())
      out.emplace_back(b->GetKind() == EIOModifierButton::Type ? b->GetDataType() : -static_cast<int>(b->GetKind()),
                       b->GetRect());
    return out;
  }
  // Right click on the pin: the popup that opened.
  CIOModifierWnd* OpenOn(CInst* inst, int pin) {
    const CPoint at = Pin(inst, pin);
    HeadlessInput::MouseMove(W(), at);
    HeadlessInput::MouseDown(W(), at, HeadlessInput::Button::Right);
    HeadlessInput::MouseUp(W(), at, HeadlessInput::Button::Right);
    return CIOModifierWnd::Current();
  }
  // The centre of a button, in the popup's client coordinates.
  static CPoint Centre(const CIOModifierWnd& popup, EIOModifierButton kind, int type = 0) {
    for (const auto& b : popup.GetButtons()) {
      if (b->GetKind() != kind || (kind == EIOModifierButton::Type && b->GetDataType() != type)) continue;
      const Gdiplus::RectF r = b->GetRect();
      return CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2));
    }
    ADD_FAILURE() << "no button";
    return CPoint();
  }
  static void Click(CIOModifierWnd* popup, CPoint client) {
    Window* w = popup->GetWindow();
    HeadlessInput::MouseDown(w, client);
    HeadlessInput::MouseUp(w, client);
  }
  size_t Done() const { return wnd->GetUndoStack().GetDone().size(); }
};

using IOModBtn = EIOModifierButton;
using IOModRects = std::vector<std::pair<int, Gdiplus::RectF>>;

// (allowed types, variable connectors) -> buttons (type id, or minus the action kind), separators,
// size: the display order's groups, three to a row, a separator after each group that had a button.
TEST_F(IOModifierPopupTest, ButtonsFollowTheAllowedTypesInDisplayOrder) {
  using R = Gdiplus::RectF;
  const auto action = [](IOModBtn kind, float y) { return std::make_pair(-static_cast<int>(kind), R(4, y, 16, 22)); };
  struct Case {
    std::vector<int> allowed;
    bool variable;
    IOModRects buttons;
    std::vector<float> separators;
    CSize size;
  } cases[] = {
      // Group 2 without Boolean: one row 9, 2, 3 and a second row for String.
      {{2, 3, 1, 9}, false, {{9, R(4, 4, 22, 22)}, {2, R(26, 4, 22, 22)}, {3, R(48, 4, 22, 22)}, {1, R(4, 26, 22, 22)}},
       {51}, CSize(75, 53)},
      // Exactly three of a group end its row: the separator adds only 7; then the next group.
      {{23, 24, 33, 39},
       true,
       {action(IOModBtn::Add, 4), action(IOModBtn::Remove, 26), action(IOModBtn::Rename, 48), action(IOModBtn::MoveUp, 70),
        action(IOModBtn::MoveDown, 92), {23, R(27, 4, 22, 22)}, {24, R(49, 4, 22, 22)}, {33, R(71, 4, 22, 22)},
        {39, R(27, 33, 22, 22)}},
       {29, 58}, CSize(98, 119)},
      // The last group's Rule ends without a separator after it.
      {{27, 30}, false, {{27, R(4, 4, 22, 22)}, {30, R(26, 4, 22, 22)}}, {}, CSize(53, 31)},
      // Nothing allowed: action buttons only.
      {{}, true,
       {action(IOModBtn::Add, 4), action(IOModBtn::Remove, 26), action(IOModBtn::Rename, 48), action(IOModBtn::MoveUp, 70),
        action(IOModBtn::MoveDown, 92)},
       {}, CSize(25, 119)},
  };
  for (const Case& c : cases) {
    auto* inst = Add(root, new PopupRetypeInst(root, c.allowed, c.variable));
    CIOModifierWnd popup(CInstHandle(inst), 0);
    const IOModRects got = Layout(popup);
    ASSERT_EQ(got.size(), c.buttons.size()) << c.allowed.size();
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.buttons[i].first) << i;
      EXPECT_TRUE(got[i].second.Equals(c.buttons[i].second))
          << i << ": " << got[i].second.X << "," << got[i].second.Y << " " << got[i].second.Width;
    }
    EXPECT_EQ(popup.GetSeparators(), c.separators);
    EXPECT_EQ(popup.GetSize(), c.size);
    EXPECT_EQ(popup.IsEditable(), c.variable);
    // The connector's own type is the selected one (Float here).
    for (const auto& b : popup.GetButtons()) EXPECT_EQ(b->IsSelected(), b->GetDataType() == 2);
  }
}

// The icons sit centred in their buttons, edges rounded half away from zero.
TEST_F(IOModifierPopupTest, IconRectangles) {
  const Gdiplus::RectF action(4, 26, 16, 22), type(27, 4, 22, 22);
  const std::pair<IOModBtn, Gdiplus::RectF> cases[] = {
      {IOModBtn::Type, Gdiplus::RectF(28, 5, 20, 20)},
      {IOModBtn::Add, Gdiplus::RectF(8, 33, 8, 8)},      // s = 7.6
      {IOModBtn::Remove, Gdiplus::RectF(9, 34, 6, 6)},   // s = 6
      {IOModBtn::Rename, Gdiplus::RectF(8, 32, 8, 10)},  // s = 7.6, 10.13
      {IOModBtn::MoveUp, Gdiplus::RectF(8, 33, 8, 8)},   // s = 7.6, 8.44
  };
  for (const auto& [kind, want] : cases) {
    const Gdiplus::RectF got = CGOIOModifierBtn::IconRect(kind, kind == IOModBtn::Type ? type : action);
    EXPECT_TRUE(got.Equals(want)) << static_cast<int>(kind) << ": " << got.X << "," << got.Y << " " << got.Width << "x"
                                  << got.Height;
  }
  // Background alphas: (hover, selected, pressed) -> fill, outline.
  EXPECT_EQ(CGOIOModifierBtn::FillAlpha(false, true, true), 120);
  EXPECT_EQ(CGOIOModifierBtn::FillAlpha(true, false, true), 60);
  EXPECT_EQ(CGOIOModifierBtn::FillAlpha(true, true, false), 140);
  EXPECT_EQ(CGOIOModifierBtn::OutlineAlpha(true, false, false), 20);
  EXPECT_EQ(CGOIOModifierBtn::OutlineAlpha(false, false, true), 10);
  EXPECT_EQ(CGOIOModifierBtn::OutlineAlpha(true, true, true), 70);
}

// The popup opens at the point when it fits, else moved in at the right and bottom edges (and
// never past the top-left corner).
TEST_F(IOModifierPopupTest, PlacedInsideTheScreen) {
  Open();
  auto* inst = Add(root, new PopupRetypeInst(root, {2, 3, 1, 9}, false));  // 75 x 53
  const CSize screen = WindowSystem::Instance().GetScreenSize();
  const std::pair<CPoint, CPoint> cases[] = {
      {CPoint(100, 200), CPoint(100, 200)},
      {CPoint(screen.cx - 75, screen.cy - 53), CPoint(screen.cx - 75, screen.cy - 53)},
      {CPoint(screen.cx - 10, 40), CPoint(screen.cx - 75, 40)},
      {CPoint(30, screen.cy - 1), CPoint(30, screen.cy - 53)},
      {CPoint(screen.cx + 50, screen.cy + 50), CPoint(screen.cx - 75, screen.cy - 53)},
      {CPoint(-20, -30), CPoint(0, 0)},
  };
  for (const auto& [at, want] : cases) {
    ShowIOModifierPopup(wnd.get(), at, CInstHandle(inst), 0);
    CIOModifierWnd* popup = CIOModifierWnd::Current();
    ASSERT_NE(popup, nullptr);
    const CRect r = popup->GetWindow()->GetWindowRect();
    EXPECT_EQ(r.TopLeft(), want) << at.x << "," << at.y;
    EXPECT_EQ(r.Size(), CSize(75, 53));
    EXPECT_TRUE(popup->GetWindow()->IsPopup());
    EXPECT_EQ(WindowSystem::Instance().GetCapture(), popup->GetWindow());
    EXPECT_EQ(WindowSystem::Instance().GetFocus(), popup->GetWindow());
    popup->Close();
    EXPECT_EQ(CIOModifierWnd::Current(), nullptr);
    EXPECT_EQ(WindowSystem::Instance().GetCapture(), nullptr);
    EXPECT_EQ(WindowSystem::Instance().GetFocus(), W());
  }
}

// What each button asks of the schematic window: a type change, or the command text; every click
// but rename is followed by a redraw. Each closes the popup.
TEST_F(IOModifierPopupTest, ButtonsSendTypeChangesAndCommands) {
  Open();
  auto* inst = Add(root, new PopupRetypeInst(root, {2, 3, 1, 9}, true));
  PopupOwnerRecorder owner(W());
  const std::pair<std::pair<IOModBtn, int>, std::vector<std::string>> cases[] = {
      {{IOModBtn::Type, 9}, {"type 1 9", "redraw"}},
      {{IOModBtn::Add, 0}, {"command 1 *Add", "redraw"}},
      {{IOModBtn::Remove, 0}, {"command 1 *Delete", "redraw"}},
      {{IOModBtn::Rename, 0}, {"command 1 *Name"}},
      {{IOModBtn::MoveUp, 0}, {"command 1 *MoveUp", "redraw"}},
      {{IOModBtn::MoveDown, 0}, {"command 1 *MoveDn", "redraw"}},
  };
  for (const auto& [button, calls] : cases) {
    owner.calls.clear();
    ShowIOModifierPopup(&owner, CPoint(100, 100), CInstHandle(inst), 1);
    CIOModifierWnd* popup = CIOModifierWnd::Current();
    ASSERT_NE(popup, nullptr);
    Click(popup, Centre(*popup, button.first, button.second));
    EXPECT_EQ(owner.calls, calls);
    EXPECT_EQ(CIOModifierWnd::Current(), nullptr);
  }
  // A press on one button released over another only clears the pressed flag.
  owner.calls.clear();
  ShowIOModifierPopup(&owner, CPoint(100, 100), CInstHandle(inst), 1);
  CIOModifierWnd* popup = CIOModifierWnd::Current();
  HeadlessInput::MouseDown(popup->GetWindow(), Centre(*popup, IOModBtn::Add));
  EXPECT_TRUE(popup->GetButtons()[0]->IsPressed());
  HeadlessInput::MouseUp(popup->GetWindow(), Centre(*popup, IOModBtn::Remove));
  EXPECT_FALSE(popup->GetButtons()[0]->IsPressed());
  EXPECT_TRUE(owner.calls.empty());
  ASSERT_EQ(CIOModifierWnd::Current(), popup);
  // A click outside closes it and sends nothing.
  Click(popup, CPoint(-5, 20));
  EXPECT_EQ(CIOModifierWnd::Current(), nullptr);
  EXPECT_TRUE(owner.calls.empty());
}

// Tab, Return and Escape close it; other keys leave it open.
TEST_F(IOModifierPopupTest, KeysThatClose) {
  Open();
  auto* inst = Add(root, new PopupRetypeInst(root, {2, 3}, false));
  for (UINT key : {VK_TAB, VK_RETURN, VK_ESCAPE}) {
    ShowIOModifierPopup(wnd.get(), CPoint(10, 10), CInstHandle(inst), 0);
    ASSERT_NE(CIOModifierWnd::Current(), nullptr);
    HeadlessInput::KeyPress('A', 'a');
    ASSERT_NE(CIOModifierWnd::Current(), nullptr);
    HeadlessInput::KeyPress(key);
    EXPECT_EQ(CIOModifierWnd::Current(), nullptr) << key;
  }
}

// Hovering: the tooltip and the hint name the button; leaving clears both.
TEST_F(IOModifierPopupTest, HoverShowsTooltipsAndHints) {
  Open();
  auto* inst = Add(root, new PopupRetypeInst(root, {2, 3, 1, 9}, true));
  ShowIOModifierPopup(wnd.get(), CPoint(300, 300), CInstHandle(inst), 0);
  CIOModifierWnd* popup = CIOModifierWnd::Current();
  ASSERT_NE(popup, nullptr);
  Window* w = popup->GetWindow();
  const std::pair<CPoint, std::pair<std::string, std::string>> cases[] = {
      {Centre(*popup, IOModBtn::MoveUp), {"Move connector pp", "Move connector pp"}},
      {Centre(*popup, IOModBtn::Add), {"Add connector", "Add connector"}},
      {Centre(*popup, IOModBtn::MoveDown), {"Move connector down", "Move connector down"}},
      {Centre(*popup, IOModBtn::Type, 3), {"Int", "Change connector to \"Int\""}},
      {CPoint(2, 2), {"", ""}},
  };
  for (const auto& [at, texts] : cases) {
    HeadlessInput::MouseMove(w, at);
    EXPECT_EQ(popup->GetToolTipText().str(), texts.first);
    ASSERT_FALSE(mainHandler.hints.empty());
    EXPECT_EQ(mainHandler.hints.back(), std::make_pair(std::string(), texts.second));
  }
  HeadlessInput::MouseMove(w, Centre(*popup, IOModBtn::Type, 9));
  int hovered = 0;
  for (const auto& b : popup->GetButtons()) hovered += b->IsHover();
  EXPECT_EQ(hovered, 1);
  w->SendMessage(WM_MOUSELEAVE);
  for (const auto& b : popup->GetButtons()) EXPECT_FALSE(b->IsHover());
  EXPECT_EQ(mainHandler.hints.back().second, "");
}

// On the schematic window: a right click on a retypable connector opens the popup at the press
// point; a type button and each command are one undoable step; rename opens the in-place edit.
TEST_F(IOModifierPopupTest, RightClickOpensItAndEditsAreUndoable) {
  auto* inst = Add(root, new PopupRetypeInst(root, {2, 3, 1, 9}, true));
  Open();
  CIOModifierWnd* popup = OpenOn(inst, 1);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetConnectorIndex(), 1);
  EXPECT_EQ(popup->GetCurrentType(), CT_Int);
  EXPECT_EQ(popup->GetWindow()->GetWindowRect().TopLeft(), W()->ClientToScreen(Pin(inst, 1)));
  Click(popup, Centre(*popup, IOModBtn::Type, 1));
  EXPECT_EQ(inst->GetInputs()[1]->GetDataType(), CT_String);
  EXPECT_EQ(Done(), 1u);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(inst->GetInputs()[1]->GetDataType(), CT_Int);

  const std::pair<IOModBtn, int> steps[] = {{IOModBtn::Add, 4}, {IOModBtn::MoveDown, 4}, {IOModBtn::MoveUp, 4}, {IOModBtn::Remove, 3}};
  size_t done = Done();
  for (const auto& [kind, inputs] : steps) {
    popup = OpenOn(inst, 1);
    ASSERT_NE(popup, nullptr);
    Click(popup, Centre(*popup, kind));
    EXPECT_EQ(inst->GetInputCount(), inputs) << static_cast<int>(kind);
    EXPECT_EQ(Done(), ++done) << static_cast<int>(kind);
  }
  popup = OpenOn(inst, 1);
  ASSERT_NE(popup, nullptr);
  Click(popup, Centre(*popup, IOModBtn::Rename));
  EXPECT_EQ(Done(), done);
  EXPECT_NE(wnd->GetRenameEdit().GetWindow(), nullptr);
}

}  // namespace
