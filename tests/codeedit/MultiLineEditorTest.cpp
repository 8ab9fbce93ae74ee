// The code editor that components embed, over a fake owner: text and state records, owner colours,
// lines drawn from their span lists (pixels of window-less painting), the focus-out notice and its
// exception for the editor's own dialogs, the owner destroying the window in that notice, the font
// and line-number rules, and recolouring through the owner's parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codeedit/view/CodeEditResources.h"
#include "codeedit/editor/MultiLineEditor.h"
#include "codeedit/editor/MultiLineEditorParser.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

constexpr uint32_t kBack = 0xFFFFFFFFu, kText = 0xFF000000u;

// Colours the text of each line in one colour per character class: letters red, digits green.
class ClassParser : public CMultiLineEditorParser {
 public:
  void Parse(CMultiLineEditor* editor, std::vector<CColorSpanList>* lineSpans) override {
    ++calls;
    lineSpans->clear();
    for (int line = 0; line < std::min(lists, editor->GetLineCount()); ++line) {
      CColorSpanList list;
      if (line == emptyList) {
        lineSpans->push_back(list);
        continue;
      }
      const char* chars = editor->GetLineChars(line);
      for (int i = 0; i < editor->GetLineLength(line); ++i)
        list.Add(i, i, chars[i] >= '0' && chars[i] <= '9' ? RGB(0, 255, 0) : RGB(255, 0, 0));
      lineSpans->push_back(list);
    }
    editor->ClearLineFlags(0);
  }
  int calls = 0;
  int lists = 1000;      // lines past this many get no list
  int emptyList = -1;    // this line gets an empty list
};

class FakeOwner : public IMultiLineEditorOwner {
 public:
  CMultiLineEditorParser* GetParser() override { return parser; }
  float GetFontHeight() override { return fontHeight; }
  void OnEditorTextChanged() override { ++changes; }
  void OnEditorClosed(CMultiLineStateData* before, CMultiLineStateData* after) override {
    closes.push_back({before->text.GetString(), after->text.GetString()});
    if (destroyOnClose) editor->DestroyWindow();
  }
  uint32_t GetEditorColour(int index) override {
    if (index == 0) return kBack;
    if (index == 1) return kText;
    return colourOthers;
  }
  CMultiLineEditorParser* parser = nullptr;
  float fontHeight = 16.0f;
  int changes = 0;
  std::vector<std::pair<std::string, std::string>> closes;
  bool destroyOnClose = false;
  uint32_t colourOthers = 0x00123456u;  // alpha 0: the view's own colours
  CMultiLineEditor* editor = nullptr;
};

class MultiLineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    RegisterCodeEditResources();
    WindowCreateParams params;
    params.rect = CRect(100, 100, 700, 500);
    m_frame = Window::Create(params, &m_frameHandler);
    params.parent = m_frame;
    params.rect = CRect(0, 0, 50, 20);
    m_other = Window::Create(params, &m_frameHandler);
    editor = std::make_unique<CMultiLineEditor>(&owner);
    owner.editor = editor.get();
    // Typing is ignored while a mouse button is held: none is, whatever ran before.
    HeadlessInput::MouseUp(m_frame, CPoint(1, 1), HeadlessInput::Button::Left);
    HeadlessInput::MouseUp(m_frame, CPoint(1, 1), HeadlessInput::Button::Right);
  }
  void TearDown() override {
    editor.reset();
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  void Open(const CRect& rect = CRect(0, 0, 400, 160)) {
    ASSERT_TRUE(editor->Create(m_frame, rect, 3));
    WindowSystem::Instance().SetFocus(editor->GetWindow());
  }
  void FocusElsewhere() { WindowSystem::Instance().SetFocus(m_other); }
  // What owners do: the text through a state record, which attaches the editor's buffer.
  void Restore(const char* text) {
    CMultiLineStateData state;
    state.text = text;
    editor->RestoreState(state);
  }
  std::string Text() {
    CString text;
    editor->GetText(text);
    return text.GetString();
  }
  // Paints window-less at scale 8 (16-pixel rows, 8-pixel cells) into a fresh bitmap.
  std::unique_ptr<Gdiplus::Bitmap> Draw(const CRect& rect = CRect(0, 0, 300, 64)) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(320, 80, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(bitmap.get());
    const Gdiplus::SolidBrush grey(Gdiplus::Color(0xFF808080u));
    g.FillRectangle(&grey, Gdiplus::RectF(0, 0, 320, 80));
    editor->DrawWithoutWindow(g, rect, 8.0f);
    twtest::KeepBitmapIfFailed(*bitmap, "drawn" + std::to_string(++m_draws));
    return bitmap;
  }
  // How many pixels of the cell of character x on row y (as last drawn) are near a colour.
  int Ink(Gdiplus::Bitmap& b, int x, int y, uint32_t argb) {
    const int cell = editor->GetCellWidth(), row = editor->GetRowHeight(), left = editor->GetMarginWidth();
    int n = 0;
    for (int py = y * row; py < (y + 1) * row; ++py)
      for (int px = left + x * cell; px < left + (x + 1) * cell; ++px)
        n += twtest::ColorNear(b.GetPixel(px, py).GetValue(), argb, 60);
    return n;
  }

  FakeOwner owner;
  std::unique_ptr<CMultiLineEditor> editor;
  int m_draws = 0;

 private:
  IWindowHandler m_frameHandler;
  Window* m_frame = nullptr;
  Window* m_other = nullptr;
};

TEST_F(MultiLineEditorTest, TextAndStateRecords) {
  EXPECT_EQ(Text(), "");
  editor->SetText("a\r\nb\r\n");
  EXPECT_EQ(Text(), "a\r\nb\r\n");
  std::string many;
  for (int i = 0; i < 30; ++i) many += "line " + std::to_string(i) + "\r\n";
  CMultiLineStateData state;
  state.text = many.c_str();
  state.lineFlags = {{2, 0x1}, {7, static_cast<int32_t>(0x80000000u)}, {99, 4}};  // line 99 does not exist
  state.topLine = 5;
  editor->RestoreState(state);
  CMultiLineStateData saved;
  editor->SaveState(saved);
  EXPECT_EQ(saved.text, state.text);
  EXPECT_EQ(saved.lineFlags, (LineFlagMap{{2, 0x1}, {7, static_cast<int32_t>(0x80000000u)}}));
  EXPECT_EQ(saved.topLine, 5);
  EXPECT_FALSE(editor->GetTextBuffer()->CanUndo());
}

TEST_F(MultiLineEditorTest, OwnerColoursWithAlphaZeroGiveTheViewsOwn) {
  EXPECT_EQ(editor->GetColor(0), RGB(255, 255, 255));
  EXPECT_EQ(editor->GetColor(1), RGB(0, 0, 0));
  EXPECT_EQ(editor->GetColor(5), static_cast<COLORREF>(-1));
  owner.colourOthers = 0x01123456u;
  EXPECT_EQ(editor->GetColor(5), RGB(0x12, 0x34, 0x56));
}

TEST_F(MultiLineEditorTest, LinesAreDrawnFromTheirSpans) {
  ClassParser parser;
  owner.parser = &parser;
  Restore("ab1\r\nxyz\r\nq9");
  editor->Recolour();
  EXPECT_EQ(parser.calls, 1);
  ASSERT_EQ(editor->GetLineSpans().size(), 3u);
  auto b = Draw();
  EXPECT_GT(Ink(*b, 0, 0, 0xFFFF0000u), 3);  // a: red
  EXPECT_GT(Ink(*b, 2, 0, 0xFF00FF00u), 3);  // 1: green
  EXPECT_EQ(Ink(*b, 2, 0, 0xFFFF0000u), 0);
  EXPECT_GT(Ink(*b, 1, 2, 0xFF00FF00u), 3);  // 9: green
  EXPECT_EQ(Ink(*b, 4, 0, 0xFF808080u), 0);  // the row is painted to its right end

  // An empty list shows no characters; a line beyond the lists is drawn in the text colour.
  parser.lists = 2;
  parser.emptyList = 0;
  editor->Recolour();
  b = Draw();
  EXPECT_EQ(Ink(*b, 0, 0, 0xFFFF0000u) + Ink(*b, 0, 0, kText), 0);
  EXPECT_GT(Ink(*b, 0, 1, 0xFFFF0000u), 3);
  EXPECT_GT(Ink(*b, 0, 2, kText), 3);
}

TEST_F(MultiLineEditorTest, StaleAndOverlappingSpansNeitherShiftTextNorReadPastTheLine) {
  // Spans made for a longer text: past the line, overlapping, gapped and out of order.
  class StaleParser : public CMultiLineEditorParser {
   public:
    void Parse(CMultiLineEditor*, std::vector<CColorSpanList>* lineSpans) override {
      lineSpans->clear();
      CColorSpanList first;
      first.Add(2, 40, RGB(0, 0, 255));
      first.Add(0, 3, RGB(255, 0, 0));
      lineSpans->push_back(first);
      CColorSpanList second;  // a gap at 0 and a span of the empty third line's neighbour
      second.Add(1, 1, RGB(255, 0, 0));
      second.Add(-5, -1, RGB(0, 255, 0));
      lineSpans->push_back(second);
      CColorSpanList third;
      third.Add(0, 9, RGB(255, 0, 0));
      lineSpans->push_back(third);
    }
  } parser;
  owner.parser = &parser;
  Restore("wxyz\r\nmn\r\n");
  editor->Recolour();
  auto b = Draw();
  // Line 0: blue from 2 to the end, then red over 0..3 drawn after it: each at its own cell.
  EXPECT_GT(Ink(*b, 0, 0, 0xFFFF0000u), 3);
  EXPECT_GT(Ink(*b, 3, 0, 0xFFFF0000u), 3);
  EXPECT_EQ(Ink(*b, 5, 0, 0xFF0000FFu), 0);  // nothing past the line's four characters
  // Line 1: the uncovered m is not drawn, n is red in its own cell.
  EXPECT_EQ(Ink(*b, 0, 1, kText), 0);
  EXPECT_EQ(Ink(*b, 0, 1, 0xFFFF0000u), 0);
  EXPECT_GT(Ink(*b, 1, 1, 0xFFFF0000u), 3);
  // Line 2 is empty: its span draws nothing.
  EXPECT_EQ(Ink(*b, 0, 2, 0xFFFF0000u), 0);
}

TEST_F(MultiLineEditorTest, DrawingWithoutAWindowAndItsRules) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += "l" + std::to_string(i) + "\r\n";
  Restore(text.c_str());
  Draw(CRect(0, 0, 300, 64));  // four rows of six lines: more below
  EXPECT_TRUE(editor->HasLinesBelow());
  Draw(CRect(0, 0, 300, 160));
  EXPECT_FALSE(editor->HasLinesBelow());
  // Narrower than 40 x scale (320): no line numbers, so the text starts at the left edge.
  auto b = Draw(CRect(0, 0, 300, 64));
  EXPECT_GT(Ink(*b, 0, 0, kText), 3);
  // With a window it draws nothing.
  Open();
  auto untouched = Draw();
  EXPECT_TRUE(twtest::ColorNear(untouched->GetPixel(20, 8).GetValue(), 0xFF808080u, 0));
}

TEST_F(MultiLineEditorTest, LineNumbersFollowTheFontHeightAtCreation) {
  owner.fontHeight = 12.0f;
  struct Case {
    int width;
    bool numbers;
  } cases[] = {{240, false}, {241, true}};
  for (const Case& c : cases) {
    editor = std::make_unique<CMultiLineEditor>(&owner);
    owner.editor = editor.get();
    Open(CRect(0, 0, c.width, 40));
    EXPECT_EQ(editor->GetMarginWidth() > 20, c.numbers) << c.width;
  }
}

TEST_F(MultiLineEditorTest, FocusOutReportsBothStatesUnlessItsOwnDialogTookIt) {
  Open();
  editor->SetText("start");
  WindowSystem::Instance().SetFocus(nullptr);
  owner.closes.clear();
  WindowSystem::Instance().SetFocus(editor->GetWindow());  // focus in: the state before
  HeadlessInput::TypeText("x");
  EXPECT_EQ(owner.changes, 1);
  EXPECT_EQ(Text(), "xstart");
  // The find dialog takes the focus while it runs: the edit goes on.
  UiLoop::Instance().AddTimer(20, [](uint32_t id) {
    UiLoop::Instance().RemoveTimer(id);
    HeadlessInput::KeyPress(VK_ESCAPE);
  });
  HeadlessInput::KeyDown(VK_CONTROL);
  HeadlessInput::KeyPress('F', 6);
  HeadlessInput::KeyUp(VK_CONTROL);
  EXPECT_TRUE(owner.closes.empty());
  EXPECT_EQ(WindowSystem::Instance().GetFocus(), editor->GetWindow());
  FocusElsewhere();
  ASSERT_EQ(owner.closes.size(), 1u);
  EXPECT_EQ(owner.closes[0], (std::pair<std::string, std::string>{"start", "xstart"}));
}

TEST_F(MultiLineEditorTest, TheOwnerMayDestroyTheWindowWhenTheEditEnds) {
  owner.destroyOnClose = true;
  Open();
  HeadlessInput::TypeText("ab");
  FocusElsewhere();
  EXPECT_EQ(editor->GetWindow(), nullptr);
  ASSERT_EQ(owner.closes.size(), 1u);
  EXPECT_EQ(owner.closes[0].second, "ab");
  UiLoop::Instance().RunPending();
  // The editor works on without a window.
  EXPECT_EQ(Text(), "ab");
}

}  // namespace
