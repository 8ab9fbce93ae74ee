#pragma once
// MathEvaluator: turns a line of text such as "sin(x*2) + 5k" into a postfix list of items and
// evaluates that list on a stack of doubles. It knows 29 built-in functions, the constants "pi"
// and "e", and named variables whose values the owner sets between evaluations. It stands alone
// (ISO C maths only), reports nothing and throws nothing: Parse and Evaluate answer false.
//
// Grammar (only the space character is skipped, and only where a rule skips it):
//   Sum     := Product { ("+" | "-") Product }
//   Product := Power { ("*" | "/" | "%") Power }
//   Power   := Factor { "^" Factor }             left-grouping: 2^3^2 is 64
//   Factor  := "0x" hex | "0b" bin | "0o" oct | "$" hex | decimal [scale]
//            | "-" Factor | "+" Factor | "(" Sum ")" | name | name "(" args ")"
// Unary minus binds tighter than "^" (-2^2 is 4). Nesting of parentheses, signs and calls is
// bounded so that deep text fails to parse instead of exhausting the stack.
#include <map>
#include <memory>
#include <string>
#include <vector>

class MathEvaluator {
 public:
  // The value stack of one evaluation: top is the index of the top entry (-1 when empty).
  struct ValueStack {
    double* values = nullptr;
    int top = -1;
  };
  // A routine with n arguments finds the first n-1 entries below the top and the last on top; it
  // moves the top down n-1 entries and stores its result in the new top entry.
  using Routine = void (*)(ValueStack& stack);

  struct FunctionDef {
    Routine routine = nullptr;
    int argCount = 0;
    bool pure = true;  // the result depends on the arguments alone (folded when constant)
  };

  class StackItem {
   public:
    virtual ~StackItem() = default;
    virtual void Evaluate(ValueStack& stack) = 0;
    virtual bool IsFunction() const = 0;
    virtual bool IsConstant() const = 0;
    // 1 for constants and variables, the argument count + 1 for functions.
    virtual int ItemCount() const = 0;
  };
  class StackItemConst;
  class StackItemVar;
  class StackItemFunc;

  // Names are compared as unsigned bytes, a prefix before the longer key (x1 < x10 < x2).
  using Table = std::map<std::string, double>;

  // Deeper nesting of parentheses, signs and calls than this fails to parse.
  static constexpr int kMaxNesting = 256;

  explicit MathEvaluator(bool autoCreate);
  ~MathEvaluator();
  MathEvaluator(const MathEvaluator&) = delete;
  MathEvaluator& operator=(const MathEvaluator&) = delete;

  // Empties the tables, registers the built-in functions and constants, clears the items.
  void Reset();
  void ClearItems();
  // Parses the whole text into the item list. False when the text does not parse completely; the
  // list then keeps the items completed before the failure.
  bool Parse(const char* text);
  // Runs the list; false (result untouched) when it is empty. The first run after a parse folds
  // constant sub-expressions into single constants.
  bool Evaluate(double& result);

  double* FindVariable(const std::string& name);
  double* SetVariable(const std::string& name, double value);
  void AddFunction(const std::string& name, const FunctionDef& def);
  void SetConstant(const std::string& name, double value);

  // The variable table, open to the owner (it may empty, count and walk it). Emptying it leaves
  // variable items dangling: parse again before evaluating.
  Table& Variables() { return m_variables; }
  bool AutoCreate() const { return m_autoCreate; }
  // The item list, for owners and tests that look at folding.
  const std::vector<std::unique_ptr<StackItem>>& Items() const { return m_items; }

 private:
  bool ParseSum();
  bool ParseProduct();
  bool ParsePower();
  bool ParseFactor();
  bool ParseDecimal();
  bool ParseUnsigned(int base);
  bool ParseName();
  bool ParseArguments(int count);
  void SkipSpaces();
  // Appends a function or operator item; constArgs: the last item of every operand is constant.
  void AppendFunction(const FunctionDef& def, bool constArgs);
  bool LastIsConstant() const;
  void AppendConstant(double value);
  void RunList(ValueStack& stack, bool fold);

  bool m_autoCreate;
  bool m_folded = false;
  std::map<std::string, FunctionDef> m_functions;
  Table m_variables;
  Table m_constants;
  std::vector<std::unique_ptr<StackItem>> m_items;
  // Parse state.
  const char* m_cursor = nullptr;
  int m_depth = 0;
};
