/*
 * Turns a formula text into a postfix list of items and runs that list on a stack of doubles.
 * Parsing descends from sums through products and powers to single factors, and each level appends
 * its operands before the operator that uses them. Names are resolved while parsing; variable
 * items keep a pointer into the variable table, so a value set later is seen without parsing
 * again. The first evaluation also folds constant parts, which shortens later runs. Evaluate gives
 * the value of the whole text only after Parse has returned true.
 */
#include "values/support/MathEvaluator.h"

#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

// --- Items ---------------------------------------------------------------------------------------

class MathEvaluator::StackItemConst : public StackItem {
 public:
  explicit StackItemConst(double value) : m_value(value) {}
  // The top index names the last value pushed and is -1 on an empty stack, so it is raised before
  // the store.
  void Evaluate(ValueStack& stack) override { stack.values[++stack.top] = m_value; }
  bool IsFunction() const override { return false; }
  bool IsConstant() const override { return true; }
  int ItemCount() const override { return 1; }

 private:
  double m_value;
};

class MathEvaluator::StackItemVar : public StackItem {
 public:
  explicit StackItemVar(double* slot) : m_slot(slot) {}
  // The slot is read at each run, not at parsing, which lets a variable change between two
  // evaluations; a null slot counts as 0.
  void Evaluate(ValueStack& stack) override { stack.values[++stack.top] = m_slot ? *m_slot : 0.0; }
  bool IsFunction() const override { return false; }
  bool IsConstant() const override { return false; }
  int ItemCount() const override { return 1; }

 private:
  double* m_slot;
};

class MathEvaluator::StackItemFunc : public StackItem {
 public:
  StackItemFunc(const FunctionDef& def, bool constArgs) : m_def(def), m_constArgs(constArgs) {}
  void Evaluate(ValueStack& stack) override { m_def.routine(stack); }
  bool IsFunction() const override { return true; }
  // Constant arguments are not enough: a routine not marked pure may answer differently next time,
  // so it has to stay in the list and run again.
  bool IsConstant() const override { return m_def.pure && m_constArgs; }
  // Counts the function itself and one item per argument, not the items of whole argument
  // expressions. RunList relies on this when it drops arguments that are already folded to one
  // constant each.
  int ItemCount() const override { return m_def.argCount + 1; }

 private:
  FunctionDef m_def;
  bool m_constArgs;
};

// --- Built-in routines ---------------------------------------------------------------------------

namespace math_evaluator_detail {

using ValueStack = MathEvaluator::ValueStack;

template <double (*F)(double)>
void Unary(ValueStack& s) {
  s.values[s.top] = F(s.values[s.top]);
}
// The left operand was pushed first and lies below the right one. The result overwrites it, so two
// values become one: for 7 - 2 the stack holds 7, 2 and then 5.
template <double (*F)(double, double)>
void Binary(ValueStack& s) {
  --s.top;
  s.values[s.top] = F(s.values[s.top], s.values[s.top + 1]);
}

double Negate(double a) { return -a; }
double Abs(double a) { return std::fabs(a); }
// NaN fails both comparisons and gives 0.
double Sign(double a) { return a < 0.0 ? -1.0 : (a > 0.0 ? 1.0 : 0.0); }
double Trunc(double a) { return std::trunc(a); }
double Ceil(double a) { return std::ceil(a); }
double Floor(double a) { return std::floor(a); }
double Round(double a) { return std::round(a); }
double Sqrt(double a) { return std::sqrt(a); }
double Exp(double a) { return std::exp(a); }
double Log2(double a) { return std::log2(a); }
double Log10(double a) { return std::log10(a); }
double Ln(double a) { return std::log(a); }
double Rad(double a) { return a * 0.017453292519943295; }
double Deg(double a) { return a * 57.29577951308232; }
double Sin(double a) { return std::sin(a); }
double Cos(double a) { return std::cos(a); }
double Tan(double a) { return std::tan(a); }
double Sinh(double a) { return std::sinh(a); }
double Cosh(double a) { return std::cosh(a); }
double Tanh(double a) { return std::tanh(a); }
double Asin(double a) { return std::asin(a); }
double Acos(double a) { return std::acos(a); }
double Atan(double a) { return std::atan(a); }

double Add(double a, double b) { return a + b; }
double Subtract(double a, double b) { return a - b; }
double Multiply(double a, double b) { return a * b; }
double Divide(double a, double b) { return a / b; }
// The result takes the sign of the dividend: -7 % 3 gives -1.
double Remainder(double a, double b) { return std::fmod(a, b); }
double Pow(double a, double b) { return std::pow(a, b); }
// The base comes first, so log(2, 8) gives 3.
double LogBase(double a, double b) { return std::log(b) / std::log(a); }
double Atan2(double a, double b) { return std::atan2(a, b); }
// When either argument is NaN the comparison is false and the first argument is returned; Max
// behaves the same way.
double Min(double a, double b) { return a > b ? b : a; }
double Max(double a, double b) { return b > a ? b : a; }
double Hypot(double a, double b) { return std::hypot(a, b); }

// Operators: items built by the grammar, not reachable by name.
const MathEvaluator::FunctionDef kNegate{&Unary<Negate>, 1, true};
const MathEvaluator::FunctionDef kAdd{&Binary<Add>, 2, true};
const MathEvaluator::FunctionDef kSubtract{&Binary<Subtract>, 2, true};
const MathEvaluator::FunctionDef kMultiply{&Binary<Multiply>, 2, true};
const MathEvaluator::FunctionDef kDivide{&Binary<Divide>, 2, true};
const MathEvaluator::FunctionDef kRemainder{&Binary<Remainder>, 2, true};
const MathEvaluator::FunctionDef kPow{&Binary<Pow>, 2, true};

// A function that formulas can call by name; Reset copies these into the evaluator's own table,
// where AddFunction can replace them.
struct BuiltIn {
  const char* name;
  MathEvaluator::FunctionDef def;
};
const BuiltIn kBuiltIns[] = {
    {"pow", kPow},
    {"abs", {&Unary<Abs>, 1, true}},
    {"sign", {&Unary<Sign>, 1, true}},
    {"trunc", {&Unary<Trunc>, 1, true}},
    {"int", {&Unary<Trunc>, 1, true}},
    {"ceil", {&Unary<Ceil>, 1, true}},
    {"floor", {&Unary<Floor>, 1, true}},
    {"round", {&Unary<Round>, 1, true}},
    {"sqrt", {&Unary<Sqrt>, 1, true}},
    {"exp", {&Unary<Exp>, 1, true}},
    {"log2", {&Unary<Log2>, 1, true}},
    {"log10", {&Unary<Log10>, 1, true}},
    {"ln", {&Unary<Ln>, 1, true}},
    {"log", {&Binary<LogBase>, 2, true}},
    {"rad", {&Unary<Rad>, 1, true}},
    {"deg", {&Unary<Deg>, 1, true}},
    {"sin", {&Unary<Sin>, 1, true}},
    {"cos", {&Unary<Cos>, 1, true}},
    {"tan", {&Unary<Tan>, 1, true}},
    {"sinh", {&Unary<Sinh>, 1, true}},
    {"cosh", {&Unary<Cosh>, 1, true}},
    {"tanh", {&Unary<Tanh>, 1, true}},
    {"asin", {&Unary<Asin>, 1, true}},
    {"acos", {&Unary<Acos>, 1, true}},
    {"atan", {&Unary<Atan>, 1, true}},
    {"atan2", {&Binary<Atan2>, 2, true}},
    {"min", {&Binary<Min>, 2, true}},
    {"max", {&Binary<Max>, 2, true}},
    {"hypot", {&Binary<Hypot>, 2, true}},
};

// Changes ASCII letters only, so the lookup of names does not depend on the locale.
std::string Lower(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Scale characters after a decimal number; 0 when c is none.
double ScaleFactor(char c) {
  // Case matters here: M is a million and m a thousandth. The cast to unsigned lets the micro sign
  // match where plain char is signed.
  switch (static_cast<unsigned char>(c)) {
    case 'E': return 1e18;
    case 'P': return 1e15;
    case 'T': return 1e12;
    case 'G': return 1e9;
    case 'M': return 1e6;
    case 'k': return 1e3;
    case 'm': return 1e-3;
    case 0xB5: return 1e-6;  // micro sign
    case 'n': return 1e-9;
    case 'p': return 1e-12;
    case 'f': return 1e-15;
    case 'a': return 1e-18;
    default: return 0.0;
  }
}

// Numbers are read in the C locale whatever locale the host has set.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Counts one level of nesting for the lifetime of the guard.
class NestingGuard {
 public:
  // The counter is held by reference and lowered in the destructor, so early returns on a parse
  // error restore the depth too.
  explicit NestingGuard(int& depth) : m_depth(depth) { ++m_depth; }
  ~NestingGuard() { --m_depth; }
  bool TooDeep() const { return m_depth > MathEvaluator::kMaxNesting; }

 private:
  int& m_depth;
};

}  // namespace math_evaluator_detail

namespace mev = math_evaluator_detail;

// --- Tables --------------------------------------------------------------------------------------

MathEvaluator::MathEvaluator(bool autoCreate) : m_autoCreate(autoCreate) { Reset(); }

MathEvaluator::~MathEvaluator() = default;

// Returns to the built-in functions and constants, dropping added ones and all variables. The
// items have to go as well, since variable items point into the table that was just emptied.
void MathEvaluator::Reset() {
  m_functions.clear();
  m_variables.clear();
  m_constants.clear();
  for (const mev::BuiltIn& b : mev::kBuiltIns) AddFunction(b.name, b.def);
  SetConstant("pi", 3.141592653589793);
  SetConstant("e", 2.718281828459045);
  ClearItems();
}

void MathEvaluator::ClearItems() {
  m_items.clear();
  // The flag describes the current list, so a new list must start unfolded.
  m_folded = false;
}

double* MathEvaluator::FindVariable(const std::string& name) {
  auto it = m_variables.find(mev::Lower(name));
  return it == m_variables.end() ? nullptr : &it->second;
}

double* MathEvaluator::SetVariable(const std::string& name, double value) {
  // An existing name keeps its slot and just gets a new value, so items already parsed see the
  // change.
  double& slot = m_variables[mev::Lower(name)];
  slot = value;
  return &slot;
}

void MathEvaluator::AddFunction(const std::string& name, const FunctionDef& def) { m_functions[mev::Lower(name)] = def; }

void MathEvaluator::SetConstant(const std::string& name, double value) { m_constants[mev::Lower(name)] = value; }

// --- Parsing -------------------------------------------------------------------------------------

bool MathEvaluator::Parse(const char* text) {
  ClearItems();
  if (!text) return false;
  m_cursor = text;
  m_depth = 0;
  // The whole text has to be used up: in "1 2" the sum ends at the 2 and the parse fails.
  const bool ok = ParseSum() && *m_cursor == '\0' && !m_items.empty();
  m_cursor = nullptr;
  return ok;
}

void MathEvaluator::SkipSpaces() {
  while (*m_cursor == ' ') ++m_cursor;
}

// In postfix order the last item is the root of the operand just parsed, so its answer holds for
// that whole operand.
bool MathEvaluator::LastIsConstant() const { return !m_items.empty() && m_items.back()->IsConstant(); }

void MathEvaluator::AppendFunction(const FunctionDef& def, bool constArgs) {
  m_items.push_back(std::make_unique<StackItemFunc>(def, constArgs));
}

void MathEvaluator::AppendConstant(double value) { m_items.push_back(std::make_unique<StackItemConst>(value)); }

bool MathEvaluator::ParseSum() {
  mev::NestingGuard guard(m_depth);
  if (guard.TooDeep() || !ParseProduct()) return false;
  // Looping instead of recursing makes equal operators group from the left: 10-4-3 becomes the
  // items 10 4 - 3 - and gives 3.
  while (*m_cursor == '+' || *m_cursor == '-') {
    const FunctionDef& op = *m_cursor == '+' ? mev::kAdd : mev::kSubtract;
    // This has to be asked before the right operand is parsed, because that appends its own items
    // and the last item is then no longer the left operand.
    const bool leftConst = LastIsConstant();
    ++m_cursor;
    if (!ParseProduct()) return false;
    AppendFunction(op, leftConst && LastIsConstant());
  }
  return true;
}

bool MathEvaluator::ParseProduct() {
  if (!ParsePower()) return false;
  while (*m_cursor == '*' || *m_cursor == '/' || *m_cursor == '%') {
    const FunctionDef& op = *m_cursor == '*' ? mev::kMultiply : (*m_cursor == '/' ? mev::kDivide : mev::kRemainder);
    const bool leftConst = LastIsConstant();
    ++m_cursor;
    if (!ParsePower()) return false;
    AppendFunction(op, leftConst && LastIsConstant());
  }
  return true;
}

bool MathEvaluator::ParsePower() {
  if (!ParseFactor()) return false;
  // Powers group from the left as well, so 2^3^2 is 64. A sign belongs to the factor and binds
  // tighter than the power, so -2^2 gives 4.
  while (*m_cursor == '^') {
    const bool leftConst = LastIsConstant();
    ++m_cursor;
    if (!ParseFactor()) return false;
    AppendFunction(mev::kPow, leftConst && LastIsConstant());
  }
  return true;
}

bool MathEvaluator::ParseFactor() {
  SkipSpaces();
  const char c = m_cursor[0];
  // The prefixes are tested before the decimal case, which would otherwise take the leading 0 as a
  // complete number.
  if (c == '0' && m_cursor[1] == 'x') {
    m_cursor += 2;
    return ParseUnsigned(16);
  }
  if (c == '0' && (m_cursor[1] == 'b' || m_cursor[1] == 'o')) {
    const int base = m_cursor[1] == 'b' ? 2 : 8;
    m_cursor += 2;
    return ParseUnsigned(base);
  }
  if (mev::IsDigit(c) || c == '.') return ParseDecimal();
  if (c == '$') {
    ++m_cursor;
    return ParseUnsigned(16);
  }
  if (c == '-' || c == '+') {
    // A row of signs recurses here without passing through ParseSum, so it needs its own count
    // against the nesting limit.
    mev::NestingGuard guard(m_depth);
    if (guard.TooDeep()) return false;
    ++m_cursor;
    if (!ParseFactor()) return false;
    // A plus sign adds no item, as it leaves the value unchanged.
    if (c == '-') AppendFunction(mev::kNegate, LastIsConstant());
    return true;
  }
  if (c == '(') {
    ++m_cursor;
    if (!ParseSum() || *m_cursor != ')') return false;
    ++m_cursor;
    // The operator loops look straight at the cursor, so the spaces after the bracket are skipped
    // here.
    SkipSpaces();
    return true;
  }
  if (mev::IsLetter(c) || c == '_') {
    if (!ParseName()) return false;
    SkipSpaces();
    return true;
  }
  return false;
}

// Digits, an optional fraction and an optional exponent with at least one digit, read by strtod in
// the C locale; only that span is handed over, so strtod takes no hexadecimal or other forms.
bool MathEvaluator::ParseDecimal() {
  const char* p = m_cursor;
  while (mev::IsDigit(*p)) ++p;
  if (*p == '.') {
    ++p;
    while (mev::IsDigit(*p)) ++p;
  }
  // A point counts as a number only with a digit on one side of it, as in "5." or ".5". A lone
  // point leaves the cursor where it is, and the parse fails on it later.
  const bool hasDigits = p - m_cursor > 1 || mev::IsDigit(*m_cursor);
  if (hasDigits && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // Without a digit after it the letter is not an exponent and stays for the scale test: "2E3"
    // is 2000, while "2E" is 2e18.
    if (mev::IsDigit(*q)) {
      while (mev::IsDigit(*q)) ++q;
      p = q;
    }
  }
  double value = 0.0;
  if (hasDigits) {
    const std::string span(m_cursor, p);
    value = strtod_l(span.c_str(), nullptr, mev::CLocale());
    m_cursor = p;
  }
  SkipSpaces();
  if (const double factor = mev::ScaleFactor(*m_cursor); factor != 0.0) {
    value *= factor;
    ++m_cursor;
  }
  AppendConstant(value);
  return true;
}

// Digits of the base as an unsigned 64-bit number (saturating like strtoull); no digits give 0.
// Nothing before or after the digits is skipped.
bool MathEvaluator::ParseUnsigned(int base) {
  uint64_t value = 0;
  bool saturated = false;
  for (;; ++m_cursor) {
    const char c = *m_cursor;
    int digit = -1;
    if (mev::IsDigit(c)) digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // A digit too large for the base ends the number, so "0b12" reads 1 and leaves the 2 unread.
    if (digit < 0 || digit >= base) break;
    const uint64_t b = static_cast<uint64_t>(base);
    // The limit is tested before multiplying, because unsigned arithmetic would wrap silently.
    // Once the flag is set the result stays at the maximum, though further digits are still
    // consumed.
    if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / b) saturated = true;
    else value = value * b + static_cast<uint64_t>(digit);
  }
  AppendConstant(static_cast<double>(saturated ? UINT64_MAX : value));
  return true;
}

bool MathEvaluator::ParseName() {
  const char* start = m_cursor;
  while (mev::IsLetter(*m_cursor) || mev::IsDigit(*m_cursor) || *m_cursor == '_') ++m_cursor;
  const std::string name = mev::Lower(std::string(start, m_cursor));
  SkipSpaces();
  // The bracket alone decides between function and value, so a variable may share its name with a
  // function.
  if (*m_cursor == '(') {
    auto fn = m_functions.find(name);
    if (fn == m_functions.end()) return false;
    const FunctionDef def = fn->second;
    ++m_cursor;
    mev::NestingGuard guard(m_depth);
    if (guard.TooDeep()) return false;
    // Starts true, so a pure function without arguments counts as constant.
    bool constArgs = true;
    for (int k = 0; k < def.argCount; ++k) {
      if (k > 0) {
        if (*m_cursor != ',') return false;
        ++m_cursor;
      }
      if (!ParseSum()) return false;
      constArgs = constArgs && LastIsConstant();
    }
    if (*m_cursor != ')') return false;
    ++m_cursor;
    AppendFunction(def, constArgs);
    return true;
  }
  // Constants are looked up before variables, so a variable named pi is hidden by the constant.
  if (auto c = m_constants.find(name); c != m_constants.end()) {
    AppendConstant(c->second);
    return true;
  }
  auto v = m_variables.find(name);
  if (v == m_variables.end()) {
    if (!m_autoCreate) return false;
    // A new variable starts at 0 and stays in the table even if the rest of the text fails to
    // parse.
    v = m_variables.emplace(name, 0.0).first;
  }
  // The item keeps the slot's address, so the table must not move its entries when others are
  // added.
  m_items.push_back(std::make_unique<StackItemVar>(&v->second));
  return true;
}

// --- Evaluation ----------------------------------------------------------------------------------

bool MathEvaluator::Evaluate(double& result) {
  if (m_items.empty()) return false;
  // One place per item is enough as long as a routine replaces its arguments by one result, since
  // an item then raises the stack by one at most.
  std::unique_ptr<double[]> values(new double[m_items.size()]);
  ValueStack stack{values.get(), -1};
  // Folding is done once per parsed list, and a single item has nothing to fold.
  const bool fold = !m_folded && m_items.size() > 1;
  RunList(stack, fold);
  if (fold) m_folded = true;
  result = stack.values[stack.top];
  return true;
}

// Runs every item; with fold, a constant function item is replaced, right after it has run, by a
// constant holding its value, and its argument items (each already one constant) are dropped.
void MathEvaluator::RunList(ValueStack& stack, bool fold) {
  for (size_t k = 0; k < m_items.size(); ++k) {
    StackItem& item = *m_items[k];
    item.Evaluate(stack);
    if (!fold || !item.IsFunction() || !item.IsConstant()) continue;
    // The argument count is read before the replacement below, which destroys the item that this
    // reference names.
    const size_t args = static_cast<size_t>(item.ItemCount() - 1);
    if (args > k) continue;  // cannot happen for a parsed list; keep the item rather than guess
    m_items[k] = std::make_unique<StackItemConst>(stack.values[stack.top]);
    m_items.erase(m_items.begin() + static_cast<long>(k - args), m_items.begin() + static_cast<long>(k));
    // For 2*3+x the items are 2 3 * x +. At k = 2 the product becomes the constant 6, the two
    // items before it are erased and k drops to 0, so the loop goes on with x. The stack already
    // holds the 6 and needs no change.
    k -= args;
  }
}
