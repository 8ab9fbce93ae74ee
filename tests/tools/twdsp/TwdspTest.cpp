// The twdsp command-line tool.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

std::string Twdsp() { return TW_TWDSP; }

std::string WriteCode(const std::string& name, const std::string& code) {
  const std::string path = twtest::MakeTempSubdir("twdsp") + "/" + name;
  twtest::WriteFileBytes(path, std::vector<uint8_t>(code.begin(), code.end()));
  return path;
}

// Expected texts written from the translator's rules, byte for byte.
TEST(Twdsp, TranslatePrintsTheAssemblerTextAndNothingElse) {
  struct Case {
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {"", ""},
      {"float a=1, b;\nint c;\n", "float a=1, b;\r\nint c;\r\n"},
      {"streamin a; streamin b; streamout x;\nx = a + b;\n",
       "streamin a, b;\r\nstreamout x;\r\n"
       "\r\n// '+' Operator\r\nmovaps xmm0,a;\r\naddps xmm0,b;\r\n"
       "\r\n// Assignment to 'x'\r\nmovaps x,xmm0;\r\n"},
      {"streamout x;\nx = 2 + 3;\n",
       "streamout x;\r\nfloat _f_5=5;\r\n"
       "\r\n// '+' Operator -> optimized out"
       "\r\n// Assignment to 'x'\r\nmovaps xmm0,_f_5;\r\nmovaps x,xmm0;\r\n"},
      {"streamin a, b; streamout x; x = a < b;",
       "streamin a, b;\r\nstreamout x;\r\n"
       "\r\n// Comparison\r\nmovaps xmm0,a;\r\ncmpps xmm0,b,1;\r\n"
       "\r\n// Assignment to 'x'\r\nmovaps x,xmm0;\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string path = WriteCode("case" + std::to_string(n++) + ".dsp", c.code);
    std::string out;
    EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate", path}, &out), 0);
    EXPECT_EQ(out, c.text);
  }
}

TEST(Twdsp, CodeThatDoesNotParseNamesFileAndLine) {
  // A minus sign, a blank and a digit is neither a negation nor a literal.
  const std::string path = WriteCode("bad.dsp", "streamout x;\nx = - 5;\n");
  std::string out;
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate", path}, &out), 1);
  EXPECT_EQ(out, "");
  std::string all;
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate", path}, &all, true), 1);
  EXPECT_NE(all.find(path + ":2:"), std::string::npos) << all;
}

TEST(Twdsp, HelpAndUsage) {
  std::string out;
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "--help"}, &out), 0);
  EXPECT_NE(out.find("translate FILE"), std::string::npos) << out;
  EXPECT_EQ(twtest::RunCommand({Twdsp()}, &out), 2);
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "frobnicate"}, &out), 2);
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate"}, &out), 2);
  std::string all;
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate", "/nonexistent/x.dsp"}, &all, true), 1);
  EXPECT_NE(all.find("/nonexistent/x.dsp"), std::string::npos) << all;
}

}  // namespace
