// A Ruby component's parser: the code editor's text goes to the script's parse method with a
// LineFormat, and the spans the script made come back one list per line.
#include <gtest/gtest.h>

#include <string>

#include "ruby/component/RubyParser.h"
#include "tests/ruby/RubyEditTestKit.h"

using namespace rubyedit;

namespace {

// Colours the first character of each line red and the rest by the text's encoding (green when it
// arrives as Windows-1252).
const char* kParser =
    "def parse(t, f)\n"
    "  green = t.encoding.name == 'Windows-1252' ? 255 : 1\n"
    "  t.each_line do |l|\n"
    "    f.newLine\n"
    "    f.addSection(0, 0, [255, 0, 0])\n"
    "    f.addSection(1, l.chomp.length - 1, [0, green, 0]) if l.chomp.length > 1\n"
    "    f.endLine(l.chomp.length + 2)\n"
    "  end\n"
    "end\n";

using RubyTextParser = RubyEditTest;

TEST_F(RubyTextParser, ScriptSpansComeBackPerLine) {
  CInstRubyEdit* c = Make(kParser);
  CRubyParser parser(c);
  ColorSpanLines lines;
  lines.push_back(std::make_unique<CColorSpanList>());  // an earlier result is replaced
  ASSERT_TRUE(parser.Parse("ab\nc\n\xe9t\xe9", lines));
  EXPECT_EQ(rubytest::ColorSpanText(lines), "0-0:255 1-1:65280 2-3:0 | 0-0:255 1-2:0 | 0-0:255 1-2:65280 3-4:0");
  EXPECT_EQ(c->GetErrorText(), "");
  // An empty text is not handed to the script.
  EXPECT_TRUE(parser.Parse("", lines));
  EXPECT_TRUE(lines.empty());
}

TEST_F(RubyTextParser, DefaultParseAndHaltedComponents) {
  CInstRubyEdit* plain = Make("def init\nend\n");
  CRubyParser parser(plain);
  ColorSpanLines lines;
  EXPECT_TRUE(parser.Parse("x = 1", lines));
  EXPECT_TRUE(lines.empty());
  // A halted component still colours its text.
  CInstRubyEdit* c = Make(kParser);
  c->SetHalted(true, false);
  CRubyParser halted(c);
  ASSERT_TRUE(halted.Parse("ab", lines));
  EXPECT_EQ(rubytest::ColorSpanText(lines), "0-0:255 1-1:65280 2-3:0");
}

TEST_F(RubyTextParser, ARaisingParseReportsItsMethod) {
  CInstRubyEdit* c = Make("def parse(t, f)\n  f.newLine\n  f.addSection(0, 1, [1, 2, 3])\n  raise 'bad parse'\nend\n");
  CRubyParser parser(c);
  ColorSpanLines lines;
  EXPECT_TRUE(parser.Parse("abc", lines));
  EXPECT_EQ(rubytest::ColorSpanText(lines), "0-1:197121");  // what was made before the raise
  const std::string error = c->GetErrorText().str();
  EXPECT_NE(error.find("bad parse"), std::string::npos) << error;
  EXPECT_NE(error.find("(in method 'parse')"), std::string::npos) << error;
}

TEST_F(RubyTextParser, AKeptLineFormatCannotReachFreedLines) {
  CInstRubyEdit* c = Make("def parse(t, f)\n  $kept = f\n  f.newLine\nend\n");
  CRubyParser parser(c);
  {
    ColorSpanLines lines;
    ASSERT_TRUE(parser.Parse("a", lines));
    EXPECT_EQ(rubytest::ColorSpanText(lines), ".");
  }
  EXPECT_EQ(rubytest::EvalInspect("$kept.newLine; $kept.addSection(0, 1, [1, 2, 3]); $kept.clear; $kept = nil"), "nil");
}

}  // namespace
