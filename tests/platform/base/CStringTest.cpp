/*
 * Pins down how CString and its helper functions treat ordinary and extreme arguments. Positions
 * and lengths outside the text are clamped instead of failing, and editing calls change the string
 * itself. Text is held as Windows-1252 bytes, with conversions to and from UTF-8. Formatting and
 * number parsing must not depend on the locale of the host process.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/mfc/CString.h"

TEST(CString, ExtractionAndSearch) {
  CString s("Hello, World");
  EXPECT_EQ(s.Mid(7), "World");
  EXPECT_EQ(s.Mid(7, 2), "Wo");
  EXPECT_EQ(s.Mid(50), "");
  // A negative start counts as 0 and the length stays 2, so this gives the first two characters.
  EXPECT_EQ(s.Mid(-3, 2), "He");
  EXPECT_EQ(s.Left(5), "Hello");
  EXPECT_EQ(s.Left(99), s);
  EXPECT_EQ(s.Right(5), "World");
  EXPECT_EQ(s.Right(-1), "");
  EXPECT_EQ(s.Find('o'), 4);
  EXPECT_EQ(s.Find('o', 5), 8);
  EXPECT_EQ(s.Find("World"), 7);
  EXPECT_EQ(s.Find("x"), -1);
  EXPECT_EQ(s.ReverseFind('o'), 8);
  EXPECT_EQ(s.FindOneOf(",W"), 5);
  // Tokenize keeps its place in pos. It skips runs of separators, so ",," gives no empty token,
  // and when nothing is left it returns an empty text and sets pos to -1.
  int pos = 0;
  CString a("  a, b,,c ");
  EXPECT_EQ(a.Tokenize(", ", pos), "a");
  EXPECT_EQ(a.Tokenize(", ", pos), "b");
  EXPECT_EQ(a.Tokenize(", ", pos), "c");
  EXPECT_EQ(a.Tokenize(", ", pos), "");
  EXPECT_EQ(pos, -1);
}

TEST(CString, ChangingInPlace) {
  CString s(" \tMixed Case\r\n");
  s.Trim();
  EXPECT_EQ(s, "Mixed Case");
  // MakeUpper and MakeLower change the string they are called on, so each works on a copy and s
  // stays as it is.
  EXPECT_EQ(CString(s).MakeUpper(), "MIXED CASE");
  EXPECT_EQ(CString(s).MakeLower(), "mixed case");
  EXPECT_EQ(CString("\xE9t\xE9").MakeUpper(), "\xC9T\xC9");  // Windows-1252 letters fold too
  CString r("a.b.c");
  EXPECT_EQ(r.Replace(".", "::"), 2);
  EXPECT_EQ(r, "a::b::c");
  // The text is now "a::b::c", so four single colons are replaced.
  EXPECT_EQ(r.Replace(':', '-'), 4);
  EXPECT_EQ(r.Remove('-'), 4);
  EXPECT_EQ(r, "abc");
  r.Insert(1, "XY");
  EXPECT_EQ(r, "aXYbc");
  r.Delete(1, 2);
  EXPECT_EQ(r, "abc");
  EXPECT_EQ(CString("xxabcxx").Trim('x'), "abc");
  EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
}

TEST(CString, FormatUsesTheCLocaleWhateverTheHostSet) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // The text is copied because a later setlocale call may overwrite what the pointer refers to.
  std::string saved = previous ? previous : "C";
  // German writes a decimal comma, so formatting that followed the host's locale would give "1,50"
  // below.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
  }
  CString s;
  s.Format("%.2f|%g|%d", 1.5, 0.25, -3);
  EXPECT_EQ(s, "1.50|0.25|-3");
  EXPECT_DOUBLE_EQ(ParseDoubleCLocale("2.75"), 2.75);
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(CString, Cp1252AndUtf8AtTheEdges) {
  struct Case { const char* ansi; const char* utf8; };
  const Case cases[] = {
      {"abc", "abc"},
      {"\x80", "\xE2\x82\xAC"},          // euro sign
      {"\xE9", "\xC3\xA9"},              // e acute
      {"\x9F", "\xC5\xB8"},              // Y diaeresis
      {"\x81", "\xC2\x81"},              // undefined byte keeps its number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.ansi);
  }
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // not in the code page
  EXPECT_EQ(Utf8ToCp1252("\xFF"), "\xFF");       // not UTF-8: kept as a byte
}

TEST(CString, BufferAccess) {
  CString s;
  char* p = s.GetBuffer(10);
  // GetBuffer(10) leaves room for ten characters and the final zero, hence the limit of 11.
  // ReleaseBuffer then finds the new length, 3, from that zero.
  std::snprintf(p, 11, "%s", "abc");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s, "abc");
}

// Blanks and a sign may come first, reading stops at the first character that is no digit, and a
// text without digits gives 0. Values out of range stop at the nearest limit: 2147483648 becomes
// INT32_MAX in 32 bits but fits in 64.
TEST(CString, IntegerParsingSaturates) {
  struct Case { const char* text; int32_t i32; int64_t i64; };
  const Case cases[] = {
      {"42", 42, 42}, {"  -17xyz", -17, -17}, {"+5", 5, 5}, {"abc", 0, 0}, {"", 0, 0},
      {"2147483647", INT32_MAX, 2147483647LL}, {"2147483648", INT32_MAX, 2147483648LL},
      {"-2147483649", INT32_MIN, -2147483649LL}, {"99999999999999999999999", INT32_MAX, INT64_MAX},
      {"-9223372036854775808", INT32_MIN, INT64_MIN}, {"-99999999999999999999", INT32_MIN, INT64_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInt32Saturated(c.text), c.i32) << c.text;
    EXPECT_EQ(ParseInt64Saturated(c.text), c.i64) << c.text;
  }
}
