// Values between the schematic and scripts: records to interpreter values and back, the output
// pull conversions, the script API's number, point and rectangle helpers, Windows-1252 strings,
// and the bytes Marshal makes of them, checked against the system's ruby.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "catalogue/ConnectorDataType.h"
#include "engine/midi/MidiMessage.h"
#include "ruby/host/RubyMidi.h"
#include "ruby/host/RubyValues.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/TestSupport.h"

using namespace rubytest;

namespace {

class RubyValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartRuby(); }
  CRubyTestSettings settings;
};

// Calls the interpreter directly, so use it only inside RunOnRuby. The text is copied by length,
// which keeps zero bytes.
std::string Inspect(VALUE v) {
  VALUE text = rb_inspect(v);
  return std::string(RSTRING_PTR(text), static_cast<size_t>(RSTRING_LEN(text)));
}

// Also for use inside RunOnRuby. A script error is recorded as a non-fatal failure, so the calling
// test carries on with whatever value came back.
VALUE Eval(const char* code) {
  int state = 0;
  VALUE v = EvalCode(code, &state);
  EXPECT_EQ(state, 0) << code;
  return v;
}

// Null pointers are part of the table: a null area or array becomes an empty Array, while a null
// colour or trigger, like an empty record, becomes nil. Strings must keep their raw byte E9 and
// also carry the Windows-1252 encoding, since the bytes alone would not show which encoding was
// attached.
TEST_F(RubyValuesTest, RecordsBecomeInterpreterValues) {
  AreaValue area(1, 2, 3, 4);
  FloatArray floats{0.5f, 2.0f};
  IntArray ints{-1, 7};
  StringArray strings{"a", "\xE9"};
  struct Case {
    SRubyValueRecord record;
    const char* inspect;
  };
  const Case cases[] = {
      {SRubyValueRecord::String("caf\xE9"), "\"caf\xE9\""},
      {SRubyValueRecord::Float(1.5f), "1.5"},
      {SRubyValueRecord::Int(-7), "-7"},
      {SRubyValueRecord::Boolean(true), "true"},
      {SRubyValueRecord::Boolean(false), "false"},
      {SRubyValueRecord::Pointer(CT_Area, &area), "[1.0, 2.0, 3.0, 4.0]"},
      {SRubyValueRecord::Pointer(CT_Area, nullptr), "[]"},
      {SRubyValueRecord::Pointer(CT_FloatArray, &floats), "[0.5, 2.0]"},
      {SRubyValueRecord::Pointer(CT_IntArray, &ints), "[-1, 7]"},
      {SRubyValueRecord::Pointer(CT_StringArray, &strings), "[\"a\", \"\xE9\"]"},
      {SRubyValueRecord::Pointer(CT_IntArray, nullptr), "[]"},
      {SRubyValueRecord::Pointer(CT_Colour, nullptr), "nil"},
      {SRubyValueRecord::Pointer(CT_Trigger, nullptr), "nil"},
      {SRubyValueRecord(), "nil"},
  };
  ASSERT_TRUE(RunOnRuby([&] {
    for (const Case& c : cases) {
      VALUE v = ToRubyValue(c.record);
      EXPECT_EQ(Inspect(v), c.inspect) << "type " << c.record.type;
      if (RB_TYPE_P(v, T_STRING)) {
        EXPECT_EQ(Inspect(rb_funcall(v, rb_intern("encoding"), 0)), "#<Encoding:Windows-1252>");
      }
    }
    // A Value record carries the interpreter value itself.
    VALUE object = rb_ary_new();
    // Compares the handles, not the contents: a new but equal Array would fail.
    EXPECT_EQ(ToRubyValue(SRubyValueRecord::Value(object)), object);
  }));
}

TEST_F(RubyValuesTest, MidiRecordOwnsItsCopyAndBecomesAMidiObject) {
  CMidiMessage message(0x90, 2, 60, 100);
  SRubyValueRecord record = SRubyValueRecord::Midi(message);
  SRubyValueRecord copy = record;
  ASSERT_NE(copy.GetMidi(), record.GetMidi());
  // The original is emptied before the copy is converted, so the conversion can only succeed from
  // the copy's own message.
  record.Reset();
  ASSERT_TRUE(RunOnRuby([&] {
    VALUE v = ToRubyValue(copy);
    EXPECT_TRUE(ClassNameIs(v, "Midi"));
    CMidiMessage back;
    EXPECT_TRUE(MidiMessageFromValue(v, &back));
    EXPECT_TRUE(back == message);
  }));
}

// Only booleans, nil, floats, strings and integers from -2**30 to 2**30 - 1 convert. Anything else
// returns false and must leave the record exactly as it was, so a caller may keep its earlier
// value.
TEST_F(RubyValuesTest, InterpreterValuesBecomeRecordsOnlyForTheDirectKinds) {
  struct Case {
    const char* code;
    bool converted;
    int type;
    const char* shown;  // payload or text as text
  };
  const Case cases[] = {
      {"false", true, CT_Boolean, "0"},
      {"true", true, CT_Boolean, "1"},
      {"nil", true, 0, ""},
      {"2.5", true, CT_Float, "2.5"},
      {"\"caf\\xE9\"", true, CT_String, "caf\xE9"},
      {"2**30 - 1", true, CT_Int, "1073741823"},
      {"-2**30", true, CT_Int, "-1073741824"},
      {"2**30", false, CT_Float, "9"},  // outside the immediate range: the record stays as it was
      {"[1]", false, CT_Float, "9"},
      {":sym", false, CT_Float, "9"},
  };
  ASSERT_TRUE(RunOnRuby([&] {
    for (const Case& c : cases) {
      // The 9.0 start value is a marker: a refused conversion still shows type Float and "9", and
      // an accepted one shows its own type and payload. For nil the type becomes 0 and no branch
      // below fills the text, so it stays empty.
      SRubyValueRecord record = SRubyValueRecord::Float(9.0f);
      EXPECT_EQ(FromRubyValue(Eval(c.code), record), c.converted) << c.code;
      EXPECT_EQ(record.type, c.type) << c.code;
      std::string shown;
      if (record.type == CT_Boolean) shown = std::to_string(record.payload.b);
      if (record.type == CT_Float) shown = FormatCLocale("%g", record.payload.f);
      if (record.type == CT_Int) shown = std::to_string(record.payload.i);
      if (record.type == CT_String) shown = record.text.str();
      EXPECT_EQ(shown, c.shown) << c.code;
    }
  }));
}

TEST_F(RubyValuesTest, OutputPullsConvertByTheTable) {
  ASSERT_TRUE(RunOnRuby([&] {
    VALUE mixed = Eval("[1.9, '7abc', true, nil]");
    // Each element converts on its own: 1.9 is cut to 1, '7abc' gives its leading number 7, true
    // counts as 1 and nil as 0.
    EXPECT_EQ(PullIntArray(mixed), (IntArray{1, 7, 1, 0}));
    EXPECT_EQ(PullFloatArray(mixed), (FloatArray{1.9f, 7.0f, 1.0f, 0.0f}));
    // The flag changes how floats are written: with true 0.1234567891 has eight significant
    // digits, with false six. An integer beyond 32 bits, 2**40, comes out as "0" in the second
    // list.
    EXPECT_EQ(PullStringArray(mixed, true), (StringArray{"1.9", "7abc", "True", ""}));
    EXPECT_EQ(PullStringArray(Eval("[0.1234567891, -3, 2**40]"), false), (StringArray{"0.123457", "-3", "0"}));
    EXPECT_EQ(PullStringArray(Eval("[0.1234567891]"), true), (StringArray{"0.12345679"}));
    // Not an Array: empty arrays and an area of zeros.
    EXPECT_TRUE(PullFloatArray(Qnil).empty());
    EXPECT_TRUE(PullIntArray(Eval("5")).empty());
    AreaValue zero = PullArea(Qnil);
    EXPECT_EQ(zero.X + zero.Y + zero.Width + zero.Height, 0.0f);
    // An area takes the first four elements, so the fifth is ignored, and the string 'x' counts as
    // 0 for the width.
    AreaValue area = PullArea(Eval("[1, 2.5, 'x', 4, 5]"));
    EXPECT_EQ(area.X, 1.0f);
    EXPECT_EQ(area.Y, 2.5f);
    EXPECT_EQ(area.Width, 0.0f);
    EXPECT_EQ(area.Height, 4.0f);

    // Int, Float and String pulls: direct kinds, and the rest through the to_s text.
    struct Case {
      const char* code;
      bool intNeedsToS, floatNeedsToS;
      int32_t asInt;
      float asFloat;
      bool asBool;
      const char* asString;
    };
    // The two flags say whether a pull has to fetch the to_s text first. An integer answers an Int
    // pull directly but needs text for a Float pull, a float the other way round, and booleans
    // need text for neither. Text is read up to its first non-numeric character, so '12.5kg' gives
    // 12 and 12.5. 2**40 gives 0 as an Int, yet arrives whole as a Float. Strings, nil and arrays
    // are false as booleans, whatever their text.
    const Case cases[] = {
        {"3", false, true, 3, 3.0f, true, "3"},
        {"2.75", true, false, 2, 2.75f, true, "2.75"},
        {"true", false, false, 1, 1.0f, true, "true"},
        {"false", false, false, 0, 0.0f, false, "false"},
        {"0", false, true, 0, 0.0f, false, "0"},
        {"0.0", true, false, 0, 0.0f, false, "0.0"},
        {"'12.5kg'", true, true, 12, 12.5f, false, "12.5kg"},
        {"nil", true, true, 0, 0.0f, false, ""},
        {"[1, 2]", true, true, 0, 0.0f, false, "[1, 2]"},
        {"2**40", false, true, 0, 1099511627776.0f, true, "1099511627776"},
    };
    for (const Case& c : cases) {
      VALUE v = Eval(c.code);
      // The text is made for each case, even where the flags say it is not needed, so the direct
      // kinds are pulled with a filled toS as well.
      CString toS;
      ProtectedToS(v, toS);
      EXPECT_EQ(PullNeedsToS(v, ERubyPull::Int), c.intNeedsToS) << c.code;
      EXPECT_EQ(PullNeedsToS(v, ERubyPull::Float), c.floatNeedsToS) << c.code;
      EXPECT_EQ(PullInt(v, toS), c.asInt) << c.code;
      EXPECT_EQ(PullFloat(v, toS), c.asFloat) << c.code;
      EXPECT_EQ(PullBoolean(v), c.asBool) << c.code;
      EXPECT_EQ(PullString(v, toS), c.asString) << c.code;
    }
  }));
}

TEST_F(RubyValuesTest, ScriptApiHelpers) {
  ASSERT_TRUE(RunOnRuby([&] {
    Gdiplus::PointF p;
    // The scale of 8 turns -5 into -40, while the huge coordinate comes out limited to 1e8. A list
    // of one number and a string are both refused.
    ASSERT_TRUE(PointFromRuby(Eval("[1e12, -5]"), 8.0f, p));
    EXPECT_EQ(p.X, 1e8f);
    EXPECT_EQ(p.Y, -40.0f);
    EXPECT_FALSE(PointFromRuby(Eval("[1]"), 1.0f, p));
    EXPECT_FALSE(PointFromRuby(Eval("'12'"), 1.0f, p));

    // Elements that are not pairs are skipped: 'x' and [3] drop out, leaving [1, 2] and [4.5,
    // nil]. The second becomes (9, 0), as 4.5 is doubled and nil counts as 0.
    auto points = PointArrayFromRuby(Eval("[[1, 2], 'x', [3], [4.5, nil]]"), 2.0f);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].X, 9.0f);
    EXPECT_EQ(points[1].Y, 0.0f);
    // Here the first element is no pair and the result is empty, although [2, 3] alone would
    // qualify.
    EXPECT_TRUE(PointArrayFromRuby(Eval("[1, [2, 3]]"), 1.0f).empty());

    float rect[4];
    ASSERT_TRUE(RectFromRuby(Eval("[1, 2.5, 1e12, true]"), 2.0f, rect));
    EXPECT_EQ(rect[0], 2.0f);
    EXPECT_EQ(rect[1], 5.0f);
    EXPECT_EQ(rect[2], 2e12f);  // no clamping
    EXPECT_EQ(rect[3], 0.0f);
    EXPECT_FALSE(RectFromRuby(Eval("[1, 2, 3]"), 1.0f, rect));

    // Conversion cuts toward zero, stops at the largest 32-bit value for 1e30, and gives 0 for
    // anything but a number; the number text '5' is not parsed.
    EXPECT_EQ(NumberToInt(Eval("-2.7")), -2);
    EXPECT_EQ(NumberToInt(Eval("1e30")), INT32_MAX);
    EXPECT_EQ(NumberToInt(Eval("'5'")), 0);
    EXPECT_EQ(NumberToDouble(Eval("true")), 0.0);
    EXPECT_EQ(NumberToDouble(Eval("2**31")), 2147483648.0);

    EXPECT_EQ(ValueToCString(Eval(":sym")), "sym");
    EXPECT_EQ(ValueToCString(Eval("false")), "");
    EXPECT_EQ(ValueToCString(Eval("12")), "12");
    // A to_s that raises yields empty text instead of letting the exception out into the calling
    // code.
    EXPECT_EQ(ValueToCString(Eval("o = Object.new; def o.to_s; raise 'no'; end; o")), "");
    EXPECT_TRUE(ClassNameIs(Eval("[]"), "Array"));
    EXPECT_FALSE(ClassNameIs(Eval("[]"), "Arr"));

    // The object sits in the global $o so that the later script can reach it again. The list
    // passed to UndefineSingletonMethods names the methods to keep: with {"b"}, a is removed and b
    // still responds.
    VALUE object = Eval("$o = Object.new; def $o.a; end; def $o.b; end; $o");
    EXPECT_EQ(SingletonMethodNames(object).size(), 2u);
    UndefineSingletonMethods(object, {"b"});
    EXPECT_EQ(Inspect(Eval("[$o.respond_to?(:a), $o.respond_to?(:b)]")), "[false, true]");
  }));
}

// StrictInt raises a Ruby exception for a value it refuses, so it runs through ProtectedCall and
// needs this VALUE-to-VALUE form.
VALUE StrictIntThunk(VALUE v) { return INT2NUM(StrictInt(v)); }

// Two ranges are checked at their edges. StrictInt takes -2**31 to 2**31 - 1 and raises outside
// it, also for nil; IsImmediateInteger is one bit narrower, -2**30 to 2**30 - 1, and is false for
// a float even when it is whole.
TEST_F(RubyValuesTest, StrictIntegersAreThirtyTwoBitsAndImmediatesThirtyOne) {
  ASSERT_TRUE(RunOnRuby([&] {
    struct Case {
      const char* code;
      const char* error;  // empty: converts
    };
    for (const Case& c : {Case{"2**31 - 1", ""}, Case{"-2**31", ""}, Case{"2**31", "(RangeError)"},
                          Case{"-2**31 - 1", "(RangeError)"}, Case{"nil", "(TypeError)"}}) {
      CString error;
      VALUE result = Qnil;
      const bool ok = ProtectedCall(StrictIntThunk, Eval(c.code), &result, &error);
      EXPECT_EQ(ok, *c.error == 0) << c.code;
      if (!ok) {
        EXPECT_NE(error.str().find(c.error), std::string::npos) << error.str();
      }
    }
    EXPECT_TRUE(IsImmediateInteger(Eval("2**30 - 1")));
    EXPECT_TRUE(IsImmediateInteger(Eval("-2**30")));
    EXPECT_FALSE(IsImmediateInteger(Eval("2**30")));
    EXPECT_FALSE(IsImmediateInteger(Eval("-2**30 - 1")));
    EXPECT_FALSE(IsImmediateInteger(Eval("1.0")));
  }));
}

// The system ruby: the bytes it writes for code.
std::string RubyOracle(const std::string& code, std::string* errors = nullptr) {
  // The exit status is not looked at, so callers must check the text themselves. With errors
  // given, the same captured output goes to both the parameter and the return value.
  std::string out;
  twtest::RunCommand({"ruby", "-e", code}, &out, errors != nullptr);
  if (errors) *errors = out;
  return out;
}

// The integers lie on both sides of the 31-bit limits because Marshal writes values inside them in
// a short form and those outside as big integers. The values pushed below must stay in the same
// order as in the oracle's script.
TEST_F(RubyValuesTest, MarshalBytesMatchTheSystemRuby) {
  const std::string expected = RubyOracle(
      "STDOUT.binmode; STDOUT.write Marshal.dump([\"caf\\xE9\".force_encoding('Windows-1252'), 2**30 - 1, 2**30, "
      "-2**30, -2**30 - 1, 1.5, true, nil])");
  // Stops here if ruby produced nothing, so that a failed run is not mistaken for a difference in
  // the bytes.
  ASSERT_FALSE(expected.empty());
  std::string ours;
  ASSERT_TRUE(RunOnRuby([&] {
    VALUE list = rb_ary_new();
    for (const SRubyValueRecord& r :
         {SRubyValueRecord::String("caf\xE9"), SRubyValueRecord::Int((1 << 30) - 1), SRubyValueRecord::Int(1 << 30),
          SRubyValueRecord::Int(-(1 << 30)), SRubyValueRecord::Int(-(1 << 30) - 1), SRubyValueRecord::Float(1.5f),
          SRubyValueRecord::Boolean(true), SRubyValueRecord()})
      rb_ary_push(list, ToRubyValue(r));
    VALUE bytes = rb_funcall(rb_const_get(rb_cObject, rb_intern("Marshal")), rb_intern("dump"), 1, list);
    // Marshal data can contain zero bytes, so the copy goes by length.
    ours.assign(RSTRING_PTR(bytes), static_cast<size_t>(RSTRING_LEN(bytes)));
  }));
  EXPECT_EQ(ours, expected);
}

TEST_F(RubyValuesTest, ErrorLinesCountTheEncodingLineAsTheSystemRubyDoes) {
  const std::string code = "x = 1\ny = 2\nraise 'boom'\n";
  const std::string path = twtest::MakeTempSubdir("eval-line") + "/wrapped.rb";
  const std::string wrapped = "#encoding:Windows-1252\n" + code;
  twtest::WriteFileBytes(path, std::vector<uint8_t>(wrapped.begin(), wrapped.end()));
  std::string errors;
  twtest::RunCommand({"ruby", path}, &errors, true);
  ASSERT_NE(errors.find("wrapped.rb:4:"), std::string::npos) << errors;

  int line = 0;
  CString text;
  ASSERT_TRUE(RunOnRuby([&] {
    int state = 0;
    EvalCode(code.c_str(), &state);
    // A failure here leaves only the lambda; line then stays 0 and the checks after it fail too.
    ASSERT_NE(state, 0);
    text = TakeRubyError(&line);
  }));
  EXPECT_EQ(line, 4);
  EXPECT_EQ(text, "boom (RuntimeError)");
}

}  // namespace
