// The text operations, checked case by case against python3 bytes operations
// (tests/values/string_ops_oracle.py), plus their trigger rules.
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "values/text/InstStringOps.h"
#include "values/support/StringListSupport.h"

namespace {

// Writes a text as "x" plus two hex digits per byte, so "ab" becomes "x6162". The leading "x"
// keeps an empty text visible as a word of its own in the space-separated case lines. The loop
// variable must be unsigned: a negative char from 0x80 up would index outside the digits.
std::string HexText(const CString& s) {
  static const char* digits = "0123456789abcdef";
  std::string out = "x";
  for (unsigned char c : s.str()) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
// Writes a list as its count and then its texts, so an empty list ("0") differs from a list with
// one empty text ("1 x") and from a missing one ("null").
std::string ShowList(const StringArray* list) {
  if (!list) return "null";
  std::string out = std::to_string(list->size());
  for (const CString& s : *list) out += " " + HexText(s);
  return out;
}
// Goes through std::string so that zero bytes count as part of the text; a plain C string would
// end at the first one.
CString TextOfBytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return CString(s);
}

// Each helper below makes a fresh component, feeds it, pulls its answer and hands both to Case.
// Nothing is compared at that point: the oracle later answers all the lines in one run, and
// answers are matched by position. A new helper must therefore add exactly one line and one answer
// per case, which going through Case ensures.
class StringOpsTest : public ValuesTest {
 protected:
  // FeedString takes a C string; texts here may hold zero bytes.
  Probe* FeedString(CInst* c, int i, const CString& text) {
    // This hides the base class's FeedString inside this fixture, so plain literals also come
    // through here and are converted to CString.
    return Feed(c, i, CT_String, [&](Probe& p) { p.text = text; });
  }
  // One case: the oracle's input line and this component's answer.
  void Case(const std::string& line, const std::string& answer) {
    // One case is one line. Texts are passed as hex, so a line break or space inside a text cannot
    // split the line.
    lines << line << "\n";
    answers.push_back(answer);
  }

  void Find(const CString& text, const CString& search, bool caseSensitive, bool fromEnd) {
    CInst* c = Make(435);
    FeedString(c, 0, text), FeedString(c, 1, search), FeedBool(c, 2, caseSensitive), FeedBool(c, 3, fromEnd);
    Case("find " + HexText(text) + " " + HexText(search) + (caseSensitive ? " 1" : " 0") + (fromEnd ? " 1" : " 0"),
         std::to_string(c->R2L_GetInt(NewId(), 0)));
  }
  void Replace(const CString& text, int position, const CString& replacement) {
    CInst* c = Make(437);
    FeedString(c, 0, text), FeedInt(c, 1, position), FeedString(c, 2, replacement);
    Case("replace " + HexText(text) + " " + std::to_string(position) + " " + HexText(replacement),
         HexText(c->R2L_GetString(NewId(), 0)));
  }
  void SubStr(const CString& text, int start, int count) {
    CInst* c = Make(433);
    FeedString(c, 0, text), FeedInt(c, 1, start), FeedInt(c, 2, count);
    Case("substr " + HexText(text) + " " + std::to_string(start) + " " + std::to_string(count),
         HexText(c->R2L_GetString(NewId(), 0)));
  }
  void Split(const CString& text, int position) {
    CInst* c = Make(436);
    FeedString(c, 0, text), FeedInt(c, 1, position);
    // The two halves are written as a list of two, in the same form as ShowList.
    Case("split " + HexText(text) + " " + std::to_string(position),
         "2 " + HexText(c->R2L_GetString(NewId(), 0)) + " " + HexText(c->R2L_GetString(NewId(), 1)));
  }
  void Convert(const char* op, int type, const CString& text) {
    CInst* c = Make(type);
    FeedString(c, 0, text);
    // Type 432 answers with a number on its integer output; the other conversions answer with
    // text, which is compared as hex.
    Case(std::string(op) + " " + HexText(text),
         type == 432 ? std::to_string(c->R2L_GetInt(NewId(), 0)) : HexText(c->R2L_GetString(NewId(), 0)));
  }
  void Pieces(const CString& text, const CString& separator, int length) {
    CInst* c = Make(572);
    FeedString(c, 0, text), FeedString(c, 1, separator), FeedInt(c, 2, length);
    Case("pieces " + HexText(text) + " " + HexText(separator) + " " + std::to_string(length),
         ShowList(c->R2L_GetStringArray(NewId(), 0)));
  }
  void Join(std::initializer_list<const char*> items, const char* separator) {
    // A null separator selects type 441, which is fed no separator, and the oracle sees "-". An
    // empty separator is a different case: it goes to type 573 and is written as "x".
    CInst* c = Make(separator ? 573 : 441);
    Feed(c, 0, CT_StringArray, [&](Probe& p) {
      for (const char* s : items) p.strings.push_back(s);
    });
    if (separator) FeedString(c, 1, separator);
    std::string line = "join " + std::to_string(items.size());
    for (const char* s : items) line += " " + HexText(s);
    Case(line + " " + (separator ? HexText(separator) : "-"), HexText(c->R2L_GetString(NewId(), 0)));
  }

  std::ostringstream lines;
  std::vector<std::string> answers;
};

TEST_F(StringOpsTest, EveryOperationAgreesWithPythonBytes) {
  const CString high = TextOfBytes({'a', 0xE9, 0xFF, 0xDF, 0xB5, 0x9A, 'z'});
  for (bool fromEnd : {false, true}) {
    for (bool cs : {false, true}) {
      // The search text occurs at 1 and at 4, so the two directions cannot agree by accident. In
      // "aaa" below, the matches at 0 and 1 overlap.
      Find("abcabc", "bc", cs, fromEnd);
      Find("xabc", "ABC", cs, fromEnd);
      Find("aaa", "aa", cs, fromEnd);
      Find("", "", cs, fromEnd);
      Find("abc", "", cs, fromEnd);
      Find("", "a", cs, fromEnd);
      Find(high, TextOfBytes({0xC9, 0x9F}), cs, fromEnd);  // é ÿ against É Ÿ
      Find(high, TextOfBytes({0xDF}), cs, fromEnd);         // ß has no one-byte upper case
      Find(high, TextOfBytes({0x8A}), cs, fromEnd);         // š against Š
    }
  }
  // The positions cover below the start, inside, the last character (5), the length itself (6) and
  // far beyond. The replacements range from empty to one longer than the whole text, so some run
  // over the end.
  for (int p : {-1, 0, 2, 4, 5, 6, 100}) {
    for (const char* r : {"", "XY", "XYZ", "longer than the text"}) Replace("abcdef", p, r);
  }
  Replace("", 0, "a");
  // Start 5 with count 3 reaches past the end of the six characters, and start 6 leaves nothing to
  // take.
  for (int start : {-1, 0, 2, 5, 6}) {
    for (int count : {-3, 0, 1, 3, 100}) SubStr("abcdef", start, count);
  }
  for (int m : {-3, 0, 1, 2, 6, 10}) Split("abcdef", m);
  Split("", 0);
  for (const CString& t : {CString("A"), CString(""), TextOfBytes({0x80, 'b'}), TextOfBytes({0xFF}), TextOfBytes({0, 'x'})})
    Convert("ascii", 432, t);
  for (const CString& t : {CString("A"), CString(""), TextOfBytes({10, 0, 0xFF, 0x7F}), CString("Hello")})
    Convert("hex", 592, t);
  // Eight and nine digits lie on either side of a byte, some texts hold characters other than 0
  // and 1, and 9999999999 does not fit in 32 bits.
  for (const char* t : {"101", "11111111", "111111111", "100000000", "2", "", "1x1", "9999999999", "0000000010101"})
    Convert("b2hex", 1000, t);
  Pieces(" a , b ,, c , ", ",", 0);
  Pieces("   \t\r\n ", ",", 0);
  Pieces("abcde", "", 2);
  Pieces("", "", 0);
  Pieces(" abcde ", "", 0);
  Pieces(" abcde ", "", 3);
  Pieces("abcdefg,hi,,jklmnop", ",", 3);
  Pieces("a--b----c", "--", 0);
  Pieces("one\r\ntwo\r\n", "\r\n", 0);
  Pieces("abc", ",", -5);
  Join({"a", "", "b"}, ", ");
  Join({"", "", ""}, ",");
  Join({"x", "y", "z"}, "");
  Join({}, ",");
  Join({"a", "", "b"}, nullptr);

  const std::string dir = twtest::MakeTempSubdir("string_ops");
  const std::string text = lines.str();
  twtest::WriteFileBytes(dir + "/cases.txt", std::vector<uint8_t>(text.begin(), text.end()));
  std::string out;
  // The check is fatal because there would be no answers to compare with if the script failed; its
  // output is shown as the message.
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/values/string_ops_oracle.py",
                                dir + "/cases.txt"}, &out), 0) << out;
  std::istringstream expected(out);
  std::istringstream cases(text);
  std::string want, line;
  for (const std::string& got : answers) {
    std::getline(expected, want);
    // The case line is read in step with the answers only to name the failing case in the message.
    std::getline(cases, line);
    EXPECT_EQ(got, want) << line;
  }
}

TEST_F(StringOpsTest, UpperCasingFollowsTheAnsiCodePageByteForByte) {
  CString all;
  // The counter is an int because a one-byte counter could never reach 256 and the loop would not
  // end. The text holds every byte value but zero.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string dir = twtest::MakeTempSubdir("string_upper");
  const std::string line = "upper " + HexText(all) + "\n";
  twtest::WriteFileBytes(dir + "/cases.txt", std::vector<uint8_t>(line.begin(), line.end()));
  std::string out;
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/values/string_ops_oracle.py",
                                dir + "/cases.txt"}, &out), 0) << out;
  // The output is compared whole, so the line end that the script prints is added here.
  EXPECT_EQ(HexText(UpperCased(all)) + "\n", out);
}

TEST_F(StringOpsTest, PullsReadTheInputsWithThePullsId) {
  CInst* find = Make(435);
  Probe* text = FeedString(find, 0, "abc");
  Probe* search = FeedString(find, 1, "c");
  const TriggerId id = NewId();
  EXPECT_EQ(find->R2L_GetInt(id, 0), 2);
  EXPECT_EQ(text->pulls.back(), id);
  EXPECT_EQ(search->pulls.back(), id);
}

TEST_F(StringOpsTest, TriggerRules) {
  // Pass on: every trigger, same id.
  CInst* find = Make(435);
  Probe* sink = Watch(find);
  const TriggerId a = Fire(find, 0);
  Fire(find, 1);
  ASSERT_EQ(sink->fired.size(), 2u);
  EXPECT_EQ(sink->fired[0].second, a);
  // Split: both outputs, for every trigger.
  CInst* split = Make(436);
  Probe* both = Watch(split);
  const TriggerId s = Fire(split, 1);
  // The order counts as well: output 0 leaves before output 1, both with the id of the trigger.
  EXPECT_EQ(both->fired, (std::vector<std::pair<int, TriggerId>>{{0, s}, {1, s}}));
  // Once per id: one id reaching both inputs leaves once; a new id leaves again.
  for (int type : {592, 1000, 572, 573}) {
    CInst* once = Make(type);
    Probe* out = Watch(once);
    const TriggerId id = NewId();
    // The same id reaches every input and then input 0 once more, which together may fire only
    // once. Fire then brings a new id, which makes the second of the two expected entries.
    for (int i = 0; i < once->GetInputCount(); ++i) once->L2R_TriggerId(id, i);
    once->L2R_TriggerId(id, 0);
    Fire(once, 0);
    EXPECT_EQ(out->fired.size(), 2u) << "type " << type;
  }
  // The line break has no input, never fires and always answers CR LF.
  CInst* newLine = Make(249);
  EXPECT_EQ(newLine->GetInputCount(), 0);
  EXPECT_FALSE(newLine->TriggerOnLinkChange(0));
  EXPECT_EQ(newLine->R2L_GetString(NewId(), 0), "\r\n");
}

TEST_F(StringOpsTest, ListsAreRefilledByEveryPullAndMissingArraysGiveEmptyText) {
  CInst* toArray = Make(438);
  Probe* text = FeedString(toArray, 0, "ab");
  EXPECT_EQ(ShowList(toArray->R2L_GetStringArray(NewId(), 0)), "2 x61 x62");
  text->text = "";
  // The pull before this one left two items. A list that was appended to, and not refilled, would
  // still show them.
  EXPECT_EQ(ShowList(toArray->R2L_GetStringArray(NewId(), 0)), "0");
  for (int type : {441, 573}) {
    CInst* join = Make(type);
    // Two ways to have no array: here input 0 is not linked at all, while below it is linked to a
    // source that answers with none.
    EXPECT_EQ(join->R2L_GetString(NewId(), 0), "") << type;
    Feed(join, 0, CT_StringArray, [](Probe& p) { p.hasArray = false; });
    EXPECT_EQ(join->R2L_GetString(NewId(), 0), "") << type;
  }
}

}  // namespace
