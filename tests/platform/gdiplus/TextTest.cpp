// Fonts through the fixed font set: family names kept, metrics stable, text drawn where measured.
#include <gtest/gtest.h>

#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace Gdiplus;

namespace {

// Checks fonts in three ways: by the names and properties they report, by the size MeasureString
// returns, and by counting dark pixels after DrawString. SetUp calls UseTestFonts before each
// test, and the expected face names and widths rely on the font set that gives. Tests that count
// ink draw into bitmaps obtained from m_case; the others use small local bitmaps or none.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { twtest::UseTestFonts(); }
  twtest::DrawingCase m_case;
};

TEST_F(TextTest, FamilyKeepsTheRequestedName) {
  FontFamily arial("Arial");
  ASSERT_TRUE(arial.IsAvailable());
  EXPECT_EQ(arial.GetName(), "Arial");
  // A family carries two names: the one asked for and that of the face it was resolved to. Fonts
  // built from it must report the first.
  EXPECT_EQ(arial.GetActualName(), "Liberation Sans");
  Font font(&arial, 12.0f, FontStyleBold, UnitPixel);
  ASSERT_TRUE(font.IsAvailable());
  EXPECT_EQ(font.GetFamilyName(), "Arial");
  EXPECT_EQ(font.GetStyle(), FontStyleBold);
  EXPECT_EQ(font.GetUnit(), UnitPixel);
  EXPECT_FLOAT_EQ(font.GetSize(), 12.0f);
  FontFamily family;
  ASSERT_EQ(font.GetFamily(&family), Ok);
  EXPECT_EQ(family.GetName(), "Arial");
  // Clone returns a new object that the caller owns, hence the unique_ptr.
  std::unique_ptr<Font> copy(font.Clone());
  EXPECT_EQ(copy->GetFamilyName(), "Arial");
}

TEST_F(TextTest, UnknownFamilyKeepsItsNameAndFallsBackToTheDefaultFace) {
  // fontconfig resolves every name; an unknown one gets the default sans face, so stored texts
  // still show, and the name survives for saving.
  FontFamily unknown("No Such Family Tw");
  ASSERT_TRUE(unknown.IsAvailable());
  EXPECT_EQ(unknown.GetName(), "No Such Family Tw");
  EXPECT_EQ(unknown.GetActualName(), "Liberation Sans");
  Font font(&unknown, 12.0f);
  EXPECT_EQ(font.GetFamilyName(), "No Such Family Tw");
}

TEST_F(TextTest, FontWithoutFamilyIsReported) {
  // Has to exist before the font is built, because the failure is reported during construction.
  twtest::DebugCapture debug;
  // The cast selects the constructor that takes a family, as Font can also be built from a name.
  Font font(static_cast<const FontFamily*>(nullptr), 12.0f);
  EXPECT_FALSE(font.IsAvailable());
  EXPECT_EQ(font.GetLastStatus(), FontFamilyNotFound);
  EXPECT_NE(debug.Text().find("FontFamilyNotFound"), std::string::npos) << debug.Text();
  Bitmap b(10, 10);
  Graphics g(&b);
  SolidBrush black(Color(0xFF000000));
  EXPECT_NE(g.DrawString("x", &font, RectF(0, 0, 10, 10), nullptr, &black), Ok);
  // The bitmap starts fully transparent, so zero alpha here shows that the refused call left this
  // pixel untouched.
  EXPECT_EQ(b.GetPixel(5, 5).GetA(), 0);
}

TEST_F(TextTest, MetricsComeFromTheFixedFontSet) {
  Bitmap b(200, 50);
  Graphics g(&b);
  Font arial("Arial", 20.0f, FontStyleRegular, UnitPixel);
  Font liberation("Liberation Sans", 20.0f, FontStyleRegular, UnitPixel);
  RectF a, l;
  ASSERT_EQ(g.MeasureString("Hello World", &arial, RectF(0, 0, 1000, 1000), nullptr, &a), Ok);
  ASSERT_EQ(g.MeasureString("Hello World", &liberation, RectF(0, 0, 1000, 1000), nullptr, &l), Ok);
  // Both names resolve to the same face, so the two measurements must agree.
  EXPECT_FLOAT_EQ(a.Width, l.Width);
  EXPECT_FLOAT_EQ(a.Height, l.Height);
  // Liberation Sans advances of "Hello World" at 20 px add up to about 104 px.
  EXPECT_GT(a.Width, 95);
  // The range leaves room for the padding GDI+ adds around measured text.
  EXPECT_LT(a.Width, 125);
  EXPECT_GT(a.Height, 18);
  EXPECT_LT(a.Height, 30);
  // Wrapping in a narrow box makes the text taller.
  RectF wrapped;
  // A width of 70 is less than the roughly 104 the text needs, so it breaks at the space. Two
  // lines are about twice as high, and the factor 1.5 tells them from one.
  g.MeasureString("Hello World", &arial, RectF(0, 0, 70, 1000), nullptr, &wrapped);
  EXPECT_GT(wrapped.Height, a.Height * 1.5f);
}

TEST_F(TextTest, DrawnTextStaysInsideItsMeasuredBox) {
  Bitmap* b = m_case.NewBitmap("text", 160, 40);
  Graphics g(b);
  g.SetTextRenderingHint(TextRenderingHintAntiAlias);
  Font font("Arial", 16.0f, FontStyleRegular, UnitPixel);
  SolidBrush black(Color(0xFF000000));
  RectF box;
  g.MeasureString("Tarnwick", &font, RectF(10, 5, 1000, 1000), nullptr, &box);
  ASSERT_EQ(g.DrawString("Tarnwick", &font, RectF(10, 5, 1000, 1000), nullptr, &black), Ok);
  int inside = 0, outside = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 160; ++x) {
      // Black text on white: a red value under 160 counts as ink, which ignores the faintest
      // antialiased edges.
      bool ink = b->GetPixel(x, y).GetR() < 160;
      // Tests the centre of the pixel, so one cut by the box edge belongs to the side that holds
      // its middle.
      bool in = box.Contains(REAL(x) + 0.5f, REAL(y) + 0.5f);
      (in ? inside : outside) += ink ? 1 : 0;
    }
  }
  // Without a minimum of ink inside, a blank bitmap would also satisfy the zero outside.
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

TEST_F(TextTest, AlignmentPlacesTextAroundAPoint) {
  Bitmap* b = m_case.NewBitmap("aligned", 200, 40);
  Graphics g(b);
  Font font("Arial", 16.0f, FontStyleRegular, UnitPixel);
  SolidBrush black(Color(0xFF000000));
  StringFormat format;
  // With a point instead of a box, far alignment makes the text end at that point, so it extends
  // left from x 100.
  format.SetAlignment(StringAlignmentFar);
  format.SetFormatFlags(StringFormatFlagsNoWrap);
  EXPECT_EQ(format.GetAlignment(), StringAlignmentFar);
  EXPECT_EQ(format.GetFormatFlags(), StringFormatFlagsNoWrap);
  std::u16string text = u"Right";
  // A length of -1 means the text runs to its terminating null.
  g.DrawString(text.c_str(), -1, &font, PointF(100, 10), &format, &black);
  int left = 0, right = 0;
  for (int y = 0; y < 40; ++y) {
    // The split at 102 allows the last glyph two pixels past the anchor at 100.
    for (int x = 0; x < 200; ++x) (x < 102 ? left : right) += b->GetPixel(x, y).GetR() < 160 ? 1 : 0;
  }
  EXPECT_GT(left, 30);
  EXPECT_EQ(right, 0);
}

TEST_F(TextTest, InstalledFamiliesAreTheFixedSet) {
  InstalledFontCollection installed;
  std::vector<std::string> names = installed.GetFamilyNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Liberation Sans"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
  for (const std::string& n : names) {
    // rfind with position 0 can match only at the start, which makes it a prefix test; a single
    // family from outside the two groups fails.
    EXPECT_TRUE(n.rfind("Liberation", 0) == 0 || n.rfind("DejaVu", 0) == 0) << n;
  }
}

}  // namespace
