// Bitmaps: pixel formats, lock bits, loading from files and memory, encoders and PNG output.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace Gdiplus;

namespace {

// Writes pixels into bitmaps by one route and reads them back by another, so that a mistake in
// either shows up: SetPixel, Clear, DrawImage or a lock on one side, GetPixel, a second lock, an
// encoder or a Python decoder on the other. The tests build their own bitmaps and share the test
// fonts and the kQuad table of expected fixture pixels. Memory handed out by LockBits is used
// before the matching UnlockBits, and GetPixel is called after it.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override { twtest::UseTestFonts(); }
};

// The pixels that tests/fixtures/images/make_images.py writes.
const ARGB kQuad[2][4] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, {0xFF000000, 0xFF808080, 0xFFFFFF00, 0xFF00FFFF}};

TEST_F(ImageTest, LoadsBmpAndPngFixtures) {
  for (const char* name : {"images/quad.bmp", "images/quad.png"}) {
    SCOPED_TRACE(name);
    auto bitmap = Bitmap::FromFile(twtest::FixturePath(name));
    ASSERT_TRUE(bitmap->IsValid());
    ASSERT_EQ(bitmap->GetWidth(), 4u);
    ASSERT_EQ(bitmap->GetHeight(), 2u);
    GUID format{};
    ASSERT_EQ(bitmap->GetRawFormat(&format), Ok);
    EXPECT_TRUE(format == (std::strstr(name, "bmp") ? ImageFormatBMP : ImageFormatPNG));
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        ARGB expected = kQuad[y][x];
        // The last pixel of the PNG is half transparent, while the BMP holds it opaque; GetPixel
        // must give its colour straight, not multiplied by the alpha.
        if (std::strstr(name, "png") && x == 3 && y == 1) expected = 0x8000FFFF;
        EXPECT_EQ(bitmap->GetPixel(x, y).GetValue(), expected) << x << "," << y;
      }
    }
  }
}

TEST_F(ImageTest, LoadsFromMemoryAndRejectsGarbage) {
  std::vector<uint8_t> png = twtest::ReadFileBytes(twtest::FixturePath("images/quad.png"));
  auto bitmap = Bitmap::FromMemory(png.data(), png.size());
  ASSERT_TRUE(bitmap->IsValid());
  EXPECT_EQ(bitmap->GetPixel(1, 0).GetValue(), 0xFF00FF00u);

  twtest::DebugCapture debug;
  // Counter and capture are both in place before the bad load, because the checks look at what
  // that one call adds.
  const unsigned long before = GdiplusFailureCount();
  const char garbage[] = "not an image at all";
  auto bad = Bitmap::FromMemory(garbage, sizeof garbage);
  // A failed load still returns an object, so callers must ask IsValid rather than compare the
  // pointer with null; the empty input below behaves the same way.
  EXPECT_FALSE(bad->IsValid());
  EXPECT_GT(GdiplusFailureCount(), before);
  EXPECT_NE(debug.Text().find("GdipLoadImageFromFile"), std::string::npos) << debug.Text();
  EXPECT_FALSE(Bitmap::FromMemory(nullptr, 0)->IsValid());
}

TEST_F(ImageTest, EncodersRoundTrip) {
  Bitmap source(6, 4, PixelFormat32bppARGB);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) source.SetPixel(x, y, Color(x < 3 ? 0xFFFF0000 : 0xFF0000FF));
  }
  struct Case {
    const char* mime;
    GUID format;
    int tolerance;
  };
  // PNG and BMP are lossless and must match exactly. GIF reduces colours to a palette and JPEG is
  // lossy, so they get some room, and the probes sit in opposite corners, away from the red-blue
  // edge at x = 3.
  const Case cases[] = {{"image/png", ImageFormatPNG, 0}, {"image/bmp", ImageFormatBMP, 0},
                        {"image/gif", ImageFormatGIF, 8}, {"image/jpeg", ImageFormatJPEG, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mime);
    CLSID clsid{};
    // Zero is a valid answer here; a type that is not found gives -1.
    ASSERT_GE(FindImageEncoder(c.mime, &clsid), 0);
    std::vector<uint8_t> bytes = source.SaveToMemory(&clsid);
    ASSERT_FALSE(bytes.empty());
    auto back = Bitmap::FromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(back->IsValid());
    GUID format{};
    back->GetRawFormat(&format);
    EXPECT_TRUE(format == c.format);
    EXPECT_PIXEL_NEAR(back, 0, 0, 0xFFFF0000, c.tolerance);
    EXPECT_PIXEL_NEAR(back, 5, 3, 0xFF0000FF, c.tolerance);
  }
  // MIME types compare exactly.
  EXPECT_EQ(FindImageEncoder("IMAGE/PNG", nullptr), -1);
}

TEST_F(ImageTest, SavedPngReadsBackWithAnIndependentDecoder) {
  Bitmap bitmap(3, 2, PixelFormat32bppARGB);
  bitmap.SetPixel(0, 0, Color(0xFF102030));
  bitmap.SetPixel(2, 1, Color(0x80FF0000));
  std::string path = twtest::MakeTempSubdir("png") + "/out.png";
  ASSERT_EQ(bitmap.SavePng(path), Ok);
  std::string out;
  // A separate decoder is used because an error shared by this library's encoder and loader, such
  // as swapped channels, would cancel out in a round trip. Pixel 1,1 was not set and must come out
  // fully transparent.
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::FixturePath("images/png_pixels.py"), path, "0,0", "2,1", "1,1"}, &out), 0);
  EXPECT_EQ(out, "3x2\n0,0:FF102030\n2,1:80FF0000\n1,1:00000000\n");
}

TEST_F(ImageTest, PixelFormatsAndLockBits) {
  struct Case {
    PixelFormat format;
    UINT bits;
    bool alpha;
  };
  // The size does not tell whether there is alpha: three of these formats take 32 bits, and one of
  // them has none.
  const Case cases[] = {{PixelFormat32bppARGB, 32, true}, {PixelFormat32bppPARGB, 32, true},
                        {PixelFormat32bppRGB, 32, false}, {PixelFormat24bppRGB, 24, false}};
  for (const Case& c : cases) {
    Bitmap bitmap(5, 3, c.format);
    EXPECT_EQ(bitmap.GetPixelFormat(), c.format);
    EXPECT_EQ(GetPixelFormatSize(c.format), c.bits);
    EXPECT_EQ(IsAlphaPixelFormat(c.format), c.alpha);
  }
  Bitmap bitmap(5, 3, PixelFormat32bppARGB);
  // Covers x 1 to 3 and y 1 to 2. The probes after the unlock are its first pixel (1, 1), its last
  // pixel (3, 2), and (0, 0) outside it, which must stay transparent.
  Rect area(1, 1, 3, 2);
  BitmapData data{};
  Status locked = bitmap.LockBits(&area, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data);
  ASSERT_EQ(locked, Ok) << static_cast<int>(locked);
  EXPECT_EQ(data.Width, 3u);
  EXPECT_EQ(data.Height, 2u);
  for (UINT y = 0; y < data.Height; ++y) {
    // Stride counts bytes and may exceed Width * 4, so the row offset is added to a byte pointer
    // before the cast to pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + y * data.Stride);
    for (UINT x = 0; x < data.Width; ++x) row[x] = 0xFF00FF00;
  }
  ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
  EXPECT_EQ(bitmap.GetPixel(1, 1).GetValue(), 0xFF00FF00u);
  EXPECT_EQ(bitmap.GetPixel(3, 2).GetValue(), 0xFF00FF00u);
  EXPECT_EQ(bitmap.GetPixel(0, 0).GetA(), 0);

  // Premultiplied storage: half-transparent red reads back as the same straight colour.
  Bitmap pargb(2, 2, PixelFormat32bppPARGB);
  {
    // The inner scope destroys the Graphics before the bitmap is read and locked below.
    Graphics g(&pargb);
    g.Clear(Color(0x80FF0000));
  }
  EXPECT_PIXEL_NEAR((&pargb), 0, 0, 0x80FF0000, 2);
  Rect all(0, 0, 2, 2);
  ASSERT_EQ(pargb.LockBits(&all, ImageLockModeRead, PixelFormat32bppPARGB, &data), Ok);
  // Copied out before UnlockBits, since Scan0 must not be used after it.
  uint32_t raw = *static_cast<uint32_t*>(data.Scan0);
  pargb.UnlockBits(&data);
  // Full red at alpha 0x80 is stored as 255 * 128 / 255 = 128, or 0x80; straight storage would
  // show 0xFF here.
  EXPECT_NEAR(static_cast<int>((raw >> 16) & 0xFF), 0x80, 2) << "red is stored premultiplied";
}

// A lock into the caller's memory (ImageLockModeUserInputBuf) takes the whole bitmap at the whole
// width's stride and hands out the area inside it; a write through it reaches the bitmap, and a
// buffer too small for the whole bitmap is refused before libgdiplus writes into it.
TEST_F(ImageTest, LockBitsIntoTheCallersMemory) {
  Bitmap bitmap(5, 3, PixelFormat32bppARGB);
  bitmap.SetPixel(2, 1, Color(0xFF102030));
  // The filler value shows which words the lock overwrites: memory[0] lies outside the locked area
  // and must still change.
  std::vector<uint32_t> memory(5 * 3, 0xDEADBEEF);
  BitmapData data{};
  // With ImageLockModeUserInputBuf these three fields are input and must be set before the lock:
  // the buffer, its stride of 5 * 4 = 20 bytes and the number of rows it holds.
  data.Scan0 = memory.data();
  data.Stride = 5 * 4;
  data.Height = 3;
  Rect area(1, 1, 3, 2);
  ASSERT_EQ(bitmap.LockBits(&area, ImageLockModeRead | ImageLockModeWrite | ImageLockModeUserInputBuf,
                            PixelFormat32bppARGB, &data), Ok);
  // The area starts at (1, 1), so its first pixel is word 1 * 5 + 1 = 6 of the buffer. Index 1
  // from there is bitmap pixel (2, 1), set above, and index 2 is (3, 1), which the write below
  // changes.
  EXPECT_EQ(data.Scan0, static_cast<void*>(&memory[5 + 1]));
  EXPECT_EQ(data.Width, 3u);
  EXPECT_EQ(data.Stride, 20);
  EXPECT_EQ(static_cast<uint32_t*>(data.Scan0)[1], 0xFF102030u);
  EXPECT_EQ(memory[0], 0u) << "the whole bitmap was copied, transparent where nothing was drawn";
  static_cast<uint32_t*>(data.Scan0)[2] = 0xFF00FF00;
  ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
  EXPECT_EQ(bitmap.GetPixel(3, 1).GetValue(), 0xFF00FF00u);

  struct Case {
    int stride;
    UINT height;
    bool buffer;
  };
  // Against the accepted 20 bytes by 3 rows: a stride of 24 is refused although it is long enough,
  // 16 is too short, two rows are too few, and the last case has no buffer.
  for (const Case& c : {Case{24, 3, true}, Case{16, 3, true}, Case{20, 2, true}, Case{20, 3, false}}) {
    BitmapData wrong{};
    wrong.Scan0 = c.buffer ? memory.data() : nullptr;
    wrong.Stride = c.stride;
    wrong.Height = c.height;
    EXPECT_EQ(bitmap.LockBits(&area, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppARGB, &wrong),
              InvalidParameter)
        << c.stride << " " << c.height;
  }
  // A refused lock leaves the bitmap unlocked.
  ASSERT_EQ(bitmap.LockBits(&area, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
  EXPECT_EQ(bitmap.UnlockBits(&data), Ok);
}

// libgdiplus reads past the last row when it copies a 24-bit bitmap; the sanitizer pass catches a
// bitmap whose pixel memory ends there.
TEST_F(ImageTest, TwentyFourBitBitmapsCloneWhole) {
  // Rows are padded to a multiple of four bytes, so these widths leave 1, 3, 0, 3, 1 and 0 spare
  // bytes: width 7 takes 21 bytes in a row of 24. The pixel checked is the last one of the last
  // row, nearest the end of the memory.
  for (int width : {1, 3, 4, 7, 37, 100}) {
    Bitmap source(width, 3, PixelFormat24bppRGB);
    source.SetPixel(width - 1, 2, Color(255, 10, 20, 30));
    for (PixelFormat format : {PixelFormat24bppRGB, PixelFormat32bppARGB}) {
      std::unique_ptr<Bitmap> copy(source.Clone(0, 0, width, 3, format));
      ASSERT_NE(copy, nullptr) << width;
      EXPECT_EQ(copy->GetPixel(width - 1, 2).GetValue(), 0xFF0A141Eu) << width;
    }
  }
}

TEST_F(ImageTest, ColorMatrixSwapsChannelsAndScalesAlpha) {
  Bitmap red(4, 4, PixelFormat32bppARGB);
  {
    Graphics g(&red);
    g.Clear(Color(0xFFFF0000));
  }
  // Rows are input channels and columns output channels, in the order red, green, blue, alpha,
  // constant. All entries start at zero, so red loses its own output when it is sent to blue.
  ColorMatrix m{};
  m.m[0][2] = 1;     // red goes to blue
  m.m[3][3] = 0.5f;  // half opacity
  m.m[4][4] = 1;
  ImageAttributes attributes;
  ASSERT_EQ(attributes.SetColorMatrix(&m, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap), Ok);
  Bitmap target(4, 4, PixelFormat32bppARGB);
  Graphics g(&target);
  g.Clear(Color(0xFFFFFFFF));
  g.DrawImage(&red, RectF(0, 0, 4, 4), 0, 0, 4, 4, UnitPixel, &attributes);
  // The red source becomes blue at alpha 0.5. Over white that leaves red and green at about 127
  // and blue at 255.
  EXPECT_PIXEL_NEAR((&target), 2, 2, 0xFF7F7FFF, 3);
}

TEST_F(ImageTest, CachedBitmapDrawsTheSameContent) {
  Bitmap content(8, 8, PixelFormat32bppPARGB);
  {
    Graphics g(&content);
    g.Clear(Color(0xFF336699));
  }
  Bitmap target(10, 10, PixelFormat32bppARGB);
  Graphics g(&target);
  g.Clear(Color(0xFFFFFFFF));
  CachedBitmap cached(&content, &g);
  ASSERT_EQ(g.DrawCachedBitmap(&cached, 2, 2), Ok);
  // The 8 x 8 content drawn at (2, 2) covers 2 to 9 both ways, so (5, 5) shows it and (1, 1) keeps
  // the white background.
  EXPECT_PIXEL_NEAR((&target), 5, 5, 0xFF336699, 1);
  EXPECT_PIXEL_NEAR((&target), 1, 1, 0xFFFFFFFF, 0);
}

}  // namespace
