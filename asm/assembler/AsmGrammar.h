/*
 * Builds the parser of the language from hand-written lexers, which read raw characters, and rules
 * that combine them. While text matches, actions pass the pieces to the policy, and declarations
 * add their names to the tables that later name checks read, so the meaning of a name depends on
 * the text before it. Instructions bypass the rule choice: the mnemonic is looked up in a map and
 * its operand forms are tried in table order. RunGrammar points the one shared grammar object at
 * its host before each parse.
 */
#pragma once
// The assembler language's grammar. Include only in the translation unit that instantiates
// CAsmBase for an action policy: the grammar is large and compiles slowly.
//
// Matching follows the parser library's rules, which the language relies on: ordered choice
// without re-entering a matched rule, actions that run as soon as their piece matched (hence the
// operand and memory resets at the start of every form), and blanks and comments skipped before
// every token but never inside one.
#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_distinct.hpp>
#include <boost/spirit/include/classic_functor_parser.hpp>
#include <boost/spirit/include/classic_if.hpp>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "asm/assembler/AsmBase.h"
#include "asm/assembler/AsmInstructionTable.h"
#include "asm/assembler/AsmSkipGrammar.h"

namespace asm_grammar {

namespace sc = boost::spirit::classic;

// Plain ASCII ranges, independent of the locale. They must agree with the character set given to
// the keyword parser kw, or names and keywords would end at different places.
inline bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The numeric lexical units. Each returns the length it matched, or -1.
enum class Lex { Hex8, Hex16, Dec32, Dec64, Real, Imm8, Predicate, Scale, ArraySize, Digit0To3, Digit0To7, Xmm };

// Needs a lower-case "0x" and at least one digit. It stops after maxDigits and leaves the rest
// unread: with 8 digits allowed, "0x123456789" matches 10 characters, and the "9" left over makes
// the next token fail.
inline std::ptrdiff_t LexHex(const char* p, const char* end, int maxDigits, uint64_t* value) {
  if (end - p < 3 || p[0] != '0' || p[1] != 'x' || !IsHexDigit(p[2])) return -1;
  const char* q = p + 2;
  uint64_t v = 0;
  for (int n = 0; q != end && n < maxDigits && IsHexDigit(*q); ++n, ++q) {
    // Setting bit 0x20 turns an upper-case letter into lower case, so "F" and "f" both give 15.
    int d = IsDigit(*q) ? *q - '0' : ((*q | 0x20) - 'a' + 10);
    v = v * 16 + static_cast<uint64_t>(d);
  }
  if (value) *value = v;
  return q - p;
}

// Optional sign, then decimal digits; the value must fit the range.
inline std::ptrdiff_t LexDec(const char* p, const char* end, int64_t min, int64_t max, bool allowSign, int64_t* value) {
  const char* q = p;
  bool negative = false;
  if (allowSign && q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  // A sign must touch its digits, as no blanks are skipped in here.
  if (q == end || !IsDigit(*q)) return -1;
  // Magnitude up to 2^63 fits an unsigned 64-bit value; anything beyond fails.
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; q != end && IsDigit(*q); ++q) {
    uint64_t d = static_cast<uint64_t>(*q - '0');
    // Tested before multiplying, so that magnitude * 10 + d cannot wrap. Digits go on being
    // consumed after an overflow, and the number then fails as a whole instead of matching a
    // shorter part of itself.
    if (magnitude > (UINT64_MAX - d) / 10) overflow = true;
    else magnitude = magnitude * 10 + d;
  }
  if (overflow) return -1;
  if (negative) {
    // Negative values reach one further than positive ones, so -2147483648 passes for 32 bits. A
    // range that starts at zero or above accepts no negative value except -0.
    if (magnitude > static_cast<uint64_t>(max) + 1 || (min >= 0 && magnitude != 0)) return -1;
    // A magnitude of 2^63 has no positive signed counterpart to negate, so it is mapped to
    // INT64_MIN directly.
    int64_t v = magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    if (v < min) return -1;
    if (value) *value = v;
  } else {
    if (magnitude > static_cast<uint64_t>(max)) return -1;
    if (value) *value = static_cast<int64_t>(magnitude);
  }
  return q - p;
}

// Digits are counted on both sides of the point, so "5." and ".5" match and a lone "." does not.
// The size of the value is not checked.
inline std::ptrdiff_t LexReal(const char* p, const char* end) {
  const char* q = p;
  if (q != end && (*q == '+' || *q == '-')) ++q;
  int digits = 0;
  while (q != end && IsDigit(*q)) ++q, ++digits;
  if (q != end && *q == '.') {
    ++q;
    while (q != end && IsDigit(*q)) ++q, ++digits;
  }
  if (digits == 0) return -1;
  if (q != end && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    if (e != end && (*e == '+' || *e == '-')) ++e;
    if (e == end || !IsDigit(*e)) return -1;  // an exponent without digits fails the number
    while (e != end && IsDigit(*e)) ++e;
    q = e;
  }
  return q - p;
}

inline std::ptrdiff_t LexNumber(Lex kind, const char* p, const char* end) {
  switch (kind) {
    case Lex::Hex8: return LexHex(p, end, 8, nullptr);
    case Lex::Hex16: return LexHex(p, end, 16, nullptr);
    case Lex::Dec32: return LexDec(p, end, INT32_MIN, INT32_MAX, true, nullptr);
    case Lex::Dec64: return LexDec(p, end, INT64_MIN, INT64_MAX, true, nullptr);
    case Lex::Real: return LexReal(p, end);
    case Lex::Imm8: {
      uint64_t v = 0;
      // Up to two hexadecimal digits, otherwise an unsigned decimal from 0 to 255. Of "0x100" only
      // "0x10" is taken, and the statement then fails at the remaining "0".
      std::ptrdiff_t n = LexHex(p, end, 2, &v);
      if (n >= 0) return n;
      int64_t d = 0;
      return LexDec(p, end, 0, 255, false, &d);
    }
    case Lex::Predicate:
    case Lex::Scale: {
      // One digit with an optional "0x" in front, so "0x4" matches three characters. Of "16" as a
      // scale only the "1" is taken, and the "*" expected next is then missing.
      const char* q = p;
      if (end - q >= 3 && q[0] == '0' && q[1] == 'x') q += 2;
      if (q == end) return -1;
      bool ok = kind == Lex::Predicate ? (*q >= '0' && *q <= '7') : (*q == '1' || *q == '2' || *q == '4' || *q == '8');
      return ok ? (q + 1 - p) : -1;
    }
    case Lex::ArraySize: {
      uint64_t h = 0;
      std::ptrdiff_t n = LexHex(p, end, 8, &h);
      // A hexadecimal size outside 1 to 0x7FFFFFFF fails at once, without a second try as a
      // decimal, which would match just the "0" of "0x0".
      if (n >= 0) return (h >= 1 && h <= INT32_MAX) ? n : -1;
      int64_t d = 0;
      n = LexDec(p, end, INT32_MIN, INT32_MAX, true, &d);
      return (n >= 0 && d >= 1) ? n : -1;
    }
    case Lex::Digit0To3: return (p != end && *p >= '0' && *p <= '3') ? 1 : -1;
    case Lex::Digit0To7: return (p != end && *p >= '0' && *p <= '7') ? 1 : -1;
    case Lex::Xmm:
      // The character after the digit is not looked at: "xmm12" matches as "xmm1", and the "2"
      // then fails the token that follows.
      return (end - p >= 4 && p[0] == 'x' && p[1] == 'm' && p[2] == 'm' && p[3] >= '0' && p[3] <= '7') ? 4 : -1;
  }
  return -1;
}

// Lexeme-level parser of a numeric unit (used inside lexeme_d).
struct NumberLexer {
  typedef sc::nil_t result_t;
  Lex kind;
  template <typename ScannerT>
  std::ptrdiff_t operator()(ScannerT const& scan, result_t&) const {
    std::ptrdiff_t n = LexNumber(kind, scan.first, scan.last);
    // scan.first is a reference to the parser's own position, so this moves the parser on even
    // though scan is const. On failure it must stay untouched.
    if (n > 0) scan.first += n;
    return n > 0 ? n : -1;
  }
};

// Has to be used inside lexeme_d, which skips the blanks in front of the unit; the lexer itself
// starts at the very next character.
inline sc::functor_parser<NumberLexer> Number(Lex kind) { return sc::functor_parser<NumberLexer>(NumberLexer{kind}); }

// The general registers as keywords, one bit each: eax ebx ecx edx ebp edi esi esp, then the
// same eight 64-bit names.
constexpr uint32_t kRegs32 = 0x00FF, kRegs64 = 0xFF00, kRegsEsp = 0x0080, kRegsRsp = 0x8000;

// The bit of the register named by [p, p + 3), or 0.
inline uint32_t RegisterBit(const char* p) {
  // The order fixes the bit numbers, so the masks above depend on it: "esp" is entry 7, hence
  // 0x0080, and "rsp" is entry 15, hence 0x8000.
  static constexpr char kNames[16][4] = {"eax", "ebx", "ecx", "edx", "ebp", "edi", "esi", "esp",
                                         "rax", "rbx", "rcx", "rdx", "rbp", "rdi", "rsi", "rsp"};
  if (p[0] != 'e' && p[0] != 'r') return 0;
  const int half = p[0] == 'r' ? 8 : 0;
  // The first letter has already chosen the half, so comparing two letters is enough. "rsi" is
  // entry 6 of the second half and gives bit 14. The caller must make sure that three characters
  // can be read.
  for (int i = 0; i < 8; ++i)
    if (p[1] == kNames[i][1] && p[2] == kNames[i][2]) return 1u << (half + i);
  return 0;
}

// A register keyword of a set, as one lexical unit: the whole name must be the register's
// (so "eax2" is no register), exactly as a choice of the keywords would match.
struct RegisterLexer {
  typedef sc::nil_t result_t;
  uint32_t set;
  template <typename ScannerT>
  std::ptrdiff_t operator()(ScannerT const& scan, result_t&) const {
    const char* p = scan.first;
    // The length is tested first, which keeps the reads of p[3] and of the name itself inside the
    // text.
    if (scan.last - p < 3 || ((p + 3) != scan.last && IsNameChar(p[3])) || !(RegisterBit(p) & set)) return -1;
    scan.first = p + 3;
    return 3;
  }
};

inline auto Registers(uint32_t set) { return sc::lexeme_d[sc::functor_parser<RegisterLexer>(RegisterLexer{set})]; }

// The words that begin a section statement or a declaration.
inline bool IsSectionOrDeclarationWord(std::string_view word) {
  // Has to hold every word that the section and declaration rules begin with. A word missing here
  // would be tried as a statement only, and its rule would never run.
  static constexpr std::string_view kWords[] = {
      "x86_32",   "x86_64",    "x86",          "x86_32_64",     "x86_64_32",    "streamin",      "polyin",
      "monoin",   "streamdoublein", "polydoublein", "monodoublein", "polyboolin", "streamboolin", "polyintin",
      "streamout", "polyout",  "monoout",      "streamdoubleout", "polydoubleout", "monodoubleout", "polyboolout",
      "streamboolout", "polyintout", "memin",  "floatarrayin",  "intarrayin",   "memrefin",      "memarrayrefin",
      "float",    "double",    "int",          "bool",          "__const"};
  for (std::string_view w : kWords)
    if (w == word) return true;
  return false;
}

// Matches (as a look-ahead) a name that is one of those words, so that a statement is not first
// tried against each of them in turn.
struct SectionOrDeclarationWordLexer {
  typedef sc::nil_t result_t;
  template <typename ScannerT>
  std::ptrdiff_t operator()(ScannerT const& scan, result_t&) const {
    const char* p = scan.first;
    const char* q = p;
    while (q != scan.last && IsNameChar(*q)) ++q;
    // Compares the whole run of name characters, so "integer" is not taken for "int".
    if (q == p || !IsSectionOrDeclarationWord(std::string_view(p, static_cast<size_t>(q - p)))) return -1;
    scan.first = q;
    return q - p;
  }
};

}  // namespace asm_grammar

// Decides by the name tables as they stand at this point of the parse. Register names are refused
// for every class but ANC_DECLARED, which asks the declared-name table alone. A label must also
// differ from the variables and symbols known so far.
template <class Policy>
bool CAsmBase<Policy>::NameIs(AsmNameClass nameClass, std::string_view name, const char* after, const char* end) {
  bool reg = IsRegisterName(name) || IsXmmName(name);
  bool symbol = m_symbolNames.Contains(name);
  switch (nameClass) {
    case ANC_DECLARED:
      return m_declaredNames.Contains(name);
    case ANC_LABEL:
    case ANC_NEW_SYMBOL:
      return !reg && !symbol && !m_declaredNames.Contains(name);
    case ANC_FREE:
    case ANC_NEW_VAR: {
      // In compatibility mode the wave table names may serve as variable names, although they are
      // in the symbol table.
      bool fixed = reg || (symbol && !(Self().IsCompatibilityMode() && IsWaveTableName(name)));
      // "st" is an ordinary name unless a "(" follows, possibly after blanks or comments, since
      // "st(1)" is a register.
      if (!fixed && name == "st") {
        const char* next = SkipBlanksAndComments(after, end);
        fixed = next != end && *next == '(';
      }
      if (fixed) return false;
      // ANC_FREE also accepts a name that is already declared, whereas a new variable must not
      // repeat one.
      return nameClass == ANC_FREE || !m_declaredNames.Contains(name);
    }
  }
  return false;
}

template <class Policy>
struct CAsmBase<Policy>::AsmGrammer : boost::spirit::classic::grammar<typename CAsmBase<Policy>::AsmGrammer> {
  // Set anew for each run. The actions and lexers keep a pointer to the grammar and go through
  // this field when they are called, so rules built once can serve any host of the policy.
  CAsmBase* base = nullptr;

  // Hands matched text to the policy.
  struct Act {
    const AsmGrammer* g;
    AsmAction action;
    void operator()(const char* first, const char* last) const { g->base->Self().OnAction(action, first, last); }
  };
  // Enters a newly declared name into the declared-name or the symbol-name table.
  struct Enter {
    const AsmGrammer* g;
    bool symbol;
    void operator()(const char* first, const char* last) const {
      (symbol ? g->base->m_symbolNames : g->base->m_declaredNames).Add(std::string_view(first, static_cast<size_t>(last - first)));
    }
  };
  // The section is stored before the policy is told, so that a handler already sees the new value.
  struct SetSection {
    const AsmGrammer* g;
    int section;
    void operator()(const char* first, const char* last) const {
      g->base->m_currentSection = section;
      g->base->Self().OnAction(AA_SECTION, first, last);
    }
  };
  struct SetCompatibility {
    const AsmGrammer* g;
    void operator()(const char* first, const char* last) const {
      g->base->CompatibilityMode = 1;
      g->base->Self().OnAction(AA_COMPATIBILITY, first, last);
    }
  };
  // Evaluated at each match and not when the rules are built, so one set of rules follows the
  // section changes within a text.
  struct Is64 {
    const AsmGrammer* g;
    bool operator()() const { return g->base->Self().Is64BitContext(); }
  };

  // A name of one class, as one lexical unit.
  struct NameLexer {
    typedef boost::spirit::classic::nil_t result_t;
    const AsmGrammer* g;
    AsmNameClass nameClass;
    template <typename ScannerT>
    std::ptrdiff_t operator()(ScannerT const& scan, result_t&) const {
      const char* p = scan.first;
      const char* end = scan.last;
      if (p == end || !asm_grammar::IsNameStart(*p)) return -1;
      const char* q = p;
      while (q != end && asm_grammar::IsNameChar(*q)) ++q;
      // The whole run of name characters is judged at once, so a name is never split. q is passed
      // on as well, because "st" depends on what comes next.
      if (!g->base->NameIs(nameClass, std::string_view(p, static_cast<size_t>(q - p)), q, end)) return -1;
      scan.first = q;
      return q - p;
    }
  };
  // The longest name of the symbol-name table that the text begins with.
  struct SymbolLexer {
    typedef boost::spirit::classic::nil_t result_t;
    const AsmGrammer* g;
    template <typename ScannerT>
    std::ptrdiff_t operator()(ScannerT const& scan, result_t&) const {
      // Matches a prefix and not a whole word: with "sine" stored, "sinewave" matches as "sine"
      // and leaves "wave" for the next token. If "sine2" is stored too, the text "sine2" takes the
      // longer name.
      size_t n = g->base->m_symbolNames.LongestPrefix(scan.first, scan.last);
      if (n == 0) return -1;
      scan.first += static_cast<std::ptrdiff_t>(n);
      return static_cast<std::ptrdiff_t>(n);
    }
  };

  // The policy's instruction hook; a hook returning bool may refuse the statement.
  static bool RunInstruction(Policy& policy, int form, const char* first, const char* last) {
    // Lets a policy declare its hook as void or as bool; a void hook counts as accepting.
    if constexpr (std::is_same_v<decltype(policy.OnInstruction(form, first, last)), bool>) {
      return policy.OnInstruction(form, first, last);
    } else {
      policy.OnInstruction(form, first, last);
      return true;
    }
  }

  // A mnemonic followed by the first of its operand forms that matches.
  template <typename ScannerT>
  struct InstructionParser : boost::spirit::classic::parser<InstructionParser<ScannerT>> {
    typedef InstructionParser self_t;
    const AsmGrammer* g;
    const std::vector<boost::spirit::classic::rule<ScannerT>>* formRules;
    const std::unordered_map<std::string_view, int>* mnemonics;

    // Forms are tried in the order of the table and the first match wins, so a more specific form
    // has to stand before a wider one. When none fits, the position goes back to the mnemonic and
    // the statement rule can try its other alternatives.
    typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(ScannerT const& scan) const {
      scan.at_end();  // skip blanks and comments
      const char* start = scan.first;
      const char* q = start;
      while (q != scan.last && asm_grammar::IsNameChar(*q)) ++q;
      auto found = mnemonics->find(std::string_view(start, static_cast<size_t>(q - start)));
      if (q == start || found == mnemonics->end()) return scan.no_match();
      scan.first = q;
      Policy& policy = g->base->Self();
      // Runs before any operand is read, so the statement may still fail after it.
      policy.OnAction(AA_MNEMONIC, start, q);
      const CAsmInstructionTable& table = CAsmInstructionTable::Get();
      for (int form : table.Mnemonics()[static_cast<size_t>(found->second)].forms) {
        const SAsmInstructionForm& f = table.Forms()[static_cast<size_t>(form)];
        // Forms bound to one context are passed over in the other: a C_64 form needs a 64-bit
        // context, and a form that is neither C_64 nor C_ANY needs a 32-bit one.
        if (f.context != C_ANY && (f.context == C_64) != policy.Is64BitContext()) continue;
        const char* save = scan.first;
        scan.at_end();
        const char* formStart = scan.first;
        if ((*formRules)[static_cast<size_t>(f.form)].parse(scan)) {
          // By now the whole form up to its ";" has matched, and the operand actions have filled
          // the record that the hook encodes.
          if (!RunInstruction(policy, form, formStart, scan.first)) {
            // Operands the policy cannot encode: the statement fails as a whole.
            scan.first = start;
            return scan.no_match();
          }
          return scan.create_match(static_cast<std::size_t>(scan.first - start), boost::spirit::classic::nil_t(), start,
                                   scan.first);
        }
        // Only the position is restored. Pieces that the failed form has already reported are
        // cleared by the reset that opens the next form.
        scan.first = save;
      }
      scan.first = start;
      return scan.no_match();
    }
  };

  template <typename ScannerT>
  struct definition {
    typedef boost::spirit::classic::rule<ScannerT> rule_t;

    const AsmGrammer* g;
    boost::spirit::classic::distinct_parser<> kw;  // keywords: not followed by a name character

    // Rules refer to each other by address, so a rule used inside another must be a member that
    // lives as long as the definition. This also lets a rule be used before it has been assigned.
    rule_t program, directive, item, section, declaration, statement, stage, labelDef;
    rule_t r32, r64, r32First, r32Second, r64First, r64Second, r3264First, r3264Second, xmm, xmmFirst, xmmSecond;
    rule_t stReg, st0, cl;
    rule_t hex8, hex16, dec32, dec64, real, intValue, floatValue, doubleValue, arraySize, imm8, predicate, scale;
    rule_t symbol, immOffset, imm32, imm64, imm8Operand, predicateOperand, labelRef;
    rule_t baseReg, base, indexReg, scaledIndex, index, number, signedNumber, memSymbol, plusSymbol, optBase, optIndex,
        optScaledIndex, memReset, bracket32, bracket64, bracket, indexPart, variable, memory;
    rule_t r32m1, r32m2, r64m1, r64m2, r3264m1, r3264m2, xmmm1, xmmm2, reset;
    rule_t newVarName, newVarEntry, declaredName, freeName, labelName, newSymbolName;
    rule_t inputWords, outputWords, arrayInputWords, inputDecl, arrayInputDecl, memRefDecl, memArrayRefDecl, outputDecl,
        constDecl;
    rule_t floatInit, doubleInit, intInit, floatRand, doubleRand, intRand, floatDecl, doubleDecl, intDecl, boolDecl;
    // Indexed by the operand form number, with one slot for each form.
    std::vector<rule_t> forms;
    std::unordered_map<std::string_view, int> mnemonics;
    InstructionParser<ScannerT> instruction;

    explicit definition(AsmGrammer const& self) : g(&self), kw("a-zA-Z0-9_"), forms(F_FORM_COUNT) {
      // Built in parts: one huge constructor is slow to compile.
      BuildTokens();
      BuildMemoryOperands();
      BuildOperandForms();
      BuildStatements();
      BuildDeclarations();
      BuildProgram();
    }

    rule_t const& start() const { return program; }

   private:
    Act A(AsmAction action) const { return Act{g, action}; }
    auto Name(AsmNameClass c) const {
      return boost::spirit::classic::lexeme_d[boost::spirit::classic::functor_parser<NameLexer>(NameLexer{g, c})];
    }

    void BuildTokens() {
      namespace sc = boost::spirit::classic;
      using asm_grammar::Lex;
      using asm_grammar::Number;
      // Registers.
      using asm_grammar::Registers;
      r32 = Registers(asm_grammar::kRegs32);
      r64 = Registers(asm_grammar::kRegs64);
      r32First = r32[A(AA_FIRST_REG)];
      r32Second = r32[A(AA_SECOND_REG)];
      r64First = r64[A(AA_FIRST_REG)];
      r64Second = r64[A(AA_SECOND_REG)];
      r3264First = Registers(asm_grammar::kRegs32 | asm_grammar::kRegs64)[A(AA_FIRST_REG)];
      r3264Second = Registers(asm_grammar::kRegs32 | asm_grammar::kRegs64)[A(AA_SECOND_REG)];
      xmm = sc::lexeme_d[Number(Lex::Xmm)];
      xmmFirst = xmm[A(AA_FIRST_REG)];
      xmmSecond = xmm[A(AA_SECOND_REG)];
      // The parentheses are separate tokens, so "st ( 3 )" matches as well. Only the digit reaches
      // the operand record.
      stReg = (kw("st") >> '(' >> sc::lexeme_d[Number(Lex::Digit0To7)][A(AA_ST_DIGIT)] >> ')')[A(AA_X87_REGISTER)];
      // Reports no digit, so in "st(0), st(3)" the record holds the 3 of the other operand.
      st0 = (kw("st") >> '(' >> '0' >> ')')[A(AA_X87_REGISTER)];
      cl = kw("cl")[A(AA_COUNT_REGISTER)];

      // Numbers.
      hex8 = sc::lexeme_d[Number(Lex::Hex8)];
      hex16 = sc::lexeme_d[Number(Lex::Hex16)];
      dec32 = sc::lexeme_d[Number(Lex::Dec32)];
      dec64 = sc::lexeme_d[Number(Lex::Dec64)];
      real = sc::lexeme_d[Number(Lex::Real)];
      // Hexadecimal has to come first, because the decimal lexer would accept the "0" of "0x10"
      // and leave "x10" behind.
      intValue = hex8 | dec32 | kw("true") | kw("false");
      floatValue = hex8 | real | kw("true") | kw("false");
      doubleValue = hex16 | real | kw("true") | kw("false");
      arraySize = sc::lexeme_d[Number(Lex::ArraySize)];
      imm8 = sc::lexeme_d[Number(Lex::Imm8)];
      predicate = sc::lexeme_d[Number(Lex::Predicate)];
      scale = sc::lexeme_d[Number(Lex::Scale)];

      // Names.
      declaredName = Name(ANC_DECLARED);
      freeName = Name(ANC_FREE);
      labelName = Name(ANC_LABEL);
      newVarName = Name(ANC_NEW_VAR);
      newSymbolName = Name(ANC_NEW_SYMBOL);
      symbol = sc::lexeme_d[sc::functor_parser<SymbolLexer>(SymbolLexer{g})];

      // Immediates.
      immOffset = (sc::eps_p(sc::ch_p('+') | '-') >> dec32[A(AA_IMMEDIATE)]) | ~sc::eps_p(sc::ch_p('+') | '-');
      // In a 64-bit context this takes plain values only; table names are accepted there by imm64.
      // Otherwise a name may follow a number, as in "8+sine", or come first with a signed offset.
      imm32 = sc::if_p(Is64{g})[intValue[A(AA_IMMEDIATE)]]
                  .else_p[(intValue[A(AA_IMMEDIATE)] >> !('+' >> symbol[A(AA_IMM_SYMBOL)])) |
                          (symbol[A(AA_IMM_SYMBOL)] >> immOffset)];
      // A decimal such as 5000000000 fails dec32 because of its range and is then picked up by
      // dec64.
      imm64 = (intValue[A(AA_IMMEDIATE)] >> !('+' >> symbol[A(AA_IMM_SYMBOL)])) | dec64[A(AA_IMMEDIATE)] |
              (symbol[A(AA_IMM_SYMBOL)] >> immOffset);
      imm8Operand = imm8[A(AA_IMMEDIATE)];
      predicateOperand = predicate[A(AA_IMMEDIATE)];
      // Checks the kind of name and not whether the label exists, so forward jumps match.
      labelRef = labelName[A(AA_LABEL_REF)];

    }

    void BuildMemoryOperands() {
      namespace sc = boost::spirit::classic;
      using asm_grammar::Lex;
      using asm_grammar::Number;
      // Memory operands.
      memReset = sc::eps_p[A(AA_MEM_RESET)];
      using asm_grammar::kRegs32;
      using asm_grammar::kRegs64;
      // Base registers: every general register but rsp; index registers: neither esp nor rsp.
      baseReg = asm_grammar::Registers((kRegs32 | kRegs64) & ~asm_grammar::kRegsRsp);
      // The check comes before the action, so that a register read as an index leaves no base.
      base = (baseReg >> ~sc::eps_p(sc::ch_p('*')))[A(AA_BASE)];
      // Index number 4, the one esp would take, means "no index" in the SIB byte.
      indexReg = asm_grammar::Registers((kRegs32 | kRegs64) & ~(asm_grammar::kRegsEsp | asm_grammar::kRegsRsp))[A(AA_INDEX)];
      // Accepts "ecx*4" and "4*ecx". The index action may run before the "*" turns out to be
      // missing; the next alternative or reset overwrites it.
      scaledIndex = (indexReg >> '*' >> scale[A(AA_SCALE)]) | (scale[A(AA_SCALE)] >> '*' >> indexReg);
      // The scaled form goes first, or "ecx" alone would match and leave "*4" unread.
      index = scaledIndex | indexReg;
      // Refused in front of a "*", so the 4 of "4*ecx" is read as a scale and not as a
      // displacement. The action covers the "byte" suffix too and therefore runs after AA_BYTE.
      number = ((hex8 | dec32) >> !kw("byte")[A(AA_BYTE)] >> ~sc::eps_p(sc::ch_p('*')))[A(AA_NUMBER)];
      // Matches nothing when no sign is ahead, but fails on a sign without a number. That failure
      // sends "[eax+sine]" on to an alternative where the symbol comes before the number.
      signedNumber = (sc::eps_p(sc::ch_p('+') | '-') >> number) | ~sc::eps_p(sc::ch_p('+') | '-');
      memSymbol = symbol[A(AA_SYMBOL)];
      plusSymbol = !('+' >> memSymbol);
      optBase = !('+' >> base);
      optIndex = !('+' >> index);
      optScaledIndex = !('+' >> scaledIndex);
      // These must be references to the member rules. Copies would be local rules, and the
      // expressions below would point to them after this method has returned.
      const rule_t& B = base;
      const rule_t& SX = scaledIndex;
      const rule_t& N = number;
      const rule_t& S = memSymbol;
      const rule_t& D = signedNumber;
      const rule_t& P = plusSymbol;
      const rule_t& oB = optBase;
      const rule_t& oX = optIndex;
      const rule_t& oSX = optScaledIndex;
      const rule_t& R = memReset;
      // The possible orders are written out because an optional part, once matched or passed over,
      // is not tried again. For "[eax+4+ecx]" the first alternative finds no index after eax,
      // takes "+4" and fails at "+ecx"; the second takes the number before the index and matches.
      // The leading reset drops what the failed one recorded.
      bracket32 = (R >> B >> oX >> D >> P >> ']') | (R >> B >> D >> oX >> P >> ']') | (R >> B >> oX >> P >> D >> ']') |
                  (R >> B >> D >> P >> oX >> ']') | (R >> B >> P >> oX >> D >> ']') | (R >> B >> P >> D >> oX >> ']') |
                  (R >> SX >> oB >> D >> P >> ']') | (R >> SX >> D >> oB >> P >> ']') |
                  (R >> SX >> oB >> P >> D >> ']') | (R >> SX >> D >> P >> oB >> ']') |
                  (R >> SX >> P >> oB >> D >> ']') | (R >> SX >> P >> D >> oB >> ']') |
                  (R >> N >> oB >> oX >> P >> ']') | (R >> N >> oSX >> oB >> P >> ']') |
                  (R >> N >> oB >> P >> oX >> ']') | (R >> N >> oSX >> P >> oB >> ']') |
                  (R >> N >> P >> oB >> oX >> ']') | (R >> N >> P >> oSX >> oB >> ']') |
                  (R >> S >> oB >> oX >> D >> ']') | (R >> S >> oSX >> oB >> D >> ']') |
                  (R >> S >> oB >> D >> oX >> ']') | (R >> S >> oSX >> D >> oB >> ']') |
                  (R >> S >> D >> oB >> oX >> ']') | (R >> S >> D >> oSX >> oB >> ']');
      // The same scheme without table names, so in a 64-bit context those appear as 64-bit
      // immediates and not inside brackets.
      bracket64 = (R >> B >> oX >> D >> ']') | (R >> B >> D >> oX >> ']') | (R >> SX >> oB >> D >> ']') |
                  (R >> SX >> D >> oB >> ']') | (R >> N >> oB >> oX >> ']') | (R >> N >> oSX >> oB >> ']');
      bracket = '[' >> sc::if_p(Is64{g})[bracket64].else_p[bracket32];
      // Has no base register, since the encoder uses ebp as the base of a variable. The number may
      // stand before or after the index.
      indexPart = '[' >> ((R >> index >> D) | (R >> N >> !('+' >> index))) >> ']';
      // The name must be reported before the bracket is read, because the displacement is scaled
      // by that variable's element size. Both alternatives lead to AA_VAR_NAME and differ only in
      // the action that tells a declared name from another.
      variable = (declaredName[A(AA_KNOWN_VAR)] | freeName[A(AA_FREE_VAR)])[A(AA_VAR_NAME)] >> !indexPart;
      memory = variable | bracket;

    }

    void BuildOperandForms() {
      namespace sc = boost::spirit::classic;
      using asm_grammar::Lex;
      using asm_grammar::Number;
      // Operand positions: a register is tried before a memory operand.
      r32m1 = r32First | memory;
      // The digit in these names says which register slot is filled. A memory operand goes to the
      // same record in either position, so a form can hold at most one of them.
      r32m2 = r32Second | memory;
      r64m1 = r64First | memory;
      r64m2 = r64Second | memory;
      r3264m1 = r3264First | memory;
      r3264m2 = r3264Second | memory;
      xmmm1 = xmmFirst | memory;
      xmmm2 = xmmSecond | memory;
      reset = sc::eps_p[A(AA_OPERAND_RESET)];

      // Operand forms, each ended by ";".
      forms[F_NONE] = reset >> ';';
      forms[F_R32_R32M] = reset >> r32First >> ',' >> r32m2 >> ';';
      forms[F_R32M_R32] = reset >> r32m1 >> ',' >> r32Second >> ';';
      forms[F_R32M_IMM32] = reset >> r32m1 >> ',' >> imm32 >> ';';
      forms[F_R32_IMM32] = reset >> r32First >> ',' >> imm32 >> ';';
      forms[F_R32M_IMM8] = reset >> r32m1 >> ',' >> imm8Operand >> ';';
      // "cl" fills no register slot, so the instruction's encoding has to imply it.
      forms[F_R32M_CL] = reset >> r32m1 >> ',' >> cl >> ';';
      forms[F_CL_R32M] = reset >> cl >> ',' >> r32m2 >> ';';
      forms[F_R32_R32M_IMM32] = reset >> r32First >> ',' >> r32m2 >> ',' >> imm32 >> ';';
      forms[F_R32M] = reset >> r32m1 >> ';';
      forms[F_IMM32] = reset >> imm32 >> ';';
      forms[F_LABEL] = reset >> labelRef >> ';';
      forms[F_R3264M] = reset >> r3264m1 >> ';';
      forms[F_R64_R64M] = reset >> r64First >> ',' >> r64m2 >> ';';
      forms[F_R64M_R64] = reset >> r64m1 >> ',' >> r64Second >> ';';
      forms[F_R64_IMM64] = reset >> r64First >> ',' >> imm64 >> ';';
      forms[F_R64M_IMM32] = reset >> r64m1 >> ',' >> imm32 >> ';';
      forms[F_R64_R32M] = reset >> r64First >> ',' >> r32m2 >> ';';
      forms[F_R3264M_IMM32] = reset >> r3264m1 >> ',' >> imm32 >> ';';
      forms[F_R3264_R3264M] = reset >> r3264First >> ',' >> r3264m2 >> ';';
      forms[F_R3264M_R3264] = reset >> r3264m1 >> ',' >> r3264Second >> ';';
      forms[F_XMM_XMM] = reset >> xmmFirst >> ',' >> xmmSecond >> ';';
      forms[F_XMM_M] = reset >> xmmFirst >> ',' >> memory >> ';';
      // The register goes to the second slot and the first stays empty, which is how the encoder
      // recognises a memory operand in first place.
      forms[F_M_XMM] = reset >> memory >> ',' >> xmmSecond >> ';';
      forms[F_XMM_XMMM] = reset >> xmmFirst >> ',' >> xmmm2 >> ';';
      forms[F_XMMM_XMM] = reset >> xmmm1 >> ',' >> xmmSecond >> ';';
      forms[F_XMM_R32M] = reset >> xmmFirst >> ',' >> r32m2 >> ';';
      forms[F_R32M_XMM] = reset >> r32m1 >> ',' >> xmmSecond >> ';';
      forms[F_R32_XMMM] = reset >> r32First >> ',' >> xmmm2 >> ';';
      forms[F_XMM_IMM8] = reset >> xmmFirst >> ',' >> imm8Operand >> ';';
      forms[F_XMM_XMMM_PRED] = reset >> xmmFirst >> ',' >> xmmm2 >> ',' >> predicateOperand >> ';';
      forms[F_XMM_XMMM_IMM8] = reset >> xmmFirst >> ',' >> xmmm2 >> ',' >> imm8Operand >> ';';
      forms[F_STI] = reset >> stReg >> ';';
      forms[F_ST0_STI] = reset >> st0 >> ',' >> stReg >> ';';
      forms[F_STI_ST0] = reset >> stReg >> ',' >> st0 >> ';';
      forms[F_M] = reset >> memory >> ';';

      const CAsmInstructionTable& table = CAsmInstructionTable::Get();
      // The keys are views and do not copy the characters, so the table's names must outlive this
      // map. The value is the index of the mnemonic, and the first entry wins if a name occurs
      // twice.
      for (size_t i = 0; i < table.Mnemonics().size(); ++i) mnemonics.emplace(table.Mnemonics()[i].name, static_cast<int>(i));
      // The instruction parser keeps pointers into this definition, which therefore must not be
      // copied or moved.
      instruction.g = g;
      instruction.formRules = &forms;
      instruction.mnemonics = &mnemonics;

    }

    void BuildStatements() {
      namespace sc = boost::spirit::classic;
      using asm_grammar::Lex;
      using asm_grammar::Number;
      // Statements.
      stage = (sc::str_p("stage") >> sc::lexeme_d[Number(Lex::Digit0To3)][A(AA_STAGE_DIGIT)] >> ';')[A(AA_STAGE)];
      // The name is only noted at first; the label is defined once the ":" has matched.
      labelDef = (labelName[A(AA_LABEL_NAME)] >> ':')[A(AA_DEFINE_LABEL)];
      // A mnemonic followed by ":" fits no operand form, so it falls through and can still be a
      // label.
      statement = instruction | stage | labelDef;

    }

    void BuildDeclarations() {
      namespace sc = boost::spirit::classic;
      using asm_grammar::Lex;
      using asm_grammar::Number;
      // Declarations. A new name enters the declared-name table as soon as it matched.
      newVarEntry = newVarName[Enter{g, false}][A(AA_NEW_NAME)];
      inputWords = kw("streamin") | kw("polyin") | kw("monoin") | kw("streamdoublein") | kw("polydoublein") |
                   kw("monodoublein") | kw("polyboolin") | kw("streamboolin") | kw("polyintin");
      outputWords = kw("streamout") | kw("polyout") | kw("monoout") | kw("streamdoubleout") | kw("polydoubleout") |
                    kw("monodoubleout") | kw("polyboolout") | kw("streamboolout") | kw("polyintout");
      arrayInputWords = kw("memin") | kw("floatarrayin") | kw("intarrayin");
      // The word is reported once and each name of the list separately, with its own closing
      // action. Names ahead of a syntax error have therefore been declared already. A "[" after
      // the name fails the rule, as these inputs are not arrays.
      inputDecl = inputWords[A(AA_DECL_WORD)] >> ((newVarEntry >> ~sc::eps_p(sc::ch_p('[')))[A(AA_DECLARE_INPUT)] % ',') >> ';';
      arrayInputDecl = arrayInputWords[A(AA_DECL_WORD)] >>
                       ((newVarEntry >> '[' >> arraySize[A(AA_ARRAY_SIZE)] >> ']')[A(AA_DECLARE_ARRAY_INPUT)] % ',') >> ';';
      memRefDecl = kw("memrefin")[A(AA_DECL_WORD)] >>
                   ((newVarEntry >> ~sc::eps_p(sc::ch_p('[')))[A(AA_DECLARE_MEMREF_INPUT)] % ',') >> ';';
      memArrayRefDecl = kw("memarrayrefin")[A(AA_DECL_WORD)] >>
                        ((newVarEntry >> ~sc::eps_p(sc::ch_p('[')))[A(AA_DECLARE_MEMARRAYREF_INPUT)] % ',') >> ';';
      outputDecl = outputWords[A(AA_DECL_WORD)] >> ((newVarEntry >> ~sc::eps_p(sc::ch_p('[')))[A(AA_DECLARE_OUTPUT)] % ',') >> ';';
      // The names go to the symbol table, so later text reads them as table names and they can no
      // longer be declared as variables.
      constDecl = kw("__const")[A(AA_DECL_WORD)] >> (newSymbolName[Enter{g, true}][A(AA_CONST_NAME)] % ',') >> ';';

      // Accepts one value or exactly four in braces. The expression keeps a reference to value, so
      // the argument must be a member rule.
      auto init = [&](const rule_t& value) {
        return value[A(AA_VALUE_ALL)] | ('{' >> value[A(AA_VALUE_0)] >> ',' >> value[A(AA_VALUE_1)] >> ',' >>
                                         value[A(AA_VALUE_2)] >> ',' >> value[A(AA_VALUE_3)] >> '}');
      };
      auto randInit = [&](const rule_t& value) {
        // Both bounds are optional, but a second needs a first. AA_RAND_INIT runs after the ")",
        // when the bounds have already been stored.
        return (kw("rand")[A(AA_RAND_WORD)] >> '(' >> !(value[A(AA_RAND_FIRST)] >> !(',' >> value[A(AA_RAND_SECOND)])) >> ')')[A(AA_RAND_INIT)];
      };
      floatInit = init(floatValue);
      doubleInit = init(doubleValue);
      intInit = init(intValue);
      floatRand = randInit(floatValue);
      doubleRand = randInit(doubleValue);
      intRand = randInit(intValue);
      // A single variable is a new name not followed by "["; the look-ahead keeps the name out of
      // the table until the declarator that takes it is known.
      auto single = sc::eps_p(newVarName >> ~sc::eps_p(sc::ch_p('['))) >> newVarEntry;
      auto array = newVarEntry >> '[' >> arraySize[A(AA_ARRAY_SIZE)] >> ']';
      // In "float a[8]" the look-ahead of single sees the "[" and fails before "a" is entered, so
      // array can still take it as a new name. Without that check the second try would find "a"
      // declared and refuse it.
      floatDecl = kw("float")[A(AA_DECL_WORD)] >>
                  (((single >> !('=' >> floatInit))[A(AA_DECLARE_FLOAT)] |
                    (array >> !('=' >> (floatInit | floatRand)))[A(AA_DECLARE_FLOAT_ARRAY)]) %
                   ',') >>
                  ';';
      doubleDecl = kw("double")[A(AA_DECL_WORD)] >>
                   (((single >> !('=' >> doubleInit))[A(AA_DECLARE_DOUBLE)] |
                     (array >> !('=' >> (doubleInit | doubleRand)))[A(AA_DECLARE_DOUBLE_ARRAY)]) %
                    ',') >>
                   ';';
      intDecl = kw("int")[A(AA_DECL_WORD)] >>
                (((single >> !('=' >> intInit))[A(AA_DECLARE_INT)] |
                  (array >> !('=' >> (intInit | intRand)))[A(AA_DECLARE_INT_ARRAY)]) %
                 ',') >>
                ';';
      // Takes the integer initialiser, which includes "true" and "false", and offers no "rand" for
      // arrays.
      boolDecl = kw("bool")[A(AA_DECL_WORD)] >>
                 (((single >> !('=' >> intInit))[A(AA_DECLARE_BOOL)] |
                   (array >> !('=' >> intInit))[A(AA_DECLARE_BOOL_ARRAY)]) %
                  ',') >>
                 ';';
      declaration = inputDecl | arrayInputDecl | memRefDecl | memArrayRefDecl | outputDecl | floatDecl | doubleDecl |
                    intDecl | boolDecl | constDecl;

    }

    void BuildProgram() {
      namespace sc = boost::spirit::classic;
      using asm_grammar::Lex;
      using asm_grammar::Number;
      // Sections and the program.
      section = (kw("x86_32") >> ';')[SetSection{g, 1}] | (kw("x86_64") >> ';')[SetSection{g, 2}] |
                ((kw("x86") | kw("x86_32_64") | kw("x86_64_32")) >> ';')[SetSection{g, 3}];
      // Recognised only ahead of the first item, since the program rule reads directives nowhere
      // else.
      directive = ('#' >> kw("COMPATIBILITY_3_0_8"))[SetCompatibility{g}];
      // Every section statement and declaration begins with one of its words; anything else can
      // only be a statement.
      auto sectionOrDeclarationWord =
          sc::lexeme_d[sc::functor_parser<asm_grammar::SectionOrDeclarationWordLexer>()];
      // The begin action sits in an empty match, so it runs before any part of the statement is
      // read and can switch the actions off in time.
      item = (sc::eps_p(sectionOrDeclarationWord) >> (section | declaration)) |
             (sc::eps_p[A(AA_BEGIN_STATEMENT)] >> statement)[A(AA_STATEMENT)];
      // Matches any text, even an empty one, because the loops may stop at once. An item that
      // fails ends the loop with the position in front of it, and the text left over is what tells
      // the caller of the error.
      program = *directive >> sc::eps_p[A(AA_START_PROGRAM)] >> *item;
    }
  };
};

// The grammar object is shared by all hosts of one policy and is pointed at this one for the run.
// Two parses of the same policy must therefore not overlap; the compiler ensures this with the
// lock in Compile.
template <class Policy>
typename CAsmBase<Policy>::SParseResult CAsmBase<Policy>::RunGrammar(const char* first, const char* last) {
  // Built once per process and reused by every parse.
  static AsmGrammer grammar;
  grammar.base = this;
  return ParseSkippingBlanks(grammar, first, last);
}
