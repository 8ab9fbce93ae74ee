// A panel with every shape shown in a real window under a private Xvfb: the X server's pixels
// give back the colours of the headless picture of the same chain.
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/backends/X11Backend.h"
#include "tests/support/PrivateXServer.h"
#include "tests/views/ViewsTestKit.h"
#include "views/draw/InstDrawShapes.h"

namespace {

// Paints the panel's View chain into the window at zoom 1.
class PanelPainter : public IWindowHandler {
 public:
  PanelPainter(CInstModuleGui* panel, CSynth* synth) : m_panel(panel), m_synth(synth) {}
  void OnPaint(Window&, Gdiplus::Graphics& g, const CRect&) override {
    Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFFu)};
    g.FillRectangle(&white, 0.0f, 0.0f, 1000.0f, 1000.0f);
    m_panel->L2R_TriggerId4(m_synth->NextTriggerId(), &g, 0.0f, 0.0f, 8.0f, 0, nullptr);
  }

 private:
  CInstModuleGui* m_panel;
  CSynth* m_synth;
};

TEST_F(ViewsTest, PanelWindowUnderXvfbShowsTheHeadlessColours) {
  twtest::PrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  const struct {
    int type;
    Gdiplus::RectF area;
    bool pen;
    uint32_t colour;
  } shapes[] = {
      {218, {1, 1, 8, 6}, false, 0xFFD04020u}, {220, {11, 1, 8, 6}, false, 0xFF2080D0u},
      {53, {21, 1, 8, 6}, false, 0xFF20A040u}, {219, {1, 9, 8, 6}, true, 0xFF000080u},
      {62, {11, 9, 8, 6}, true, 0xFF800000u},  {221, {21, 9, 8, 6}, true, 0xFF008000u},
  };
  for (const auto& s : shapes) {
    CInst* inst = Below(s.type);
    FeedArea(inst, 1, s.area);
    if (s.pen)
      FeedPen(inst, 2, s.colour, 0.5f);
    else
      FeedColour(inst, 2, s.colour);
  }
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* headless = Paint(drawing, "headless", 8.0f);

  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  PanelPainter painter(panel, synth.get());
  WindowCreateParams p;
  p.title = "Tarnwick views";
  p.rect = CRect(0, 0, 320, 240);
  Window* window = Window::Create(p, &painter);
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 5; ++i) {
    x11->Sync();
    loop.RunPending();
  }
  const unsigned long xid = x11->NativeWindow(window);
  // Inside each filled shape, on each outline, and on the white between them.
  const int probes[][2] = {{40, 32}, {120, 32}, {200, 32}, {8, 100}, {120, 96}, {168, 96}, {80, 60}, {300, 200}};
  for (const auto& at : probes) {
    const uint32_t expected = headless->GetPixel(at[0], at[1]).GetValue() & 0xFFFFFFu;
    EXPECT_TRUE(twtest::ColorNear(0xFF000000u | x11->ReadPixel(xid, at[0], at[1]), 0xFF000000u | expected, 2))
        << at[0] << "," << at[1] << ": " << twtest::ColorText(x11->ReadPixel(xid, at[0], at[1])) << " vs "
        << twtest::ColorText(expected);
  }
  window->Destroy();
  x11->Sync();
  loop.RunPending();
  x11->Detach();
  loop.Stop();
}

}  // namespace
