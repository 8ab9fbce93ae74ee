/*
 * Pins down the edge cases of the text helpers: what counts as an empty piece when splitting and
 * joining, what is left in arguments changed in place, and which texts survive escaping and
 * unescaping.
 */
#include <gtest/gtest.h>

#include "engine/support/TextHelpers.h"

namespace {
std::vector<std::string> Split(const char* text, const char* sep, bool trimEnd = false, bool lineBreaks = false) {
  std::vector<CString> list;
  SplitString(text, list, sep, trimEnd, lineBreaks);
  std::vector<std::string> out;
  for (auto& s : list) out.push_back(s.str());
  return out;
}
using V = std::vector<std::string>;
}  // namespace

TEST(TextHelpers, SplitString) {
  EXPECT_EQ(Split("", ","), V{});
  EXPECT_EQ(Split(" \t\r\n", ","), V{});
  EXPECT_EQ(Split("a , b,, c", ","), (V{"a", "b", "", "c"}));
  EXPECT_EQ(Split("a,b,", ","), (V{"a", "b", ""}));
  // With line breaks on, "\r\n" is one break, and the last one leaves an empty piece; trimming the
  // end first, as in the next case, removes it.
  EXPECT_EQ(Split("a\r\nb\r\n", ",", false, true), (V{"a", "b", ""}));
  EXPECT_EQ(Split("a\r\nb\r\n", ",", true, true), (V{"a", "b"}));
  // A separator directly before a line break splits once, giving two pieces and not three.
  EXPECT_EQ(Split("a,\r\nb", ",", false, true), (V{"a", "b"}));
  EXPECT_EQ(Split("x::y", "::"), (V{"x", "y"}));
}

TEST(TextHelpers, SplitAtFirstAndInTwo) {
  CString t("key:value:more");
  EXPECT_EQ(SplitAtFirst(t, ":"), "key");
  EXPECT_EQ(t, "value:more");
  CString k("key");
  EXPECT_EQ(SplitAtFirst(k, ":"), "key");
  EXPECT_TRUE(k.IsEmpty());
  CString head, tail;
  SplitInTwo("a=b", "=", head, tail);
  EXPECT_EQ(head, "a");
  EXPECT_EQ(tail, "b");
  SplitInTwo("ab", "=", head, tail);
  EXPECT_EQ(head, "ab");
  EXPECT_TRUE(tail.IsEmpty());
}

TEST(TextHelpers, JoinRemoveAndPrefixes) {
  std::vector<CString> list{"", "x", "", "y"};
  CString a, b("pre");
  JoinStrings(list, a, ",", true);
  EXPECT_EQ(a, "x,y");
  // The target's old text stays in front, and four items bring three separators because the first
  // item is empty.
  JoinStrings(list, b, ",", false);
  EXPECT_EQ(b, "pre,x,,y");
  CString r("a-b_c-d");
  RemoveChars(r, "-_");
  EXPECT_EQ(r, "abcd");
  // An empty prefix matches nothing, not even an empty text.
  EXPECT_FALSE(StartsWith("", ""));
  EXPECT_FALSE(StartsWith("abc", ""));
  EXPECT_TRUE(StartsWith("abc", "ab"));
  EXPECT_FALSE(StartsWith("abc", "AB"));
  EXPECT_TRUE(StartsWithNoCase("PRESET TABLE FORMAT", "Preset Table Format"));
  EXPECT_FALSE(StartsWithNoCase("Pre", "Preset"));
}

TEST(TextHelpers, EscapeRoundTrips) {
  CString plain("nothing to do");
  EXPECT_FALSE(EscapeText(plain));
  EXPECT_EQ(plain, "nothing to do");
  CString tab("a\tb");
  EXPECT_TRUE(EscapeText(tab));
  EXPECT_EQ(tab, "a\\tb");
  // Backslashes must be escaped too, or the "\t" in "C:\temp" would come back as a tab.
  for (const char* text : {"C:\\temp\\new", "x\r\ny\t\\", "\\\\n", "end\\"}) {
    CString s(text);
    EscapeText(s);
    UnescapeText(s);
    EXPECT_EQ(s, text);
  }
  CString lone("a\\qb");
  EXPECT_FALSE(UnescapeText(lone));
}

TEST(TextHelpers, GuidToString) {
  EXPECT_EQ(GuidToString(GUID{}), "{00000000-0000-0000-0000-000000000000}");
  GUID g{0x1234ABCD, 0x00EF, 0xA1B2, {0xC3, 0xD4, 0x01, 0x02, 0x03, 0x04, 0x05, 0xFF}};
  EXPECT_EQ(GuidToString(g), "{1234ABCD-00EF-A1B2-C3D4-0102030405FF}");
  EXPECT_EQ(FormatString("%d-%.1f", 3, 2.5), "3-2.5");
}
