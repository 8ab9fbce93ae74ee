// The script classes Font, StringFormat and LineFormat in the embedded interpreter: their words,
// conversions and dumps as tables of scripts, the native objects behind them, Marshal texts read
// and written by the system ruby, and a LineFormat that outlives the lines it was made for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "ruby/classes/RubyColor.h"
#include "ruby/classes/RubyFontClasses.h"
#include "ruby/host/RubyValues.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"

namespace rubytextclasses {

using rubytest::EvalInspect;
using rubytest::RunOnRuby;

using rubytest::Case;
using rubytest::ExpectCases;

using rubytest::WithValue;

// Scripts run in the embedded interpreter and the inspect text of their value is compared with a
// table, where a leading "!" marks a raised error. Where the text cannot show enough, WithValue or
// RunOnRuby gives a test the Ruby object, and the Gdiplus object behind it is examined in C++.
// Both fixtures share one interpreter, so globals and classes that a script defines stay for later
// tests until something resets them. RubyLineFormat adds lines owned by the test and a $lf object
// bound to them, which has to be detached before those lines go away.
class RubyTextClasses : public ::testing::Test {
 protected:
  // Googletest calls this once per suite, and RubyLineFormat inherits it as a suite of its own, so
  // one process can come here twice. Both calls therefore have to bear being repeated.
  static void SetUpTestSuite() {
    twtest::UseTestFonts();
    rubytest::StartRuby();
  }
};

// A dump reads name:size:style, with six decimals in the size. The style is a sum of bits: bold 1,
// italic 2, underline 4, strikeout 8, so 'Bold and Italic' gives 3 and 'UNDERLINE, strikeout'
// gives 12. The '5bold' row expects 5, which already contains the bold bit, so it does not show
// whether the word after the digit counts.
TEST_F(RubyTextClasses, FontNamesSizesAndStyleWords) {
  // In the byte row, 233 is the single Windows-1252 byte of the accented letter. The other eleven
  // bytes spell ":8.000000:0", so the name was neither converted to UTF-8 nor dropped.
  ExpectCases({
      {"Font.new('', 12, 'Bold and Italic')._dump(0)", "\"Arial Black:12.000000:3\""},
      {"Font.new(nil, 12, 0)._dump(0)", "\"Arial Black:12.000000:0\""},
      {"Font.new('Arial', 10.5, 2)._dump(0)", "\"Arial:10.500000:2\""},
      {"Font.new('Arial', 10, '5bold')._dump(0)", "\"Arial:10.000000:5\""},
      {"Font.new('Arial', 10, 'UNDERLINE, strikeout')._dump(0)", "\"Arial:10.000000:12\""},
      {"Font.new('Arial', 10, :italic)._dump(0)", "\"Arial:10.000000:2\""},
      {"Font.new('Arial', 10, nil)._dump(0)", "\"Arial:10.000000:0\""},
      {"Font.new(:Tahoma, 9, 1)._dump(0)", "\"Tahoma:9.000000:1\""},
      // A family fontconfig does not know keeps its name for saving.
      {"Font.new('No Such Family Tw', 8, 0)._dump(0)", "\"No Such Family Tw:8.000000:0\""},
      // The family name is kept to 31 characters, as the platform's name buffer holds.
      {"Font.new('A' * 40, 8, 0)._dump(0)", "\"" + std::string(31, 'A') + ":8.000000:0\""},
      {"Font.new('Caf\xe9', 8, 0)._dump(0).bytes.last(12)", "[233, 58, 56, 46, 48, 48, 48, 48, 48, 48, 58, 48]"},
      {"Font.new('Arial', 8, 0)._dump(0).encoding.name", "\"Windows-1252\""},
      // Strict size, Integer style, three arguments, no allocator.
      {"Font.new('Arial', nil, 0)", "!TypeError: no implicit conversion to float from nil"},
      {"Font.new('Arial', '12', 0)", "!TypeError: no implicit conversion to float from string"},
      {"Font.new('Arial', 12, 2**40)", "!RangeError: integer 1099511627776 too big to convert to `int'"},
      {"Font.new('Arial', 12)", "!ArgumentError: wrong number of arguments (given 2, expected 3)"},
      {"Font.allocate", "!TypeError: allocator undefined for Font"},
  });
}

// Loading is more lenient than Font.new: nil, missing and surplus fields raise nothing. It does
// not always give the text back either. A name without a size survives as "Arial:0.000000:0",
// whereas ':12:1' has no name and loses its size and style too. Called on a subclass, _load
// answers an object of that subclass.
TEST_F(RubyTextClasses, FontLoadFields) {
  ExpectCases({
      {"Font._load('Arial:14.5:1')._dump(0)", "\"Arial:14.500000:1\""},
      {"Font._load('Arial:14:1:7')._dump(0)", "\"Arial:14.000000:1\""},
      // Missing fields read as zeros: no size means no font, an empty name no family.
      {"Font._load('Arial')._dump(0)", "\"Arial:0.000000:0\""},
      {"Font._load('')._dump(0)", "\":0.000000:0\""},
      {"Font._load(nil)._dump(0)", "\":0.000000:0\""},
      {"Font._load(':12:1')._dump(0)", "\":0.000000:0\""},
      {"class MyFont < Font; end; MyFont._load('Arial:9:0').class", "MyFont"},
  });
}

TEST_F(RubyTextClasses, FontNativeObjects) {
  // ASSERT_NE inside the lambda leaves only the lambda, so a null font skips the checks below it
  // while the test goes on to the next value.
  WithValue("Font.new('', 12, 'bold italic')", [](VALUE v) {
    const Gdiplus::Font* font = RubyFontNative(v);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsAvailable());
    EXPECT_EQ(font->GetUnit(), Gdiplus::UnitPixel);
    EXPECT_FLOAT_EQ(font->GetSize(), 12.0f);
    EXPECT_EQ(font->GetStyle(), 3);
    EXPECT_EQ(font->GetFamilyName(), "Arial Black");
  });
  // A font of size zero has a native object that is not available, so a caller has to test
  // IsAvailable as well as the pointer.
  WithValue("Font._load('Arial:0:0')", [](VALUE v) {
    ASSERT_NE(RubyFontNative(v), nullptr);
    EXPECT_FALSE(RubyFontNative(v)->IsAvailable());
  });
  WithValue("Font._load(':12:0')", [](VALUE v) { EXPECT_FALSE(RubyFontNative(v)->IsAvailable()); });
  // Only objects of exactly that class name give their native object.
  WithValue("[Color.new, MyFont2 = Class.new(Font), MyFont2._load('Arial:9:0'), 'Font', nil]", [](VALUE v) {
    // The array literal is evaluated from left to right, so MyFont2 is already defined when the
    // next element loads a font through it. That font derives from Font and still yields null,
    // because a subclass has another class name.
    for (long i = 0; i < RARRAY_LEN(v); ++i) EXPECT_EQ(RubyFontNative(rb_ary_entry(v, i)), nullptr) << i;
  });
  // A Font from a connector reaches the script as a clone: the object outlives the source.
  auto source = std::make_unique<Gdiplus::Font>("Arial", 7.0f, Gdiplus::FontStyleItalic, Gdiplus::UnitPixel);
  // The text is copied into a std::string that outlives the lambda, so no Ruby object has to be
  // kept alive for the comparison at the end.
  std::string dump;
  ASSERT_TRUE(RunOnRuby([&] {
    VALUE object = ToRubyValue(SRubyValueRecord::Pointer(CT_Font, source.get()));
    ASSERT_NE(RubyFontNative(object), nullptr);
    ASSERT_NE(RubyFontNative(object), source.get());
    // The source is destroyed before the dump. An object that only pointed at it would read freed
    // memory in the next step, while a clone still answers its own name, size and style.
    source.reset();
    VALUE text = rb_funcall(object, rb_intern("_dump"), 1, INT2FIX(0));
    dump.assign(RSTRING_PTR(text), static_cast<size_t>(RSTRING_LEN(text)));
    // A record of the font type with a null pointer becomes nil and not a Font without a native
    // object.
    EXPECT_EQ(ToRubyValue(SRubyValueRecord::Pointer(CT_Font, nullptr)), Qnil);
  }));
  EXPECT_EQ(dump, "Arial:7.000000:2");
}

// A dump reads flags:alignment:line alignment. 'NoWrap LineLimit' is 4096 + 8192 = 12288, and the
// six words of the longest row add 2 + 4 + 32 + 1024 + 2048 + 16384 = 19494. Alignment words
// belong to one axis: 'bottom' is 2 for setLineAlignment but 0 for setAlignment, and 'right' is
// the reverse. Unknown words such as 'Centered' give 0.
TEST_F(RubyTextClasses, StringFormatWordsAndDumps) {
  // The argument is pasted in as Ruby source, so a word needs its own quotes while 4 or nil goes
  // in bare. The script ends with _dump because the setter's own answer would not show the new
  // state.
  const auto set = [](const char* method, const char* arg) {
    return std::string("s = StringFormat.new; s.") + method + "(" + arg + "); s._dump(0)";
  };
  // The pairs hold std::string and not const char*, since set returns temporaries and pointers
  // into them would dangle once the table is built.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"StringFormat.new._dump(0)", "\"0:0:0\""},
      {set("setFlags", "'NoWrap LineLimit'"), "\"12288:0:0\""},
      {set("setFlags", "4"), "\"4:0:0\""},
      {set("setFlags", "'RightToLeft r2l'"), "\"1:0:0\""},  // a group counts once
      {set("setFlags", "'vertical nofit unicode fallback measure noclip'"), "\"19494:0:0\""},
      {set("setFlags", "nil"), "\"0:0:0\""},
      {set("setAlignment", "'CENTER'"), "\"0:1:0\""},
      {set("setAlignment", "'centre'"), "\"0:1:0\""},
      {set("setAlignment", "'Right'"), "\"0:2:0\""},
      {set("setAlignment", "'Centered'"), "\"0:0:0\""},
      {set("setAlignment", "'bottom'"), "\"0:0:0\""},
      {set("setAlignment", "'2'"), "\"0:2:0\""},
      {set("setAlignment", "1"), "\"0:1:0\""},
      {set("setLineAlignment", "'Bottom'"), "\"0:0:2\""},
      {set("setLineAlignment", "'right'"), "\"0:0:0\""},
      {set("setLineAlignment", "'middle'"), "\"0:0:1\""},
      {set("setLineAlignment", "'far'"), "\"0:0:2\""},
      {"StringFormat.new.setFlags(1)", "nil"},
      {"StringFormat._load('12288:1:2')._dump(0)", "\"12288:1:2\""},
      {"StringFormat._load('1:2:1:9')._dump(0)", "\"1:2:1\""},
      {"StringFormat._load('4')._dump(0)", "\"4:0:0\""},
      {"StringFormat._load(nil)._dump(0)", "\"0:0:0\""},
      {"StringFormat.new(1)", "!ArgumentError: wrong number of arguments (given 1, expected 0)"},
      {"StringFormat.allocate", "!TypeError: allocator undefined for StringFormat"},
  };
  for (const auto& [code, inspect] : cases) EXPECT_EQ(EvalInspect(code), inspect) << code;
}

// The dump has no field for trimming, so the value is read from the native object. The numbers are
// those of the StringTrimming enumeration, from 0 for none to 5 for the path ellipsis.
TEST_F(RubyTextClasses, StringFormatTrimmingWords) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"'EllipsisWord'", 4}, {"'EllipsisCharacter'", 3}, {"'EllipsisPath'", 5}, {"'Word'", 2},
      {"'Character'", 1},    {"'none'", 0},              {"'dots'", 3},         {"'middle'", 5},
      {"3", 3},              {"nil", 0},
  };
  for (const auto& [arg, trimming] : cases) {
    // The script ends in s so that the lambda receives the format itself and not the answer of
    // setTrimming.
    WithValue(std::string("s = StringFormat.new; s.setTrimming(") + arg + "); s", [&](VALUE v) {
      ASSERT_NE(RubyStringFormatNative(v), nullptr);
      EXPECT_EQ(RubyStringFormatNative(v)->GetTrimming(), trimming) << arg;
    });
  }
}

TEST_F(RubyTextClasses, StringFormatFromConnectorIsAClone) {
  ASSERT_TRUE(RunOnRuby([] { EXPECT_EQ(ToRubyValue(SRubyValueRecord::Pointer(CT_StringFormat, nullptr)), Qnil); }));
  // The source gets non-default flags and a non-default alignment, so a clone that lost either one
  // would show it in the dump.
  Gdiplus::StringFormat source(0x1000);
  source.SetAlignment(Gdiplus::StringAlignmentFar);
  std::string dump;
  ASSERT_TRUE(RunOnRuby([&] {
    VALUE object = ToRubyValue(SRubyValueRecord::Pointer(CT_StringFormat, &source));
    Gdiplus::StringFormat* native = RubyStringFormatNative(object);
    ASSERT_NE(native, nullptr);
    ASSERT_NE(native, &source);
    // Only the flags are changed through the script object. The dump "4:2:0" then proves two
    // things at once: the 2 came over from the source, and the new flags went to the clone while
    // the source still has 0x1000.
    rb_funcall(object, rb_intern("setFlags"), 1, INT2FIX(4));
    VALUE text = rb_funcall(object, rb_intern("_dump"), 1, INT2FIX(0));
    dump.assign(RSTRING_PTR(text), static_cast<size_t>(RSTRING_LEN(text)));
  }));
  EXPECT_EQ(dump, "4:2:0");
  EXPECT_EQ(source.GetFormatFlags(), 0x1000);
}

// One file makes the round trip. The embedded interpreter writes it, the system ruby prints what
// it finds and overwrites it with objects of its own, and the embedded interpreter loads those.
// The order matters, since each step reads what the one before left.
TEST_F(RubyTextClasses, MarshalTextsAgreeWithTheSystemRuby) {
  const std::string path = twtest::TempDir() + "/text.marshal";
  const std::string script = twtest::TempDir() + "/text_oracle.rb";
  // The trailing 0 gives the script a fixed value; otherwise it would answer the number of bytes
  // that binwrite wrote.
  EXPECT_EQ(EvalInspect("File.binwrite('" + path +
                        "', Marshal.dump([Font.new('Arial', 12, 'bold'), StringFormat._load('4096:1:2'),"
                        " DropListItems.new('a, <<, b, >>')])); 0"),
            "0");
  const std::string oracle =
      "class Font; def self._load(s); s; end; end\n"
      "class StringFormat; def self._load(s); s; end; end\n"
      "class DropListItems; def self._load(s); s; end; end\n"
      "a = Marshal.load(File.binread(ARGV[0]))\n"
      "puts a.map { |s| s + '|' + s.encoding.name }.join(' ')\n"
      "class Font; def _dump(l); 'Arial:9.500000:2'; end; end\n"
      "class StringFormat; def _dump(l); '2048:2:1'; end; end\n"
      "class DropListItems; def _dump(l); 'x,y'; end; end\n"
      "File.binwrite(ARGV[0], Marshal.dump([Font.allocate, StringFormat.allocate, DropListItems.allocate]))\n";
  twtest::WriteFileBytes(script, std::vector<uint8_t>(oracle.begin(), oracle.end()));
  std::string out;
  // This has to be an ASSERT: if the script failed, the file could still hold the first dump and
  // the load below would test the wrong data.
  ASSERT_EQ(twtest::RunCommand({"ruby", script, path}, &out, true), 0) << out;
  EXPECT_EQ(out, "Arial:12.000000:1|Windows-1252 4096:1:2|Windows-1252 a, <<, b, >>|Windows-1252\n");
  EXPECT_EQ(EvalInspect("a = Marshal.load(File.binread('" + path + "')); [a[0]._dump(0), a[1]._dump(0), a[2].count]"),
            "[\"Arial:9.500000:2\", \"2048:2:1\", 2]");
}

// A LineFormat over lines that the test owns, as the component's parse hands one to a script.
class RubyLineFormat : public RubyTextClasses {
 protected:
  // The object keeps the address of m_lines and not a copy, so what a script adds can be read from
  // the fixture. The global also keeps the object from being collected between scripts.
  void SetUp() override {
    ASSERT_TRUE(RunOnRuby([&] { rb_gv_set("$lf", NewLineFormatObject(&m_lines)); }));
  }
  // Detaching comes first because m_lines is destroyed with the fixture while a script may still
  // hold the object. A test may have detached $lf itself, so a second detach has to be harmless.
  void TearDown() override {
    RunOnRuby([] {
      DetachLineFormat(rb_gv_get("$lf"));
      rb_gv_set("$lf", Qnil);
    });
  }
  // Sections print as start-end:colour with spaces between them, and " | " separates the lines. A
  // line without sections prints as ".", and no lines at all as an empty string.
  std::string Lines() const { return rubytest::ColorSpanText(m_lines); }
  ColorSpanLines m_lines;
};

// The rows share one object and build on each other, so their order matters. [255, 128, 1] is 255
// + 128 * 256 + 65536 = 98559. [256, -1, 2.7, 99] keeps the low byte of each number and ignores
// the fourth: 0, 255 and 2 give 196352. endLine(9) sorts the sections and fills the uncovered
// positions 0 and 7 to 8 with colour 0; between 3 and 4 there is no gap.
TEST_F(RubyLineFormat, SectionsGoToTheLastLine) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"$lf.addSection(0, 3, [255, 0, 0])", ""},  // before any line: nothing
      {"$lf.newLine", "."},
      {"$lf.addSection(2, 1, [1, 2, 3])", "."},     // end before start
      {"$lf.addSection(0, 3, [1, 2])", "."},        // colour too short
      {"$lf.addSection(0, 3, 'red')", "."},
      {"$lf.addSection(4, 6, [255, 128, 1])", "4-6:98559"},  // Windows RGB: red in the low byte
      {"$lf.addSection(1.9, 3.2, [256, -1, 2.7, 99])", "4-6:98559 1-3:196352"},
      {"$lf.endLine(9)", "0-0:0 1-3:196352 4-6:98559 7-8:0"},
      {"$lf.newLine; $lf.addSection(2, 2, [0, 0, 255])", "0-0:0 1-3:196352 4-6:98559 7-8:0 | 2-2:16711680"},
      {"$lf.endLine('4')", "0-0:0 1-3:196352 4-6:98559 7-8:0 | 2-2:16711680"},  // text length reads as 0
      {"$lf.clear", ""},
      {"$lf.endLine(5)", ""},
  };
  for (const auto& [code, lines] : cases) {
    // Calls that are ignored answer nil just like those that work, so the second check on the
    // lines is what tells them apart.
    EXPECT_EQ(EvalInspect(code), "nil") << code;
    EXPECT_EQ(Lines(), lines) << code;
  }
  ExpectCases({
      {"$lf.addSection(1, 2)", "!ArgumentError: wrong number of arguments (given 2, expected 3)"},
      {"LineFormat.new", "!TypeError: allocator undefined for LineFormat"},
  });
}

TEST_F(RubyLineFormat, KeptObjectDoesNothingOnceDetached) {
  EXPECT_EQ(EvalInspect("$kept = $lf; $kept.newLine"), "nil");
  ASSERT_TRUE(RunOnRuby([] { DetachLineFormat(rb_gv_get("$lf")); }));
  // The lines are emptied after the detach, so a single write through $kept would show up as text
  // below.
  m_lines.clear();
  EXPECT_EQ(EvalInspect("$kept.newLine; $kept.addSection(0, 1, [1, 2, 3]); $kept.endLine(3); $kept.clear"), "nil");
  EXPECT_EQ(Lines(), "");
  // The interpreter outlives this test, so the global is released here.
  EvalInspect("$kept = nil");
}

}  // namespace rubytextclasses
