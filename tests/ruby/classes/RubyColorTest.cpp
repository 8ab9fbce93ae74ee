// The script classes Color and View's record: Color's constructor forms and Marshal text (checked
// against the system ruby both ways), the Colour value crossing from the schematic, and a View's
// readers and type check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ruby/classes/RubyColor.h"
#include "ruby/host/RubyValues.h"
#include "ruby/classes/RubyView.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/TestSupport.h"

namespace rubycolor {

using rubytest::EvalInspect;
using rubytest::RunOnRuby;

using rubytest::Case;
using rubytest::ExpectCases;

// The inspect text of a value (Ruby thread).
std::string Inspect(VALUE value) {
  // The bytes are copied by length into a std::string, so the result may be compared after the
  // Ruby block has ended and the Ruby string is gone. rb_inspect can raise, which is one more
  // reason to call this inside RunOnRuby.
  VALUE text = rb_inspect(value);
  return std::string(RSTRING_PTR(text), static_cast<size_t>(RSTRING_LEN(text)));
}

using rubytest::SystemRuby;

class RubyColor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }
};

// The argument count picks the meaning: one value is a grey, two are alpha and grey, three are
// red, green and blue with alpha 255, four start with alpha, and a fifth is ignored. Low bits are
// kept, so 300 - 256 gives 44, -1 gives 255 and 256 gives 0. setARGB takes the same forms as shown
// for one value and returns its receiver.
TEST_F(RubyColor, ConstructorFormsAndSetters) {
  ExpectCases({
      {"Color.new.getARGB", "[255, 0, 0, 0]"},
      {"Color.new(10).getARGB", "[255, 10, 10, 10]"},
      {"Color.new(128, 10).getARGB", "[128, 10, 10, 10]"},
      {"Color.new(1, 2, 3).getARGB", "[255, 1, 2, 3]"},
      {"Color.new(4, 3, 2, 1, 99).getARGB", "[4, 3, 2, 1]"},
      // Components keep their low 8 bits.
      {"Color.new(300).getARGB", "[255, 44, 44, 44]"},
      {"Color.new(-1, 256, 0, 0).getARGB", "[255, 0, 0, 0]"},
      {"c = Color.new(1, 2, 3); c.setARGB(9).equal?(c) && c.getARGB", "[255, 9, 9, 9]"},
      {"a = Color.new(1, 2, 3); b = a.dup; b.setARGB(7); [a.getARGB, b.getARGB]", "[[255, 1, 2, 3], [255, 7, 7, 7]]"},
      // Strict integers: other kinds raise, values beyond 32 bits too.
      {"Color.new('1')", "!TypeError: no implicit conversion of String into Integer"},
      {"Color.new(2**40)", "!RangeError: integer 1099511627776 too big to convert to `int'"},
      {"Color.new.send(:initialize_copy, 5)", "!TypeError: wrong argument type Integer (expected Color)"},
      {"Color.instance_method(:getARGB).bind_call(Color.allocate)", "[255, 0, 0, 0]"},
  });
}

// Each field is read as a leading number: 'x' is 0, '7zz' is 7, 257 wraps to 1 and -1 to 255. The
// text after the last ':' goes to blue, so '1:2' sets alpha 1 and blue 2 with zeros between. _load
// builds an object of the class it is called on, which keeps subclasses intact.
TEST_F(RubyColor, DumpAndLoadTexts) {
  ExpectCases({
      {"Color.new(128, 255, 0, 0)._dump(0)", "\"128:255:0:0\""},
      {"Color._load('128:255:0:0').getARGB", "[128, 255, 0, 0]"},
      {"Marshal.load(Marshal.dump(Color.new(1, 2, 3, 4))).getARGB", "[1, 2, 3, 4]"},
      // A text without ':' is the last field alone; missing fields read 0; fields keep 8 bits.
      {"Color._load('255').getARGB", "[0, 0, 0, 255]"},
      {"Color._load('').getARGB", "[0, 0, 0, 0]"},
      {"Color._load('1:2').getARGB", "[1, 0, 0, 2]"},
      {"Color._load('x:257:-1:7zz').getARGB", "[0, 1, 255, 7]"},
      {"Color._load(nil).getARGB", "[0, 0, 0, 0]"},
      {"class MyColor < Color; end; MyColor._load('1:2:3:4').class", "MyColor"},
  });
}

// One file serves both directions, so the order matters: the embedded interpreter writes it, the
// system ruby reads it and then overwrites it with its own dump, and the embedded one reads that
// back.
TEST_F(RubyColor, MarshalAgreesWithTheSystemRuby) {
  const std::string data = twtest::TempDir() + "/color.marshal";
  EXPECT_EQ(EvalInspect("File.binwrite('" + data + "', Marshal.dump([Color.new(128, 255, 0, 0), Color.new(7)])); 0"), "0");
  // The system ruby has no Color class, so the script defines one first. Its _load returns the raw
  // text, which exposes the bytes and the encoding that were written, and its _dump supplies a
  // fixed text for the way back.
  const std::string out = SystemRuby("class Color; def self._load(s); s; end; end\n"
                                     "a = Marshal.load(File.binread('" + data + "'))\n"
                                     "puts a.map { |s| s + '|' + s.encoding.name }.join(' ')\n"
                                     "class Color; def _dump(l); '64:1:2:3'; end; end\n"
                                     "File.binwrite('" + data + "', Marshal.dump(Color.allocate))\n");
  EXPECT_EQ(out, "128:255:0:0|Windows-1252 255:7:7:7|Windows-1252\n");
  EXPECT_EQ(EvalInspect("Marshal.load(File.binread('" + data + "')).getARGB"), "[64, 1, 2, 3]");
}

TEST_F(RubyColor, CrossesFromAndToTheSchematic) {
  uint32_t argb = 0x80FF0010u;
  std::string inspect;
  const uint32_t* native = nullptr;
  // Starts true, so the final check fails if the block stops before the lookups have run.
  bool subclassSeen = true;
  ASSERT_TRUE(RunOnRuby([&] {
    VALUE v = ToRubyValue(SRubyValueRecord::Pointer(CT_Colour, &argb));
    inspect = Inspect(rb_funcall(v, rb_intern("getARGB"), 0));
    native = RubyColorNative(rb_eval_string("Color.new(1, 2, 3, 4)"));
    // The value is copied out before more script code runs, and argb is reused for it. A missing
    // pointer gives 0, which can't pass for the expected 0x01020304.
    argb = native ? *native : 0;
    // Only the exact class crosses back; a subclass or another object gives nothing.
    subclassSeen = RubyColorNative(rb_eval_string("class SubColor < Color; end; SubColor.new")) != nullptr ||
                   RubyColorNative(rb_eval_string("[1, 2, 3]")) != nullptr || RubyColorNative(Qnil) != nullptr;
  }));
  EXPECT_EQ(inspect, "[128, 255, 0, 16]");
  EXPECT_EQ(argb, 0x01020304u);
  EXPECT_FALSE(subclassSeen);
}

class RubyViewRecord : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }
};

TEST_F(RubyViewRecord, ReadersTypeCheckAndClearedGraphics) {
  std::string readers, made;
  bool clearedOwn = false, keptOther = false;
  ASSERT_TRUE(RunOnRuby([&] {
    // Made-up addresses serve as identities to compare; nothing here draws through them.
    auto* fakeA = reinterpret_cast<Gdiplus::Graphics*>(0x1000);
    auto* fakeB = reinterpret_cast<Gdiplus::Graphics*>(0x2000);
    VALUE a = RubyViewFromData({fakeA, 16.0f, 3.0f, 4.0f, 24.0f, 12.5f});
    VALUE b = RubyViewFromData({fakeB, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    // The global lets the script below reach the view, and keeps it alive meanwhile.
    rb_gv_set("$panel_view", a);
    readers = Inspect(rb_eval_string("v = $panel_view; [v.gridStep, v.defaultGridStep, v.width, v.height, v.class.name]"));
    made = Inspect(rb_eval_string("begin; View.new; rescue => e; e.class; end"));
    // Clearing goes by pointer: the view made with fakeA loses its graphics but keeps its grid
    // step of 16, and the view made with fakeB is untouched.
    RubyViewClearGraphics(fakeA);
    clearedOwn = RubyViewDataOf(a)->graphics == nullptr && RubyViewDataOf(a)->gridStep == 16.0f;
    keptOther = RubyViewDataOf(b)->graphics == fakeB;
    // Leaves neither view holding a made-up pointer once the test is over.
    RubyViewClearGraphics(fakeB);
    rb_gv_set("$panel_view", Qnil);
  }));
  EXPECT_EQ(readers, "[16.0, 8.0, 24.0, 12.5, \"View\"]");
  EXPECT_EQ(made, "TypeError");
  EXPECT_TRUE(clearedOwn);
  EXPECT_TRUE(keptOther);
}

TEST_F(RubyViewRecord, NonViewRaisesTypeError) {
  std::string error;
  ASSERT_TRUE(RunOnRuby([&] {
    CString text;
    // The type check raises a Ruby exception, which must not jump out through the C++ frames.
    // ProtectedCall catches it and puts its description into text, where the class name is then
    // looked up.
    ProtectedCall([](VALUE v) -> VALUE { RubyViewDataOf(v); return Qnil; }, rb_str_new_cstr("x"), nullptr, &text);
    error = text.str();
  }));
  EXPECT_NE(error.find("TypeError"), std::string::npos) << error;
}

}  // namespace rubycolor
