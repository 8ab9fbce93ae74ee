// The schematic window's right button headless: which menu a press opens (the application's
// templates, recorded), the link menu's item states, the toolbox lists of the empty-space menu,
// selection on a press, right clicks for a component's GUI, leaving the module, and what is left
// of it outside the editing application.
#include <cmath>

#include "editor/dialogs/IOModifierWnd.h"
#include "editor/input/RightButton.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/menus/Menu.h"
#include "plugin/base/AppSettings.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

constexpr UINT kRightDown = 5, kRightUp = 6, kRightDoubleClick = 8;

// The application's menu templates: each shows its first sub-menu.
void RegisterTestMenus() {
  Menu empty;
  Menu& e = empty.AppendPopup("Empty");
  e.AppendPopup("Flagged").AppendItem(MF_GRAYED, 1, "(none flagged)");
  e.AppendPopup("Recent").AppendItem(MF_GRAYED, 2, "(none recent)");
  e.AppendItem(MF_STRING, 3001, "Paste");
  RegisterMenuResource(CSchematicWnd::kEmptySpaceMenu, empty);
  Menu component;
  component.AppendPopup("Component").AppendItem(MF_STRING, 3002, "Delete");
  RegisterMenuResource(CSchematicWnd::kComponentMenu, component);
  Menu link;
  Menu& l = link.AppendPopup("Link");
  l.AppendItem(MF_STRING, 17013, "Insert Bend Point");
  l.AppendItem(MF_STRING, 17016, "Remove Bend Point");
  l.AppendItem(MF_STRING, 17017, "Remove All Bend Points");
  l.AppendItem(MF_STRING, 17014, "Curved");
  l.AppendItem(MF_STRING, 17015, "Delete Link");
  RegisterMenuResource(CSchematicWnd::kLinkMenu, link);
}

// A module whose whole box is GUI (outside the editor only modules are hit): it notes the kinds
// of the mouse records reaching it.
class RightGuiModule : public CInstCustom {
 public:
  RightGuiModule(CInstCustom* parent, int x, int y) : CInstCustom(1, parent->GetSynth(), parent, x, y) {}
  int HitTestGui(Gdiplus::PointF) override { return 7; }
  void OnMouseEvent(CGuiMouseEvent* event) override {
    if (event->kind != GMEK_Move) kinds.push_back(event->kind);
    event->handled = true;
  }
  std::vector<int> kinds;
};

class FakeToolbox : public IToolboxMenuItems {
 public:
  std::vector<CString> GetRecentItemNames() override { return recent; }
  std::vector<CString> GetFlaggedItemNames() override { return flagged; }
  std::vector<CString> recent, flagged;
};

class RightButtonTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterTestMenus();
  }
  void TearDown() override {
    CAppSettings::Instance().m_rightClickOutOfModule = false;
    WindowTest::TearDown();
  }
  CPoint Centre(CInst* inst) {
    const Gdiplus::RectF r =
        wnd->GetView().SchematicRectToClient(CInstHandle(inst).GetScaledRect(wnd->GetView().GetGridSize()));
    return CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2));
  }
  void RightClick(CPoint at, UINT keys = 0) {
    HeadlessInput::MouseMove(W(), at, keys);
    HeadlessInput::MouseDown(W(), at, HeadlessInput::Button::Right, keys);
    HeadlessInput::MouseUp(W(), at, HeadlessInput::Button::Right, keys);
  }
  // The labels of the menus shown so far, each as "FIRST..LAST ITEM".
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const MenuRecorder::Shown& s : menus.Menus()) out.push_back(s.texts.empty() ? "" : s.texts.front());
    return out;
  }
  MenuRecorder menus;
};

// A point on a link's curve halfway between its ends, in client pixels.
CPoint OnLink(CSchematicWnd& wnd, CLink* link, CInst* a, CInst* b) {
  const Gdiplus::PointF from = CInstHandle(a).GetPinPosition(1, 8.0f), to = CInstHandle(b).GetPinPosition(0, 8.0f);
  Gdiplus::PointF nearest, normal;
  CLinkHandle(link).Distance(Gdiplus::PointF((from.X + to.X) / 2, (from.Y + to.Y) / 2), 8.0f, &nearest, &normal);
  const Gdiplus::PointF c = wnd.GetView().SchematicToClient(nearest);
  return CPoint(int(std::lround(c.X)), int(std::lround(c.Y)));
}

// The link menu's states: 17013 and 17016 by the bend point under the mouse, 17017 and 17014 by
// whether the link has bend points, 17014 checked while the link is curved; 17015 untouched.
TEST_F(RightButtonTest, LinkMenuStatesFollowTheLinkAndTheBendPointUnderTheMouse) {
  ValueInst* a = Value(root, 4, 4);
  ValueInst* b = Value(root, 40, 20);
  CLink* link = root->LinkChildren(a, 0, b, 0);
  Open();
  const CPoint mid = OnLink(*wnd, link, a, b);
  struct Case {
    const char* what;
    bool bend;      // a bend point put at the press point first
    bool straight;  // the link's straight-segments flag
    bool insert, remove, removeAll, toggle, toggleChecked;
  };
  const Case cases[] = {
      {"no bend points", false, false, true, false, false, false, true},
      {"on its bend point", true, false, false, true, true, true, true},
      {"on its bend point, straight", true, true, false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CLinkHandle h(link);
    h.SetPoints({}, 8.0f);
    if (c.bend) h.InsertPointAt(wnd->GetView().ClientToSchematic(Gdiplus::PointF(float(mid.x), float(mid.y))), 8.0f);
    link->SetStraight(c.straight);
    const size_t before = menus.Menus().size();
    RightClick(mid);
    ASSERT_EQ(menus.Menus().size(), before + 1);
    const MenuRecorder::Shown shown = menus.Menus().back();
    EXPECT_EQ(shown.at, W()->ClientToScreen(mid));
    auto on = [&](UINT id) { return (shown.menu.FindItem(id)->flags & MF_GRAYED) == 0; };
    EXPECT_EQ(on(17013), c.insert);
    EXPECT_EQ(on(17016), c.remove);
    EXPECT_EQ(on(17017), c.removeAll);
    EXPECT_EQ(on(17014), c.toggle);
    EXPECT_EQ((shown.menu.FindItem(17014)->flags & MF_CHECKED) != 0, c.toggleChecked);
    EXPECT_TRUE(on(17015));
    EXPECT_TRUE(wnd->IsPopupMenuOpen());
  }
  // The link is no edit of the press.
  EXPECT_TRUE(wnd->GetUndoStack().GetDone().empty());
}

// Empty space opens the empty-space menu at the press, which becomes the insert point; an attached
// toolbox's recent items (99 at most, from 18000) replace the placeholder of the second sub-menu
// and its flagged items that of the first; an empty list leaves its placeholder.
TEST_F(RightButtonTest, EmptySpaceMenuTakesTheToolboxLists) {
  Open();
  RightClick(CPoint(300, 200));
  // Menus() answers a copy: the menus are read from one kept here.
  std::vector<MenuRecorder::Shown> shown = menus.Menus();
  ASSERT_EQ(shown.size(), 1u);
  const Menu& plain = shown[0].menu;
  EXPECT_EQ(plain.GetSubMenu(0)->Items()[0].text, "(none flagged)");
  EXPECT_EQ(plain.GetSubMenu(1)->Items()[0].text, "(none recent)");
  EXPECT_EQ(wnd->GetView().GetInsertPoint().X, 300.0f / 8);  // grid units
  EXPECT_EQ(wnd->GetView().GetInsertPoint().Y, 200.0f / 8);

  FakeToolbox toolbox;
  for (int i = 0; i < 120; ++i) toolbox.recent.push_back(CString(("Item " + std::to_string(i)).c_str()));
  wnd->SetMenuToolbox(&toolbox);
  RightClick(CPoint(310, 210));
  shown = menus.Menus();
  ASSERT_EQ(shown.size(), 2u);
  const Menu* recent = shown[1].menu.GetSubMenu(1);
  ASSERT_EQ(recent->GetItemCount(), 99u);
  EXPECT_EQ(recent->Items().front().id, 18000u);
  EXPECT_EQ(recent->Items().front().text, "Item 0");
  EXPECT_EQ(recent->Items().back().id, 18098u);
  EXPECT_EQ(recent->Items().back().text, "Item 98");
  EXPECT_EQ(shown[1].menu.GetSubMenu(0)->Items()[0].text, "(none flagged)");

  toolbox.recent.clear();
  toolbox.flagged = {"Knob", "Slider"};
  RightClick(CPoint(310, 210));
  shown = menus.Menus();
  ASSERT_EQ(shown.size(), 3u);
  const Menu* flagged = shown[2].menu.GetSubMenu(0);
  ASSERT_EQ(flagged->GetItemCount(), 2u);
  EXPECT_EQ(flagged->Items()[1].id, 18101u);
  EXPECT_EQ(shown[2].menu.GetSubMenu(1)->Items()[0].text, "(none recent)");
  wnd->SetMenuToolbox(nullptr);
}

// A press on a component outside its GUI selects it alone (Shift toggles it into the selection)
// and opens the component menu, whose command reaches the application's main window.
TEST_F(RightButtonTest, ComponentPressSelectsAndOpensTheComponentMenu) {
  class MainWindow : public IWindowHandler {
   public:
    bool OnMessage(Window&, const Message& m, LRESULT*) override {
      if (m.message == WM_COMMAND) commands.push_back(static_cast<UINT>(m.wParam));
      return false;
    }
    std::vector<UINT> commands;
  } mainHandler;
  WindowCreateParams params;
  params.rect = CRect(0, 0, 10, 10);
  Window* mainWnd = Window::Create(params, &mainHandler);
  AfxGetApp()->m_pMainWnd = mainWnd;
  ValueInst* a = Value(root, 4, 4);
  ValueInst* b = Value(root, 30, 4);
  Open();
  menus.QueueCommand(3002);
  RightClick(Centre(a));
  EXPECT_EQ(wnd->GetView().GetSelection(), HandleList{CInstHandle(a)});
  RightClick(Centre(b), MK_SHIFT);
  EXPECT_EQ(wnd->GetView().GetSelection().size(), 2u);
  RightClick(Centre(b));  // selected already: the selection stays
  EXPECT_EQ(wnd->GetView().GetSelection().size(), 2u);
  ASSERT_EQ(menus.Menus().size(), 3u);
  EXPECT_EQ(menus.Menus()[0].texts, std::vector<std::string>{"Delete"});
  EXPECT_EQ(mainHandler.commands, std::vector<UINT>{3002});
  AfxGetApp()->m_pMainWnd = nullptr;
  mainWnd->Destroy();
}

// A press on a component's GUI goes to it as right down, its release as right up, a double-click
// as right down and right double-click; no menu opens, in the editor or in the plug-in, where
// presses beside any GUI and on empty space do nothing at all.
TEST_F(RightButtonTest, GuiPressesReachTheComponentInEveryRunMode) {
  auto* gui = Add(root, new RightGuiModule(root, 4, 4));
  ValueInst* plain = Value(root, 30, 4);
  for (ERunMode mode : {ERunMode::Editor, ERunMode::Vst2Plugin}) {
    SCOPED_TRACE(static_cast<int>(mode));
    RunModeScope scope(mode);
    Open();
    gui->kinds.clear();
    RightClick(Centre(gui));
    HeadlessInput::DoubleClick(W(), Centre(gui), HeadlessInput::Button::Right);
    // Click, then the double-click's click, its double message and its release.
    EXPECT_EQ(gui->kinds, (std::vector<int>{kRightDown, kRightUp, kRightDown, kRightUp, kRightDown, kRightDoubleClick,
                                       kRightUp}));
    EXPECT_EQ(menus.Menus().size(), 0u);
    if (mode != ERunMode::Editor) {
      RightClick(Centre(plain));
      RightClick(CPoint(500, 400));
      HeadlessInput::DoubleClick(W(), CPoint(500, 400), HeadlessInput::Button::Right);
      EXPECT_EQ(menus.Menus().size(), 0u);
      EXPECT_TRUE(wnd->GetView().GetSelection().empty());
    }
    wnd.reset();
  }
}

// With "Right-click Out of Module" on, a press on empty space shows the parent module instead of a
// menu; a right double-click on empty space leaves the module with the setting off too.
TEST_F(RightButtonTest, RightClickOutOfModuleAndDoubleClickLeaveTheModule) {
  CInstCustom* sub = Module(root, 40, 40);
  sub->SetZoom(8.0f);
  Open();
  wnd->GetView().ShowModule(CInstHandle(sub));
  CAppSettings::Instance().m_rightClickOutOfModule = true;
  RightClick(CPoint(400, 300));
  EXPECT_EQ(wnd->GetView().GetShownModule(), CInstHandle(root));
  EXPECT_TRUE(menus.Menus().empty());
  CAppSettings::Instance().m_rightClickOutOfModule = false;
  wnd->GetView().ShowModule(CInstHandle(sub));
  HeadlessInput::DoubleClick(W(), CPoint(400, 300), HeadlessInput::Button::Right);
  EXPECT_EQ(wnd->GetView().GetShownModule(), CInstHandle(root));
}

}  // namespace

namespace {

// A right press while a held component proposes an automatic link takes the proposal at once,
// before its delay; the release enters it into the undo stack as the move's link.
TEST_F(RightButtonTest, RightPressDuringAMoveAcceptsTheProposedLinks) {
  CAppSettings& settings = CAppSettings::Instance();
  const bool autoLink = settings.m_enableAutoLink;
  settings.m_enableAutoLink = true;
  ValueInst* left = Value(root, 4, 4);
  ValueInst* right = Value(root, 4 + CInstHandle(left).GetRect().width + 2, 4);
  Open();
  WindowSystem::Instance().SetFocus(W());
  const CPoint press = Centre(right);
  HeadlessInput::MouseDown(W(), press);
  ASSERT_EQ(wnd->GetDragMode(), DragMove);
  ASSERT_EQ(wnd->GetAutoLinkCandidates().size(), 1u);
  HeadlessInput::MouseDown(W(), press, HeadlessInput::Button::Right, MK_LBUTTON);
  EXPECT_TRUE(right->GetInputAt(0)->HasLinks());
  EXPECT_TRUE(menus.Menus().empty());
  HeadlessInput::MouseUp(W(), press, HeadlessInput::Button::Right, MK_LBUTTON);
  HeadlessInput::MouseUp(W(), press);
  EXPECT_TRUE(right->GetInputAt(0)->HasLinks());
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  settings.m_enableAutoLink = autoLink;
}

// A press on a connector whose type can change opens no menu but the connector list, and leaves
// the selection alone.
TEST_F(RightButtonTest, ChangeableConnectorOpensNoMenu) {
  class Retypable : public ValueInst {
   public:
    using ValueInst::ValueInst;
    bool CanChangeInputType(int) override { return true; }
  };
  auto* inst = Add(root, new Retypable(engine.get(), root, 10, 10));
  Open();
  const Gdiplus::PointF pin = wnd->GetView().SchematicToClient(CInstHandle(inst).GetPinPosition(0, 8.0f));
  RightClick(CPoint(int(std::lround(pin.X)), int(std::lround(pin.Y))));
  CInstHandle hit;
  EXPECT_TRUE(wnd->GetView().HitTestComponent(wnd->GetView().ClientToSchematic(pin), hit));
  EXPECT_EQ(CInstHandle(inst).PinAt(wnd->GetView().ClientToSchematic(pin), 8.0f), 0);
  EXPECT_TRUE(menus.Menus().empty()) << (menus.Menus().empty() ? "" : menus.Menus()[0].texts[0]);
  EXPECT_TRUE(wnd->GetView().GetSelection().empty());
  ASSERT_NE(CIOModifierWnd::Current(), nullptr);
  HeadlessInput::KeyPress(VK_ESCAPE);
  EXPECT_EQ(CIOModifierWnd::Current(), nullptr);
  // Beside the connector the component menu opens.
  RightClick(Centre(inst));
  EXPECT_EQ(menus.Menus().size(), 1u);
}

}  // namespace
