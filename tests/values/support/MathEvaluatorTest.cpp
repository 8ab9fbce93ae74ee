// The expression evaluator on its own: results against python3 (each row carries the expression
// transcribed for Python with the evaluator's precedence; Python floats and math use the same
// doubles and libm, so results match bit for bit), parse failures with the partial list they
// leave, variables, name order, folding and the nesting bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/values/PythonOracle.h"
#include "values/support/MathEvaluator.h"

namespace math_evaluator_test {

// Runs expression texts through MathEvaluator and compares each result with what python3 computes
// for the paired Python text, then checks by hand-written values what happens on failed parses,
// unknown names, folding and deep nesting. A row's position in kRows ties both sides together: the
// script receives row indexes and answers one double for each. The tests parse first and evaluate
// afterwards, because the evaluator object keeps the parsed item list and the variables between
// calls. Evaluate works on whatever the latest Parse left, even a failed one.
struct OracleRow {
  const char* text;
  const char* python;
};

// Operators, precedence, numbers, scale characters, functions and constants.
const OracleRow kRows[] = {
    {"2^3^2", "(2.0**3)**2"},
    {"-2^2", "(-2.0)**2"},
    {"2*-3", "2.0*-3"},
    {"8-3-2", "(8.0-3)-2"},
    {"1 + 2", "3.0"},
    {" 7 ", "7.0"},
    {"1+2*3-4/5", "1.0+2*3-4/5"},
    {"(1+2)*3", "(1.0+2)*3"},
    {"--3", "3.0"},
    {"+-+3", "-3.0"},
    {"-7%3", "math.fmod(-7,3)"},
    {"5.5%2", "math.fmod(5.5,2)"},
    {"2^0.5", "2.0**0.5"},
    {"10/4", "10.0/4"},
    {"5k", "5e3"},
    {"5 k", "5e3"},
    {"5k+1", "5e3+1"},
    {"2E3", "2e3"},
    {"2E", "2*1e18"},
    {"2 E", "2*1e18"},
    {"1.5P", "1.5*1e15"},
    {"3T", "3*1e12"},
    {"4G", "4*1e9"},
    {"7M", "7*1e6"},
    {"3m", "3*1e-3"},
    {"3\xB5", "3*1e-6"},
    {"3n", "3*1e-9"},
    {"3p", "3*1e-12"},
    {"3f", "3*1e-15"},
    {"3a", "3*1e-18"},
    {".25", "0.25"},
    {"1.5e-3", "1.5e-3"},
    {"0x1F", "31.0"},
    {"$1f", "31.0"},
    {"0b101", "5.0"},
    {"0o17", "15.0"},
    {"0x", "0.0"},
    {"0x10+1", "17.0"},
    {"0xFFFFFFFFFFFFFFFF", "float(2**64-1)"},
    {"0x1FFFFFFFFFFFFFFFFF", "float(2**64-1)"},
    {"Sin(PI/2)", "math.sin(math.pi/2)"},
    {"E", "math.e"},
    {"pi", "math.pi"},
    {"log(2, 8)", "math.log(8)/math.log(2)"},
    {"atan2(1, 0)", "math.atan2(1,0)"},
    {"max(1 ,2)", "2.0"},
    {"min(3,2)", "2.0"},
    {"pow(2,10)", "2.0**10"},
    {"abs(-2.5)", "2.5"},
    {"sign(-4)", "-1.0"},
    {"sign(0)", "0.0"},
    {"sign(3)", "1.0"},
    {"int(-2.7)", "-2.0"},
    {"trunc(-2.7)", "-2.0"},
    {"ceil(-2.7)", "math.ceil(-2.7)"},
    {"floor(-2.2)", "math.floor(-2.2)"},
    {"round(2.5)", "3.0"},
    {"round(-2.5)", "-3.0"},
    {"sqrt(2)", "math.sqrt(2)"},
    {"exp(1.5)", "math.exp(1.5)"},
    {"log2(10)", "math.log2(10)"},
    {"log10(2)", "math.log10(2)"},
    {"ln(10)", "math.log(10)"},
    {"rad(90)", "90*0.017453292519943295"},
    {"deg(1)", "1*57.29577951308232"},
    {"cos(1)+tan(1)", "math.cos(1)+math.tan(1)"},
    {"sinh(1)*cosh(1)-tanh(1)", "math.sinh(1)*math.cosh(1)-math.tanh(1)"},
    {"asin(0.5)+acos(0.5)+atan(2)", "math.asin(0.5)+math.acos(0.5)+math.atan(2)"},
    {"hypot(3e300,4e300)", "math.hypot(3e300,4e300)"},
    {"1/0", "float('inf')"},
    {"-1/0", "float('-inf')"},
    {"sqrt(-1)", "float('nan')"},
    {"ln(-1)", "float('nan')"},
    {"sin(x*2) + 5k", "math.sin(0.0*2)+5e3"},
};

// EXPRS is replaced by a Python list literal before the script runs, and sys must already be in
// scope because the text does not import it. Indexes arrive written as floats, hence
// int(float(line)). The outer float() turns integer results such as math.ceil's into doubles, and
// repr prints enough digits to read back the same double.
const char kOracle[] =
    "import math\n"
    "rows = EXPRS\n"
    "for line in sys.stdin:\n"
    "    print(repr(float(eval(rows[int(float(line))]))))\n";

// Compares bits, so 0.0 and -0.0 differ here although == calls them equal. Two NaNs match whatever
// their sign or payload, since those bits may differ while both mean an undefined result.
bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(MathEvaluatorTest, ResultsMatchPython) {
  std::string list = "[";
  std::vector<std::vector<double>> cases;
  // Fills the literal and the input in one pass so that index k names the same row on both sides.
  // The Python text goes between double quotes unescaped, so a row may use single quotes, as
  // float('inf') does, but no double quote.
  for (size_t k = 0; k < std::size(kRows); ++k) {
    list += std::string(k ? ", " : "") + "\"" + kRows[k].python + "\"";
    cases.push_back({static_cast<double>(k)});
  }
  std::string script = kOracle;
  // The 5 is the length of EXPRS; the closing bracket of the list is added only here.
  script.replace(script.find("EXPRS"), 5, list + "]");
  const auto expected = RunPythonOracle(script.c_str(), cases);
  // Must stop the test on a mismatch, because the loop below indexes expected by row.
  ASSERT_EQ(expected.size(), std::size(kRows));
  for (size_t k = 0; k < std::size(kRows); ++k) {
    // A new evaluator for each row keeps variables from leaking between rows. Auto-creation lets
    // the last row's x come into being as 0, which its Python text writes as 0.0*2.
    MathEvaluator eval(true);
    EXPECT_TRUE(eval.Parse(kRows[k].text)) << kRows[k].text;
    // No row yields this value, so a result that Evaluate never wrote cannot pass as correct.
    double result = -12345.0;
    ASSERT_TRUE(eval.Evaluate(result)) << kRows[k].text;
    ASSERT_EQ(expected[k].size(), 1u);
    EXPECT_TRUE(SameDouble(result, expected[k][0])) << kRows[k].text << ": " << result << " vs " << expected[k][0];
    // A second run (on the folded list) gives the same bits.
    double again = -12345.0;
    ASSERT_TRUE(eval.Evaluate(again));
    EXPECT_TRUE(SameDouble(result, again)) << kRows[k].text;
  }
}

// Failures, and what the partial list then evaluates to (NaN: the list is empty).
TEST(MathEvaluatorTest, FailuresKeepThePartialList) {
  const double kEmpty = std::nan("");
  // Compare with kRows: "5k+1" and "0x10+1" parse, but a space after the scale character or the
  // hex digits ends the parse at 5000 or 16. A dangling operator is not applied, so "2*" leaves 2.
  // In "min(1, 2, 3)" the function is not applied either: the partial value is 2, where min of 1
  // and 2 would give 1.
  const struct {
    const char* text;
    double partial;
  } rows[] = {
      {"", kEmpty},
      {"   ", kEmpty},
      {"1\t+ 2", 1.0},
      {"1 +\t2", 1.0},
      {"1+2 3", 3.0},
      {"3(2)", 3.0},
      {"0x10 + 1", 16.0},
      {"5k + 1", 5000.0},
      {"2*", 2.0},
      {"(1+2", 3.0},
      {"#", kEmpty},
      {"1+#", 1.0},
      {"foo(1)", kEmpty},
      {"min(1, 2, 3)", 2.0},
      {"max(1)", 1.0},
      {".", 0.0},
      {"2e", 2.0},
      {"0X1F", 0.0},
      {"0B1", 0.0},
      {"$ 1", 0.0},
      {"\n", kEmpty},
      {"1\n", 1.0},
  };
  for (const auto& row : rows) {
    MathEvaluator eval(true);
    EXPECT_FALSE(eval.Parse(row.text)) << row.text;
    double result = -12345.0;
    if (std::isnan(row.partial)) {
      // With an empty list Evaluate returns false and leaves its argument untouched, which the
      // unchanged start value proves.
      EXPECT_FALSE(eval.Evaluate(result)) << row.text;
      EXPECT_EQ(result, -12345.0);
    } else {
      EXPECT_TRUE(eval.Evaluate(result)) << row.text;
      EXPECT_EQ(result, row.partial) << row.text;
    }
  }
}

TEST(MathEvaluatorTest, UnknownNamesFollowTheAutoCreateFlag) {
  MathEvaluator lenient(true);
  ASSERT_TRUE(lenient.Parse("x + Y"));
  ASSERT_NE(lenient.FindVariable("x"), nullptr);
  // Names ignore case: the text says Y and the lookup y, and further down "X" finds the variable
  // created as x.
  ASSERT_NE(lenient.FindVariable("y"), nullptr);
  double result = -1.0;
  ASSERT_TRUE(lenient.Evaluate(result));
  EXPECT_EQ(result, 0.0);
  *lenient.FindVariable("X") = 2.0;
  // One value is written through the pointer and the other by name, and the list parsed earlier
  // sees both without a new Parse: 2 + 3.5 = 5.5.
  lenient.SetVariable("y", 3.5);
  ASSERT_TRUE(lenient.Evaluate(result));
  EXPECT_EQ(result, 5.5);
  // Variables survive a parse; a variable may share a function's name; constants hide variables.
  lenient.SetVariable("pi", 100.0);
  lenient.SetVariable("sin", 4.0);
  ASSERT_TRUE(lenient.Parse("x*y + sin + pi"));
  ASSERT_TRUE(lenient.Evaluate(result));
  EXPECT_EQ(result, 2.0 * 3.5 + 4.0 + 3.141592653589793);

  MathEvaluator strict(false);
  // Without auto-creation an unknown name fails the parse and adds no variable. Once SetVariable
  // has defined x, the same name is accepted.
  EXPECT_FALSE(strict.Parse("x + y"));
  EXPECT_TRUE(strict.Variables().empty());
  strict.SetVariable("x", 4.0);
  ASSERT_TRUE(strict.Parse("x*2"));
  ASSERT_TRUE(strict.Evaluate(result));
  EXPECT_EQ(result, 8.0);
  EXPECT_FALSE(strict.Parse("foo(1)"));
}

// Names are stored in lower case, so X1 becomes x1. The order compares characters and not numbers:
// x10 comes before x2 because '1' is less than '2', and '_' (0x5F) comes before 'a' (0x61).
TEST(MathEvaluatorTest, VariablesAreOrderedByUnsignedBytes) {
  MathEvaluator eval(true);
  ASSERT_TRUE(eval.Parse("x2 + x10 + X1 + b + a + _a + A1"));
  std::vector<std::string> names;
  for (const auto& [name, value] : eval.Variables()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"_a", "a", "a1", "b", "x1", "x10", "x2"}));
}

TEST(MathEvaluatorTest, FirstEvaluationFoldsConstantParts) {
  MathEvaluator eval(true);
  ASSERT_TRUE(eval.Parse("x*2 + sin(pi/2)"));
  // Items stand in postfix order, and Parse alone folds nothing. The first Evaluate reduces the
  // four items pi 2 / sin to one, which takes the list from 8 items to 5.
  EXPECT_EQ(eval.Items().size(), 8u);  // x 2 * pi 2 / sin +
  double* x = eval.FindVariable("x");
  ASSERT_NE(x, nullptr);
  *x = 3.0;
  double result = 0.0;
  ASSERT_TRUE(eval.Evaluate(result));
  EXPECT_EQ(result, 7.0);
  // Now x 2 * 1 +: the variable part stays, the constant call became one constant.
  ASSERT_EQ(eval.Items().size(), 5u);
  EXPECT_FALSE(eval.Items()[0]->IsConstant());
  EXPECT_TRUE(eval.Items()[3]->IsConstant());
  EXPECT_FALSE(eval.Items()[3]->IsFunction());
  EXPECT_TRUE(eval.Items()[4]->IsFunction());
  *x = -1.0;
  // The folded list must still read x anew: -1*2 + 1 = -1. Had the product been folded too, the
  // old 7 would come back.
  ASSERT_TRUE(eval.Evaluate(result));
  EXPECT_EQ(result, -1.0);
  // A wholly constant chain folds into one item.
  ASSERT_TRUE(eval.Parse("1+2+3*4"));
  ASSERT_TRUE(eval.Evaluate(result));
  EXPECT_EQ(result, 15.0);
  EXPECT_EQ(eval.Items().size(), 1u);
}

TEST(MathEvaluatorTest, NestingIsBounded) {
  MathEvaluator eval(true);
  double result = 0.0;
  // Puts n copies of open before inner and n copies of close after it. The temporary string lives
  // until the end of the full expression, so its c_str() stays valid during Parse.
  const auto nested = [](int n, const char* open, const char* inner, const char* close) {
    std::string text;
    for (int k = 0; k < n; ++k) text += open;
    text += inner;
    for (int k = 0; k < n; ++k) text += close;
    return text;
  };
  // The whole text is one level; 255 more fit.
  EXPECT_TRUE(eval.Parse(nested(MathEvaluator::kMaxNesting - 1, "(", "2", ")").c_str()));
  ASSERT_TRUE(eval.Evaluate(result));
  EXPECT_EQ(result, 2.0);
  // One parenthesis more than the accepted text above: with the level of the whole text this
  // exceeds kMaxNesting.
  EXPECT_FALSE(eval.Parse(nested(MathEvaluator::kMaxNesting, "(", "2", ")").c_str()));
  // Signs need no closing text. An even number of minus signs cancels out, so 200 of them leave 2.
  EXPECT_TRUE(eval.Parse(nested(200, "-", "2", "").c_str()));
  ASSERT_TRUE(eval.Evaluate(result));
  EXPECT_EQ(result, 2.0);
  // Deep text of every nesting form fails without exhausting the stack.
  for (const char* open : {"(", "-", "+", "sin(", "max(1,"}) {
    EXPECT_FALSE(eval.Parse(nested(200000, open, "1", ")").c_str())) << open;
  }
}

}  // namespace math_evaluator_test
