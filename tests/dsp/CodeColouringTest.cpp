// The colouring of DSP and assembler code: hand-written colour masks (one letter per character,
// the colour the last span over it gives), stop offsets, the assembler's debug line and reset
// state, the parser's cut into lines against the span list's own slice, and the compact colours
// (a palette index per character) against the span lists.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codeedit/text/LineColours.h"
#include "dsp/colouring/AsmFormatter.h"
#include "dsp/component/CodeParser.h"
#include "dsp/colouring/DspFormatter.h"
#include "dsp/component/InstStreamCode.h"
#include "tests/support/TestSupport.h"

namespace {

// '.' no span; M magenta, G green, B blue, O olive, R grey, m maroon, T teal, K khaki.
char Letter(uint32_t colour) {
  // The colours keep red in the low byte, so 0xFF0000 is blue and 0x000080 is maroon. A colour
  // outside the table gives '?', which appears in no hand-written mask, so an unexpected colour
  // shows up as a mismatch.
  switch (colour) {
    case 0xFF00FF: return 'M';
    case 0x008000: return 'G';
    case 0xFF0000: return 'B';
    case 0x008080: return 'O';
    case 0x808080: return 'R';
    case 0x000080: return 'm';
    case 0x969600: return 'T';
    case 0x8CB4B4: return 'K';
  }
  return '?';
}

// Paints the spans in list order over a row of dots, so a later span wins where two overlap. nLast
// is inclusive and is clipped to the text; nFirst is used as it stands and must not be negative.
std::string Mask(const std::string& text, const CColorSpanList& list) {
  std::string mask(text.size(), '.');
  for (const SColorSpan& s : list.Spans())
    for (int i = s.nFirst; i <= s.nLast && i < static_cast<int>(mask.size()); ++i) mask[static_cast<size_t>(i)] = Letter(s.crColour);
  // Blanks never get a colour of their own; show them as such so the masks stay readable.
  return mask;
}

struct MaskCase {
  const char* text;
  const char* mask;  // for the last line of text (the earlier lines only set up names)
  // -1 means that the text parsed to its end; otherwise this is the offset of the item that did
  // not parse.
  int stop;          // expected stop offset
};

std::string LastLineMask(const MaskCase& c, const CColorSpanList& list) {
  const std::string text = c.text;
  const std::string mask = Mask(text, list);
  // The last line starts after the last '\n', or at 0 without one. In "streamout y;\r\ny = -1.5;"
  // the '\n' is at 13, so the mask is cut from 14.
  const size_t start = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
  return mask.substr(start);
}

TEST(DspColouringTest, ColourMasksOfTheLanguage) {
  // Some rows work in pairs. The minus of "-1.5" belongs to the number and is olive, while the one
  // in "y-1" is a magenta operator. 0x with eight digits is an olive number; with nine digits the
  // whole word turns magenta, and the text still parses to its end.
  const MaskCase cases[] = {
      {"float x = {1,2,3,4};", "GGGGG.B.M.OOOOOOOOOM", -1},
      {"floatarrayin buf[64];", "MMMMMMMMMMMM.BBBMOOMM", -1},
      {"float w[16] = rand(-1,1);", "GGGGG.BMOOM.M.GGGGM..M.MM", -1},
      {"streamout y;\r\nfloat x;\r\ny = x{0,2} + 1.5;", "B.M.BMOMOM.M.OOOM", -1},
      {"streamout y;\r\ny = 0x123456789;", "B.M.MMMMMMMMMMMM", -1},
      {"streamout y;\r\ny = 0x12345678;", "B.M.OOOOOOOOOOM", -1},
      {"streamout y;\r\ny = -1.5;", "B.M.OOOOM", -1},
      {"streamout y;\r\ny = y-1;", "B.M.BMOM", -1},
      {"streamout y;\r\ny += 1;", "B.MM.OM", -1},
      {"streamout y;\r\ny = min(y, 2) + sqrt(y);", "B.M.GGGMBM.OM.M.GGGGMBMM", -1},
      {"streamout y;\r\nhop(32) { y = 1; }", "GGGMOOM.M.B.M.OM.M", -1},
      {"streamout y;\r\nloop(0x10) { y = 1; }", "GGGGMOOOOM.M.B.M.OM.M", -1},
      {"streamout y;\r\nstage(2) { y = 1; }", "GGGGGMOM.M.B.M.OM.M", -1},
      {"bool b = true, c;", "GGGG.B.M.OOOOM.BM", -1},
      {"# COMPATIBILITY_3_0_8\r\nstreamout y;", "MMMMMMMMM.BM", -1},
      {"streamout y;\r\ny = _PI;", "B.M.BBBM", -1},
      {"", "", -1},
      {"  // only a comment\r\n/* and a block */", "/* and a block */", -1},
  };
  for (const MaskCase& c : cases) {
    CColorSpanList list;
    EXPECT_EQ(CDspFormatter::Format(c.text, &list), c.stop) << c.text;
    std::string expected = c.mask;
    // The comment row carries its own text in place of a mask. It becomes the same number of dots,
    // since a comment gets no span.
    if (expected == "/* and a block */") expected = std::string(expected.size(), '.');
    EXPECT_EQ(LastLineMask(c, list), expected) << c.text;
  }
}

TEST(DspColouringTest, StopsAtTheFirstItemThatDoesNotParse) {
  struct StopCase {
    const char* text;
    // The whole rest is compared, which pins the offset exactly: for the doubled "float x;" a stop
    // at 0 would leave both lines and fail.
    const char* stopAt;  // the text from the expected stop on
  };
  // The stop is the start of the failing statement, not the token that broke it: "y = y + ;" stops
  // at its first y. hop(33) stops here, while hop(32) parses in the mask test above.
  const StopCase cases[] = {
      {"float x;\r\nfloat x;", "float x;"},                                   // declared twice
      {"float x;\r\n# COMPATIBILITY_3_0_8", "# COMPATIBILITY_3_0_8"},         // directive too late
      {"#COMPATIBILITY_3_0_8\r\nstreamout y;\r\ny = _PI;", "y = _PI;"},        // no predefined names
      {"streamout y;\r\nhop(33) { y = 1; }", "hop(33) { y = 1; }"},
      {"streamout y;\r\ny = 1;\r\ny = y + ;", "y = y + ;"},
      {"streamout y;\r\ny = undeclared;", "y = undeclared;"},
      {"float sine;", "float sine;"},  // wave-table names stay reserved
      {"float eax;", "float eax;"},
  };
  for (const StopCase& c : cases) {
    const std::string text = c.text;
    CColorSpanList list;
    const int stop = CDspFormatter::Format(text, &list);
    // Must end the test on -1, because the offset is used as a substr position next and -1 cast to
    // size_t would throw.
    ASSERT_GE(stop, 0) << text;
    EXPECT_EQ(text.substr(static_cast<size_t>(stop)), c.stopAt);
  }
  // The tokens of the failed statement that matched before the error keep their spans.
  CColorSpanList list;
  const std::string text = "streamout y;\r\ny = y + ;";
  EXPECT_EQ(CDspFormatter::Format(text, &list), 14);
  // Offset 14 is the first character after the line break. The y, "=", y and "+" have their
  // colours; the final ";" was not reached and stays a dot.
  EXPECT_EQ(Mask(text, list).substr(14), "B.M.B.M..");
  // The directive as the first line: grey from "#" to the end of its keyword.
  CColorSpanList directive;
  EXPECT_EQ(CDspFormatter::Format("# COMPATIBILITY_3_0_8\r\n", &directive), -1);
  // The directive has 21 characters, the blank after "#" among them, and the two dots are the line
  // break.
  EXPECT_EQ(Mask("# COMPATIBILITY_3_0_8\r\n", directive), "RRRRRRRRRRRRRRRRRRRRR..");
}

TEST(DspColouringTest, DeepNestingStopsWithoutDescending) {
  // Nesting this deep could exhaust the stack of a parser that recurses once per bracket, so the
  // parse has to give up by itself.
  const std::string text = "streamout y;\r\ny = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
  CColorSpanList list;
  const int stop = CDspFormatter::Format(text, &list);
  EXPECT_GT(stop, 0);
  // Here the stop is at a bracket and not at the start of the statement, which would be 'y'. Any
  // bracket is accepted, so the test does not fix the depth limit.
  EXPECT_EQ(text[static_cast<size_t>(stop)], '(');
}

TEST(AsmColouringTest, ColourMasksOfTheLanguage) {
  // Earlier lines change how the last one is coloured: a declared "a" is green where an undeclared
  // "b" is maroon, and after "x86_32;" a whole instruction turns khaki until "x86_64;" brings the
  // usual colours back. A jump target is grey even when no such label follows.
  const MaskCase cases[] = {
      {"float w[4] = rand(-1, 1);", "MMMMM.GmOm.m.MMMMmOOm.Omm", -1},
      {"int a = {1, 2, 3, 4};", "MMM.G.m.mOm.Om.Om.Omm", -1},
      {"__const t;", "MMMMMMM.Om", -1},
      {"float a;\r\nmov eax, a;", "MMM.BBBm.Gm", -1},
      {"mov eax, b;", "MMM.BBBm.mm", -1},
      // The displacement is read with its sign.
      {"mov eax, [ebx+4 byte];", "MMM.BBBm.mBBBOOOOOOOmm", -1},
      {"movaps xmm1, [eax+ecx*4];", "MMMMMM.BBBBm.mBBBmBBBmOmm", -1},
      {"fld st(1);", "MMM.TTTTTm", -1},
      {"fadd st(0), st(3);", "MMMM.TTTTTm.TTTTTm", -1},
      {"shl eax, cl;", "MMM.BBBm.BBm", -1},
      {"mov rax, 0x10 + sine;", "MMM.BBBm.OOOO.m.OOOOm", -1},
      {"jmp later;\r\nlater:", "RRRRRR", -1},
      {"jmp later;", "MMM.RRRRRm", -1},
      {"stage 2;", "RRRRRRRR", -1},
      {"x86_32;\r\nmov eax, 1;", "KKKKKKKKKKK", -1},
      {"x86_32;\r\nmov eax, 1;\r\nx86_64;\r\nmov eax, 1;", "MMM.BBBm.Om", -1},
      {"x86_64;", "RRRRRRR", -1},
      {"# COMPATIBILITY_3_0_8", "RRRRRRRRRRRRRRRRRRRRR", -1},
  };
  for (MaskCase c : cases) {
    // Punctuation has no colour of its own: 'm' in the masks above stands for "no span" there.
    std::string expected = c.mask;
    const std::string text = c.text;
    const size_t start = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
    // Reads the text at the same index as the mask, so a mask must not be longer than the last
    // line.
    for (size_t i = 0; i < expected.size(); ++i) {
      const char ch = text[start + i];
      const bool punctuation = std::string(",:;=+-*[](){}").find(ch) != std::string::npos;
      // A mask letter other than 'm' is kept, so the minus of "-1" stays olive with its number.
      // For "mov eax, b;" the mask "MMM.BBBm.mm" becomes "MMM.BBB..m.": the comma and semicolon
      // turn into dots, and the undeclared b stays maroon.
      if (expected[i] == 'm' && punctuation) expected[i] = '.';
    }
    CColorSpanList list;
    EXPECT_EQ(CAsmFormatter::Format(c.text, &list), c.stop) << c.text;
    EXPECT_EQ(LastLineMask(c, list), expected) << c.text;
  }
}

TEST(AsmColouringTest, StopWritesTheRestToTheDebugOutputAndResets) {
  // Created before the first Format call so that its debug line is captured. The Clear calls
  // further down keep each expectation to the output of its own run.
  twtest::DebugCapture debug;
  const std::string text = "float a;\r\nmov eax, a;\r\nfrob eax;\r\nret;";
  CColorSpanList list;
  const int stop = CAsmFormatter::Format(text, &list);
  ASSERT_GE(stop, 0);
  EXPECT_EQ(text.substr(static_cast<size_t>(stop)), "frob eax;\r\nret;");
  EXPECT_EQ(debug.Text(), "ASM Code Error near: frob eax;\r\nret;\r\n");
  // The stop offset and the section architecture are read through the class and not from a result,
  // so they reflect the latest Format call. The architecture reads 3 after a stopped run as well
  // as after a finished one.
  EXPECT_EQ(CAsmFormatter::LastStopOffset(), stop);
  EXPECT_EQ(CAsmFormatter::SectionArchitecture(), 3);

  // The line holds the text as an argument and at most 200 characters of it.
  debug.Clear();
  // Used as a format string, "%s%n" would ask for arguments that do not exist, so finding it
  // unchanged in the output shows that it was passed as data. The expected 200 characters are
  // these five and 195 of the 400 x's.
  const std::string longRest = "%s%n " + std::string(400, 'x');
  EXPECT_EQ(CAsmFormatter::Format(longRest, &list), 0);
  EXPECT_EQ(debug.Text(), "ASM Code Error near: " + longRest.substr(0, 200) + "\r\n");

  debug.Clear();
  CColorSpanList empty;
  // Empty text counts as parsed to the end: no stop, no spans and no debug line.
  EXPECT_EQ(CAsmFormatter::Format("", &empty), -1);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(debug.Text(), "");
  // A section directive inside a run does not outlive it.
  EXPECT_EQ(CAsmFormatter::Format("x86_32;", &empty), -1);
  EXPECT_EQ(CAsmFormatter::SectionArchitecture(), 3);

  struct StopCase {
    const char* text;
    const char* stopAt;
  };
  const StopCase cases[] = {
      {"float a;\r\nfloat a;", "float a;"},
      {"float eax;", "float eax;"},
      {"mov eax, 1;\r\neax:", "eax:"},
      {"#COMPATIBILITY_3_0_8\r\nmov eax, _PI;", ""},  // an undeclared name is still a variable
  };
  for (const StopCase& c : cases) {
    const std::string t = c.text;
    const int s = CAsmFormatter::Format(t, &list);
    // An empty stopAt marks a text that must parse to its end, giving -1 instead of an offset.
    if (*c.stopAt == 0) {
      EXPECT_EQ(s, -1) << t;
    } else {
      ASSERT_GE(s, 0) << t;
      EXPECT_EQ(t.substr(static_cast<size_t>(s)), c.stopAt);
    }
  }
}

TEST(CodeParserTest, CutsLinesAsTheSliceOfTheWholeList) {
  // A fixed seed gives the same 300 texts on each run, so a failing round number can be
  // reproduced.
  std::mt19937 random(60);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // Up to five lines of zero to six characters, so empty texts and blank lines turn up. A
    // quarter of the breaks are a lone '\r', and the last line has a break about half the time.
    const int lines = static_cast<int>(random() % 6);
    for (int l = 0; l < lines; ++l) {
      text += std::string(random() % 7, 'a');
      if (l + 1 < lines || random() % 2) text += (random() % 4) ? "\r\n" : "\r";
    }
    CColorSpanList whole;
    const int spans = static_cast<int>(random() % 8);
    for (int s = 0; s < spans; ++s) {
      // first runs from -1 to one past the text's size and last from first - 1 to first + 4, so
      // some spans are empty, start before the text or lie beyond it. Three colours make
      // neighbours of equal colour common.
      const int first = static_cast<int>(random() % (text.size() + 3)) - 1;
      const int last = first + static_cast<int>(random() % 6) - 1;
      whole.Add(first, last, 1 + random() % 3);
    }
    // Lists left from an earlier text are replaced.
    std::vector<CColorSpanList> cut(random() % 4);
    for (CColorSpanList& stale : cut) stale.Add(0, 3, 7);
    CCodeParser::CutIntoLines(text, whole, &cut);
    // The same lines through the span list's own slice.
    std::vector<CColorSpanList> expected;
    size_t start = 0;
    // The reference cut ends a line at '\r' and skips a '\n' right after it. "a\r\n\ra" gives the
    // ranges 0..0, 3..2 and 4..4, the middle one being a blank line. A break at the very end
    // starts no further line.
    while (start < text.size()) {
      size_t end = text.find('\r', start);
      if (end == std::string::npos) end = text.size();
      expected.emplace_back(whole, static_cast<int32_t>(start), static_cast<int32_t>(end) - 1);
      if (end >= text.size()) break;
      start = end + 1;
      if (start < text.size() && text[start] == '\n') ++start;
    }
    // The counts must agree before the loop below may index both vectors together.
    ASSERT_EQ(cut.size(), expected.size()) << round;
    for (size_t i = 0; i < cut.size(); ++i) {
      ASSERT_EQ(cut[i].GetCount(), expected[i].GetCount()) << round << " line " << i;
      for (int k = 0; k < cut[i].GetCount(); ++k) {
        EXPECT_EQ(cut[i].GetSpan(k).nFirst, expected[i].GetSpan(k).nFirst);
        EXPECT_EQ(cut[i].GetSpan(k).nLast, expected[i].GetSpan(k).nLast);
        EXPECT_EQ(cut[i].GetSpan(k).crColour, expected[i].GetSpan(k).crColour);
      }
    }
  }
}

// Each line's colours as letters ('.' colour 0), from span lists or from the compact colours.
std::vector<std::string> Letters(const std::vector<CColorSpanList>& lines) {
  std::vector<std::string> out;
  for (const CColorSpanList& line : lines) {
    std::string mask;
    // Uses the length of a span and not its position, so it relies on the spans of a cut line
    // lying end to end from its first character, with uncoloured stretches held as spans of colour
    // 0.
    for (const SColorSpan& s : line.Spans()) mask.append(static_cast<size_t>(s.nLast - s.nFirst + 1), s.crColour ? Letter(s.crColour) : '.');
    out.push_back(mask);
  }
  return out;
}

std::vector<std::string> Letters(const CLineColours& colours) {
  std::vector<std::string> out;
  for (int line = 0; line < colours.GetLineCount(); ++line) {
    int count = 0;
    const uint8_t* indices = colours.LineIndices(line, &count);
    std::string mask;
    // An index is turned into its colour through the palette first, so the two routes compare by
    // colour, whatever palette order the painting produced.
    for (int i = 0; i < count; ++i) mask += colours.Colour(indices[i]) ? Letter(colours.Colour(indices[i])) : '.';
    out.push_back(mask);
  }
  return out;
}

TEST(CodeParserTest, CompactColoursCutAsTheSpanLists) {
  std::mt19937 random(61);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 6);
    for (int l = 0; l < lines; ++l) {
      text += std::string(random() % 7, 'a');
      if (l + 1 < lines || random() % 2) text += (random() % 4) ? "\r\n" : "\r";
    }
    CColorSpanList whole;
    CLineColours colours;
    // Begin takes the text's size before any Paint. The text itself is handed over later, to
    // CutIntoLines, and the lines are read after that.
    colours.Begin(text.size());
    const int spans = static_cast<int>(random() % 8);
    for (int s = 0; s < spans; ++s) {
      const int first = static_cast<int>(random() % (text.size() + 3)) - 1;
      const int last = first + static_cast<int>(random() % 6) - 1;
      const uint32_t colour = 1 + random() % 3;
      whole.Add(first, last, colour);
      // Paint must also succeed for a span that is empty or lies outside the text; a false result
      // is kept for a full palette, as tested at the end.
      ASSERT_TRUE(colours.Paint(first, last, colour));
    }
    // One accepted Paint call is enough to count as painted, even if it covered no character.
    EXPECT_EQ(colours.Painted(), spans > 0);
    std::vector<CColorSpanList> cut;
    CCodeParser::CutIntoLines(text, whole, &cut);
    colours.CutIntoLines(text.c_str());
    ASSERT_EQ(colours.GetLineCount(), static_cast<int>(cut.size())) << round;
    for (size_t i = 0; i < cut.size(); ++i) {
      const CColorSpanList compact = colours.LineSpans(static_cast<int>(i));
      ASSERT_EQ(compact.GetCount(), cut[i].GetCount()) << round << " line " << i;
      for (int k = 0; k < compact.GetCount(); ++k) {
        EXPECT_EQ(compact.GetSpan(k).nFirst, cut[i].GetSpan(k).nFirst);
        EXPECT_EQ(compact.GetSpan(k).nLast, cut[i].GetSpan(k).nLast);
        EXPECT_EQ(compact.GetSpan(k).crColour, cut[i].GetSpan(k).crColour);
      }
    }
  }
  // The palette holds 256 colours, colour 0 among them; past that a paint is refused whole.
  CLineColours colours;
  colours.Begin(4);
  // Adds colours 1 to 255 beside colour 0, which fills the palette and leaves all four characters
  // in colour 255.
  for (uint32_t c = 1; c < CLineColours::kPaletteSize; ++c) ASSERT_TRUE(colours.Paint(0, 3, c));
  EXPECT_TRUE(colours.Paint(1, 1, 0));
  EXPECT_FALSE(colours.Paint(2, 2, 0x123456));
  colours.CutIntoLines("abcd");
  // Character 0 has colour 255, character 1 colour 0, and characters 2 and 3 colour 255, which
  // makes three spans. Had the refused paint touched character 2, there would be four.
  EXPECT_EQ(colours.LineSpans(0).GetCount(), 3);
  EXPECT_EQ(colours.LineSpans(0).GetSpan(2).crColour, CLineColours::kPaletteSize - 1);
  // A line past the last one gives an empty list.
  EXPECT_EQ(colours.LineSpans(1).GetCount(), 0);
}

// The colours of varied code, per line and character, the same through both routes; a few lines
// against hand-written masks.
TEST(CodeParserTest, CompactColoursOfCodeAsTheSpanLists) {
  struct Case {
    int mode;
    const char* text;
    std::vector<std::pair<int, const char*>> masks;  // line, mask
  };
  // The rows cover code that stops on an error, lone '\r' and '\n' breaks, a section switch, and
  // texts without any colour, where both routes must yield no lines at all.
  const Case cases[] = {
      {CInstStreamCode::kDspCode,
       "streamout y;\r\nfloat x;\r\nfloat w[16] = rand(-1,1);\r\n\r\ny = x{0,2} + 1.5;\r\n",
       {{2, "GGGGG.BMOOM.M.GGGGM..M.MM"}, {3, ""}, {4, "B.M.BMOMOM.M.OOOM"}}},
      {CInstStreamCode::kDspCode, "streamout y;\r\nfloat a;\r\nloop(2) {\r\n  y = a + ;\r\n}\r\ny = 1;", {}},
      {CInstStreamCode::kDspCode, "floatarrayin buf[64];\rstreamout y;\ny = buf[0];\r\n\r\n", {{0, "MMMMMMMMMMMM.BBBMOOMM"}}},
      {CInstStreamCode::kDspCode, "// only a comment\r\n\r\n/* and\r\nmore */", {}},
      {CInstStreamCode::kAssemblerText, "streamout y;\r\nfloat c=1.5;\r\nmovaps xmm0, c;\r\nmovaps y, xmm0;\r\n", {}},
      {CInstStreamCode::kAssemblerText, "x86_32;\r\nmov eax, 1;\r\nx86_64;\r\nmov rax, 2;\r\neax:", {}},
      {CInstStreamCode::kDspCode, "", {}},
      {CInstStreamCode::kDspCode, "\r\n\r\n\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CColorSpanList whole;
    const int spanStop = CCodeParser::Colour(c.mode, c.text, &whole);
    std::vector<CColorSpanList> lists;
    // Cutting is skipped when nothing was coloured, here and for the compact colours below.
    // Otherwise one route would list uncoloured lines while the other listed none.
    if (!whole.IsEmpty()) CCodeParser::CutIntoLines(c.text, whole, &lists);
    CLineColours colours;
    colours.Begin(std::string(c.text).size());
    // Starts false, so the true expected below has to come from Colour itself.
    bool ok = false;
    EXPECT_EQ(CCodeParser::Colour(c.mode, c.text, &colours, &ok), spanStop);
    EXPECT_TRUE(ok);
    EXPECT_EQ(colours.Painted(), !whole.IsEmpty());
    if (colours.Painted()) colours.CutIntoLines(c.text);
    const std::vector<std::string> expected = Letters(lists), compact = Letters(colours);
    EXPECT_EQ(compact, expected);
    // Agreement between the routes would not reveal a mistake they share, so chosen lines are also
    // held against masks written by hand.
    for (const auto& [line, mask] : c.masks) {
      ASSERT_LT(static_cast<size_t>(line), compact.size());
      EXPECT_EQ(compact[static_cast<size_t>(line)], mask) << "line " << line;
    }
  }
}

}  // namespace
