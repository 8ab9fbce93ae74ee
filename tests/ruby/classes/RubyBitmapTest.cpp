// The script classes Bitmap and BitmapData in the embedded interpreter: sizes in grid units, locks
// and their pixel bytes (checked against the fixture's own pattern), Marshal texts as PNG hex
// (decoded by python3) and as references into the running component's bitmap pool, pictures from
// files of any name, and the copy a Bitmap on an input becomes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/BitmapPool.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/classes/RubyBitmap.h"
#include "ruby/host/RubyValues.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/TestSupport.h"

namespace rubybitmaptest {

using rubytest::EvalInspect;

struct Case {
  const char* code;
  const char* inspect;
};

// The pixel (x, y) of tests/fixtures/ruby/bitmap_40x24.png as ARGB (see make_bitmaps.py there).
uint32_t PatternPixel(int x, int y) {
  const uint32_t a = (x == 39 && y == 23) ? 0x80 : 0xFF;
  return a << 24 | uint32_t(x * 6) << 16 | uint32_t(y * 10) << 8 | uint32_t((x + y) * 3);
}

std::string FixturePicture() { return twtest::FixturePath("ruby/bitmap_40x24.png"); }

// Ruby code that opens the fixture picture as b (and its path as f) before code.
std::string WithPicture(const std::string& code) {
  return "f = '" + FixturePicture() + "'; b = Bitmap.new(f); " + code;
}

void ExpectCases(const std::vector<Case>& cases, CInst* target = nullptr) {
  for (const Case& c : cases) EXPECT_EQ(EvalInspect(WithPicture(c.code), target), c.inspect) << c.code;
}

// Upper-case hexadecimal digits of value, digits long.
std::string HexText(uint32_t value, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = "0123456789ABCDEF"[value & 15];
  return text;
}

// The error class of an inspect text ("!TypeError: ..." -> "!TypeError").
std::string ErrorClass(const std::string& inspect) { return inspect.substr(0, inspect.find(':')); }

// The bytes of pixel (x, y) in a 32-bit ARGB lock (B, G, R, A in memory) as an inspect text.
std::string LockedBytes(int x, int y) {
  const uint32_t p = PatternPixel(x, y);
  std::ostringstream text;
  text << (p & 0xFF) << ", " << (p >> 8 & 0xFF) << ", " << (p >> 16 & 0xFF) << ", " << (p >> 24);
  return text.str();
}

class RubyBitmap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }
};

TEST_F(RubyBitmap, SizesInGridUnits) {
  ExpectCases({
      {"[b.width, b.height, b.width(16), b.height(16), b.width(0)]", "[5.0, 3.0, 2.5, 1.5, 40.0]"},
      {"[b.width(2.5), b.width(-8), b.width('x'), b.width(nil), b.width(Float::NAN)]", "[16.0, 40.0, 40.0, 40.0, 40.0]"},
      {"[b.widthPixels, b.heightPixels]", "[40, 24]"},
      // A file that does not load gives a Bitmap without an image.
      {"m = Bitmap.new(f + '.missing'); [m.width, m.height(16), m.widthPixels, m._dump(0), m.lock.bpp, m.lock.toArray]",
       "[0.0, 0.0, 0, \"\", 0, nil]"},
  });
  EXPECT_EQ(ErrorClass(EvalInspect("Bitmap.new(5)")), "!TypeError");
  EXPECT_EQ(ErrorClass(EvalInspect("Bitmap.new")), "!ArgumentError");
  EXPECT_EQ(ErrorClass(EvalInspect("BitmapData.new")), "!TypeError");
}

TEST_F(RubyBitmap, LockReadsThePixelsInTheBitmapsOwnFormat) {
  ExpectCases({
      {"d = b.lock; [d.width, d.height, d.bpp, d.toArray.size, d.pixels > 0]", "[40, 24, 4, 3840, true]"},
  });
  const std::string expected =
      "[" + LockedBytes(0, 0) + ", " + LockedBytes(1, 0) + ", " + LockedBytes(5, 7) + ", " + LockedBytes(39, 23) + "]";
  EXPECT_EQ(EvalInspect(WithPicture("a = b.lock.toArray; a[0, 8] + a[(7 * 40 + 5) * 4, 4] + a[(23 * 40 + 39) * 4, 4]")),
            expected);
}

TEST_F(RubyBitmap, LocksAndUnlocks) {
  ExpectCases({
      // While locked, a second lock fails: a record of zeros.
      {"d = b.lock; e = b.lock; [e.width, e.height, e.bpp, e.pixels, e.toArray]", "[0, 0, 0, 0, nil]"},
      // After unlock the lock's memory is gone: toArray answers nil, fromArray writes nothing.
      {"d = b.lock; b.unlock(d); d.fromArray([9, 9, 9, 9]); e = b.lock; [d.toArray, d.width, e.toArray[0, 4]]",
       ("[nil, 40, [" + LockedBytes(0, 0) + "]]").c_str()},
      {"d = b.lock; b.unlock(d); b.unlock(d); b.lock.width", "40"},
      // Another bitmap's unlock leaves this lock alone.
      {"c = Bitmap.new(f); d = b.lock; c.unlock(d); [d.toArray.size, c.lock.width]", "[3840, 40]"},
      // A BitmapData keeps its bitmap alive; bitmaps freed while locked go cleanly.
      {"d = Bitmap.new(f).lock; GC.start; d.toArray.size", "3840"},
      {"20.times { Bitmap.new(f).lock }; GC.start; :ok", ":ok"},
  });
  EXPECT_EQ(ErrorClass(EvalInspect(WithPicture("b.unlock(Color.new)"))), "!TypeError");
  EXPECT_EQ(ErrorClass(EvalInspect(WithPicture("b.unlock(b)"))), "!TypeError");
}

TEST_F(RubyBitmap, FromArrayWritesLowBytes) {
  const std::string pixel0 = LockedBytes(0, 0);
  ExpectCases({
      {"d = b.lock; d.fromArray([256, 257, 1.9, -1, 2**70 + 3]); d.toArray[0, 5]", "[0, 1, 1, 255, 3]"},
      // Elements before a bad one are written, the rest not.
      {"d = b.lock; r = (d.fromArray([7, 8, 'x', 9]) rescue $!.class); [r, d.toArray[0, 4]]", "[TypeError, [7, 8, 0, 255]]"},
      {"d = b.lock; r = (d.fromArray([nil]) rescue $!.class); r", "TypeError"},
      {"d = b.lock; [d.fromArray('x'), d.fromArray(nil), d.toArray[0, 4]]", ("[nil, nil, [" + pixel0 + "]]").c_str()},
      // Never beyond Stride x Height.
      {"d = b.lock; d.fromArray([5] * 5000); a = d.toArray; [a.size, a.last]", "[3840, 5]"},
      // A conversion that unlocks the bitmap ends the writing.
      {"d = b.lock; o = Object.new; o.define_singleton_method(:to_int) { b.unlock(d); 5 }; [d.fromArray([1, o, 2]), d.toArray]",
       "[nil, nil]"},
  });
}

TEST_F(RubyBitmap, DumpIsPngHexThatPythonDecodes) {
  const std::string text = twtest::TempDir() + "/bitmap_dump.txt";
  ASSERT_EQ(EvalInspect(WithPicture("File.binwrite('" + text + "', b._dump(0)) > 0")), "true");
  std::string out;
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::FixturePath("ruby/dump_pixels.py"), text}, &out, true), 0) << out;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);
  ASSERT_EQ(line, "40x24");
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) {
      ASSERT_TRUE(std::getline(lines, line));
      ASSERT_EQ(line, HexText(PatternPixel(x, y), 8)) << "pixel " << x << "," << y;
    }
  }
  ExpectCases({
      {"c = Bitmap._load(b._dump(0)); d = c.lock; [c.widthPixels, d.bpp, d.toArray == b.lock.toArray]", "[40, 4, true]"},
      {"c = Marshal.load(Marshal.dump([b, 1])).first; c.lock.toArray == b.lock.toArray", "true"},
      {"b._dump(0).encoding", "#<Encoding:Windows-1252>"},
      // A locked bitmap is written with its pixels too.
      {"d = b.lock; t = b._dump(0); c = Bitmap._load(t).lock.toArray; b.unlock(d); c == b.lock.toArray", "true"},
  });
}

TEST_F(RubyBitmap, LoadOfDamagedOrOversizedTextGivesNoImage) {
  const std::vector<uint8_t> huge = twtest::ReadFileBytes(twtest::FixturePath("ruby/huge_header.png"));
  std::string hex;
  for (uint8_t b : huge) hex += HexText(b, 2);  // upper case reads as well
  ExpectCases({
      {"[Bitmap._load(''), Bitmap._load('zz').widthPixels, Bitmap._load('zz')._dump(0)]", "[nil, 0, \"\"]"},
      {("Bitmap._load('" + hex + "').widthPixels").c_str(), "0"},
      {"t = b._dump(0); t[40, 2] = 'qq'; Bitmap._load(t).class", "Bitmap"},
  });
  EXPECT_EQ(ErrorClass(EvalInspect("Bitmap._load(5)")), "!TypeError");
}

class RubyBitmapPool : public RubyBitmap {
 protected:
  void SetUp() override {
    CBitmapPool& pool = fixture.engine->GetBitmapPool();
    // Thirteen entries of 2 x 1 pixels, each its own colour.
    for (int i = 0; i < 13; ++i) {
      auto* bitmap = new Gdiplus::Bitmap(2, 1, Gdiplus::PixelFormat32bppARGB);
      bitmap->SetPixel(0, 0, Gdiplus::Color(255, static_cast<Gdiplus::BYTE>(i * 10), 0, 0));
      bitmap->SetPixel(1, 0, Gdiplus::Color(255, 0, static_cast<Gdiplus::BYTE>(i * 10), 0));
      pool.AddBitmap(bitmap);
    }
    ASSERT_EQ(pool.GetCount(), 13);
  }
  void TearDown() override { SetBitmapPoolRefsAllowed(true); }
  rubytest::CRubyEngineFixture fixture;
};

TEST_F(RubyBitmapPool, ReferencesBothWays) {
  CInst* component = fixture.target;
  ExpectCases({
      {"Bitmap._load('003')._dump(0)", "\"003\""},
      {"Bitmap._load('0012 ')._dump(0)", "\"0012 \""},
      {"c = Bitmap._load('0012 '); [c.widthPixels, c.lock.toArray[0, 8]]", "[2, [0, 0, 120, 255, 0, 120, 0, 255]]"},
      {"[Bitmap._load('0013 '), Bitmap._load('00-12'), Bitmap._load('')]", "[nil, nil, nil]"},
      // A picture that is in no entry is written whole.
      {"b._dump(0)[0, 8]", "\"89504e47\""},
      {"$entry3 = Bitmap._load('003'); :kept", ":kept"},
  },
               component);
  // Without a component of an engine, or with references switched off, the picture is written.
  EXPECT_EQ(EvalInspect("$entry3._dump(0)[0, 8]"), "\"89504e47\"");
  SetBitmapPoolRefsAllowed(false);
  EXPECT_EQ(EvalInspect("t = $entry3._dump(0); [t.size.even?, t[0, 8]]", component), "[true, \"89504e47\"]");
  SetBitmapPoolRefsAllowed(true);

  // A loaded reference is a copy of the entry in its pixel format, not the entry itself.
  CBitmapPool& pool = fixture.engine->GetBitmapPool();
  Gdiplus::Bitmap* loaded = nullptr;
  Gdiplus::PixelFormat format = 0;
  rubytest::RunOnRuby(
      [&] {
        int state = 0;
        VALUE value = EvalCode("Bitmap._load('007')", &state);
        loaded = RubyBitmapNative(value);
        if (loaded) format = loaded->GetPixelFormat();
      },
      component);
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded, pool.GetBitmapAt(7));
  EXPECT_EQ(format, pool.GetBitmapAt(7)->GetPixelFormat());
}

TEST_F(RubyBitmap, InputBitmapReachesTheScriptAsACopy) {
  // Four pixels of three bytes: rows without padding.
  Gdiplus::Bitmap source(4, 2, Gdiplus::PixelFormat24bppRGB);
  source.SetPixel(2, 1, Gdiplus::Color(255, 10, 20, 30));
  SRubyValueRecord record = SRubyValueRecord::Pointer(CT_Bitmap, &source);
  Gdiplus::Bitmap* copy = nullptr;
  Gdiplus::PixelFormat format = 0;
  uint32_t before = 0, after = 0;
  bool nilForNull = false;
  rubytest::RunOnRuby([&] {
    VALUE value = ToRubyValue(record);
    rb_gv_set("$input", value);
    copy = RubyBitmapNative(value);
    if (!copy) return;
    format = copy->GetPixelFormat();
    before = copy->GetPixel(2, 1).GetValue();
    source.SetPixel(2, 1, Gdiplus::Color(255, 1, 2, 3));
    after = copy->GetPixel(2, 1).GetValue();
    nilForNull = NIL_P(RubyBitmapFromNative(nullptr));
  });
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &source);
  EXPECT_EQ(format, Gdiplus::PixelFormat24bppRGB);
  EXPECT_EQ(before, 0xFF0A141Eu);
  EXPECT_EQ(after, 0xFF0A141Eu);
  EXPECT_TRUE(nilForNull);
  EXPECT_EQ(EvalInspect("d = $input.lock; [d.bpp, $input.widthPixels]"), "[3, 4]");
  // Only a Bitmap's own record counts.
  bool others = true;
  rubytest::RunOnRuby([&] {
    int state = 0;
    others = RubyBitmapNative(EvalCode("Color.new", &state)) == nullptr &&
             RubyBitmapNative(EvalCode("Class.new(Bitmap).new('x')", &state)) == nullptr &&
             RubyBitmapNative(Qnil) == nullptr;
  });
  EXPECT_TRUE(others);
}

TEST_F(RubyBitmap, FileNamesOfAnyLengthInWindows1252) {
  const std::string dir = twtest::MakeTempSubdir("bitmap_names");
  const std::vector<uint8_t> picture = twtest::ReadFileBytes(FixturePicture());
  // Beyond 254 characters.
  const std::string deep = dir + "/" + std::string(200, 'a');
  ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  const std::string longName = deep + "/" + std::string(120, 'b') + ".png";
  ASSERT_GT(longName.size(), 254u);
  twtest::WriteFileBytes(longName, picture);
  // An a-umlaut: one byte in the script's text, two in the file system's.
  twtest::WriteFileBytes(dir + "/bild_\xC3\xA4.png", picture);
  twtest::WriteFileBytes(dir + "/garbage.png", {'h', 'e', 'l', 'l', 'o'});
  twtest::WriteFileBytes(dir + "/huge.png", twtest::ReadFileBytes(twtest::FixturePath("ruby/huge_header.png")));
  ASSERT_EQ(::mkfifo((dir + "/pipe.png").c_str(), 0600), 0);

  const struct { std::string name; const char* widthPixels; } cases[] = {
      {longName, "40"},
      {dir + "/bild_\\xE4.png", "40"},
      {dir + "\\\\bild_\\xE4.png", "40"},           // Windows separators split too
      {FixturePicture() + "\\0.missing", "0"},       // no cut at a NUL
      {dir + "/garbage.png", "0"},
      {dir + "/huge.png", "0"},                      // refused before decoding
      {dir + "/pipe.png", "0"},                      // not opened (it would block)
      {dir, "0"},
      {"", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EvalInspect("Bitmap.new(\"" + c.name + "\").widthPixels"), c.widthPixels) << c.name;
  }
}

}  // namespace rubybitmaptest
