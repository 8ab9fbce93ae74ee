#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/runtime/BitmapPool.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/gdiplus/Image.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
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
