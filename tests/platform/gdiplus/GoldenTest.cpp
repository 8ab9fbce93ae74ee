// Whole scenes compared with reviewed golden PNGs (tests/fixtures/drawing), with a tolerance for
// anti-aliasing differences. TW_UPDATE_GOLDEN=1 rewrites them; review the pictures before committing.
#include <gtest/gtest.h>

#include "tests/support/DrawingTestSupport.h"

using namespace Gdiplus;

namespace {

class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override { twtest::UseTestFonts(); }
  twtest::DrawingCase m_case;
};

TEST_F(GoldenTest, PanelScene) {
  Bitmap* b = m_case.NewBitmap("panel", 160, 100, 0xFF202830);
  Graphics g(b);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  g.SetTextRenderingHint(TextRenderingHintAntiAlias);

  // A rounded box with a vertical gradient and an outline.
  GraphicsPath box;
  box.AddArc(10.0f, 10.0f, 16.0f, 16.0f, 180, 90);
  box.AddArc(124.0f, 10.0f, 16.0f, 16.0f, 270, 90);
  box.AddArc(124.0f, 54.0f, 16.0f, 16.0f, 0, 90);
  box.AddArc(10.0f, 54.0f, 16.0f, 16.0f, 90, 90);
  box.CloseFigure();
  LinearGradientBrush fill(RectF(10, 10, 130, 60), Color(0xFF4A90D9), Color(0xFF1C3F66), LinearGradientModeVertical);
  g.FillPath(&fill, &box);
  Pen outline(Color(0xFFE0E0E0), 1.5f);
  g.DrawPath(&outline, &box);

  // A label centred in the box.
  Font font("Arial", 14.0f, FontStyleBold, UnitPixel);
  StringFormat centred;
  centred.SetAlignment(StringAlignmentCenter);
  centred.SetLineAlignment(StringAlignmentCenter);
  SolidBrush white(Color(0xFFFFFFFF));
  g.DrawString("Tarnwick", &font, RectF(10, 10, 130, 60), &centred, &white);

  // An arrow and a hatched strip below.
  Pen arrow(Color(0xFFFFC040), 3.0f);
  arrow.SetEndCap(LineCapArrowAnchor);
  g.DrawLine(&arrow, 20.0f, 85.0f, 90.0f, 85.0f);
  HatchBrush hatch(HatchStyleForwardDiagonal, Color(0xFFFF6060), Color(0xFF303840));
  g.FillRectangle(&hatch, 100.0f, 78.0f, 50.0f, 14.0f);

  twtest::GoldenResult r = twtest::CompareWithGolden(*b, "drawing/panel.png", 24, 160 * 100 / 100);
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
