// The cell, number and line readers and the value writers shared by the preset formats.
#include <gtest/gtest.h>

#include "platform/mfc/CArchive.h"
#include "plugin/presets/PresetText.h"

TEST(PresetText, NumberFields) {
  struct Case {
    const char* text;
    float expected;
    const char* rest;
  } cases[] = {
      {"  1.5e3\tx", 1500.0f, "\tx"},
      {"x", -7.0f, "x"},
      {" x", -7.0f, "x"},
      {"\t-0.25\r\n", -0.25f, "\r\n"},
  };
  for (const Case& c : cases) {
    CString text = c.text;
    EXPECT_EQ(ParseFloatField(text, -7.0f), c.expected) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
  CString ints = " +12)rest";
  // Accepts the plus sign and stops at the bracket; the next call meets ")" at once, so it returns
  // its default.
  EXPECT_EQ(ParseIntField(ints, 5), 12);
  EXPECT_EQ(ints, ")rest");
  EXPECT_EQ(ParseIntField(ints, 5), 5);
}

TEST(PresetText, CellsAndLines) {
  CString text = "\r\nnext";
  // A line break where a cell should start means the cell is missing, and the break stays for
  // whoever reads the line end.
  EXPECT_EQ(ReadCell(text, "dflt"), "dflt");
  EXPECT_EQ(text, "\r\nnext");
  text = "a\\tb\tc";
  EXPECT_EQ(ReadCell(text), "a\tb");
  EXPECT_EQ(text, "\tc");
  EXPECT_EQ(ReadCell(text), "c");  // the leading TAB is skipped
  EXPECT_TRUE(text.IsEmpty());

  text = "rest of line\r\nnext";
  EXPECT_EQ(TakeLine(text), "rest of line");
  EXPECT_EQ(text, "\r\nnext");
  EXPECT_EQ(TakeLine(text, "d"), "d");
  EXPECT_EQ(text, "\r\nnext");
  text = "no break";
  // Without a line break the default is returned, yet the text is used up.
  EXPECT_EQ(TakeLine(text, "d"), "d");
  EXPECT_TRUE(text.IsEmpty());
}

TEST(PresetText, Writers) {
  CString text;
  AppendFloatText(text, 0.5f);
  EXPECT_EQ(text, "0.500000");
  text.Empty();
  AppendFloatList(text, {1.0f, 2.0f});
  EXPECT_EQ(text, "1.000000\t2.000000");
  text.Empty();
  AppendEscapedList(text, {"a\\b", "c\td"});
  // The backslash is doubled so that it cannot be mistaken for the start of an escaped TAB when
  // read back.
  EXPECT_EQ(text, "a\\\\b\tc\\td");
}

TEST(PresetText, VectorsKeepTheirLengthAndSkipSurplus) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    WriteFloatVector(ar, {1, 2, 3});
    WriteStringVector(ar, {"x", "y"});
    ar << int32_t(-4);  // a negative count reads as none
    ar.Close();
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  std::vector<float> two(2, 0.0f);
  // Three floats are stored but two fit; the third must still be read past, or the strings after
  // it would start at the wrong byte.
  ReadFloatVector(ar, two, 9.0f);
  EXPECT_EQ(two, (std::vector<float>{1, 2}));
  std::vector<CString> three(3);
  ReadStringVector(ar, three, "d");
  EXPECT_EQ(three, (std::vector<CString>{"x", "y", "d"}));
  std::vector<float> one(1, 0.0f);
  // The stored count is -4, so no element is read and the slot gets the default 9.
  ReadFloatVector(ar, one, 9.0f);
  EXPECT_EQ(one, std::vector<float>{9});
  // Nothing is left, so the three reads together used exactly what was written.
  EXPECT_EQ(ar.GetBytesLeft(), 0u);
}
