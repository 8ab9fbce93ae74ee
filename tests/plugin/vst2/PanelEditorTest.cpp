// The front-panel editor on the headless back end: size, open and close rules, painting of the
// panel's View chain against a reviewed golden picture, mouse passing and the editor's timers.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/Brush.h"
#include "platform/ui/HeadlessInput.h"
#include "platform/ui/UiLoop.h"
#include "plugin/vst2/PanelEditor.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/DrawingShapes.h"
#include "theme/DrawingText.h"
#include "theme/ThemeFont.h"
#include "theme/ThemeLabel.h"

namespace {

// A stand-in control under the panel: a rounded box with a label, at a grid position; it records
// the mouse events that reach it.
class StandInControl : public CInst {
 public:
  StandInControl(CInstCustom* parent, float x, float y, Gdiplus::ARGB colour, const char* label)
      : CInst(0, nullptr, parent, 0, 0), m_x(x), m_y(y), m_colour(colour), m_label(label) {
    auto* in = new CConnectorIn(this, 0, 0, 2);
    in->SetDataType(CT_View);
    Inputs().push_back(in);
  }
  void L2R_TriggerId4(int32_t, Gdiplus::Graphics* g, float x, float y, float scale, int, const Gdiplus::RectF*) override {
    const Gdiplus::RectF box(m_x * scale - x, m_y * scale - y, 12.0f * scale, 5.0f * scale);
    Gdiplus::SolidBrush fill{Gdiplus::Color(m_colour)};
    FillRoundRect(g, &fill, box, 1.5f * scale);
    DrawThemeLabel(g, m_label, Gdiplus::PointF(m_x - x / scale, m_y + 6.0f - y / scale), 12.0f, scale);
  }
  // Over its box the control answers an item whose cursor kind is 3.
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId, Gdiplus::PointF point, int) override {
    const bool inside = point.X >= m_x && point.X < m_x + 12.0f && point.Y >= m_y && point.Y < m_y + 5.0f;
    return inside ? reinterpret_cast<CMousePositionInfo*>(&m_cursorKind) : nullptr;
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
  CursorKind m_cursorKind = 3;
  Gdiplus::ARGB m_colour;
  CString m_label;
};

class PanelEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    engine = std::make_unique<CSynth>();
    engine->GetRootModule()->SetZoom(8.0f);
    CInstCustom* root = engine->GetRootModule();
    module = new CInstCustom(1, engine.get(), root, 10, 10);
    root->GetContents()->AddChild(module);
    panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, engine.get(), module, 2, 2);
    module->GetContents()->AddChild(panel);
    panel->SetViewRect(false, Gdiplus::RectF(0.0f, 0.0f, 48.0f, 36.0f));
    editor = std::make_unique<CPanelEditor>(nullptr, engine.get(), module);
  }
  void TearDown() override {
    editor.reset();
    engine.reset();
    WindowSystem::Instance().PaintAll();
    UiLoop::Instance().Stop();
  }
  StandInControl* AddControl(float x, float y, Gdiplus::ARGB colour, const char* label) {
    auto* control = new StandInControl(module, x, y, colour, label);
    module->GetContents()->AddChild(control);
    module->LinkConnectors(panel->GetOutputAt(0), control->GetInputAt(0));
    return control;
  }

  std::unique_ptr<CSynth> engine;
  CInstCustom* module = nullptr;
  CInstModuleGui* panel = nullptr;
  std::unique_ptr<CPanelEditor> editor;
};

TEST_F(PanelEditorTest, RectOpenCloseAndReopen) {
  ERect* rect = nullptr;
  ASSERT_TRUE(editor->getRect(&rect));
  EXPECT_EQ(rect->right, 384);
  EXPECT_EQ(rect->bottom, 288);

  ASSERT_TRUE(editor->open(nullptr));
  ASSERT_NE(editor->GetWindow(), nullptr);
  EXPECT_EQ(engine->GetSchematicWindow(), editor.get());
  EXPECT_TRUE(engine->IsEditorOpen());
  EXPECT_EQ(editor->GetWindow()->GetClientRect().Width(), 384);
  std::unique_ptr<Gdiplus::Bitmap> picture = editor->GetWindow()->Snapshot();
  for (int y = 0; y < 288; y += 31)
    for (int x = 0; x < 384; x += 29) EXPECT_PIXEL_NEAR(picture, x, y, 0xFFFFFFFFu, 0);

  editor->close();
  EXPECT_EQ(editor->GetWindow(), nullptr);
  EXPECT_EQ(engine->GetSchematicWindow(), nullptr);
  EXPECT_FALSE(engine->IsEditorOpen());
  ASSERT_TRUE(editor->open(nullptr));
  EXPECT_TRUE(editor->isOpen());

  // Without a front panel there is no editor rectangle and nothing opens.
  CPanelEditor bare(nullptr, engine.get(), engine->GetRootModule());
  EXPECT_FALSE(bare.getRect(&rect));
  EXPECT_FALSE(bare.open(nullptr));
}

TEST_F(PanelEditorTest, PaintsThePanelsViewChainAgainstTheGoldenPicture) {
  AddControl(2.0f, 2.0f, 0xFF3070C0u, "Gain");
  AddControl(20.0f, 2.0f, 0xFFC05030u, "Cutoff");
  AddControl(2.0f, 20.0f, 0xFF40A040u, "Mix");
  ASSERT_TRUE(editor->open(nullptr));
  std::unique_ptr<Gdiplus::Bitmap> picture = editor->GetWindow()->Snapshot();
  const twtest::GoldenResult golden = twtest::CompareWithGolden(*picture, "plugin/panel_editor_controls.png", 8, 40);
  EXPECT_TRUE(golden.ok) << golden.message;
  twtest::KeepBitmapIfFailed(*picture, "controls");
  // The panel's grid origin is pixel (0, 0): the first box starts at (16, 16).
  EXPECT_PIXEL_NEAR(picture, 40, 30, 0xFF3070C0u, 2);
  EXPECT_PIXEL_NEAR(picture, 8, 8, 0xFFFFFFFFu, 0);
}

TEST_F(PanelEditorTest, MouseReachesThePanelInGridUnitsAndTheCursorFollowsTheItem) {
  StandInControl* control = AddControl(2.0f, 2.0f, 0xFF3070C0u, "Gain");
  ASSERT_TRUE(editor->open(nullptr));
  HeadlessInput::MouseDown(editor->GetWindow(), CPoint(40, 24));
  HeadlessInput::MouseUp(editor->GetWindow(), CPoint(40, 24));
  ASSERT_EQ(control->kinds, std::vector<int32_t>({GMEK_LeftDown, GMEK_LeftUp}));
  EXPECT_FLOAT_EQ(control->positions[0].X, 5.0f);
  EXPECT_FLOAT_EQ(control->positions[0].Y, 3.0f);
  // Moves reach the panel's chain only when the panel passes them; the cursor follows the item.
  HeadlessInput::MouseMove(editor->GetWindow(), CPoint(48, 24));
  EXPECT_EQ(control->kinds.size(), 2u);
  EXPECT_EQ(GetCursor(), static_cast<CursorId>(GetCursorResourceId(3)));
  HeadlessInput::MouseMove(editor->GetWindow(), CPoint(300, 250));
  EXPECT_EQ(GetCursor(), static_cast<CursorId>(IDC_ARROW));
}

TEST_F(PanelEditorTest, RightButtonDoubleClicksAndTheWheelReachThePanel) {
  StandInControl* control = AddControl(2.0f, 2.0f, 0xFF3070C0u, "Gain");
  StandInControl* other = AddControl(20.0f, 2.0f, 0xFFC05030u, "Cutoff");
  ASSERT_TRUE(editor->open(nullptr));
  Window* window = editor->GetWindow();
  HeadlessInput::MouseDown(window, CPoint(40, 24), HeadlessInput::Button::Right);
  HeadlessInput::MouseUp(window, CPoint(40, 24), HeadlessInput::Button::Right);
  HeadlessInput::DoubleClick(window, CPoint(40, 24));
  HeadlessInput::DoubleClick(window, CPoint(40, 24), HeadlessInput::Button::Right);
  HeadlessInput::Wheel(window, CPoint(80, 48), -240);
  // A double click is a click, then the second press followed by the double click, as in the view
  // window and the schematic window.
  const std::vector<int32_t> kinds = {GMEK_RightDown, GMEK_RightUp, GMEK_LeftDown,  GMEK_LeftUp,
                                      GMEK_LeftDown,  GMEK_LeftDoubleClick, GMEK_LeftUp,
                                      GMEK_RightDown, GMEK_RightUp, GMEK_RightDown, GMEK_RightDoubleClick,
                                      GMEK_RightUp,   GMEK_Wheel};
  EXPECT_EQ(control->kinds, kinds);
  EXPECT_EQ(other->kinds, kinds);  // the panel's chain reaches every control; each tests the point itself
  ASSERT_EQ(control->positions.size(), kinds.size());
  EXPECT_FLOAT_EQ(control->positions[0].X, 5.0f);
  EXPECT_FLOAT_EQ(control->positions[0].Y, 3.0f);
  EXPECT_FLOAT_EQ(control->positions[12].X, 10.0f);  // the wheel's screen point, made client and grid units
  EXPECT_FLOAT_EQ(control->positions[12].Y, 6.0f);
  EXPECT_FLOAT_EQ(control->wheels[12], -2.0f);

  // While a control holds the mouse the wheel goes to it alone.
  control->GetInputAt(0)->R2L_CaptureMouse(engine->NextTriggerId());
  ASSERT_NE(panel->GetCaptureLink(), nullptr);
  HeadlessInput::Wheel(window, CPoint(200, 100), 120);
  EXPECT_EQ(control->kinds.back(), GMEK_CapturedWheel);
  EXPECT_FLOAT_EQ(control->wheels.back(), 1.0f);
  EXPECT_EQ(other->kinds.size(), kinds.size());
}

class RecordingIdleTask : public IIdleTask {
 public:
  bool OnIdle() override {
    ++runs;
    return false;
  }
  int runs = 0;
};

TEST_F(PanelEditorTest, TimersRunIdleTasksAndQueuedRedraws) {
  ASSERT_TRUE(editor->open(nullptr));
  RecordingIdleTask task;
  engine->AddIdleTask(&task);
  UiLoop::Instance().AdvanceBy(100);
  EXPECT_EQ(task.runs, 5);  // every 20 ms
  engine->QueueViewRedraw(nullptr, Gdiplus::RectF(), 0);
  EXPECT_EQ(engine->GetQueuedRedrawCount(), 1u);
  UiLoop::Instance().AdvanceBy(10);
  EXPECT_EQ(engine->GetQueuedRedrawCount(), 0u);  // the 10 ms timer flushed it
  engine->RemoveIdleTask(&task);
}

}  // namespace
