// Expressions: the input is the text of an expression component (up to its first zero byte),
// parsed with variables created as they are named, then evaluated twice (the first run folds
// constants, the second runs the folded list).
#include <string>

#include "fuzz/FuzzTarget.h"
#include "values/support/MathEvaluator.h"

TW_FUZZ_TARGET(expression) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  MathEvaluator evaluator(true);
  evaluator.SetVariable("x", 0.5);
  evaluator.Parse(text.c_str());
  double result = 0.0;
  evaluator.Evaluate(result);
  evaluator.SetVariable("x", -3.0);
  evaluator.Evaluate(result);
}
