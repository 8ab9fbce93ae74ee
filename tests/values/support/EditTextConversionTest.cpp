// The text forms the edit boxes read: item lists, areas, colours, pens, fonts, string formats and
// MIDI messages as text, with numbers in the C locale whatever the host set.
#include <gtest/gtest.h>

#include <clocale>

#include "engine/midi/MidiMessage.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "values/support/EditTextConversion.h"

namespace {

// Copies the items into standard strings, which the test framework can compare as a whole list and
// print when they differ.
std::vector<std::string> Items(const char* text) {
  std::vector<std::string> out;
  for (const CString& item : SplitEditItems(text)) out.push_back(item.str());
  return out;
}

}  // namespace

// Blanks around an item are cut, but an empty item between or after commas is kept: "a,b," has
// three items. A text of nothing but blanks and line breaks has none, so a trailing comma and an
// empty text are different cases.
TEST(EditTextConversion, ItemsSplitAtCommasAndLineBreaks) {
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"1, 2.5, x", {"1", "2.5", "x"}},
      {"1\r\n2", {"1", "2"}},
      {"1,\r\n2", {"1", "2"}},          // a comma before a line break counts once
      {"  a ,, b , ", {"a", "", "b", ""}},
      {"a,b,", {"a", "b", ""}},
      {"", {}},
      {" \r\n ", {}},
      {"1\n2", {"1\n2"}},               // a bare LF is no separator
  };
  for (const auto& c : cases) EXPECT_EQ(Items(c.text), c.items) << c.text;
}

// Each of the first three fields reads up to the next comma, and the last one takes whatever is
// left. In "10,20" X takes 10, no comma remains for Y and Width, which become 0, and Height takes
// 20. For the same reason "5" sets Height and not X.
TEST(EditTextConversion, AreaFieldsTakeTheRestWhenCommasRunOut) {
  const struct {
    const char* text;
    float x, y, w, h;
  } cases[] = {
      {"1,2,3,4", 1, 2, 3, 4},
      {" 10, 20, 30, 40 ", 10, 20, 30, 40},
      {"10,20", 10, 0, 0, 20},
      {"5", 0, 0, 0, 5},
      {"a,b,c,d", 0, 0, 0, 0},
      {"1,2,3,4,5", 1, 2, 3, 4},  // the rest "4,5" reads as 4
  };
  for (const auto& c : cases) {
    const AreaValue a = ParseEditArea(c.text, EditNumberRule::Decimal);
    EXPECT_EQ(a.X, c.x) << c.text;
    EXPECT_EQ(a.Y, c.y) << c.text;
    EXPECT_EQ(a.Width, c.w) << c.text;
    EXPECT_EQ(a.Height, c.h) << c.text;
  }
}

// The numbers stand for alpha, red, green and blue, and each is limited to 0 to 255: 300 becomes
// 255 and -5 becomes 0. Blanks and doubled parentheses are accepted. A t before a colour word
// lowers alpha to 0x80. Whatever cannot be read, including a word after a leading blank or a list
// of three numbers, gives opaque white.
TEST(EditTextConversion, ColourWordsAndParenthesisedNumbers) {
  const struct {
    const char* text;
    ARGBValue argb;
  } cases[] = {
      {"red", 0xFFFF0000u},          {"Red", 0xFFFF0000u},         {"RED", 0xFFFF0000u},
      {"tred", 0x80FF0000u},         {"TGREY", 0x80808080u},       {"black", 0xFF000000u},
      {"(128:255:0:0)", 0x80FF0000u}, {"(300:-5:0:0)", 0xFF000000u}, {"(( 1 : 2 : 3 : 4 ))", 0x01020304u},
      {"(1:2:3)", 0xFFFFFFFFu},      {"purple", 0xFFFFFFFFu},      {" RED", 0xFFFFFFFFu},
      {"(", 0xFFFFFFFFu},            {"", 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseEditColour(c.text), c.argb) << c.text;
}

TEST(EditTextConversion, PenTakesColourWidthAndDash) {
  // Both input and output: the parser writes a colour it finds here and leaves the value alone
  // when the text has no items. The second call relies on the blue left by the first.
  ARGBValue colour = 0xFF000000u;
  EditPenSpec pen = ParseEditPen("blue, 2, dot", 8.0f, &colour, EditNumberRule::Atof);
  EXPECT_EQ(colour, 0xFF0000FFu);
  EXPECT_FLOAT_EQ(pen.width, 16.0f);
  EXPECT_EQ(pen.dashStyle, 2);
  // No items: the last colour stays, the width is 0.2 × scale, solid.
  pen = ParseEditPen("", 8.0f, &colour, EditNumberRule::Atof);
  EXPECT_EQ(colour, 0xFF0000FFu);
  EXPECT_FLOAT_EQ(pen.width, 1.6f);
  EXPECT_EQ(pen.dashStyle, 0);
  // A dash is given by number or by word, and both forms lead to the same style. The word has to
  // match as a whole, so "dashes" gives solid, as does the number 5, which is past the last style.
  const struct {
    const char* dash;
    int32_t style;
  } dashes[] = {{"1", 1}, {"dash", 1}, {"2", 2}, {"DOT", 2}, {"3", 3}, {"dashdot", 3},
                {"4", 4}, {"DashDotDot", 4}, {"5", 0}, {"dashes", 0}};
  for (const auto& d : dashes) {
    const CString text = CString("red, 1, ") + d.dash;
    EXPECT_EQ(ParseEditPen(text, 1.0f, &colour, EditNumberRule::Atof).dashStyle, d.style) << d.dash;
  }
  // The colour is given as a literal because ParseEditPen writes to colour inside the same call.
  // C++ does not fix the order in which arguments are evaluated, so passing colour itself could
  // hand over the old value or the new one.
  Gdiplus::Pen* made = MakeEditPen(0xFFFF0000u, ParseEditPen("RED, 2, DASH", 8.0f, &colour, EditNumberRule::Decimal));
  EXPECT_FLOAT_EQ(made->GetWidth(), 16.0f);
  EXPECT_EQ(made->GetDashStyle(), Gdiplus::DashStyleDash);
  // The caller owns the pen that MakeEditPen returns.
  delete made;
}

TEST(EditTextConversion, FontItemsAndTheTwoFaceRules) {
  EditFontSpec font = ParseEditFont("Courier New, 10, bolditalic", false, EditNumberRule::Atof);
  EXPECT_EQ(font.face, "Courier New");
  EXPECT_FLOAT_EQ(font.size, 10.0f);
  // The styles are bits that add up: bold 1 and italic 2 make 3, and strikeout 8 with underline 4
  // makes the 12 below. A number in the third item is taken as the style itself.
  EXPECT_EQ(font.style, 3);
  EXPECT_EQ(ParseEditFont("Arial, 3, 8", false, EditNumberRule::Atof).style, 8);
  EXPECT_EQ(ParseEditFont("Arial, 3, strike underline", false, EditNumberRule::Atof).style, 12);
  // One item: the edit box takes it as the face, the multi-line box keeps Arial and size 1.
  EXPECT_EQ(ParseEditFont("Times", false, EditNumberRule::Atof).face, "Times");
  // The second argument selects the multi-line rule. There, a text of one item is not taken as a
  // face, so "Times" leaves both defaults in place.
  font = ParseEditFont("Times", true, EditNumberRule::Decimal);
  EXPECT_EQ(font.face, "Arial");
  EXPECT_FLOAT_EQ(font.size, 1.0f);

  // The font size is multiplied by the scale, 3 * 8 = 24, and the unit is the pixel, so the result
  // does not depend on the screen resolution.
  std::unique_ptr<Gdiplus::Font> made(
      MakeEditFont(ParseEditFont("Liberation Sans, 3, bold italic", true, EditNumberRule::Decimal), 8.0f));
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(made->GetSize(), 24.0f);
  EXPECT_EQ(made->GetStyle(), 3);
  EXPECT_EQ(made->GetUnit(), Gdiplus::UnitPixel);
}

// The first item gives the flags, the second the alignment and the third the line alignment.
// Several flag words in one item are combined: "rightto vert" is 1 + 2 = 3. Several words share a
// value, such as "far" and "right" or "bottom" and "down". An unknown word counts as 0 without
// disturbing the items after it.
TEST(EditTextConversion, StringFormatWordsAndNumbers) {
  const struct {
    const char* text;
    int32_t flags, alignment, lineAlignment;
  } cases[] = {
      {"nowrap, center, bottom", 4096, 1, 2},
      {"4096", 4096, 0, 0},
      {"2, 2, 2", 2, 2, 2},
      {"rightto vert, far, down", 3, 2, 2},
      {"x, right, centre", 0, 2, 1},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const EditFormatSpec f = ParseEditStringFormat(c.text);
    EXPECT_EQ(f.flags, c.flags) << c.text;
    EXPECT_EQ(f.alignment, c.alignment) << c.text;
    EXPECT_EQ(f.lineAlignment, c.lineAlignment) << c.text;
  }
  std::unique_ptr<Gdiplus::StringFormat> made(MakeEditStringFormat(ParseEditStringFormat("nowrap, center, bottom")));
  EXPECT_EQ(made->GetFormatFlags(), Gdiplus::StringFormatFlagsNoWrap);
  EXPECT_EQ(made->GetAlignment(), Gdiplus::StringAlignmentCenter);
  EXPECT_EQ(made->GetLineAlignment(), Gdiplus::StringAlignmentFar);
}

TEST(EditTextConversion, NumbersIgnoreTheHostLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The pointer from setlocale refers to storage that a later call may overwrite, so the name is
  // copied before the locale is changed.
  const std::string saved = previous ? previous : "C";
  // A locale with a decimal comma, where one is installed; the C locale otherwise.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "C");
  EXPECT_DOUBLE_EQ(ReadEditNumber("2.5", EditNumberRule::Atof), 2.5);
  // Reading skips the leading blank and stops at the first character that cannot continue the
  // number, so the x is ignored. In "1e" the exponent has no digits and only the 1 counts.
  EXPECT_DOUBLE_EQ(ReadEditNumber(" -1.5e2x", EditNumberRule::Decimal), -150.0);
  EXPECT_DOUBLE_EQ(ReadEditNumber("1e", EditNumberRule::Decimal), 1.0);
  EXPECT_DOUBLE_EQ(ReadEditNumber("x1", EditNumberRule::Decimal), 0.0);
  // The two rules part here: Decimal stops at the x and keeps the 0, while Atof reads the
  // hexadecimal form and gets 16.
  EXPECT_DOUBLE_EQ(ReadEditNumber("0x10", EditNumberRule::Decimal), 0.0);
  EXPECT_DOUBLE_EQ(ReadEditNumber("0x10", EditNumberRule::Atof), 16.0);
  EXPECT_EQ(ReadEditInt("99999999999"), INT32_MAX);
  // The locale belongs to the whole process, so tests that run later would otherwise inherit the
  // changed one. The checks above do not leave the test when they fail, so this line is still
  // reached.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// The kind comes from the status, and the channel appears as passed in, counted from 1. Pitch bend
// shows its second data byte alone, so 0 and 64 give bend=64 and not the combined 14-bit value.
TEST(EditTextConversion, MidiMessagesByStatusKind) {
  const struct {
    uint8_t status;
    int channel;
    uint8_t d1, d2;
    const char* text;  // null: no text
  } cases[] = {
      {0x90, 1, 60, 100, "NOTEON note=60 vel=100 ch=1"},
      {0x80, 16, 60, 0, "NOTEOFF note=60 vel=0 ch=16"},
      {0xB0, 3, 7, 127, "CC data1=7 data2=127 ch=3"},
      {0xC0, 2, 5, 0, "PROGCHG data1=5 data2=0 ch=2"},
      {0xD0, 1, 40, 0, "ATOUCH data1=40 data2=0 ch=1"},
      {0xE0, 1, 0, 64, "PBEND bend=64 ch=1"},
      {0xA0, 1, 60, 10, nullptr},
  };
  for (const auto& c : cases) {
    // The preset text makes it visible that a message without a text form returns false and leaves
    // the output argument as it was.
    CString text = "before";
    const bool made = MidiMessageText(CMidiMessage(c.status, c.channel, c.d1, c.d2), &text);
    EXPECT_EQ(made, c.text != nullptr);
    EXPECT_EQ(text.str(), c.text ? c.text : "before");
  }
}
