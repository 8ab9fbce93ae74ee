// The code component's editing side on a real engine: the owner answers its editors get, the
// edit area and hit areas, the error mark its colouring sets and clears, and typing that fires the
// translation at once while the block changes only when the edit is applied.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "asm/code/AsmMem.h"
#include "codeedit/editor/CodeEditNotify.h"
#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/editor/MultiLineEditorParser.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/core/EngineSettings.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "theme/themes/Theme.h"

namespace {

class CodeEditingTest : public ValuesTest {
 public:
  CInstStreamCode* Code(int typeId, const char* text) {
    auto* code = Make<CInstStreamCode>(typeId);
    CMultiLineStateData state;
    state.text = text;
    if (code) code->SetStateData(&state);
    return code;
  }
  static int ErrorLine(CMultiLineEditor& editor) {
    for (int line = 0; line < editor.GetLineCount(); ++line)
      if (editor.GetLineFlags(line) & 1u) return line;
    return -1;
  }
};

// A schematic window that keeps the code-edit notice it receives.
class CodeNoticeWindow : public ISchematicWindow, public ISchematicControlParent, public IWindowHandler {
 public:
  CodeNoticeWindow() {
    WindowCreateParams p;
    p.rect = CRect(0, 0, 800, 640);
    window = Window::Create(p, static_cast<IWindowHandler*>(this));
  }
  ~CodeNoticeWindow() override {
    if (Window::IsWindow(window)) window->Destroy();
  }
  ISchematicControlParent* GetControlParent() override { return this; }
  CRect GetClientRect() override { return CRect(0, 0, 800, 640); }
  void RedrawRect(const CRect&) override {}
  UINT TrackPopupMenu(CPoint, const Menu&) override { return 0; }
  Window* GetWnd() override { return window; }
  bool OnMessage(Window&, const Message& m, LRESULT* result) override {
    if (m.message != WM_NOTIFY || m.wParam != kCodeEditNotify) return false;
    const auto* n = reinterpret_cast<const SCodeEditNotify*>(m.lParam);
    before.reset(n->before);
    after.reset(n->after);
    component = n->component;
    ++notices;
    *result = 1;
    return true;
  }
  Window* window = nullptr;
  std::unique_ptr<CMultiLineStateData> before, after;
  CInst* component = nullptr;
  int notices = 0;
};

struct CompileAsYouType : IEngineSettings {
  int32_t GetTriggerLimit() const override { return 1000; }
  bool GetDisplayExactFloats() const override { return false; }
  bool GetSavePositionsAsBytes() const override { return false; }
  float GetLinkCurvature() const override { return 0.5f; }
  bool GetCompileAsYouType() const override { return true; }
};

TEST_F(CodeEditingTest, GeometryAndOwnerAnswers) {
  CInstStreamCode* code = Code(CInstStreamCode::kDspTypeId, "");
  ASSERT_NE(code, nullptr);
  // 16.5 and 7.5 round away from zero.
  EXPECT_EQ(code->GetEditorRect(Gdiplus::PointF(10, 5), 1.5f, Gdiplus::PointF(0, 0)), CRect(17, 8, 47, 35));
  EXPECT_EQ(code->GetEditorRect(Gdiplus::PointF(10, 5), 8.0f, Gdiplus::PointF(40, 16)), CRect(48, 24, 208, 168));
  EXPECT_EQ(code->HitTestGui(Gdiplus::PointF(0.5f, 3)), 0);
  EXPECT_EQ(code->HitTestGui(Gdiplus::PointF(1, 0)), 1);
  EXPECT_EQ(code->HitTestGui(Gdiplus::PointF(21, 0)), 0);
  EXPECT_EQ(code->HitTestGui(Gdiplus::PointF(20.9f, 17.9f)), 1);
  const Gdiplus::RectF label = code->GetLabelRect(Gdiplus::PointF(3, 4));
  EXPECT_FLOAT_EQ(label.X, 3);
  EXPECT_FLOAT_EQ(label.Y, 2.5f);
  EXPECT_FLOAT_EQ(label.Width, 24);
  EXPECT_FLOAT_EQ(label.Height, 2);
  EXPECT_FLOAT_EQ(code->GetFontHeight(), 2.0f * root->GetZoom());

  // Theme entries: the first sixteen in order, then interleaved; anything else opaque red.
  CInstStreamCode* assembler = Code(CInstStreamCode::kAssemblerTypeId, "");
  const struct {
    int index, dsp, asmEntry;
  } colours[] = {{0, 374, 399}, {14, 388, 413}, {15, 389, 414}, {16, 394, 419}, {17, 390, 415},
                 {18, 395, 420}, {19, 391, 416}, {22, 397, 422}, {23, 393, 418}, {24, 398, 423}};
  for (const auto& c : colours) {
    EXPECT_EQ(code->GetEditorColour(c.index), GetSchematicThemeColour(c.dsp)) << c.index;
    EXPECT_EQ(assembler->GetEditorColour(c.index), GetSchematicThemeColour(c.asmEntry)) << c.index;
  }
  EXPECT_EQ(code->GetEditorColour(25), 0xFFFF0000u);
  EXPECT_EQ(assembler->GetEditorColour(-1), 0xFFFF0000u);
}

TEST_F(CodeEditingTest, ColouringMarksTheStopLineAndTheErrorFlag) {
  struct Case {
    int typeId;
    const char* good;
    const char* bad;
    int badLine;
  } cases[] = {
      {CInstStreamCode::kDspTypeId, "streamout y;\r\ny = 1;\r\ny = y + 2;", "streamout y;\r\ny = 1;\r\ny = y + ;", 2},
      {CInstStreamCode::kAssemblerTypeId, "float a;\r\nmov eax, a;\r\nret;", "float a;\r\nmov eax, a;\r\nfrob;", 2},
  };
  for (const Case& c : cases) {
    CInstStreamCode* code = Code(c.typeId, c.bad);
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->HasError());
    EXPECT_EQ(ErrorLine(code->GetPanelEditor()), c.badLine);
    // Every line that has characters gets its span list, coloured from the text.
    EXPECT_EQ(code->GetPanelEditor().GetLineSpans().size(), 3u);
    CMultiLineStateData fixed;
    fixed.text = c.good;
    code->SetStateData(&fixed);
    EXPECT_FALSE(code->HasError());
    EXPECT_EQ(ErrorLine(code->GetPanelEditor()), -1);
    EXPECT_NE(code->GetCode(), nullptr);
  }
}

TEST_F(CodeEditingTest, TypingTranslatesAndTheBlockWaitsForTheEditsEnd) {
  CInstStreamCode* code = Code(CInstStreamCode::kDspTypeId, "streamout y;\r\ny = 1;");
  ASSERT_NE(code, nullptr);
  ASSERT_NE(code->GetCode(), nullptr);
  // What the block holds (its address may come back for a new block).
  auto blockText = [code] { return code->GetCode() ? code->GetCode()->Dump() : CString(); };
  const CString block = blockText();
  const CString before = code->GetAssemblerText();
  CMultiLineEditor& editor = code->GetWindowedEditor();
  editor.RestoreState(code->GetState());
  editor.SetText("streamout y;\r\ny = 2;");
  code->OnEditorTextChanged();
  EXPECT_NE(code->GetAssemblerText(), before);
  EXPECT_EQ(code->R2L_GetString(0, StreamCodePins::Out::kText), code->GetAssemblerText());
  EXPECT_EQ(code->GetState().text, CString("streamout y;\r\ny = 2;"));
  EXPECT_EQ(blockText(), block);  // not compiled while typing

  // A line that does not parse marks the component while typing; the fix clears it.
  editor.SetText("streamout y;\r\ny = ;");
  code->OnEditorTextChanged();
  EXPECT_TRUE(code->HasError());
  EXPECT_EQ(ErrorLine(editor), 1);
  editor.SetText("streamout y;\r\ny = 3;");
  code->OnEditorTextChanged();
  EXPECT_FALSE(code->HasError());
  EXPECT_EQ(blockText(), block);

  // Applied as the edit's end applies it: compiled.
  CMultiLineStateData after = code->GetState();
  code->SetStateData(&after);
  EXPECT_NE(blockText(), block);

  // Compiling as you type replaces the block at every change.
  CompileAsYouType settings;
  IEngineSettings* previous = SetEngineSettings(&settings);
  const CString compiled = blockText();
  editor.SetText("streamout y;\r\ny = 4;");
  code->OnEditorTextChanged();
  EXPECT_NE(blockText(), compiled);
  SetEngineSettings(previous);
}

TEST_F(CodeEditingTest, LeftPressOpensTheEditorAndItsEndSendsBothStates) {
  ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  {
    CodeNoticeWindow window;
    synth->SetSchematicWindow(&window);
    CInstStreamCode* code = Code(CInstStreamCode::kDspTypeId, "streamout y;\r\ny = 1;");
    ASSERT_NE(code, nullptr);
    const CString block = code->GetCode()->Dump();
    CGuiMouseEvent press;
    press.kind = GMEK_LeftDown;
    // In the second line, after "y = 1": the caret lands at the click.
    press.position = Gdiplus::PointF(code->GetX() + 1.0f + 40.0f / root->GetZoom(), code->GetY() + 3.0f);
    code->OnMouseEvent(&press);
    Window* editor = code->GetWindowedEditor().GetWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParent(), window.window);
    EXPECT_EQ(editor->GetDlgCtrlID(), 3u);
    EXPECT_EQ(code->GetWindowedEditor().GetCaretTextPos().y, 1);
    code->OnMouseEvent(&press);  // open already: no second editor
    EXPECT_EQ(code->GetWindowedEditor().GetWindow(), editor);

    HeadlessInput::KeyPress(0x23);  // End
    HeadlessInput::TypeText("+2");
    EXPECT_EQ(code->GetState().text, CString("streamout y;\r\ny = 1;+2"));
    EXPECT_TRUE(code->HasError());  // the second line no longer parses
    EXPECT_EQ(ErrorLine(code->GetWindowedEditor()), 1);
    HeadlessInput::KeyPress(0x08);  // Backspace
    HeadlessInput::KeyPress(0x08);
    HeadlessInput::KeyPress(0x25);  // Left, before ";"
    HeadlessInput::TypeText("+2");
    EXPECT_FALSE(code->HasError());
    EXPECT_EQ(code->GetCode()->Dump(), block);

    WindowSystem::Instance().SetFocus(window.window);  // losing the focus ends the edit
    EXPECT_EQ(code->GetWindowedEditor().GetWindow(), nullptr);
    ASSERT_EQ(window.notices, 1);
    EXPECT_EQ(window.component, code);
    EXPECT_EQ(window.before->text, CString("streamout y;\r\ny = 1;"));
    EXPECT_EQ(window.after->text, CString("streamout y;\r\ny = 1+2;"));
    EXPECT_EQ(code->GetCode()->Dump(), block);  // the edit reaches the block when applied
    code->SetStateData(window.after.get());
    EXPECT_NE(code->GetCode()->Dump(), block);
    synth->SetSchematicWindow(nullptr);
  }
  UiLoop::Instance().Stop();
}

}  // namespace

namespace {

// The box shows the code in its colours: each word's pixels in its colour, not in another.
TEST_F(CodeEditingTest, TheBoxDrawsTheCodeInItsColours) {
  CInstStreamCode* code = Code(CInstStreamCode::kDspTypeId, "streamout y;\r\nfloat w[16];\r\ny = 0x1234;");
  ASSERT_NE(code, nullptr);
  twtest::DrawingCase drawing;
  // Drawn at grid (0, 0), and at grid (5, 2) under a view offset of (40, 16) pixels in the
  // graphics' transform, as the schematic draws: both put the edit area at (8, 0), 16-pixel rows.
  struct Placement {
    const char* name;
    Gdiplus::PointF position, offset;
  } placements[] = {{"code-box", {0, 0}, {0, 0}}, {"code-box-offset", {5, 2}, {40, 16}}};
  for (const Placement& placement : placements) {
  SCOPED_TRACE(placement.name);
  Gdiplus::Bitmap* bitmap = drawing.NewBitmap(placement.name, 400, 200);
  {
    Gdiplus::Graphics g(bitmap);
    g.TranslateTransform(-placement.offset.X, -placement.offset.Y);
    code->DrawBody(&g, placement.position, 8.0f);
  }
  // Which of the palette's colours the pixels of a row band show.
  auto coloursIn = [bitmap](int top, int bottom) {
    std::set<uint32_t> found;
    for (int y = top; y < bottom; ++y)
      for (int x = 8; x < 168; ++x) {
        Gdiplus::Color c;
        bitmap->GetPixel(x, y, &c);
        const uint32_t rgb = c.GetValue() & 0xFFFFFFu;
        for (uint32_t palette : {0xFF00FFu, 0x008000u, 0x0000FFu, 0x808000u})
          if (twtest::ColorNear(0xFF000000u | rgb, 0xFF000000u | palette, 8)) found.insert(palette);
      }
    return found;
  };
  // Row 0: "streamout" and ";" magenta, y blue. Row 1: "float" green, w blue, 16 olive, brackets
  // magenta. Row 2: y blue, "=" and ";" magenta, the number olive.
  EXPECT_EQ(coloursIn(0, 16), (std::set<uint32_t>{0xFF00FFu, 0x0000FFu}));
  EXPECT_EQ(coloursIn(16, 32), (std::set<uint32_t>{0xFF00FFu, 0x008000u, 0x0000FFu, 0x808000u}));
  EXPECT_EQ(coloursIn(32, 48), (std::set<uint32_t>{0xFF00FFu, 0x0000FFu, 0x808000u}));
  // Nothing left of the edit area: the text is not shifted by the offset a second time.
  int left = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 8; ++x) {
      Gdiplus::Color c;
      bitmap->GetPixel(x, y, &c);
      left += c.GetValue() != 0xFFFFFFFFu;
    }
  EXPECT_EQ(left, 0);
  }
}

// The component's colouring through the span lists only, as parsers that make no compact colours
// give it, for an editor of the test's own.
class SpanListOwner : public IMultiLineEditorOwner, public CMultiLineEditorParser {
 public:
  explicit SpanListOwner(CInstStreamCode* code) : m_code(code) {}
  CMultiLineEditorParser* GetParser() override { return this; }
  void Parse(CMultiLineEditor* editor, std::vector<CColorSpanList>* lineSpans) override {
    m_code->GetParser()->Parse(editor, lineSpans);
  }
  float GetFontHeight() override { return m_code->GetFontHeight(); }
  void OnEditorTextChanged() override {}
  void OnEditorClosed(CMultiLineStateData*, CMultiLineStateData*) override {}
  uint32_t GetEditorColour(int index) override { return m_code->GetEditorColour(index); }

 private:
  CInstStreamCode* m_code;
};

// The panel editor draws the same pixels from its compact colours as from span lists: tabs, an
// empty line, an error line, a line past the coloured ones, DSP and assembler code.
TEST_F(CodeEditingTest, CompactColoursDrawAsSpanLists) {
  struct Case {
    int typeId;
    const char* text;
  } cases[] = {
      {CInstStreamCode::kDspTypeId,
       "streamout y;\r\nfloat x, w[16] = rand(-1,1);\r\n\r\n\ty = x{0,2} + 1.5;\t// note\r\ny = w[3] * 0x12;\r\n"},
      {CInstStreamCode::kDspTypeId, "streamout y;\r\nloop(2) {\r\n  y = y + ;\r\n}\r\ny = 1;"},
      {CInstStreamCode::kAssemblerTypeId, "streamout y;\r\nfloat c=1.5;\r\nmovaps xmm0, c;\r\nx86_32;\r\nmov eax, 1;\r\n"},
  };
  twtest::DrawingCase drawing;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CInstStreamCode* code = Code(c.typeId, c.text);
    ASSERT_NE(code, nullptr);
    SpanListOwner owner(code);
    CMultiLineEditor spanEditor(&owner);
    spanEditor.RestoreState(code->GetState());
    spanEditor.Recolour();
    ASSERT_FALSE(spanEditor.GetLineSpans().empty());
    ASSERT_EQ(code->GetPanelEditor().GetLineSpans().size(), spanEditor.GetLineSpans().size());
    const std::string name = "code-routes-" + std::to_string(index++);
    Gdiplus::Bitmap* compact = drawing.NewBitmap(name + "-compact", 400, 120);
    Gdiplus::Bitmap* spans = drawing.NewBitmap(name + "-spans", 400, 120);
    {
      Gdiplus::Graphics g(compact);
      code->GetPanelEditor().DrawWithoutWindow(g, CRect(0, 0, 400, 120), 8.0f);
    }
    {
      Gdiplus::Graphics g(spans);
      spanEditor.DrawWithoutWindow(g, CRect(0, 0, 400, 120), 8.0f);
    }
    int differing = 0;
    std::set<uint32_t> inks;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 400; ++x) {
        Gdiplus::Color a, b;
        compact->GetPixel(x, y, &a);
        spans->GetPixel(x, y, &b);
        differing += a.GetValue() != b.GetValue();
        inks.insert(a.GetValue());
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inks.size(), 4u);  // the code is drawn, in several colours
  }
}

}  // namespace
