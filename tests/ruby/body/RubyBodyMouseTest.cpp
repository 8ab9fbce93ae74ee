// Mouse handling of the Ruby component's body in the schematic, with a fake schematic window that
// runs the connector commands as the editor does (notice, then the connector change): the cursor
// of each zone, grip drags (one connector per move), splitter drags, releases and double clicks,
// scroll paging and thumb drags, the ON/OFF button, the in-place code editor with its code-edit
// notice, and a prototype without engine.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "ruby/body/RubyBodyMouse.h"
#include "tests/ruby/RubyEditTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/themes/Theme.h"
#include "views/text/InstMultiLineEdit.h"

using namespace rubyedit;

namespace rubybodymouse {

// The component with its connector lists open, as the editor's connector commands change them.
class CTestRubyEdit : public CInstRubyEdit {
 public:
  using CInstRubyEdit::CInstRubyEdit;
  using CInst::Inputs;
  using CInst::Outputs;
};

class CFakeSchematicWindow : public ISchematicWindow,
                             public ISchematicConnectorCommands,
                             public ISchematicControlParent,
                             public IWindowHandler {
 public:
  explicit CFakeSchematicWindow(bool withWindow) {
    if (!withWindow) return;
    WindowCreateParams p;
    p.rect = CRect(0, 0, 800, 600);
    window = Window::Create(p, static_cast<IWindowHandler*>(this));
  }
  ~CFakeSchematicWindow() override {
    if (window && Window::IsWindow(window)) window->Destroy();
  }
  ISchematicControlParent* GetControlParent() override { return this; }
  CRect GetClientRect() override { return CRect(0, 0, 800, 600); }
  void RedrawRect(const CRect&) override {}
  void RepaintView() override { ++viewRepaints; }
  void RepaintInstance(CInst*) override { ++instanceRepaints; }
  void CaptureMouse() override { ++captures; }
  UINT TrackPopupMenu(CPoint, const Menu&) override { return 0; }
  Window* GetWnd() override { return window; }
  bool OnMessage(Window&, const Message& m, LRESULT* result) override {
    if (m.message != WM_NOTIFY || m.wParam != kCodeEditNotify) return false;
    const auto* n = reinterpret_cast<const SCodeEditNotify*>(m.lParam);
    before.reset(n->before);
    after.reset(n->after);
    notified = n->component;
    flag = n->flag;
    *result = 1;
    return true;
  }

  // As the editor: the notice with the new index, then the connector; a linked connector stays
  // (the editor would take its links away first).
  void DoConnectorCommand(CInst* inst, int index, const CString& command) override {
    auto* c = static_cast<CTestRubyEdit*>(inst);
    const int inputs = c->GetInputCount();
    const bool output = index == -2 || index >= inputs;
    const int at = index == -2 ? -1 : (output ? index - inputs : index);
    commands.push_back(std::string(command.GetString()) + (output ? " out " : " in ") + std::to_string(at));
    if (command == "*Add") {
      const int k = at + 1;
      if (output) {
        c->InsertOutput(k);
        c->Outputs().insert(c->Outputs().begin() + k,
                            new CConnectorOut(c, k, static_cast<int16_t>(std::trunc(c->GetWidth() + 2.0f)), 0));
      } else {
        c->InsertInput(k);
        c->Inputs().insert(c->Inputs().begin() + k, new CConnectorIn(c, k, 0, 0));
      }
    } else if (output) {
      if (c->Outputs()[static_cast<size_t>(at)]->HasLinks()) return;
      c->DeleteOutput(at);
      delete c->Outputs()[static_cast<size_t>(at)];
      c->Outputs().erase(c->Outputs().begin() + at);
    } else {
      if (c->Inputs()[static_cast<size_t>(at)]->HasLinks()) return;
      c->DeleteInput(at);
      delete c->Inputs()[static_cast<size_t>(at)];
      c->Inputs().erase(c->Inputs().begin() + at);
    }
    for (int i = 0; i < c->GetInputCount(); ++i) {
      c->Inputs()[static_cast<size_t>(i)]->SetIndex(i);
      c->Inputs()[static_cast<size_t>(i)]->SetPinOffset(0, static_cast<int16_t>(2 * i + 1));
    }
    for (int i = 0; i < c->GetOutputCount(); ++i) {
      CConnectorOut* out = c->Outputs()[static_cast<size_t>(i)];
      out->SetIndex(i);
      out->SetPinOffset(out->GetPinX(), static_cast<int16_t>(2 * i + 1));
    }
  }

  Window* window = nullptr;
  std::vector<std::string> commands;
  int viewRepaints = 0, instanceRepaints = 0, captures = 0;
  std::unique_ptr<CMultiLineStateData> before, after;
  CInst* notified = nullptr;
  uint8_t flag = 0;
};

class RubyBodyMouseTest : public RubyEditTest {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    RubyEditTest::SetUp();
  }
  void TearDown() override {
    engine->SetSchematicWindow(nullptr);
    RubyEditTest::TearDown();
  }

  // A component at (10, 10) loaded from the record, with the fake window as the engine's.
  CTestRubyEdit* Body(SRecord r, CFakeSchematicWindow* window) {
    auto* c = new CTestRubyEdit(CInstRubyEdit::kTypeId, engine.get(), root, 10, 10);
    Add(root, c);
    const std::vector<uint8_t> bytes = WriteRecord(r);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    c->LoadState(ar, CInstRubyEdit::kFileVersion);
    engine->SetSchematicWindow(window);
    return c;
  }
  static SRecord Record(float width, float height, float pane, int inputs, int outputs, float alt = 0.5f) {
    SRecord r;
    r.width = width;
    r.height = height;
    r.paneHeight = pane;
    r.paneAltHeight = alt;
    r.ins.assign(static_cast<size_t>(inputs), SPin{CT_String, ""});
    r.outs.assign(static_cast<size_t>(outputs), SPin{CT_String, ""});
    return r;
  }
  static void Send(CInst* c, int kind, float x, float y) {
    CGuiMouseEvent event;
    event.kind = kind;
    event.position = Gdiplus::PointF(x, y);
    c->OnMouseEvent(&event);
  }
  // Draws the component once, which measures the pane's content.
  void Paint(CInstRubyEdit* c) {
    Gdiplus::Bitmap bitmap(400, 300, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bitmap);
    c->Draw(&g, Gdiplus::PointF(c->GetX(), c->GetY()), 8.0f, nullptr);
  }
  static std::string Lines(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += "line " + std::to_string(k) + "\n";
    return text;
  }
};

TEST_F(RubyBodyMouseTest, EachZoneAnswersItsCursor) {
  CFakeSchematicWindow window(false);
  // W 20, H 18, one input and one output: P 6, splitter at 12, pane from 12.5, button from 16.
  CTestRubyEdit* c = Body(Record(20, 18, 6, 1, 1), &window);
  const struct {
    float x, y;
    int cursor;
  } cases[] = {
      {19.0f, 17.0f, kRubyCursorHandPointer},  // ON/OFF
      {18.5f, 1.0f, kRubyCursorHandPointer},   // snippets
      {5.0f, 5.0f, kRubyCursorIBeam},          // code
      {5.0f, 12.2f, kRubyCursorResizeNS},      // splitter
      {0.0f, 2.5f, kRubyCursorSmallPointer},   // input grip
      {22.0f, 2.5f, kRubyCursorSmallPointer},  // output grip
      {20.7f, 13.0f, 0},                       // scroll strip, but the pane shows everything
      {5.0f, 14.0f, 0},                        // pane text
      {0.0f, 6.0f, 0},                         // frame
  };
  for (const auto& k : cases) EXPECT_EQ(c->HitTestGui(Gdiplus::PointF(k.x, k.y)), k.cursor) << k.x << "," << k.y;
  c->SetErrorText(Lines(12).c_str(), 0);
  Paint(c);
  EXPECT_EQ(c->HitTestGui(Gdiplus::PointF(20.7f, 13.0f)), kRubyCursorPointer);
  EXPECT_EQ(c->GetHitInfo().cursor, kRubyCursorPointer);
  // Without a pane (H = C) only the code and the buttons answer.
  CTestRubyEdit* full = Body(Record(20, 4, 6, 2, 1), &window);
  EXPECT_EQ(full->GetPaneHeight(), 0.0f);
  EXPECT_EQ(full->HitTestGui(Gdiplus::PointF(5.0f, 3.9f)), kRubyCursorIBeam);
  EXPECT_EQ(full->HitTestGui(Gdiplus::PointF(0.0f, 4.5f)), 0);  // no grip
}

TEST_F(RubyBodyMouseTest, GripDragsChangeOneConnectorPerMove) {
  CFakeSchematicWindow window(false);
  CTestRubyEdit* c = Body(Record(20, 18, 6, 1, 1), &window);
  // The input grip of one input lies at 12.25 to 13.25; pressed at 12.5 (offset 0.5).
  Send(c, GMEK_LeftDown, 10.0f, 12.5f);
  EXPECT_TRUE(c->GetBodyMouseState().inputGripDrag);
  EXPECT_EQ(window.captures, 1);
  EXPECT_EQ(engine->GetCaptureHolder(), c);
  const struct {
    float y;
    const char* command;  // "" for none
    int inputs;
  } moves[] = {
      {13.5f, "", 1},             // one unit: nothing
      {14.5f, "*Add in 0", 2},    // two units: one more after the last
      {14.6f, "", 2},
      {16.5f, "*Add in 1", 3},
      {40.0f, "*Add in 2", 4},    // far below (clamped to H - 1): still one per move
      {12.5f, "*Delete in 3", 3}, // back up: the last goes, one per move
      {12.5f, "*Delete in 2", 2},
      {12.5f, "*Delete in 1", 1},
      {12.5f, "", 1},
  };
  for (const auto& m : moves) {
    window.commands.clear();
    Send(c, GMEK_CapturedMove, 10.0f, m.y);
    EXPECT_EQ(window.commands, m.command[0] ? std::vector<std::string>{m.command} : std::vector<std::string>{})
        << "move to " << m.y;
    EXPECT_EQ(c->GetInputCount(), m.inputs) << "move to " << m.y;
  }
  Send(c, GMEK_CaptureEnd, 10.0f, 12.5f);
  EXPECT_FALSE(c->GetBodyMouseState().inputGripDrag);
  EXPECT_EQ(engine->GetCaptureHolder(), nullptr);

  // Outputs are counted after the inputs; with no output the place before the first is -2.
  CTestRubyEdit* bare = Body(Record(20, 18, 6, 1, 0), &window);
  window.commands.clear();
  Send(bare, GMEK_LeftDown, 32.0f, 10.5f);  // output grip at 0.25 to 1.25
  Send(bare, GMEK_CapturedMove, 32.0f, 12.5f);
  Send(bare, GMEK_CapturedMove, 32.0f, 14.5f);
  Send(bare, GMEK_CapturedMove, 32.0f, 12.5f);
  Send(bare, GMEK_CapturedMove, 32.0f, 10.5f);
  Send(bare, GMEK_CapturedMove, 32.0f, 10.0f);
  EXPECT_EQ(window.commands,
            (std::vector<std::string>{"*Add out -1", "*Add out 0", "*Delete out 1", "*Delete out 0"}));
  EXPECT_EQ(bare->GetOutputCount(), 0);
  Send(bare, GMEK_CaptureEnd, 32.0f, 10.0f);

  // Deleting a linked input repaints the whole view, any other change only the component.
  CTestRubyEdit* linked = Body(Record(20, 18, 6, 2, 1), &window);
  Source(linked, 1, CT_String);
  Send(linked, GMEK_LeftDown, 10.0f, 14.5f);
  const int views = window.viewRepaints, instances = window.instanceRepaints;
  Send(linked, GMEK_CapturedMove, 10.0f, 12.5f);
  EXPECT_EQ(window.viewRepaints, views + 1);
  EXPECT_EQ(window.instanceRepaints, instances);
  Send(linked, GMEK_CapturedMove, 10.0f, 13.5f);
  EXPECT_EQ(window.instanceRepaints, instances + 1);
  Send(linked, GMEK_CaptureEnd, 10.0f, 13.5f);
}

TEST_F(RubyBodyMouseTest, SplitterDragsReleasesAndDoubleClicks) {
  CFakeSchematicWindow window(false);
  // H - C = 16; the splitter of a 6-unit pane lies at 22 to 22.5 in the module.
  CTestRubyEdit* c = Body(Record(20, 18, 6, 1, 1, 3.0f), &window);
  Send(c, GMEK_LeftDown, 15.0f, 22.6f);  // 0.1 below: within the 2 pixels it grows by
  ASSERT_TRUE(c->GetBodyMouseState().splitterDrag);
  Send(c, GMEK_CapturedMove, 15.0f, 0.0f);  // up: at most H - C
  EXPECT_EQ(c->GetPaneFieldHeight(), 16.0f);
  Send(c, GMEK_CapturedMove, 15.0f, 40.0f);  // to the bottom: half a unit stays
  EXPECT_EQ(c->GetPaneFieldHeight(), 0.5f);
  Send(c, GMEK_CaptureEnd, 15.0f, 40.0f);
  EXPECT_FALSE(c->GetBodyMouseState().splitterDrag);
  EXPECT_EQ(c->GetPaneAltHeight(), 3.0f);  // released at 0.5: the alternate height is kept

  Send(c, GMEK_LeftDown, 15.0f, 27.6f);
  Send(c, GMEK_CapturedMove, 15.0f, 20.0f);
  EXPECT_EQ(c->GetPaneFieldHeight(), 8.0f);
  Send(c, GMEK_CaptureEnd, 15.0f, 20.0f);
  EXPECT_EQ(c->GetPaneAltHeight(), 0.5f);  // released elsewhere: 0.5

  // A pane that shows all its content collapses and comes back.
  Send(c, GMEK_LeftDoubleClick, 15.0f, 20.2f);
  EXPECT_EQ(c->GetPaneFieldHeight(), 0.5f);
  EXPECT_EQ(c->GetPaneAltHeight(), 8.0f);
  Send(c, GMEK_LeftDoubleClick, 15.0f, 27.6f);
  EXPECT_EQ(c->GetPaneFieldHeight(), 8.0f);
  Send(c, GMEK_LeftDoubleClick, 15.0f, 25.0f);  // not on the splitter
  EXPECT_EQ(c->GetPaneFieldHeight(), 8.0f);

  // A pane whose content is taller grows to the content.
  c->SetErrorText(Lines(12).c_str(), 0);
  Paint(c);
  const float content = c->GetBodyMouseState().content;
  ASSERT_GT(content, 8.0f);
  Send(c, GMEK_LeftDoubleClick, 15.0f, 20.2f);
  EXPECT_EQ(c->GetPaneFieldHeight(), content);
}

TEST_F(RubyBodyMouseTest, ScrollTrackPagesAndTheThumbDrags) {
  CFakeSchematicWindow window(false);
  // P 8: the pane text starts at T = 10.5 (20.5 in the module); the track runs 5.25 units.
  CTestRubyEdit* c = Body(Record(20, 18, 8, 1, 1), &window);
  c->SetErrorText(Lines(14).c_str(), 0);
  Paint(c);
  const float content = c->GetBodyMouseState().content, pane = 8.0f;
  ASSERT_GT(content, pane + 2.0f);
  Send(c, GMEK_LeftDown, 30.2f, 25.6f);  // track below the thumb: one page down
  const float paged = std::min(content - pane, pane);
  EXPECT_FLOAT_EQ(c->GetBodyMouseState().scroll, paged);
  EXPECT_FALSE(c->GetBodyMouseState().scrollDrag);
  Send(c, GMEK_LeftDown, 30.2f, 25.6f);  // never past the end
  EXPECT_FLOAT_EQ(c->GetBodyMouseState().scroll, std::min(content - pane, 2.0f * pane));
  // Above the thumb (below the 2 pixels around the splitter): up, never below 0.
  Send(c, GMEK_LeftDown, 30.2f, 20.9f);
  EXPECT_FLOAT_EQ(c->GetBodyMouseState().scroll, std::max(0.0f, std::min(content - pane, 2.0f * pane) - pane));
  Send(c, GMEK_LeftDown, 30.2f, 20.9f);
  EXPECT_FLOAT_EQ(c->GetBodyMouseState().scroll, 0.0f);

  // The thumb: the scroll follows the pointer at content / P per unit, within 0 and content - P.
  const Gdiplus::RectF thumb = c->GetBodyGeometry().ScrollThumb();
  const float grabY = 10.0f + thumb.Y + thumb.Height / 2.0f;
  Send(c, GMEK_LeftDown, 30.2f, grabY);
  ASSERT_TRUE(c->GetBodyMouseState().scrollDrag);
  Send(c, GMEK_CapturedMove, 30.2f, grabY + 0.5f);
  EXPECT_FLOAT_EQ(c->GetBodyMouseState().scroll, 0.5f * content / pane);
  Send(c, GMEK_CapturedMove, 30.2f, grabY + 50.0f);
  EXPECT_FLOAT_EQ(c->GetBodyMouseState().scroll, content - pane);
  Send(c, GMEK_CapturedMove, 30.2f, grabY - 50.0f);
  EXPECT_FLOAT_EQ(c->GetBodyMouseState().scroll, 0.0f);
  Send(c, GMEK_CaptureEnd, 30.2f, grabY);
  EXPECT_FALSE(c->GetBodyMouseState().scrollDrag);
}

TEST_F(RubyBodyMouseTest, OnOffSwitchesWithoutMessageAndAHaltWithMessageShowsItOnce) {
  CFakeSchematicWindow window(false);
  CTestRubyEdit* c = Body(Record(20, 18, 6, 1, 1), &window);
  Send(c, GMEK_LeftDown, 29.0f, 27.0f);  // the ON/OFF button
  EXPECT_TRUE(c->IsHalted());
  EXPECT_TRUE(c->GetErrorText().IsEmpty());
  EXPECT_FALSE(root->HasError());
  Send(c, GMEK_LeftDown, 29.0f, 27.0f);
  EXPECT_FALSE(c->IsHalted());

  // The host's halt names the reason once and marks the module.
  c->SetHalted(true, true);
  const CString message = c->GetErrorText();
  EXPECT_FALSE(message.IsEmpty());
  EXPECT_TRUE(root->HasError());
  c->SetErrorText("changed", -1);
  c->SetHalted(true, true);
  EXPECT_EQ(c->GetErrorText(), "changed");
  // Switching on again runs the code afresh, which clears the text.
  Send(c, GMEK_LeftDown, 29.0f, 27.0f);
  EXPECT_FALSE(c->IsHalted());
  EXPECT_TRUE(c->GetErrorText().IsEmpty());
}

TEST_F(RubyBodyMouseTest, APrototypeWithoutEngineIgnoresTheMouse) {
  CInst* inst = CreatePrimitive(CInstRubyEdit::kTypeId, nullptr, nullptr, 0, 0);
  auto* c = dynamic_cast<CInstRubyEdit*>(inst);
  ASSERT_NE(c, nullptr);
  const SRubyBodyGeometry geo = c->GetBodyGeometry();
  const Gdiplus::RectF button = geo.OnOffButton();
  Send(c, GMEK_LeftDown, button.X + 0.5f, button.Y + 0.5f);
  EXPECT_FALSE(c->IsHalted());
  c->Shutdown();
}

TEST_F(RubyBodyMouseTest, TheInPlaceEditorEditsTheCodeAndSendsBothStates) {
  ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  {
    CFakeSchematicWindow window(true);
    SRecord r = Record(20, 18, 6, 1, 1);
    r.code = "a = 1";
    CTestRubyEdit* c = Body(r, &window);
    EXPECT_EQ(c->EditorOwner().GetFontHeight(), 16);  // twice the module's 8 pixels per unit
    Send(c, GMEK_LeftDown, 15.0f, 11.0f);  // in the code
    Window* editor = c->EditorOwner().InPlaceEditor().GetWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParent(), window.window);
    EXPECT_EQ(editor->GetDlgCtrlID(), CRubyEditorOwner::kEditorControlId);
    HeadlessInput::KeyPress(0x23);  // End
    HeadlessInput::TypeText("2");
    EXPECT_EQ(c->GetCodeText(), "a = 12");
    EXPECT_EQ(Watch(c, c->GetCodeText().GetString()), "12");
    WindowSystem::Instance().SetFocus(window.window);  // leaving the editor closes it
    EXPECT_FALSE(c->EditorOwner().IsInPlaceOpen());
    ASSERT_NE(window.before, nullptr);
    EXPECT_EQ(window.notified, c);
    EXPECT_EQ(window.flag, 1);
    EXPECT_EQ(window.before->text, "a = 1");
    EXPECT_EQ(window.after->text, "a = 12");
    CString shown;
    c->EditorOwner().ViewEditor().GetText(shown);
    EXPECT_EQ(shown, "a = 12");
  }
  UiLoop::Instance().Stop();
}

TEST_F(RubyBodyMouseTest, EditorColoursAndTheErrorLineInView) {
  CFakeSchematicWindow window(false);
  SRecord r = Record(20, 18, 6, 1, 1);
  r.code = Lines(20);
  CTestRubyEdit* c = Body(r, &window);
  const struct {
    int kind, themeId;
  } colours[] = {{0, 424}, {15, 439}, {16, 444}, {17, 440}, {23, 443}, {24, 448}};
  for (const auto& k : colours)
    EXPECT_EQ(c->EditorOwner().GetEditorColour(k.kind), GetSchematicThemeValue(k.themeId).m_argb) << k.kind;
  EXPECT_EQ(c->EditorOwner().GetEditorColour(25), 0xFFFF0000u);
  EXPECT_EQ(c->EditorOwner().GetEditorColour(-1), 0xFFFF0000u);
  // The code area (12 units) shows 5 lines of 2 units: an error on line 15 scrolls to 11.
  c->SetErrorText("Line 16: x", 15);
  c->RefreshEditor();
  EXPECT_EQ(c->EditorOwner().ViewEditor().GetTopRow(), 11);
  c->SetErrorText("Line 3: x", 2);
  c->RefreshEditor();
  EXPECT_EQ(c->EditorOwner().ViewEditor().GetTopRow(), 2);
  c->SetErrorText("Line 99: x", 98);  // past the end: the last line
  c->RefreshEditor();
  EXPECT_EQ(c->EditorOwner().ViewEditor().GetTopRow(), 20 - 5 + 1);
}

}  // namespace rubybodymouse
