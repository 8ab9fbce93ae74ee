// The plug-in's editor as the front panel's window on the headless window system: the schematic
// window in the plug-in's run mode paints the root module's panel with the panel's grid origin at
// the window's pixel (0, 0), hands the mouse to the panel's chain in panel grid units (the button
// presses through the one translator of the panel windows), shows the cursor of the item under the
// mouse, runs the engine's GUI events, redraws and idle tasks, and hosts the menus and pop-up
// lists of the panel's controls.
#include <gtest/gtest.h>

#include <memory>

#include "editor/hosting/Vst2Editor.h"
#include "engine/component/TimedEventBase.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/ui/menus/Menu.h"
#include "tests/editor/guiedit/GuiEditTestKit.h"
#include "tests/editor/window/WindowTestKit.h"
#include "tests/views/ViewsTestKit.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/ThemeLabel.h"
#include "views/dialogs/InstDropList.h"
#include "views/dialogs/InstPopupList.h"

namespace {

// A stand-in control under the panel: a rounded box of 12 x 5 grid units with a label, at a grid
// position in the panel; it records the mouse events that reach it, and over its box it answers
// an item whose cursor kind is 3.
class HostedControl : public CInst {
 public:
  HostedControl(CInstCustom* parent, float x, float y, Gdiplus::ARGB colour, const char* label)
      : CInst(0, parent->GetSynth(), parent, 0, 0), m_x(x), m_y(y), m_colour(colour), m_label(label) {
    auto* in = new CConnectorIn(this, 0, 0, 2);
    in->SetDataType(CT_View);
    Inputs().push_back(in);
    m_hit.cursor = 3;
  }
  void L2R_TriggerId4(int32_t, Gdiplus::Graphics* g, float x, float y, float scale, int, const Gdiplus::RectF*) override {
    const Gdiplus::RectF box(m_x * scale - x, m_y * scale - y, 12.0f * scale, 5.0f * scale);
    Gdiplus::SolidBrush fill{Gdiplus::Color(m_colour)};
    FillRoundRect(g, &fill, box, 1.5f * scale);
    DrawThemeLabel(g, m_label, Gdiplus::PointF(m_x - x / scale, m_y + 6.0f - y / scale), 12.0f, scale);
  }
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId, Gdiplus::PointF point, int) override {
    const bool inside = point.X >= m_x && point.X < m_x + 12.0f && point.Y >= m_y && point.Y < m_y + 5.0f;
    return inside ? AsPositionInfo(&m_hit) : nullptr;
  }
  void L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) override {
    kinds.push_back(event->kind);
    positions.push_back(event->position);
    wheels.push_back(event->wheel);
  }
  std::vector<int32_t> kinds;
  std::vector<Gdiplus::PointF> positions;
  std::vector<float> wheels;

 private:
  float m_x, m_y;
  Gdiplus::ARGB m_colour;
  CString m_label;
  GuiHitInfo m_hit;
};

// The plug-in's root module at (10, 10) of the engine's top module, with a front panel of 48 x 36
// grid units at zoom 8 (384 x 288 pixels), its editor open in a host window.
class HostedPanelTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    plugin = AddModule(root, 10, 10);
    panel = AddFrontPanel(plugin);
    panel->SetViewRect(false, Gdiplus::RectF(0, 0, 48, 36));
  }
  void TearDown() override {
    WindowSystem::Instance().ReleaseCapture();
    editor.reset();
    WindowTest::TearDown();
  }
  HostedControl* AddControl(float x, float y, Gdiplus::ARGB colour, const char* label) {
    auto* control = Add(plugin, new HostedControl(plugin, x, y, colour, label));
    plugin->LinkConnectors(panel->GetOutputAt(0), control->GetInputAt(0));
    return control;
  }
  void OpenEditor() {
    editor = std::make_unique<CVst2Editor>(nullptr, engine.get(), plugin);
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(host))));
    EW()->UpdateWindow();
  }
  Window* EW() const { return editor->GetSchematicWindow()->GetWindow(); }

  RunModeScope mode{ERunMode::Vst2Plugin};
  CInstCustom* plugin = nullptr;
  CInstModuleGui* panel = nullptr;
  std::unique_ptr<CVst2Editor> editor;
};

TEST_F(HostedPanelTest, PaintsThePanelsViewChainFromTheWindowsOrigin) {
  AddControl(2.0f, 2.0f, 0xFF3070C0u, "Gain");
  AddControl(20.0f, 2.0f, 0xFFC05030u, "Cutoff");
  AddControl(2.0f, 20.0f, 0xFF40A040u, "Mix");
  OpenEditor();
  ASSERT_EQ(EW()->GetClientRect(), CRect(0, 0, 384, 288));
  std::unique_ptr<Gdiplus::Bitmap> picture = EW()->Snapshot();
  const twtest::GoldenResult golden = twtest::CompareWithGolden(*picture, "plugin/hosted_panel_controls.png", 8, 40);
  EXPECT_TRUE(golden.ok) << golden.message;
  twtest::KeepBitmapIfFailed(*picture, "hosted_controls");
  // The panel's grid origin is pixel (0, 0): the boxes start at (16, 16), (160, 16) and (16, 160).
  EXPECT_PIXEL_NEAR(picture, 40, 30, 0xFF3070C0u, 2);
  EXPECT_PIXEL_NEAR(picture, 190, 30, 0xFFC05030u, 2);
  EXPECT_PIXEL_NEAR(picture, 40, 175, 0xFF40A040u, 2);
  EXPECT_PIXEL_NEAR(picture, 8, 8, 0xFFFFFFFFu, 0);
  EXPECT_PIXEL_NEAR(picture, 380, 284, 0xFFFFFFFFu, 0);
}

TEST_F(HostedPanelTest, MouseReachesThePanelInGridUnitsAndTheCursorFollowsTheItem) {
  HostedControl* control = AddControl(2.0f, 2.0f, 0xFF3070C0u, "Gain");
  OpenEditor();
  CSchematicWnd* wnd = editor->GetSchematicWindow();
  HeadlessInput::MouseDown(EW(), CPoint(40, 24));
  HeadlessInput::MouseUp(EW(), CPoint(40, 24));
  // The capture's end reaches only a control that holds the mouse.
  ASSERT_EQ(control->kinds, std::vector<int32_t>({GMEK_LeftDown, GMEK_LeftUp}));
  EXPECT_TRUE(PointIs(control->positions[0], 5.0f, 3.0f));
  EXPECT_TRUE(PointIs(control->positions[1], 5.0f, 3.0f));
  // Moves reach the panel's chain only when the panel passes them; the cursor follows the item.
  HeadlessInput::MouseMove(EW(), CPoint(48, 24));
  EXPECT_EQ(control->kinds.size(), 2u);
  EXPECT_EQ(wnd->GetFeedbackCursor(), static_cast<CursorId>(GetCursorResourceId(3)));
  EXPECT_EQ(GetCursor(), static_cast<CursorId>(GetCursorResourceId(3)));
  HeadlessInput::MouseMove(EW(), CPoint(300, 250));
  EXPECT_EQ(GetCursor(), static_cast<CursorId>(IDC_ARROW));
  panel->SetDefaultMouseMoves(true);
  HeadlessInput::MouseMove(EW(), CPoint(56, 32));
  ASSERT_EQ(control->kinds.size(), 3u);
  EXPECT_EQ(control->kinds.back(), GMEK_Move);
  EXPECT_TRUE(PointIs(control->positions.back(), 7.0f, 4.0f));
  // Nothing of the editing application happens: no selection, no step to undo.
  EXPECT_TRUE(wnd->GetView().GetSelection().empty());
  EXPECT_TRUE(wnd->GetUndoStack().GetDone().empty());
}

TEST_F(HostedPanelTest, RightButtonDoubleClicksAndTheWheelReachThePanel) {
  HostedControl* control = AddControl(2.0f, 2.0f, 0xFF3070C0u, "Gain");
  HostedControl* other = AddControl(20.0f, 2.0f, 0xFFC05030u, "Cutoff");
  OpenEditor();
  Window* window = EW();
  HeadlessInput::MouseDown(window, CPoint(40, 24), HeadlessInput::Button::Right);
  HeadlessInput::MouseUp(window, CPoint(40, 24), HeadlessInput::Button::Right);
  HeadlessInput::DoubleClick(window, CPoint(40, 24));
  HeadlessInput::DoubleClick(window, CPoint(40, 24), HeadlessInput::Button::Right);
  HeadlessInput::Wheel(window, CPoint(80, 48), -240);
  // A double click is a click, then the second press followed by the double click.
  const std::vector<int32_t> kinds = {GMEK_RightDown, GMEK_RightUp, GMEK_LeftDown,  GMEK_LeftUp,
                                      GMEK_LeftDown,  GMEK_LeftDoubleClick, GMEK_LeftUp,
                                      GMEK_RightDown, GMEK_RightUp, GMEK_RightDown, GMEK_RightDoubleClick,
                                      GMEK_RightUp,   GMEK_Wheel};
  EXPECT_EQ(control->kinds, kinds);
  EXPECT_EQ(other->kinds, kinds);  // the panel's chain reaches every control; each tests the point itself
  ASSERT_EQ(control->positions.size(), kinds.size());
  EXPECT_TRUE(PointIs(control->positions[0], 5.0f, 3.0f));
  EXPECT_TRUE(PointIs(control->positions.back(), 10.0f, 6.0f));  // the wheel's screen point in grid units
  EXPECT_FLOAT_EQ(control->wheels.back(), -2.0f);

  // A control that takes the mouse at its press: the wheel comes as the held mouse's wheel, and
  // the capture's end at the release reaches that control alone.
  const size_t before = kinds.size();
  HeadlessInput::MouseDown(window, CPoint(40, 24));
  control->GetInputAt(0)->R2L_CaptureMouse(engine->NextTriggerId());
  ASSERT_NE(panel->GetCaptureLink(), nullptr);
  HeadlessInput::Wheel(window, CPoint(200, 100), 120);
  HeadlessInput::MouseUp(window, CPoint(200, 100));
  EXPECT_EQ(std::vector<int32_t>(control->kinds.begin() + before, control->kinds.end()),
            (std::vector<int32_t>{GMEK_LeftDown, GMEK_CapturedWheel, GMEK_CaptureEnd, GMEK_LeftUp}));
  EXPECT_EQ(std::vector<int32_t>(other->kinds.begin() + before, other->kinds.end()),
            (std::vector<int32_t>{GMEK_LeftDown, GMEK_CapturedWheel, GMEK_LeftUp}));
  EXPECT_FLOAT_EQ(control->wheels[before + 1], 1.0f);
  EXPECT_TRUE(PointIs(control->positions[before + 2], 25.0f, 12.5f));  // released away from the press
}

class HostedIdleTask : public IIdleTask {
 public:
  bool OnIdle() override {
    ++runs;
    return false;
  }
  int runs = 0;
};

// A GUI event that counts its runs.
class CountedGuiEvent : public CTimedEventBase {
 public:
  explicit CountedGuiEvent(int* runs) : CTimedEventBase(nullptr), m_runs(runs) { SetTime(-1.0); }
  void Execute() override { ++*m_runs; }

 private:
  int* m_runs;
};

TEST_F(HostedPanelTest, TimersRunWhileTheEditorIsOpenAndForGuiEventsWhileItIsClosed) {
  OpenEditor();
  HostedIdleTask task;
  engine->AddIdleTask(&task);
  Advance(100);
  EXPECT_EQ(task.runs, 5);  // every 20 ms
  engine->QueueViewRedraw(nullptr, Gdiplus::RectF(), 0);
  EXPECT_EQ(engine->GetQueuedRedrawCount(), 1u);
  Advance(10);
  EXPECT_EQ(engine->GetQueuedRedrawCount(), 0u);  // the 10 ms timer flushed it
  // Closed, the window stays, hidden, and its timers rest: nothing is timed at all; idle does
  // nothing of its own, and idle tasks wait.
  editor->close();
  editor->idle();
  const int before = task.runs;
  Advance(100);
  EXPECT_EQ(task.runs, before);
  EXPECT_EQ(UiLoop::Instance().TimerCount(), 0u);
  // A GUI event posted meanwhile still runs within a tick, and the timer rests again.
  int ran = 0;
  engine->PostGuiEvent(new CountedGuiEvent(&ran));
  Advance(20);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(UiLoop::Instance().TimerCount(), 0u);
  // Open again, the idle tasks run every 20 ms.
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(host))));
  Advance(100);
  EXPECT_EQ(task.runs, before + 5);
  engine->RemoveIdleTask(&task);
}

// The panel's controls open their menus and pop-up lists over the editor's window.
class HostedControlsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    root->SetZoom(8.0f);
    synth->SetCurrentModule(root);
    WindowCreateParams params;
    params.title = "host";
    params.rect = CRect(0, 0, 800, 600);
    host = Window::Create(params, &hostHandler);
    ASSERT_NE(host, nullptr);
    editor = std::make_unique<CVst2Editor>(nullptr, synth.get(), module);
  }
  void TearDown() override {
    WindowSystem::Instance().ReleaseCapture();
    editor.reset();
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  bool Open() { return editor->open(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(host))); }
  Window* EW() const { return editor->GetSchematicWindow()->GetWindow(); }

  RunModeScope mode{ERunMode::Vst2Plugin};
  IWindowHandler hostHandler;
  Window* host = nullptr;
  std::unique_ptr<CVst2Editor> editor;
};

TEST_F(HostedControlsTest, DropListMenuOpensAtItsPointInTheEditor) {
  auto* list = Make<CInstGuiDropList>(237);
  Connect(panel->GetOutputAt(0), list->GetInput(DropListPins::In::kView));
  FeedFloat(list, DropListPins::In::kX, 2.0f);
  FeedFloat(list, DropListPins::In::kY, 3.0f);
  FeedString(list, DropListPins::In::kItems, "Red,Green,Blue");
  ASSERT_TRUE(Open());
  EXPECT_EQ(editor->GetSchematicWindow()->GetControlParent()->GetWnd(), EW());

  MenuRecorder menus;
  menus.QueueCommand(64001);
  list->L2R_TriggerId(NewId(), DropListPins::In::kShow);
  ASSERT_EQ(menus.Menus().size(), 1u);
  // Grid (2, 3) of the panel at 8 pixels per unit from the client origin, on the screen.
  EXPECT_EQ(menus.Menus()[0].at, EW()->ClientToScreen(CPoint(16, 24)));
  EXPECT_EQ(list->R2L_GetInt(NewId(), DropListPins::Out::kIndex), 1);
}

TEST_F(HostedControlsTest, PopupListWindowBelongsToTheEditorWindow) {
  auto* list = Make<CInstGuiPopupList>(194);
  Connect(panel->GetOutputAt(0), list->GetInput(PopupListPins::In::kView));
  FeedArea(list, PopupListPins::In::kArea, Gdiplus::RectF(2, 3, 10, 2));
  FeedString(list, PopupListPins::In::kItems, "a,b,c");
  list->RefreshLinks();
  ASSERT_TRUE(Open());

  HeadlessInput::MouseDown(EW(), CPoint(40, 28));
  Window* popup = list->GetList().GetWindow();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetOwner(), EW());
  // The list's left edge is the control's: grid x 2 in the editor's client.
  EXPECT_EQ(popup->GetWindowRect().left, EW()->ClientToScreen(CPoint(16, 0)).x);
  HeadlessInput::MouseUp(EW(), CPoint(40, 28));
}

}  // namespace
