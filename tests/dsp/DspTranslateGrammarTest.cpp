// The DSP code language on its own: which texts the grammar accepts, and the order in which it
// runs its actions. A recording policy stands in for the translator.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dsp/translator/DspGrammar.h"

namespace {

// Passes itself to its base as the policy, so the actions the grammar runs arrive in OnAction and
// stay listed in order.
class CDspRecorder : public CDspBase<CDspRecorder> {
 public:
  void OnAction(DspAction action, const char* first, const char* last) {
    // Predefined names enter the scalar table before the first declaration, so `float _PI;`
    // clashes with one of them. In compatibility mode 1 they stay out: the same declaration
    // passes, and an undeclared use of _PI fails.
    if (action == DA_DECLARATIONS_START && CompatibilityMode != 1)
      for (const char* name : kDspPredefinedNames) ScalarNames.Add(name);
    // Copied because first and last point into the text given to Accepts, often a temporary that
    // is gone before the expectations run.
    actions.emplace_back(action, std::string(first, last));
  }
  bool Accepts(const std::string& text) {
    // One recorder serves many texts: an x left in ScalarNames would turn the next `float x;` into
    // a rejected second declaration.
    CompatibilityMode = 0;
    ScalarNames.Clear();
    ArrayNames.Clear();
    actions.clear();
    return RunGrammar(text.data(), text.data() + text.size()).full;
  }
  // The actions of one kind, in order, with their texts.
  std::vector<std::string> Texts(DspAction action) const {
    std::vector<std::string> out;
    for (const auto& a : actions)
      if (a.first == action) out.push_back(a.second);
    return out;
  }
  // Position of the first action of a kind; -1 when none ran.
  int First(DspAction action) const {
    for (size_t i = 0; i < actions.size(); ++i)
      if (actions[i].first == action) return static_cast<int>(i);
    return -1;
  }

  std::vector<std::pair<DspAction, std::string>> actions;
};

}  // namespace

// An explicit instantiation has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed before this line and opened again after it.
template class CDspBase<CDspRecorder>;

namespace {

struct SAcceptCase {
  const char* text;
  bool accepted;
};

TEST(DspTranslateGrammar, AcceptsAndRejects) {
  // Many rows pair up around one rule: `-5` passes but `- 5` does not, hop takes 16 but not 3,
  // stage takes 0x2 but not 4. A decimal int may be -2147483648 but not 2147483648, while hex may
  // be 0xffffffff.
  const SAcceptCase cases[] = {
      {"float a, b[4] = {1,2,3,4}, c = 0.5;", true},
      {"float a;\nfloat a;", false},
      {"float gain;\nfloat gain2, eax1;", true},
      {"float sine;", false},
      {"float rax;", false},
      {"float x;\nx = -5;", true},
      {"float x;\nx = - 5;", false},
      {"float x, y;\ny{0,2}(1) = x(3);", true},
      {"float x;\nhop(3) { x = 1; }", false},
      {"float x;\nhop(16) { x = 1; }", true},
      {"float x;\nstage(4) { x = 1; }", false},
      {"float x;\nstage(0x2) { x = 1; }", true},
      {"#COMPATIBILITY_3_0_8 // old text\nfloat x;", true},
      {"#COMPATIBILITY_3_0_8\nfloat x;\nx = _PI;", false},
      {"float x;\nx = _PI;", true},
      {"float x;\n#COMPATIBILITY_3_0_8", false},
      {"float _PI;", false},
      {"#COMPATIBILITY_3_0_8\nfloat _PI;", true},
      {"float x;\nx = 1;\nfloat y;", false},
      {"float x;\nx = true;", false},
      {"float x;\nloop(40000) { x = 1; }", true},
      {"float x;\nx = a;", false},
      {"float a, b, x;\nx = a ? b : a ? b : a;", true},
      {"float x;\nx = 1 /* open comment;", false},
      {"int i = -2147483648, j = 0xffffffff;", true},
      {"int i = 2147483648;", false},
  };
  CDspRecorder recorder;
  for (const SAcceptCase& c : cases) EXPECT_EQ(recorder.Accepts(c.text), c.accepted) << c.text;
}

TEST(DspTranslateGrammar, AdditionBindsLooserThanComparison) {
  CDspRecorder r;
  // An operator's action runs after those of its operands, so the earlier action marks the tighter
  // operator. This text therefore means a + (b < c); the next ones mean a << (1 + b) and (a & b) +
  // c.
  ASSERT_TRUE(r.Accepts("float a, b, c, x;\nx = a + b < c;"));
  EXPECT_LT(r.First(DA_LESS), r.First(DA_ADD));
  ASSERT_TRUE(r.Accepts("float a, b, x;\nx = a << 1 + b;"));
  EXPECT_LT(r.First(DA_ADD), r.First(DA_SHIFT_LEFT));
  ASSERT_TRUE(r.Accepts("float a, b, c, x;\nx = a & b + c;"));
  EXPECT_LT(r.First(DA_BIT_AND), r.First(DA_ADD));
  ASSERT_TRUE(r.Accepts("float a, b, x;\nx = a<=b;"));
  EXPECT_EQ(r.First(DA_LESS), -1);
  EXPECT_NE(r.First(DA_LESS_EQUAL), -1);
  ASSERT_TRUE(r.Accepts("float a, b, x;\nx = a >>> b;"));
  EXPECT_EQ(r.Texts(DA_SHIFT_RIGHT_ARITHMETIC).size(), 1u);
  EXPECT_EQ(r.First(DA_SHIFT_RIGHT), -1);
}

TEST(DspTranslateGrammar, SignBelongsToLiteral) {
  CDspRecorder r;
  // A sign directly before the number joins the literal only where an operand is expected. In `a
  // -5` the minus is a subtraction and the literal is just 5.
  ASSERT_TRUE(r.Accepts("float a, x;\nx = -5;\nx = -a;\nx = +.5;\nx = a -5;"));
  EXPECT_EQ(r.Texts(DA_FLOAT_LITERAL), (std::vector<std::string>{"-5", "+.5", "5"}));
  EXPECT_EQ(r.Texts(DA_NEGATE).size(), 1u);
  EXPECT_EQ(r.Texts(DA_SUBTRACT).size(), 1u);
}

TEST(DspTranslateGrammar, HexLiteralsOfNineDigitsAreDoubles) {
  CDspRecorder r;
  ASSERT_TRUE(r.Accepts("float a, x;\nx = a + 0x3ff0000000000000;\nx = 0x3f800000;"));
  EXPECT_EQ(r.Texts(DA_DOUBLE_LITERAL), (std::vector<std::string>{"0x3ff0000000000000"}));
  EXPECT_EQ(r.Texts(DA_FLOAT_LITERAL), (std::vector<std::string>{"0x3f800000"}));
}

TEST(DspTranslateGrammar, FunctionNamesAreNotReserved) {
  CDspRecorder r;
  ASSERT_TRUE(r.Accepts("float min, a, b, x;\nx = min;\nx = min(a,b);"));
  EXPECT_EQ(r.Texts(DA_MIN).size(), 1u);
  EXPECT_EQ(r.Texts(DA_SCALAR_READ).size(), 3u);  // min, a and b
}

TEST(DspTranslateGrammar, LoopCountFallsBackToExpression) {
  CDspRecorder r;
  // The constant form is tried first and runs its action on 4; the + then rules it out, and 4+a is
  // matched as an expression. The first action is not taken back, so a policy must cope with both
  // in this order.
  ASSERT_TRUE(r.Accepts("float a, x;\nloop(4+a) { x = a; }"));
  EXPECT_EQ(r.Texts(DA_LOOP_COUNT_CONST), (std::vector<std::string>{"4"}));
  EXPECT_EQ(r.Texts(DA_LOOP_COUNT_EXPR), (std::vector<std::string>{"4+a"}));
  EXPECT_LT(r.First(DA_LOOP_COUNT_CONST), r.First(DA_LOOP_COUNT_EXPR));
}

TEST(DspTranslateGrammar, ActionTextsAsMatched) {
  CDspRecorder r;
  ASSERT_TRUE(r.Accepts("#COMPATIBILITY_3_0_8\nfloat x, y;\nx + = y{1,2}(3);\ny(2) = x;"));
  EXPECT_EQ(r.Texts(DA_COMPAT_DIRECTIVE), (std::vector<std::string>{"#COMPATIBILITY_3_0_8"}));
  // Blanks inside an operator remain in its text, so a policy cannot simply compare it with "+=".
  EXPECT_EQ(r.Texts(DA_ASSIGN_OP), (std::vector<std::string>{"+ =", "="}));
  EXPECT_EQ(r.Texts(DA_READ_CHANNEL_SET_DIGIT), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(r.Texts(DA_READ_CHANNEL), (std::vector<std::string>{"3"}));
  EXPECT_EQ(r.Texts(DA_WRITE_CHANNEL), (std::vector<std::string>{"2"}));
  EXPECT_EQ(r.Texts(DA_ASSIGN_TARGET), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
