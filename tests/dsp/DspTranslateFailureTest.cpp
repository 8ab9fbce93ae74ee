// Failures of a translation, the operand record's internal errors, constants that keep their
// value, and the guarded forms of the per-lane integer code.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "dsp/colouring/DspFormatter.h"
#include "dsp/translator/DspStackItem.h"
#include "dsp/translator/DspTranslator.h"
#include "tests/dsp/TranslatorGolden.h"
#include "tests/support/TestSupport.h"

namespace {

using dsptest::Crlf;
using dsptest::Translate;

TEST(DspTranslateFailure, SyntaxErrorKeepsOnlyTheHeader) {
  std::string out = Translate("#COMPATIBILITY_3_0_8\nfloat a;\na = ;\n");
  EXPECT_EQ(out, "#COMPATIBILITY_3_0_8\r\n");
  EXPECT_TRUE(CDspTranslator::LastTranslateFailed());
  EXPECT_EQ(CDspTranslator::LastFailureText(), "");
  EXPECT_EQ(CDspTranslator::LastParseStopLine(), 3);

  // The next translation starts afresh.
  EXPECT_EQ(Translate("float b;"), "float b;\r\n");
  EXPECT_FALSE(CDspTranslator::LastTranslateFailed());
  EXPECT_EQ(CDspTranslator::LastParseStopLine(), 0);
}

// Runs fn on a thread with a stack of the given size, as small as a host's thread may have.
void OnStackOf(size_t bytes, const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Far less stack than the nesting of 10,000 levels would take, and twice what the deepest
// accepted text takes in a sanitizer build.
constexpr size_t kSmallStack = 4u << 20;

int LineAt(const std::string& text, int offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

TEST(DspTranslateFailure, EveryKindOfNestingParsesToItsLimitAndIsRefusedBeyondWithTheLineThatPassedIt) {
  // (construct, the text that opens one level, the innermost text, the text that closes one
  // level); expressions stand on line 3, blocks open one a line from line 3 on.
  struct Case {
    const char* name;
    std::string open, core, close;
    bool block;
  };
  const Case cases[] = {
      {"grouping", "(", "a", ")", false},
      {"one-argument call", "sin1(", "a", ")", false},
      {"two-argument call", "max(a, ", "a", ")", false},
      {"array index", "t[", "0", "]", false},
      {"negation", "-", "a", "", false},
      {"logical not", "!", "a", "", false},
      {"bitwise not", "~", "a", "", false},
      {"plus sign", "+ ", "a", "", false},
      {"hop", "hop(2) {\n", "y = a;\n", "}\n", true},
      {"loop", "loop(2) {\n", "y = a;\n", "}\n", true},
      {"loop with a count expression", "loop(a) {\n", "y = a;\n", "}\n", true},
  };
  const auto text = [](const Case& c, int depth) {
    std::string nested;
    for (int i = 0; i < depth; ++i) nested += c.open;
    nested += c.core;
    for (int i = 0; i < depth; ++i) nested += c.close;
    return "float a, y;\nfloat t[4];\n" + (c.block ? nested : "y = " + nested + ";\n");
  };
  OnStackOf(kSmallStack, [&] {
    for (const Case& c : cases)
      for (int depth : {kMaxDspNesting, kMaxDspNesting + 1, 10000}) {
        const std::string code = text(c, depth);
        const bool parses = depth <= kMaxDspNesting;
        // The level past the limit opens on line 3, or on the line of the 101st block.
        const int line = parses ? 0 : c.block ? 2 + kMaxDspNesting + 1 : 3;
        Translate(code);
        EXPECT_EQ(CDspTranslator::LastTranslateFailed(), !parses) << c.name << " " << depth;
        EXPECT_EQ(CDspTranslator::LastFailureText(), "") << c.name << " " << depth;
        EXPECT_EQ(CDspTranslator::LastParseStopLine(), line) << c.name << " " << depth;
        // The code component's colouring stops on the same line.
        CColorSpanList spans;
        const int stop = CDspFormatter::Format(code, &spans);
        EXPECT_EQ(stop < 0 ? 0 : LineAt(code, stop), line) << c.name << " " << depth;
      }
  });
}

TEST(DspTranslateFailure, EveryKindNestedToItsLimitAtOnceTranslatesOnASmallStack) {
  std::string code = "float a, y;\nfloat t[4];\n";
  // Prefix operators, then calls and array indices in turn, inside blocks.
  std::string body = "y = " + std::string(kMaxDspNesting, '-');
  for (int i = 0; i < kMaxDspNesting / 2; ++i) body += "sin1(t[";
  body += "0";
  for (int i = 0; i < kMaxDspNesting / 2; ++i) body += "])";
  for (int i = 0; i < kMaxDspNesting; ++i) code += "loop(2) {\n";
  code += body + ";\n";
  for (int i = 0; i < kMaxDspNesting; ++i) code += "}\n";
  OnStackOf(kSmallStack, [&] {
    Translate(code);
    EXPECT_FALSE(CDspTranslator::LastTranslateFailed()) << CDspTranslator::LastFailureText().GetString();
    CColorSpanList spans;
    EXPECT_EQ(CDspFormatter::Format(code, &spans), -1);
  });
}

TEST(DspTranslateFailure, AbandonedCallLeavesNoOperand) {
  // With a variable named min, "min(1)" first parses as a call whose second argument is missing;
  // the argument it pushed must not reach the enclosing expression or array read.
  twtest::DebugCapture capture;
  std::string out = Translate("float min, x;\nfloat arr[4];\nx = 2 + min(1);\nx = arr[min(1)];");
  EXPECT_FALSE(CDspTranslator::LastTranslateFailed()) << CDspTranslator::LastFailureText().GetString();
  EXPECT_EQ(capture.Text().find("DSP Code Translation Error: "), std::string::npos);
  EXPECT_NE(out.find(Crlf("shufps xmm0,xmm0,85; \n\n// '+' Operator\naddps xmm0,_f_2;\n")), std::string::npos) << out;
  EXPECT_EQ(out.find("_f_1"), std::string::npos) << out;
  EXPECT_EQ(dsptest::AssembleErrors(out), "");
}

TEST(DspTranslateFailure, InternalErrorsArePlainTexts) {
  // No DSP text reaches an internal error; the generators still throw plain texts, which the
  // Translate entry catches. An action run out of order shows the form.
  CDspTranslator& t = CDspTranslator::Instance();
  const char* p = "}";
  EXPECT_THROW(t.OnAction(DA_HOP_CLOSE, p, p + 1), const char*);
  EXPECT_THROW(t.OnAction(DA_LOOP_CLOSE, p, p + 1), const char*);
  EXPECT_EQ(Translate("float y;"), "float y;\r\n");
  EXPECT_FALSE(CDspTranslator::LastTranslateFailed());
}

TEST(DspTranslateFailure, StackItemInternalErrors) {
  CStackItem reg = CStackItem::Xmm(VT_FLOAT, 3, 3);
  EXPECT_EQ(reg.GetName(0), "xmm3");
  EXPECT_STREQ([&] {
    try {
      reg.GetXmm(2);
    } catch (const char* text) {
      return text;
    }
    return "";
  }(), "GetXmm called with invalid index?");
  CStackItem pair = CStackItem::Xmm(VT_DOUBLE, 4, 6);
  EXPECT_EQ(pair.GetName(2), "xmm6");
  CStackItem var("v", VT_INT);
  EXPECT_EQ(var.GetName(3), "v[3]");
  EXPECT_THROW(var.GetName(-1), const char*);
  EXPECT_THROW(var.GetXmm(0), const char*);
  EXPECT_THROW(var.GetConstValue(), int);
  EXPECT_THROW(var.SetConstValue(1.0), int);
  CStackItem constant(uint64_t{0});
  EXPECT_EQ(constant.valueType, VT_DOUBLE);
  EXPECT_THROW(constant.GetName(0), const char*);
}

TEST(DspTranslateFailure, ConstantsKeepTheirValue) {
  // Six digits would read back as 1 and 3.14159; the names and values carry every digit needed.
  EXPECT_EQ(Translate("float x;\nx = 0.9999999;"),
            Crlf("float x, _f_0P999999881=0.999999881;\n\n// Assignment to 'x'\nmovaps xmm0,_f_0P999999881;\nmovaps "
                 "x,xmm0;\n"));
  EXPECT_EQ(Translate("double PI, d;\nd = PI;"),
            Crlf("double PI, d, _d_3P1415926535897931=3.1415926535897931;\n\n// Assignment to 'd'\nmovaps "
                 "xmm0,_d_3P1415926535897931;\nmovaps xmm1,_d_3P1415926535897931[2];\nmovaps d,xmm0;\nmovaps "
                 "d[2],xmm1;\n"));
}

TEST(DspTranslateFailure, IntegerDivideAndPowerAreGuarded) {
  std::string out = Translate("int a, b, x;\nx = a / b;\nx = a % b;\nx = a ^ b;");
  EXPECT_FALSE(CDspTranslator::LastTranslateFailed());
  // Every lane tests its divisor before the divide.
  size_t divides = 0, guards = 0;
  for (size_t p = out.find("idiv "); p != std::string::npos; p = out.find("idiv ", p + 1)) ++divides;
  for (size_t p = out.find("test edx,edx; je _i"); p != std::string::npos; p = out.find("test edx,edx; je _i", p + 1))
    ++guards;
  EXPECT_EQ(divides, 8u);
  EXPECT_EQ(guards, 8u);
  // A negative exponent leaves the squaring loop before it starts.
  EXPECT_NE(out.find("\ttest ecx,ecx;\r\n\tjge _pow"), std::string::npos);
  EXPECT_EQ(dsptest::AssembleErrors(out), "");
}

TEST(DspTranslateFailure, SpillAcrossValueTypes) {
  // Eight float registers in use; a double then spills two of them, and its conversion partner
  // two more.
  std::string code = "float a;\ndouble d, y;\ny = (a+a) - ((a+a) - ((a+a) - ((a+a) - ((a+a) - ((a+a) - ((a+a) - "
                     "((a+a) - (d+d))))))));";
  std::string out = Translate(code);
  EXPECT_FALSE(CDspTranslator::LastTranslateFailed()) << CDspTranslator::LastFailureText().GetString();
  EXPECT_NE(out.find("\r\nmovaps __f_st1,xmm0;\r\nmovaps __f_st2,xmm1;\r\nmovaps xmm0,d;\r\nmovaps xmm1,d[2];\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("xmm8"), std::string::npos);
  EXPECT_EQ(dsptest::AssembleErrors(out), "");
}

}  // namespace
