// Every wrapper class made, used once and destroyed, round after round. Under AddressSanitizer a
// wrapper that does not release its native object is reported as a leak when the program ends
// (tests/lsan.supp keeps only the drawing libraries' start-up caches out of that report).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace Gdiplus;

namespace {

// Creates the wrappers inside a loop body, so that each round ends by destroying them in reverse
// order of declaration, users before the things they were made from. Objects returned by Clone and
// the factory functions belong to the caller and sit in unique_ptrs. Failures show in two ways:
// through the statuses checked on the spot, and through GdiplusFailureCount, which must not have
// moved by the end and so covers constructors and setters whose result is not looked at.
constexpr ARGB kInk = 0xFFFF0000;
constexpr ARGB kPaper = 0xFF0000FF;

TEST(WrapperLifetime, EveryWrapperReleasesItsNativeObject) {
  twtest::UseTestFonts();
  const std::string pngPath = twtest::FixturePath("images/quad.png");
  const std::vector<uint8_t> png = twtest::ReadFileBytes(pngPath);
  // Compared as a difference, because tests run earlier in the same process may have provoked
  // failures on purpose.
  const unsigned long failuresBefore = GdiplusFailureCount();

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Bitmap bitmap(32, 32);
    Graphics g(&bitmap);
    std::unique_ptr<Graphics> second(Graphics::FromImage(&bitmap));
    std::vector<uint8_t> pixels(16 * 16 * 4);
    // This bitmap works directly on the caller's memory, 16 rows of 64 bytes. The vector must
    // outlive it and keep its size, which is why pixels is declared first.
    Bitmap wrapped(16, 16, 16 * 4, PixelFormat32bppARGB, pixels.data());
    // The temporary Graphics is gone at the end of this statement, before the bitmap is cached and
    // drawn.
    Graphics(&wrapped).Clear(Color(kPaper));

    // Images: loaded, cloned, cached, locked and encoded.
    std::unique_ptr<Image> image = Image::FromMemory(png.data(), png.size());
    std::unique_ptr<Image> imageFromFile = Image::FromFile(pngPath);
    std::unique_ptr<Bitmap> bitmapFromMemory = Bitmap::FromMemory(png.data(), png.size());
    std::unique_ptr<Bitmap> bitmapFromFile = Bitmap::FromFile(pngPath);
    std::unique_ptr<Image> imageClone(image->Clone());
    std::unique_ptr<Bitmap> area(bitmap.Clone(0, 0, 8, 8, PixelFormat32bppARGB));
    CachedBitmap cached(&wrapped, &g);
    BitmapData data;
    // A null rectangle locks the whole bitmap. The lock must be paired with the unlock below
    // before the bitmap is destroyed.
    ASSERT_EQ(bitmapFromFile->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    ASSERT_EQ(bitmapFromFile->UnlockBits(&data), Ok);
    EXPECT_EQ(g.DrawImage(imageClone.get(), 0.0f, 0.0f), Ok);
    EXPECT_EQ(g.DrawCachedBitmap(&cached, 0, 0), Ok);
    EXPECT_FALSE(area->SaveToPngMemory().empty());

    // Brushes of every kind.
    const PointF triangle[] = {PointF(0, 0), PointF(32, 0), PointF(16, 32)};
    GraphicsPath ellipse;
    ellipse.AddEllipse(0, 0, 32, 32);
    SolidBrush solid{Color(kInk)};
    LinearGradientBrush linear(PointF(0, 0), PointF(32, 32), Color(kInk), Color(kPaper));
    LinearGradientBrush linearRect(RectF(0, 0, 32, 32), Color(kInk), Color(kPaper), LinearGradientModeVertical);
    LinearGradientBrush linearAngle(RectF(0, 0, 32, 32), Color(kInk), Color(kPaper), 30.0f);
    PathGradientBrush pathGradient(triangle, 3);
    PathGradientBrush pathGradientFromPath(&ellipse);
    TextureBrush texture(image.get());
    // Takes just the left 2 x 2 half of the 4 x 2 image, so the constructor with a source
    // rectangle runs as well.
    TextureBrush textureArea(image.get(), WrapModeTile, RectF(0, 0, 2, 2));
    HatchBrush hatch(HatchStyleCross, Color(kInk), Color(kPaper));
    std::unique_ptr<Brush> brushClone(linear.Clone());
    // The element type is spelled out because the pointers have different classes, from which the
    // loop could not deduce a common one.
    for (const Brush* brush : std::initializer_list<const Brush*>{&solid, &linear, &linearRect, &linearAngle, &pathGradient,
                                                                  &pathGradientFromPath, &texture, &textureArea, &hatch,
                                                                  brushClone.get()}) {
      EXPECT_EQ(g.FillRectangle(brush, 0.0f, 0.0f, 32.0f, 32.0f), Ok);
    }

    // Pens with anchor and custom caps, replaced by others and cloned.
    GraphicsPath capShape;
    capShape.AddRectangle(RectF(-1, -1, 2, 2));
    CustomLineCap custom(nullptr, &capShape);
    AdjustableArrowCap arrow(3.0f, 3.0f, true);
    Pen pen(Color(kPaper), 2.0f);
    pen.SetStartCap(LineCapRoundAnchor);
    // Setting a second anchor replaces the first while the pen lives on, so anything held for the
    // first has to be released here and not just in the destructor.
    pen.SetStartCap(LineCapDiamondAnchor);
    pen.SetEndCap(LineCapArrowAnchor);
    Pen brushPen(&hatch, 3.0f);
    brushPen.SetStartCap(LineCapSquareAnchor);
    // Goes from an anchor to a custom cap, and the end cap below from one custom cap to another.
    // The same custom object finishes at both ends of the pen, so destroying the pen must not
    // release anything twice.
    brushPen.SetCustomStartCap(&custom);
    brushPen.SetCustomEndCap(&arrow);
    brushPen.SetCustomEndCap(&custom);
    // Cloned after the caps are set, so the copy carries anchors too; drawing with all three pens
    // shows that both original and copy are usable.
    std::unique_ptr<Pen> penClone(pen.Clone());
    for (const Pen* p : {&pen, &brushPen, penClone.get()}) EXPECT_EQ(g.DrawLine(p, 4.0f, 4.0f, 28.0f, 28.0f), Ok);

    // Fonts, families and string formats, drawn, measured and turned into a path.
    FontFamily family("Arial");
    std::unique_ptr<FontFamily> familyClone(family.Clone());
    std::unique_ptr<FontFamily> sans = FontFamily::GenericSansSerif();
    std::unique_ptr<FontFamily> serif = FontFamily::GenericSerif();
    std::unique_ptr<FontFamily> mono = FontFamily::GenericMonospace();
    // Built from the cloned family, which proves the clone works as a family in its own right.
    Font font(familyClone.get(), 12.0f);
    Font byName(std::string("DejaVu Sans"), 10.0f, FontStyleBold, UnitPixel);
    std::unique_ptr<Font> fontClone(font.Clone());
    // Starts without a family and is filled in by GetFamily, another route by which a wrapper
    // comes to own a native object.
    FontFamily familyOfFont;
    ASSERT_EQ(byName.GetFamily(&familyOfFont), Ok);
    EXPECT_FALSE(InstalledFontCollection().GetFamilyNames().empty());
    StringFormat format(StringFormatFlagsNoWrap);
    std::unique_ptr<StringFormat> formatClone(format.Clone());
    std::unique_ptr<StringFormat> genericDefault(StringFormat::GenericDefault());
    std::unique_ptr<StringFormat> typographic(StringFormat::GenericTypographic());
    EXPECT_EQ(g.DrawString("Ag", &font, RectF(0, 0, 32, 32), formatClone.get(), &solid), Ok);
    RectF bounds;
    EXPECT_EQ(g.MeasureString("Ag", fontClone.get(), RectF(0, 0, 32, 32), typographic.get(), &bounds), Ok);
    EXPECT_EQ(second->DrawString("Ag", &byName, RectF(0, 0, 32, 32), genericDefault.get(), &linear), Ok);
    GraphicsPath text;
    // The length of -1 means that the text runs to its terminating zero.
    EXPECT_EQ(text.AddString(u"Ag", -1, sans.get(), FontStyleRegular, 12.0f, RectF(0, 0, 32, 32), &format), Ok);

    // Paths, matrices, regions, clips and image attributes.
    std::unique_ptr<GraphicsPath> widened(ellipse.Clone());
    // Replaces the ellipse in the copy with the outline that the pen would draw; the original path
    // stays as it was.
    EXPECT_EQ(widened->Widen(&pen), Ok);
    Matrix identity;
    // Maps (x, y) to (x + 0.5y + 2, y + 3), so (0, 2) goes to (3, 5).
    Matrix shear(1, 0, 0.5f, 1, 2, 3);
    const PointF corners[] = {PointF(0, 0), PointF(10, 0), PointF(0, 10)};
    // Maps the unit square onto the three corners, its top left, top right and bottom left: (1, 0)
    // goes to (10, 0) and (0, 1) to (0, 10), a scaling by ten.
    Matrix mapped(RectF(0, 0, 1, 1), corners);
    std::unique_ptr<Matrix> matrixClone(shear.Clone());
    EXPECT_EQ(g.SetTransform(matrixClone.get()), Ok);
    Matrix transform;
    EXPECT_EQ(g.GetTransform(&transform), Ok);
    // Back to identity before the region work, so that the clip and fill below are not sheared.
    EXPECT_EQ(g.ResetTransform(), Ok);
    Region infinite;
    Region rect(RectF(2, 2, 10, 10));
    Region rectI(Rect(4, 4, 8, 8));
    Region fromPath(&text);
    std::unique_ptr<Region> regionClone(fromPath.Clone());
    // Transformed before it is combined: libgdiplus itself loses a piece of a combined region that
    // a matrix other than a translation transforms.
    EXPECT_EQ(regionClone->Transform(&mapped), Ok);
    EXPECT_EQ(regionClone->Combine(&rectI, CombineModeXor), Ok);
    // The Graphics is passed because a region is judged empty or not in the setting of a drawing
    // surface.
    EXPECT_FALSE(regionClone->IsEmpty(&g));
    EXPECT_EQ(g.SetClip(regionClone.get()), Ok);
    Region clip;
    EXPECT_EQ(g.GetClip(&clip), Ok);
    EXPECT_EQ(g.FillRegion(&solid, &rect), Ok);
    // Lifted so that the last DrawImage is not confined to the combined region.
    EXPECT_EQ(g.ResetClip(), Ok);
    ImageAttributes attributes;
    attributes.SetGamma(1.5f);
    std::unique_ptr<ImageAttributes> attributesClone(attributes.Clone());
    EXPECT_EQ(g.DrawImage(image.get(), RectF(0, 0, 16, 16), 0, 0, 2, 2, UnitPixel, attributesClone.get()), Ok);
  }
  // Checked after the last round's wrappers are gone, so a failure reported while they are
  // destroyed counts as well.
  EXPECT_EQ(GdiplusFailureCount(), failuresBefore);
}

}  // namespace
