// Conversions on the rig: hexadecimal texts against the C library's own "%X" reading, number
// formats against python3's % operator, the refused formats, and the case table.
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "values/logic/InstConversions.h"

namespace {

// Type numbers of the components under test, as Make takes them.
constexpr int kAscii = 431, kHexToInt = 511, kHexToBinary = 1001, kHexToString = 593, kIntToHex = 510,
              kFormat = 407, kIfThenElse = 1006;

// sscanf is the reference, so the rules are those of the C library: leading blanks, a sign and a
// 0x prefix are accepted, and reading stops at the first character that is no hex digit. "12G4"
// gives 0x12, which is 18, and "  -1a" gives -26.
TEST_F(ValuesTest, HexTextReadsAsTheCLibraryReadsPercentX) {
  CInst* toInt = Make(kHexToInt);
  Probe* source = FeedString(toInt, 0, "");
  const char* texts[] = {"ff", "0x1F", "zz", "", "12G4", "  -1a", "+7", "0X", "0xg", "-0x10", "FFFFFFFF",
                         "7fffffff", "80000000", "\t\n42", "abcdef", "- 5", "0"};
  for (const char* text : texts) {
    unsigned expected = 0;
    // For a text without a number, such as "zz", sscanf converts nothing and reports it through
    // its result. The component answers 0 in that case.
    if (std::sscanf(text, "%X", &expected) != 1) expected = 0;
    source->text = text;
    // The cast keeps the 32 bits, so "FFFFFFFF" is expected as -1 and "80000000" as the smallest
    // int.
    EXPECT_EQ(toInt->R2L_GetInt(NewId(), 0), static_cast<int32_t>(expected)) << '"' << text << '"';
  }
  // Past 32 bits the low 32 bits are kept.
  source->text = "123456789";
  EXPECT_EQ(toInt->R2L_GetInt(NewId(), 0), 0x23456789);
}

// The text is taken two characters at a time and a single one left at the end is dropped, so "FF0"
// gives one byte and "0" none. Each pair is read as hex text on its own: "zz" gives 0, "4G" gives
// 4, and "-1" gives -1, whose low eight bits are FF.
TEST_F(ValuesTest, HexPairsToBinaryDigitsAndBytes) {
  struct Case {
    const char* text;
    std::string binary, bytes;
  };
  // The row with a zero byte gives its length, because a string built from the plain literal would
  // end at that byte.
  const Case cases[] = {
      {"A5", "10100101", "\xA5"},
      {"FF0", "11111111", "\xFF"},
      {"0", "", ""},
      {"zz01", "0000000000000001", std::string("\0\x01", 2)},
      {"414243", "010000010100001001000011", "ABC"},
      {"4G", "00000100", "\x04"},
      {"-1", "11111111", "\xFF"},
  };
  CInst* binary = Make(kHexToBinary);
  CInst* bytes = Make(kHexToString);
  Probe* a = FeedString(binary, 0, "");
  Probe* b = FeedString(bytes, 0, "");
  for (const Case& c : cases) {
    a->text = b->text = c.text;
    EXPECT_EQ(binary->R2L_GetString(NewId(), 0).str(), c.binary) << c.text;
    EXPECT_EQ(bytes->R2L_GetString(NewId(), 0).str(), c.bytes) << c.text;
  }
}

TEST_F(ValuesTest, IntToHexAndCharacterCodes) {
  // The text is padded to an even number of digits, so 4095 becomes 0FFF and 0 becomes 00.
  // Negative numbers appear as their 32-bit pattern, eight digits long.
  const std::pair<int32_t, const char*> hex[] = {{255, "FF"}, {4095, "0FFF"}, {0, "00"}, {-1, "FFFFFFFF"},
                                                 {16, "10"},  {1, "01"},      {INT32_MIN, "80000000"}};
  CInst* toHex = Make(kIntToHex);
  Probe* number = FeedInt(toHex, 0, 0);
  for (auto [v, text] : hex) {
    number->number = v;
    EXPECT_EQ(toHex->R2L_GetString(NewId(), 0).str(), text) << v;
  }
  CInst* ascii = Make(kAscii);
  Probe* code = FeedInt(ascii, 0, 65);
  EXPECT_EQ(ascii->R2L_GetString(NewId(), 0).str(), "A");
  // The low eight bits of the code are used: 321 is 256 + 65, which gives "A" again.
  code->number = 321;
  EXPECT_EQ(ascii->R2L_GetString(NewId(), 0).str(), "A");
  code->number = 256;
  // 256 leaves a zero byte, and the answer is a text of length one holding it, not an empty text.
  EXPECT_EQ(ascii->R2L_GetString(NewId(), 0).str(), std::string(1, '\0'));
}

// The Python script splits its rows at blanks, and formats such as "% d" contain one. As hex
// digits a format stays a single field.
std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  // The loop variable is an unsigned char so that bytes from 80 upward print as two digits. A
  // negative char would be widened to an int and print as eight, more than the buffer holds.
  for (unsigned char c : s) std::snprintf(b, sizeof b, "%02x", c), out += b;
  return out;
}

// Rows: hex of the format, the value, 1 when the source is Float. The argument follows the
// conversion letter: a float for e f g, else the value truncated to an int.
const char* kFormatScript = R"(
import sys
for line in open(sys.argv[1]):
    fmt, value, _ = line.split()
    fmt = bytes.fromhex(fmt).decode('latin-1')
    letters = [c for c in fmt.replace('%%', '') if c.isalpha()]
    arg = float(value) if letters and letters[-1] in 'eEfFgG' else int(float(value))
    print((fmt % (arg,) if '%' in fmt.replace('%%', '') else fmt % ()).encode('latin-1').hex())
)";

class FormatTest : public ValuesTest {
 protected:
  // A format component with the format on input 1 and a source of the kind on input 0.
  CString Format(const char* format, float value, bool floatSource) {
    // A new component for each call, because one that exists keeps its text until it is triggered.
    CInst* c = Make(kFormat);
    // The format has to be there before the value is linked. Linking input 0 is enough to form the
    // text, so no Fire follows.
    FeedString(c, 1, format);
    if (floatSource) FeedFloat(c, 0, value);
    else FeedInt(c, 0, static_cast<int32_t>(value));
    return c->R2L_GetString(NewId(), 0);
  }
};

// Each row is formatted twice, by the component and by Python, and the two texts are compared as
// hex. The rows are sent to Python together, so the interpreter starts once.
TEST_F(FormatTest, FormatsMatchPythonsPercentOperator) {
  struct Row {
    const char* format;
    float value;
    bool floatSource;
  };
  const Row rows[] = {
      {"%.2f", 3.14159f, true}, {"%d", 42, false},     {"%.8g", 1.0f / 3.0f, true}, {"%+08.3f", -2.5f, true},
      {"%x", 255, false},       {"%e", 12345.678f, true}, {"abc", 1, true},         {"100%%", 7, false},
      {"[%-6d]", -12, false},   {"%05.1f%%", 99.5f, true}, {"% d", 5, false},        {"%#x", 48879, false},
      {"%G", 1e-10f, true},     {"%c", 65, false},      {"%i", -7.9f, true},       {"%.3e", 0.0f, false},
      {"%10.4f|", 2.0f, false}, {"%o", 8, false},       {"%X", 3054, false},       {"%g", kInf, true},
  };
  std::string lines;
  std::vector<std::string> answers;
  for (const Row& r : rows) {
    // Seventeen significant digits are enough for Python to read back the same number. An int
    // source got the value cut to an int, so the row must carry the cut value too. A float source
    // sends its fraction, and the script cuts it where the conversion is an integer one: -7.9 with
    // "%i" gives -7.
    lines += Hex(r.format) + " " + FormatCLocale("%.17g", r.floatSource ? r.value : std::trunc(r.value)) + " " +
             (r.floatSource ? "1" : "0") + "\n";
    answers.push_back(Hex(Format(r.format, r.value, r.floatSource).str()));
  }
  const std::string dir = twtest::MakeTempSubdir("format_oracle");
  twtest::WriteFileBytes(dir + "/rows.txt", std::vector<uint8_t>(lines.begin(), lines.end()));
  std::string out;
  // Without Python's answers the loop below has nothing to compare with, so the test stops here
  // and shows the command's output.
  ASSERT_EQ(twtest::RunCommand({"python3", "-c", kFormatScript, dir + "/rows.txt"}, &out), 0) << out;
  std::istringstream expected(out);
  std::string want;
  for (size_t k = 0; k < answers.size(); ++k) {
    // The script prints one line for each row in the order read, which is what pairs line k with
    // answer k.
    std::getline(expected, want);
    EXPECT_EQ(answers[k], want) << rows[k].format;
  }
  EXPECT_EQ(Format("%.2f", 3.14159f, true), "3.14");
  // Width 8 counts the sign and the point: -2.500 has six characters, so two zeros go in between
  // the sign and the digits.
  EXPECT_EQ(Format("%+08.3f", -2.5f, true), "-002.500");
}

TEST_F(FormatTest, FormatsThatDoNotFitOneNumberGiveTheEmptyText) {
  // The component has one number to give. In printf a format that asks for a second argument, a
  // width from the arguments, a pointer or a longer type would read something that was not passed.
  // Lone percent signs and huge widths or precisions are refused too.
  const char* refused[] = {"value %s", "%n",   "%5s",  "%d %d", "%*d",  "%1$d", "%ld",   "%lld", "%p",
                           "%",        "50%",  "%-",   "%.f%s", "%hd",  "%Lf",  "%99999d", "%.10000f", "%q"};
  for (const char* format : refused) EXPECT_EQ(Format(format, 3.0f, true), "") << format;
  // Integer conversions of a float value: truncated toward zero, clamped to the int range.
  EXPECT_EQ(Format("%d", 3.9f, true), "3");
  // 1e20 does not fit an int, and converting it directly is undefined in C++, so the clamped value
  // is expected. NaN, in the next line, becomes 0.
  EXPECT_EQ(Format("%d", 1e20f, true), "2147483647");
  EXPECT_EQ(Format("%d", kNaN, true), "0");
  // -1.0 first becomes the int -1, whose 32 bits read without a sign are 4294967295.
  EXPECT_EQ(Format("%u", -1.0f, true), "4294967295");
}

TEST_F(FormatTest, KeepsItsTextUntilTheNextTrigger) {
  CInst* c = Make(kFormat);
  FeedString(c, 1, "%.1f");
  // Asking before the value is linked gives an empty text, even though the format is already
  // there.
  EXPECT_EQ(c->R2L_GetString(NewId(), 0), "") << "no link on input 0";
  Probe* value = FeedFloat(c, 0, 1.0f);
  EXPECT_EQ(c->R2L_GetString(NewId(), 0), "1.0");
  // The source changes without firing. A pull answers the stored text, so the new value shows only
  // after the Fire further down.
  value->value = 2.0f;
  EXPECT_EQ(c->R2L_GetString(NewId(), 0), "1.0") << "asked again without a trigger";
  Probe* sink = Watch(c);
  const TriggerId id = Fire(c, 0);
  EXPECT_EQ(c->R2L_GetString(NewId(), 0), "2.0");
  ASSERT_FALSE(sink->fired.empty());
  // The trigger is passed on with the id it came with.
  EXPECT_EQ(sink->fired.back().second, id);
}

// The value is compared with the cases in order, and the first one that holds picks the result at
// the same position. If none holds, the text on input 5 is the answer.
TEST_F(ValuesTest, CaseTableSelection) {
  struct Case {
    const char* kind;
    const char* op;
    std::function<void(Probe&)> value;
    std::vector<const char*> cases, results;
    bool resultsLinked;
    const char* expected;
  };
  // Sets the number, the float and the text together, so a row made with it works whichever of
  // them the component pulls. The inner lambda captures v by value because it outlives the call
  // that makes it.
  auto i = [](int32_t v) { return [v](Probe& p) { p.number = v; p.value = float(v); p.text = std::to_string(v).c_str(); }; };
  auto s = [](const char* v) { return [v](Probe& p) { p.text = v; }; };
  auto f = [](float v) { return [v](Probe& p) { p.value = v; }; };
  // In the first row 7 < 5 fails and 7 < 10 holds, so the answer is "mid", although 7 < 20 would
  // hold as well. Where there are fewer results than cases, the cases without a result are not
  // tried.
  const Case cases[] = {
      {"int", "<", i(7), {"5", "10", "20"}, {"low", "mid", "high"}, true, "mid"},
      {"int", ">", i(2), {"3", "1"}, {"a", "b"}, true, "b"},
      {"INT", "=", i(10), {"5", "10"}, {"a", "b"}, true, "b"},
      {"int", "<=", i(-3), {" -3x", "0"}, {"a", "b"}, true, "a"},          // atoi reads " -3x" as -3
      {"int", ">=", i(INT32_MAX), {"99999999999"}, {"clamped"}, true, "clamped"},  // atoi clamps
      {"FLOAT", ">", f(0.25f), {"0.3", "1e-1"}, {"a", "b"}, true, "b"},
      {"float", "=", f(0.1f), {"0.1"}, {"a"}, true, "none"},               // 0.1f widened is not 0.1
      {"float", "", f(0.5f), {"5e-1"}, {"a"}, true, "a"},
      {" int", "<", s("7"), {"10"}, {"a"}, true, "none"},                   // a string compare: "7" > "10"
      {"text", "!=", s("b"), {"a", "b", "c"}, {"1", "2", "3"}, true, "2"},  // other operators test equality
      {"int", "<", i(1), {"5", "6", "7"}, {"a", "b"}, true, "a"},
      {"int", "<", i(9), {"5", "6", "10"}, {"a", "b"}, true, "none"},      // the third case is never tried
      {"int", "<", i(1), {"5"}, {"a"}, false, "none"},                      // no results array
  };
  for (const Case& c : cases) {
    CInst* table = Make(kIfThenElse);
    FeedString(table, 0, c.kind);
    // The source gets the type that the kind text asks for, judged by its first letter in either
    // case. " int" starts with a blank and so gets a string source, which matches the string
    // comparison that row expects.
    Feed(table, 1, c.kind[0] == 'i' || c.kind[0] == 'I' ? CT_Int : c.kind[0] == 'f' || c.kind[0] == 'F' ? CT_Float : CT_String,
         c.value);
    FeedString(table, 2, c.op);
    Feed(table, 3, CT_StringArray, [&](Probe& p) { for (const char* t : c.cases) p.strings.push_back(t); });
    // When this is skipped, input 4 has no link at all, which is the case of the last row.
    if (c.resultsLinked) Feed(table, 4, CT_StringArray, [&](Probe& p) { for (const char* t : c.results) p.strings.push_back(t); });
    FeedString(table, 5, "none");
    EXPECT_EQ(table->R2L_GetString(NewId(), 0).str(), c.expected) << c.kind << " " << c.op;
  }
}

}  // namespace
