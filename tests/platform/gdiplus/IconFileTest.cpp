// The icon file reader against icon files python3 writes (icon_files.py): each readable case decodes
// to the pixels the script computed (bitmap entries of every depth with their masks, a PNG entry,
// the choice among several entries), and damaged or oversized files are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/classes/IconFile.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs icon_files.py once for the whole suite, into a temporary folder where the script leaves
// icon files and, beside the readable ones, files of expected pixels. The tests then work at two
// levels: DecodeIconFile on bytes in memory, and LoadIconFile, which takes a path and returns a
// Bitmap. The folder path in s_dir is shared state that exists between suite set-up and tear-down,
// so Path() must not be called outside that span. The ranking test builds its entries in memory
// and reads no file.
class IconFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new std::string(twtest::MakeTempSubdir("IconFiles"));
    ASSERT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/platform/gdiplus/icon_files.py", *s_dir}), 0);
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  static std::string Path(const std::string& name) { return *s_dir + "/" + name; }
  static std::string* s_dir;
};
std::string* IconFileTest::s_dir = nullptr;

TEST_F(IconFileTest, DecodesWhatPythonWrote) {
  for (const char* name : {"bmp32_alpha", "bmp32_mask", "bmp24_mask", "bmp8_palette", "bmp4_palette", "bmp1_palette",
                           "png", "two_larger_wins", "thirty_two_bits_win", "broken_best_skipped"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = twtest::ReadFileBytes(Path(std::string(name) + ".ico"));
    const std::vector<uint8_t> expected = twtest::ReadFileBytes(Path(std::string(name) + ".argb"));
    // Checked before the subtraction below, which is unsigned and would wrap to a huge pixel count
    // for a file shorter than its header.
    ASSERT_GE(expected.size(), 8u);
    uint32_t size[2];
    // An .argb file is the width and height as two 32-bit words, then one ARGB word per pixel, row
    // by row: a 2 x 2 icon takes 8 + 16 = 24 bytes, and (24 - 8) / 4 gives 4 pixels.
    std::memcpy(size, expected.data(), 8);
    std::vector<uint32_t> pixels((expected.size() - 8) / 4);
    std::memcpy(pixels.data(), expected.data() + 8, pixels.size() * 4);

    IconPixels decoded;
    ASSERT_TRUE(DecodeIconFile(bytes.data(), bytes.size(), &decoded));
    ASSERT_EQ(decoded.width, static_cast<int>(size[0]));
    ASSERT_EQ(decoded.height, static_cast<int>(size[1]));
    ASSERT_EQ(decoded.argb.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
      ASSERT_EQ(decoded.argb[i], pixels[i]) << "pixel " << i % size[0] << "," << i / size[0] << std::hex << " " << decoded.argb[i];

    // The bitmap made of it holds the same pixels.
    std::unique_ptr<Gdiplus::Bitmap> bitmap = LoadIconFile(Path(std::string(name) + ".ico"));
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->GetWidth(), size[0]);
    ASSERT_EQ(bitmap->GetHeight(), size[1]);
    // Samples a few rows: a height of 32 gives rows 0, 8, 16 and 24. Below a height of 4 the
    // division yields 0, and without std::max the loop would not advance.
    for (uint32_t y = 0; y < size[1]; y += std::max(1u, size[1] / 4))
      for (uint32_t x = 0; x < size[0]; ++x)
        EXPECT_EQ(bitmap->GetPixel(static_cast<int>(x), static_cast<int>(y)).GetValue(), pixels[y * size[0] + x]) << x << "," << y;
  }
}

TEST_F(IconFileTest, RefusesDamagedAndOversizedFiles) {
  for (const char* name : {"truncated", "huge_count", "no_entries", "not_an_icon", "huge_width", "png_bomb", "mask_missing"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = twtest::ReadFileBytes(Path(std::string(name) + ".ico"));
    IconPixels decoded;
    EXPECT_FALSE(DecodeIconFile(bytes.data(), bytes.size(), &decoded));
    EXPECT_EQ(LoadIconFile(Path(std::string(name) + ".ico")), nullptr);
  }
  // Every prefix of a good file is refused or decodes, never read past its end (ASan watches).
  const std::vector<uint8_t> good = twtest::ReadFileBytes(Path("two_larger_wins.ico"));
  for (size_t n = 0; n < good.size(); n += 7) {
    // Copied into a vector of its own length, so that a read past the cut leaves the allocation; a
    // shorter length passed with the whole file's pointer would hide it.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    IconPixels decoded;
    DecodeIconFile(cut.data(), cut.size(), &decoded);
  }
  EXPECT_EQ(LoadIconFile(Path("missing.ico")), nullptr);
  EXPECT_EQ(LoadIconFile(*s_dir), nullptr);  // a folder
  EXPECT_EQ(LoadIconFile(""), nullptr);
}

TEST_F(IconFileTest, PrefersLarger32BitEntries) {
  std::vector<IconFileEntry> entries(4);
  entries[0].width = entries[0].height = 48, entries[0].bitCount = 8;
  entries[1].width = entries[1].height = 16, entries[1].bitCount = 32;
  entries[2].width = entries[2].height = 32, entries[2].bitCount = 32;
  entries[3].width = entries[3].height = 48, entries[3].bitCount = 24;
  // The result holds indices, best first. Both 32-bit entries lead, the 32-pixel one before the
  // 16-pixel one, and even that small one beats 48 pixels at 24 bits; between the two 48-pixel
  // entries the deeper wins.
  EXPECT_EQ(IconEntryPreference(entries), (std::vector<size_t>{2, 1, 3, 0}));
}

}  // namespace
