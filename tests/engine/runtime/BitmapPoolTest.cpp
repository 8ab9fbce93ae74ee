#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "engine/runtime/BitmapPool.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestSupport.h"

using Gdiplus::Bitmap;
using Gdiplus::Color;

namespace {

// A bitmap filled with one colour, with optional single-pixel changes.
Bitmap* MakeBitmap(int w, int h, uint32_t argb, Gdiplus::PixelFormat format = Gdiplus::PixelFormat32bppARGB) {
  auto* b = new Bitmap(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, Color(argb));
  return b;
}

class RunModeScope {
 public:
  explicit RunModeScope(ERunMode mode) : m_previous(RunMode) { SetRunMode(mode); }
  ~RunModeScope() { SetRunMode(m_previous); }

 private:
  ERunMode m_previous;
};

std::vector<uint8_t> SaveSection(CBitmapPool& pool) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    pool.Save(ar);
    ar.Close();
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.Seek(0, CFile::begin);
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

void LoadSection(CBitmapPool& pool, const std::vector<uint8_t>& bytes) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  pool.Load(ar, 161);
}

std::vector<uint8_t> Int32s(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

std::string Oracle(const std::vector<uint8_t>& section) {
  const std::string path = twtest::MakeTempSubdir("pool") + "/section.bin";
  twtest::WriteFileBytes(path, section);
  std::string out;
  EXPECT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/engine/synth/pool_section_oracle.py", path}, &out), 0);
  return out;
}

}  // namespace

TEST(BitmapPool, EqualPicturesShareOneEntryAndOnePixelMakesANewOne) {
  CBitmapPool pool;
  Bitmap* a = MakeBitmap(3, 2, 0xFF336699);
  std::unique_ptr<Bitmap> same(MakeBitmap(3, 2, 0xFF336699));
  CPooledBitmap* first = pool.AddBitmap(a);
  EXPECT_EQ(pool.AddBitmap(same.get()), first);  // the given bitmap stays the caller's
  EXPECT_EQ(first->GetRefCount(), 2);
  EXPECT_EQ(first->GetWorkingBitmap(), a);
  ASSERT_NE(first->GetStoredBitmap(), nullptr);
  EXPECT_EQ(first->GetStoredBitmap()->GetPixelFormat(), Gdiplus::PixelFormat32bppPARGB);

  Bitmap* differs = MakeBitmap(3, 2, 0xFF336699);
  differs->SetPixel(2, 1, Color(0xFF336698));
  CPooledBitmap* second = pool.AddBitmap(differs);
  EXPECT_NE(second, first);
  EXPECT_EQ(pool.GetCount(), 2);
  EXPECT_EQ(pool.AddBitmap(nullptr), nullptr);
}

TEST(BitmapPool, PixelsCompareAsTheyLookOnWhite) {
  struct Case {
    const char* name;
    Bitmap* a;
    Bitmap* b;
    bool same;
  };
  Bitmap* clearRed = MakeBitmap(2, 2, 0x00FF0000);
  Bitmap* clearBlue = MakeBitmap(2, 2, 0x000000FF);
  Case cases[] = {
      {"transparent pixels of different colours", clearRed, clearBlue, true},
      {"transparent and opaque white", MakeBitmap(2, 2, 0x00123456), MakeBitmap(2, 2, 0xFFFFFFFF), true},
      {"24-bit and 32-bit of one look", MakeBitmap(2, 2, 0xFF204080, Gdiplus::PixelFormat24bppRGB),
       MakeBitmap(2, 2, 0xFF204080), true},
      {"different sizes", MakeBitmap(2, 2, 0xFF000000), MakeBitmap(2, 3, 0xFF000000), false},
      {"half transparent differs from opaque", MakeBitmap(2, 2, 0x80000000), MakeBitmap(2, 2, 0xFF000000), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BitmapsHaveSamePixels(c.a, c.b), c.same) << c.name;
    delete c.a;
    delete c.b;
  }
}

TEST(BitmapPool, PositionsAndLookUps) {
  CBitmapPool pool;
  CPooledBitmap* a = pool.AddBitmap(MakeBitmap(2, 2, 0xFF010203));
  CPooledBitmap* b = pool.AddBitmap(MakeBitmap(2, 2, 0xFF040506));
  EXPECT_EQ(pool.IndexOf(a), 0);
  EXPECT_EQ(pool.IndexOf(b), 1);
  CPooledBitmap foreign(static_cast<Bitmap*>(nullptr));
  EXPECT_EQ(pool.IndexOf(&foreign), -1);  // not 0, which is a real position
  EXPECT_EQ(pool.GetAt(-1), nullptr);
  EXPECT_EQ(pool.GetAt(2), nullptr);
  EXPECT_EQ(pool.GetAt(1), b);
  EXPECT_EQ(b->GetRefCount(), 2);
  EXPECT_EQ(pool.GetBitmapAt(0), a->GetWorkingBitmap());
  EXPECT_EQ(pool.GetBitmapAt(5), nullptr);
  std::unique_ptr<Bitmap> lookAlike(MakeBitmap(2, 2, 0xFF040506));
  std::unique_ptr<Bitmap> other(MakeBitmap(2, 2, 0xFF000000));
  EXPECT_EQ(pool.IndexOfBitmap(lookAlike.get()), 1);
  EXPECT_EQ(pool.IndexOfBitmap(other.get()), -1);
  EXPECT_EQ(b->GetRefCount(), 2);  // look-ups take no reference

  auto* duplicate = new CPooledBitmap(MakeBitmap(2, 2, 0xFF010203));
  EXPECT_EQ(pool.AddUnique(duplicate), a);  // the duplicate entry is deleted
  EXPECT_EQ(a->GetRefCount(), 2);
  EXPECT_EQ(pool.AddFromFile("/nonexistent/picture.png"), nullptr);
  EXPECT_EQ(pool.AddFromFile(twtest::TempDir().c_str()), nullptr);
  EXPECT_EQ(pool.GetCount(), 2);
}

TEST(BitmapPool, ReleaseKeepsEntriesInTheEditorAndFreesThemInThePlugin) {
  {
    RunModeScope editor(ERunMode::Editor);
    CBitmapPool pool;
    CPooledBitmap* a = pool.AddBitmap(MakeBitmap(2, 2, 0xFF111111));
    CPooledBitmap* b = pool.AddBitmap(MakeBitmap(2, 2, 0xFF222222));
    EXPECT_TRUE(pool.Release(a));
    EXPECT_EQ(pool.IndexOf(a), 0);  // undo puts the component back at the same position
    EXPECT_EQ(pool.GetAt(0), a);
    EXPECT_EQ(pool.IndexOf(b), 1);
    CPooledBitmap foreign(static_cast<Bitmap*>(nullptr));
    EXPECT_FALSE(pool.Release(&foreign));
  }
  {
    RunModeScope plugin(ERunMode::Vst2Plugin);
    CBitmapPool pool;
    CPooledBitmap* a = pool.AddBitmap(MakeBitmap(2, 2, 0xFF111111));
    pool.GetAt(0);
    EXPECT_FALSE(pool.Release(a));  // one reference left
    EXPECT_TRUE(pool.Release(a));
    EXPECT_EQ(pool.GetCount(), 0);
  }
}

TEST(BitmapPool, SaveWritesReferencedEntriesAndEndSaveRestoresPositions) {
  RunModeScope editor(ERunMode::Editor);
  CBitmapPool pool;
  CPooledBitmap* a = pool.AddBitmap(MakeBitmap(3, 1, 0xFFAA0000));
  pool.GetAt(0);  // A: count 2
  CPooledBitmap* b = pool.AddBitmap(MakeBitmap(2, 2, 0xFF00AA00));
  pool.Release(b);  // B: count 0
  CPooledBitmap* c = pool.AddBitmap(MakeBitmap(1, 4, 0xFF0000AA));  // C: count 1
  pool.BeginSave();
  std::vector<uint8_t> section = SaveSection(pool);
  EXPECT_EQ(pool.IndexOf(c), 1);  // holders of C write position 1 during the save
  pool.EndSave();
  EXPECT_EQ(pool.IndexOf(a), 0);
  EXPECT_EQ(pool.IndexOf(b), 1);
  EXPECT_EQ(pool.IndexOf(c), 2);
  EXPECT_EQ(Oracle(section), "count 2\n3x1\n1x4\nrest 0\n");
}

TEST(BitmapPool, RoundTripKeepsPositionsWhenABitmapIsMissing) {
  RunModeScope plugin(ERunMode::Vst2Plugin);
  std::vector<uint8_t> section;
  {
    CBitmapPool pool;
    pool.AddBitmap(MakeBitmap(2, 1, 0xFFFF8000));
    // An entry whose file did not decode: referenced, but without bitmap.
    pool.AddUnique(new CPooledBitmap(static_cast<Bitmap*>(nullptr)));
    pool.AddBitmap(MakeBitmap(1, 2, 0x80008000));
    pool.BeginSave();
    section = SaveSection(pool);
    pool.EndSave();
  }
  EXPECT_EQ(Oracle(section), "count 3\n2x1\nempty\n1x2\nrest 0\n");

  CBitmapPool loaded;
  LoadSection(loaded, section);
  ASSERT_EQ(loaded.GetCount(), 3);
  EXPECT_EQ(loaded.GetBitmapAt(1), nullptr);  // placeholder keeps position 2 where holders stored it
  // The plug-in's tree load claims entries 0 and 2 (twice), then purges the rest.
  CPooledBitmap* first = loaded.GetAt(0);
  CPooledBitmap* third = loaded.GetAt(2);
  loaded.GetAt(2);
  loaded.PurgeUnused(true);
  EXPECT_EQ(loaded.GetCount(), 2);
  EXPECT_EQ(third->GetRefCount(), 2);
  std::unique_ptr<Bitmap> orange(MakeBitmap(2, 1, 0xFFFF8000));
  std::unique_ptr<Bitmap> halfGreen(MakeBitmap(1, 2, 0x80008000));
  EXPECT_TRUE(BitmapsHaveSamePixels(first->GetWorkingBitmap(), orange.get()));
  EXPECT_TRUE(BitmapsHaveSamePixels(third->GetWorkingBitmap(), halfGreen.get()));
  EXPECT_EQ(third->GetWorkingBitmap()->GetPixelFormat(), Gdiplus::PixelFormat32bppPARGB);
}

TEST(BitmapPool, LoadChecksCountsAndLengthsAgainstTheBytesLeft) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool throws;
    int entries;
  };
  const Case cases[] = {
      {"count 0", Int32s({0}), false, 0},
      {"negative count", Int32s({-5}), false, 0},
      {"count beyond the data", Int32s({1000000, 0}), true, 0},
      {"length beyond the data", Int32s({1, 0x7FFFFFF0, 0}), true, 0},
      {"negative length", Int32s({1, -2}), true, 0},
      {"empty items only", Int32s({2, 0, 0}), false, 2},
  };
  for (const Case& c : cases) {
    CBitmapPool pool;
    bool threw = false;
    try {
      LoadSection(pool, c.bytes);
    } catch (const CTextException&) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws) << c.name;
    if (!c.throws) {
      EXPECT_EQ(pool.GetCount(), c.entries) << c.name;
    }
  }
  // Bytes that are no PNG load as an entry without bitmap.
  std::vector<uint8_t> junk = Int32s({1, 4});
  junk.insert(junk.end(), {1, 2, 3, 4});
  CBitmapPool pool;
  LoadSection(pool, junk);
  ASSERT_EQ(pool.GetCount(), 1);
  EXPECT_EQ(pool.GetBitmapAt(0), nullptr);
}

namespace {

// A JPEG of the bitmap with an EXIF block carrying the orientation value.
std::vector<uint8_t> JpegWithOrientation(Bitmap& bitmap, uint16_t orientation) {
  Gdiplus::CLSID jpeg;
  EXPECT_GE(Gdiplus::FindImageEncoder("image/jpeg", &jpeg), 0);
  std::vector<uint8_t> bytes = bitmap.SaveToMemory(&jpeg);
  EXPECT_GE(bytes.size(), 2u);
  // APP1 "Exif": little-endian TIFF header, one IFD with one SHORT entry (tag 0x0112).
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                               static_cast<uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  const size_t length = app1.size() + 2;
  std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  out.insert(out.end(), app1.begin(), app1.end());
  out.insert(out.end(), bytes.begin() + 2, bytes.end());
  return out;
}

}  // namespace

TEST(BitmapPool, TurnedPhotoIsUprightInThePool) {
  std::unique_ptr<Bitmap> wide(MakeBitmap(8, 4, 0xFF808080));
  for (int y = 0; y < 4; ++y) wide->SetPixel(0, y, Color(0xFF000000));  // dark left edge
  const std::string dir = twtest::MakeTempSubdir("exif");
  twtest::WriteFileBytes(dir + "/turned.jpg", JpegWithOrientation(*wide, 6));
  twtest::WriteFileBytes(dir + "/upright.jpg", JpegWithOrientation(*wide, 1));
  CBitmapPool pool;
  CPooledBitmap* turned = pool.AddFromFile((dir + "/turned.jpg").c_str());
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->GetWidth(), 4);
  EXPECT_EQ(turned->GetHeight(), 8);
  EXPECT_EQ(turned->GetWorkingBitmap()->GetWidth(), 4u);
  // Turned clockwise: the dark left edge is now the top row.
  EXPECT_LT(turned->GetWorkingBitmap()->GetPixel(2, 0).GetR(), 0x40);
  EXPECT_GT(turned->GetWorkingBitmap()->GetPixel(2, 7).GetR(), 0x60);
  CPooledBitmap* upright = pool.AddFromFile((dir + "/upright.jpg").c_str());
  ASSERT_NE(upright, nullptr);
  EXPECT_EQ(upright->GetWidth(), 8);
  EXPECT_EQ(upright->GetName(), CString((dir + "/upright.jpg").c_str()));
}

namespace {

// A pool section of the given pictures, one item each.
std::vector<uint8_t> SectionOf(const std::vector<std::vector<uint8_t>>& pictures) {
  std::vector<uint8_t> section = Int32s({static_cast<int32_t>(pictures.size())});
  for (const std::vector<uint8_t>& p : pictures) {
    const std::vector<uint8_t> length = Int32s({static_cast<int32_t>(p.size())});
    section.insert(section.end(), length.begin(), length.end());
    section.insert(section.end(), p.begin(), p.end());
  }
  return section;
}

std::vector<uint8_t> Encoded(Bitmap& bitmap, const char* mime) {
  Gdiplus::CLSID clsid;
  EXPECT_GE(Gdiplus::FindImageEncoder(mime, &clsid), 0) << mime;
  return bitmap.SaveToMemory(&clsid);
}

bool DrawingLibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/libgdiplus") != std::string::npos) return true;
  return false;
}

void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
}

}  // namespace

// A schematic's pictures stay as stored until first asked for: loading the pool, claiming and
// purging entries and reading their sizes start no drawing library; the first bitmap request
// decodes the picture (the fixture is written by the standard library of python, see its script).
TW_CHILD_TEST(BitmapPoolChild, LoadedPicturesDecodeOnFirstRequest) {
  RunModeScope plugin(ERunMode::Vst2Plugin);
  const std::vector<uint8_t> quad = twtest::ReadFileBytes(twtest::FixturePath("images/quad.png"));
  const std::vector<uint8_t> bmp = twtest::ReadFileBytes(twtest::FixturePath("images/quad.bmp"));
  CBitmapPool pool;
  LoadSection(pool, SectionOf({quad, {1, 2, 3}, bmp}));
  CPooledBitmap* png = pool.GetAt(0);
  CPooledBitmap* other = pool.GetAt(2);
  pool.PurgeUnused(true);
  ASSERT_EQ(pool.GetCount(), 2);
  EXPECT_EQ(png->GetWidth(), 4);
  EXPECT_EQ(png->GetHeight(), 2);
  EXPECT_EQ(other->GetWidth(), 4);
  EXPECT_EQ(other->GetHeight(), 2);
  EXPECT_FALSE(DrawingLibraryMapped());

  Bitmap* working = pool.GetBitmapAt(0);
  ASSERT_NE(working, nullptr);
  EXPECT_TRUE(DrawingLibraryMapped());
  EXPECT_EQ(working->GetPixelFormat(), Gdiplus::PixelFormat32bppPARGB);
  EXPECT_EQ(working->GetPixel(0, 0).GetValue(), 0xFFFF0000u);
  EXPECT_EQ(working->GetPixel(2, 1).GetValue(), 0xFFFFFF00u);
  EXPECT_EQ(working->GetPixel(3, 1).GetA(), 128);
  EXPECT_EQ(other->GetWorkingBitmap()->GetPixel(1, 1).GetValue(), 0xFF808080u);
  EXPECT_EQ(png->GetStoredBitmap()->GetWidth(), 4u);
}

TEST(BitmapPool, LoadedPicturesDecodeOnFirstRequest) {
  twtest::RunChildTest("BitmapPoolChild", "LoadedPicturesDecodeOnFirstRequest");
}

// The size a stored picture's header states is the size the decoder gives it, in every format the
// encoders write and in the fixtures written without them.
TEST(BitmapPool, HeaderSizesAreTheDecodedSizes) {
  std::unique_ptr<Bitmap> picture(MakeBitmap(5, 3, 0xFF3060C0));
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    int width, height;
  };
  const std::vector<Case> cases = {
      {"png", Encoded(*picture, "image/png"), 5, 3},
      {"bmp", Encoded(*picture, "image/bmp"), 5, 3},
      {"gif", Encoded(*picture, "image/gif"), 5, 3},
      {"jpeg", Encoded(*picture, "image/jpeg"), 5, 3},
      {"tiff", Encoded(*picture, "image/tiff"), 5, 3},
      {"quad.png", twtest::ReadFileBytes(twtest::FixturePath("images/quad.png")), 4, 2},
      {"quad.bmp", twtest::ReadFileBytes(twtest::FixturePath("images/quad.bmp")), 4, 2},
      // A GIF's 2 x 2 image at (1, 1) of its 5 x 3 screen: the picture is the screen.
      {"gif frame inside its screen",
       {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x05, 0x00, 0x03, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
        0x2C, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04, 0x04, 0x41, 0x10, 0x05, 0x00, 0x3B},
       5, 3},
  };
  for (const Case& c : cases) {
    CPooledBitmap entry(c.bytes);
    EXPECT_EQ(entry.GetWidth(), c.width) << c.name;
    EXPECT_EQ(entry.GetHeight(), c.height) << c.name;
    Bitmap* working = entry.GetWorkingBitmap();
    ASSERT_NE(working, nullptr) << c.name;
    EXPECT_EQ(working->GetWidth(), static_cast<unsigned>(c.width)) << c.name;
    EXPECT_EQ(working->GetHeight(), static_cast<unsigned>(c.height)) << c.name;
    EXPECT_EQ(entry.GetWidth(), c.width) << c.name;
  }
}

// Headers cut short, lying or claiming too much: the size is what the header can vouch for (else
// the decoder is asked), never a read past the bytes; a picture that does not decode ends as an
// entry without bitmaps, 0 x 0, as it did when pictures were decoded at load.
TEST(BitmapPool, BadPictureHeadersGiveNoPicture) {
  std::unique_ptr<Bitmap> picture(MakeBitmap(5, 3, 0xFF3060C0));
  const std::vector<uint8_t> png = Encoded(*picture, "image/png");
  const std::vector<uint8_t> jpeg = Encoded(*picture, "image/jpeg");
  std::vector<uint8_t> lying(png.begin(), png.begin() + 33);  // signature and IHDR only
  lying.insert(lying.end(), 40, 0xA5);
  std::vector<uint8_t> huge = lying;
  PutBe32(huge, 16, 100000);
  PutBe32(huge, 20, 100000);
  std::vector<uint8_t> zero = lying;
  PutBe32(zero, 16, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int headerWidth, headerHeight;  // before any decoding
  };
  const Case cases[] = {
      {"png cut in its header", std::vector<uint8_t>(png.begin(), png.begin() + 20), 0, 0},
      {"png cut after its header", std::vector<uint8_t>(png.begin(), png.begin() + 40), 5, 3},
      {"png header over garbage", lying, 5, 3},
      {"png claiming 100000 x 100000", huge, 0, 0},
      {"png claiming width 0", zero, 0, 0},
      {"jpeg without its frame", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 24), 0, 0},
      {"jpeg segment longer than the bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xF0, 0, 0}, 0, 0},
      {"bmp signature alone", {'B', 'M', 0, 0}, 0, 0},
      {"gif screen only", {'G', 'I', 'F', '8', '9', 'a', 5, 0, 3, 0, 0, 0, 0, 0x3B}, 5, 3},
      {"no picture", {'h', 'e', 'l', 'l', 'o'}, 0, 0},
  };
  for (const Case& c : cases) {
    // Copies of exactly the case's bytes, so that a read past them is an address error.
    CPooledBitmap sized(std::vector<uint8_t>(c.bytes));
    EXPECT_EQ(sized.GetWidth(), c.headerWidth) << c.name;
    EXPECT_EQ(sized.GetHeight(), c.headerHeight) << c.name;
    CPooledBitmap drawn(std::vector<uint8_t>(c.bytes));
    EXPECT_EQ(drawn.GetWorkingBitmap(), nullptr) << c.name;
    EXPECT_EQ(drawn.GetStoredBitmap(), nullptr) << c.name;
    EXPECT_EQ(drawn.GetWidth(), 0) << c.name;
    EXPECT_EQ(drawn.GetHeight(), 0) << c.name;
    EXPECT_TRUE(drawn.EncodePng().empty()) << c.name;
  }
}

// A pool read back and saved again writes the same bytes whether or not its pictures were ever
// drawn, and the same as a section written from the drawn bitmaps.
TEST(BitmapPool, SavingUndrawnPicturesWritesWhatDrawnOnesWrite) {
  std::unique_ptr<Bitmap> picture(MakeBitmap(5, 3, 0x80FF8000));
  const std::vector<uint8_t> section = SectionOf({twtest::ReadFileBytes(twtest::FixturePath("images/quad.png")),
                                                  Encoded(*picture, "image/jpeg"), {9, 9, 9}, Encoded(*picture, "image/png")});
  auto resave = [&](bool draw) {
    CBitmapPool pool;
    LoadSection(pool, section);
    for (int i = 0; i < pool.GetCount(); ++i) {
      CPooledBitmap* e = pool.GetAt(i);
      if (draw) e->GetWorkingBitmap();
    }
    pool.BeginSave();
    std::vector<uint8_t> bytes = SaveSection(pool);
    pool.EndSave();
    return bytes;
  };
  const std::vector<uint8_t> undrawn = resave(false);
  EXPECT_EQ(undrawn, resave(true));
  EXPECT_EQ(Oracle(undrawn), "count 4\n4x2\n5x3\nempty\n5x3\nrest 0\n");
}
