#pragma once
// A text view in a window on the headless back end, driven on the virtual clock: 16-pixel rows of
// "Courier New" (8-pixel cells), line numbers on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codeedit/view/CodeEditResources.h"
#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/view/CrystalTextView.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "tests/support/DrawingTestSupport.h"

namespace twtest {

// A view that notes the areas it was asked to paint and the top row at each paint.
class ProbeTextView : public CCrystalTextView {
 public:
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override {
    paints.push_back(dirty);
    topsPainted.push_back(GetTopRow());
    CCrystalTextView::OnPaint(window, graphics, dirty);
  }
  bool HasExpandedLengths() const { return m_pExpandedLen != nullptr; }
  int ExpandedLength(int line) const { return line < m_nExpandedLenCount ? m_pExpandedLen[line] : -2; }
  bool ShowsSelectionUnfocused() const { return m_bShowSelUnfocused; }
  std::vector<CRect> paints;
  std::vector<int> topsPainted;
};

class TextViewFixture : public ::testing::Test {
 protected:
  static constexpr int kRow = 16, kCell = 8;

  void SetUp() override {
    UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    RegisterCodeEditResources();
    WindowCreateParams params;
    params.title = "frame";
    params.rect = CRect(100, 100, 100 + 420, 100 + 200);
    m_frame = Window::Create(params, &m_frameHandler);
    ASSERT_NE(m_frame, nullptr);
    view = std::make_unique<ProbeTextView>();
    view->SetTextFont("Courier New", kRow);
    view->SetLineNumbers(true);
    ASSERT_TRUE(view->Create(m_frame, CRect(0, 0, 400, 10 * kRow)));
    window = view->GetWindow();
  }

  void TearDown() override {
    HeadlessInput::KeyUp(VK_SHIFT);
    HeadlessInput::KeyUp(VK_CONTROL);
    view.reset();
    if (Window::IsWindow(m_frame)) m_frame->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }

  // Lines joined with CR LF become the buffer's text.
  void SetLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    buffer.ReplaceAllText(nullptr, text.c_str());
    if (view->GetTextBuffer() != &buffer) view->AttachToBuffer(&buffer);
  }
  void SetNumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
    SetLines(lines);
  }
  void Focus() { WindowSystem::Instance().SetFocus(window); }
  // Paints what is dirty and forgets what was painted before.
  void Paint() {
    UiLoop::Instance().RunPending();
    view->paints.clear();
    view->topsPainted.clear();
  }
  std::unique_ptr<Gdiplus::Bitmap> Shot() { return window->Snapshot(); }
  // The client point in the middle of a text position's cell.
  CPoint PointOf(CPoint pos) {
    const CPoint p = view->TextPosToPoint(pos);
    return CPoint(p.x + 1, p.y + kRow / 2);
  }

  CCrystalTextBuffer buffer;
  std::unique_ptr<ProbeTextView> view;
  Window* window = nullptr;

 private:
  IWindowHandler m_frameHandler;
  Window* m_frame = nullptr;
};

inline std::string Pos(const CPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
inline std::string Sel(CCrystalTextView& v) {
  CPoint s, e;
  v.GetSelection(s, e);
  return Pos(s) + "-" + Pos(e);
}

}  // namespace twtest
