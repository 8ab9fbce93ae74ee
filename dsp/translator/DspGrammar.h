#pragma once
// The DSP code language's grammar. Include only in the translation unit that instantiates
// CDspBase for an action policy: the grammar is large and compiles slowly.
//
// Matching follows the parser library's rules, which the language relies on: ordered choice
// without re-entering a matched rule, actions that run as soon as their piece matched, and blanks
// and comments skipped before every token but never inside one.
#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_distinct.hpp>
#include <boost/spirit/include/classic_functor_parser.hpp>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "asm/assembler/AsmGrammar.h"
#include "asm/assembler/AsmSkipGrammar.h"
#include "dsp/translator/DspBase.h"

namespace dsp_grammar {

namespace sc = boost::spirit::classic;

// The numeric lexical units of the language. Each returns the length it matched, or -1.
enum class DspLex { Hex8, Hex16, Real, Int, PositiveInt, LoopCount, StageNumber, ChannelDigit };

inline std::ptrdiff_t LexDspNumber(DspLex kind, const char* p, const char* end) {
  using asm_grammar::LexDec;
  using asm_grammar::LexHex;
  switch (kind) {
    case DspLex::Hex8: return LexHex(p, end, 8, nullptr);
    case DspLex::Hex16: return LexHex(p, end, 16, nullptr);
    case DspLex::Real: return asm_grammar::LexReal(p, end);
    case DspLex::Int: {
      std::ptrdiff_t n = LexHex(p, end, 8, nullptr);
      return n >= 0 ? n : LexDec(p, end, INT32_MIN, INT32_MAX, true, nullptr);
    }
    case DspLex::PositiveInt: return asm_grammar::LexNumber(asm_grammar::Lex::ArraySize, p, end);
    case DspLex::LoopCount: {
      uint64_t h = 0;
      std::ptrdiff_t n = LexHex(p, end, 4, &h);
      if (n >= 0) return (h >= 1 && h <= 0x8000) ? n : -1;
      int64_t d = 0;
      n = LexDec(p, end, 0, 32768, false, &d);
      return (n >= 0 && d >= 1) ? n : -1;
    }
    case DspLex::StageNumber: {
      const char* q = p;
      if (end - q >= 3 && q[0] == '0' && q[1] == 'x') q += 2;
      return (q != end && *q >= '0' && *q <= '3') ? (q + 1 - p) : -1;
    }
    case DspLex::ChannelDigit: return (p != end && *p >= '0' && *p <= '3') ? 1 : -1;
  }
  return -1;
}

struct DspNumberLexer {
  typedef sc::nil_t result_t;
  DspLex kind;
  template <typename ScannerT>
  std::ptrdiff_t operator()(ScannerT const& scan, result_t&) const {
    std::ptrdiff_t n = LexDspNumber(kind, scan.first, scan.last);
    if (n > 0) scan.first += n;
    return n > 0 ? n : -1;
  }
};

// A text of the one character c, for token parsers that hand their action the matched range.
inline const char* OneCharString(char c) {
  static const auto table = [] {
    std::array<std::array<char, 2>, 256> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i][0] = static_cast<char>(i);
    return t;
  }();
  return table[static_cast<unsigned char>(c)].data();
}

// Matches (as a look-ahead) the name of a built-in function, so that an operand is not first
// tried against each function in turn.
struct FunctionNameLexer {
  typedef sc::nil_t result_t;
  template <typename ScannerT>
  std::ptrdiff_t operator()(ScannerT const& scan, result_t&) const {
    static constexpr std::string_view kNames[] = {"pow",   "sign",  "abs",  "exp",    "sqrt",  "log10", "log2", "ln",
                                                  "rndint", "round", "int",  "trunc",  "floor", "ceil",  "float",
                                                  "double", "bool",  "sin1", "cos1",   "tan1",  "max",   "min"};
    const char* p = scan.first;
    const char* q = p;
    while (q != scan.last && asm_grammar::IsNameChar(*q)) ++q;
    const std::string_view word(p, static_cast<size_t>(q - p));
    for (std::string_view name : kNames)
      if (word == name) {
        scan.first = q;
        return q - p;
      }
    return -1;
  }
};

inline sc::functor_parser<DspNumberLexer> Number(DspLex kind) {
  return sc::functor_parser<DspNumberLexer>(DspNumberLexer{kind});
}

}  // namespace dsp_grammar

template <class Policy>
struct CDspBase<Policy>::DspGrammer : boost::spirit::classic::grammar<typename CDspBase<Policy>::DspGrammer> {
  CDspBase* base = nullptr;

  // Hands matched text to the policy.
  struct Act {
    const DspGrammer* g;
    DspAction action;
    void operator()(const char* first, const char* last) const { g->base->Self().OnAction(action, first, last); }
  };
  struct SetCompatibility {
    const DspGrammer* g;
    void operator()(const char* first, const char* last) const {
      g->base->CompatibilityMode = 1;
      g->base->Self().OnAction(DA_COMPAT_DIRECTIVE, first, last);
    }
  };

  // A punctuation or operator token: blanks and comments skipped once, the text compared, and
  // the policy told of the match (tokens are tried very often, so this is one plain parser).
  struct Token : boost::spirit::classic::parser<Token> {
    typedef Token self_t;
    const DspGrammer* g;
    const char* text;
    size_t length;
    template <typename ScannerT>
    typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(ScannerT const& scan) const {
      scan.at_end();  // skips blanks and comments
      const char* p = scan.first;
      if (static_cast<size_t>(scan.last - p) < length || p[0] != text[0]) return scan.no_match();
      for (size_t i = 1; i < length; ++i)
        if (p[i] != text[i]) return scan.no_match();
      scan.first = p + length;
      g->base->Self().OnAction(DA_TOKEN, p, p + length);
      return scan.create_match(length, boost::spirit::classic::nil_t(), p, p + length);
    }
  };

  // Descends into a rule one level deeper in a kind of nesting; it stands right after the token
  // that opens the level. Beyond the limit it marks the place (the line of that token) and fails,
  // and from then on every descent fails at once, so that the parse unwinds without trying the
  // deep text again.
  template <typename RuleT>
  struct Deeper : boost::spirit::classic::parser<Deeper<RuleT>> {
    typedef Deeper self_t;
    const DspGrammer* g;
    const RuleT* inner;
    DspNesting kind;
    template <typename ScannerT>
    typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(ScannerT const& scan) const {
      CDspBase& b = *g->base;
      if (b.TooDeepAt) return scan.no_match();
      int& depth = b.NestingDepth[kind];
      if (depth >= kMaxDspNesting) {
        b.TooDeepAt = scan.first;
        return scan.no_match();
      }
      ++depth;
      auto hit = inner->parse(scan);
      --depth;
      return hit;
    }
  };

  // Matches nothing; notes where a block's statements ended (after blanks and comments).
  struct BodyStop : boost::spirit::classic::parser<BodyStop> {
    typedef BodyStop self_t;
    const DspGrammer* g;
    template <typename ScannerT>
    typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(ScannerT const& scan) const {
      scan.at_end();  // skips blanks and comments
      CDspBase& b = *g->base;
      if (!b.BodyStopAt || scan.first > b.BodyStopAt) b.BodyStopAt = scan.first;
      return scan.empty_match();
    }
  };

  // Classes of names the grammar tells apart.
  enum NameKind { NK_SCALAR_REF, NK_ARRAY_REF, NK_NEW_SCALAR, NK_NEW_ARRAY };

  // A name of one class, as one lexical unit. The conditions on the next token look past blanks
  // and comments; a new name enters its table as soon as it matched.
  struct NameLexer {
    typedef boost::spirit::classic::nil_t result_t;
    const DspGrammer* g;
    NameKind kind;
    template <typename ScannerT>
    std::ptrdiff_t operator()(ScannerT const& scan, result_t&) const {
      const char* p = scan.first;
      const char* end = scan.last;
      CDspBase& b = *g->base;
      const char* q = p;
      if (kind == NK_SCALAR_REF || kind == NK_ARRAY_REF) {
        // A known name is matched longest-first, and a match followed by a name character fails
        // below: only the whole name at p can match, so it is looked up once.
        while (q != end && asm_grammar::IsNameChar(*q)) ++q;
        if (q == p || !(kind == NK_SCALAR_REF ? b.ScalarNames : b.ArrayNames).Contains(std::string_view(p, static_cast<size_t>(q - p))))
          return -1;
      } else {
        if (p == end || !asm_grammar::IsNameStart(*p)) return -1;
        while (q != end && asm_grammar::IsNameChar(*q)) ++q;
        std::string_view name(p, static_cast<size_t>(q - p));
        if (b.ScalarNames.Contains(name) || b.ArrayNames.Contains(name) || IsReservedWord(name)) return -1;
      }
      const char* next = SkipBlanksAndComments(q, end);
      bool nextIsBracket = next != end && *next == '[';
      bool nextIsNameChar = next != end && asm_grammar::IsNameChar(*next);
      switch (kind) {
        case NK_SCALAR_REF:
          if (nextIsNameChar) return -1;
          break;
        case NK_ARRAY_REF:
          if (!nextIsBracket) return -1;
          break;
        case NK_NEW_SCALAR:
          if (nextIsBracket) return -1;
          b.ScalarNames.Add(std::string_view(p, static_cast<size_t>(q - p)));
          break;
        case NK_NEW_ARRAY:
          if (!nextIsBracket) return -1;
          b.ArrayNames.Add(std::string_view(p, static_cast<size_t>(q - p)));
          break;
      }
      scan.first = q;
      return q - p;
    }
  };

  template <typename ScannerT>
  struct definition {
    typedef boost::spirit::classic::rule<ScannerT> rule_t;

    const DspGrammer* g;
    boost::spirit::classic::distinct_parser<> kw;  // keywords: not followed by a name character

    rule_t program, compatDirective, statement, blockBody;
    rule_t scalarRef, arrayRef, newScalarName, newArrayName;
    rule_t floatLit, doubleLit, intLit, boolLit, positiveInt, loopCount, hopSize, stageNumber, channelDigit;
    rule_t outputWords, inputWords, arrayInputWords, outputDecl, inputDecl, arrayInputDecl;
    rule_t floatInit, doubleInit, intInit, boolInit, floatRand, doubleRand, intRand, arraySize;
    rule_t floatDecl, doubleDecl, intDecl, boolDecl, declaration;
    rule_t writeChannelSet, writeChannel, readChannelSet, readChannel, assignOp, scalarAssignment, arrayAssignment,
        assignment, hopBlock, loopBlock, stageBlock;
    rule_t expression, shiftLevel, addLevel, compareLevel, mulLevel, powerLevel, unary, primary, functionCall,
        floatTerm, scalarRead, arrayRead;

    explicit definition(DspGrammer const& self) : g(&self), kw("a-zA-Z0-9_") {
      // Built in parts: one huge constructor is slow to compile.
      BuildTokens();
      BuildDeclarations();
      BuildExpressions();
      BuildStatements();
    }

    rule_t const& start() const { return program; }

   private:
    Act A(DspAction action) const { return Act{g, action}; }
    // A punctuation or operator token, handed to the policy as one.
    Token T(char c) const { return Token{{}, g, dsp_grammar::OneCharString(c), 1}; }
    Token T(const char* s) const { return Token{{}, g, s, std::strlen(s)}; }
    Deeper<rule_t> In(const rule_t& r, DspNesting kind) const { return Deeper<rule_t>{{}, g, &r, kind}; }
    auto Name(NameKind kind) const {
      namespace sc = boost::spirit::classic;
      return sc::lexeme_d[sc::functor_parser<NameLexer>(NameLexer{g, kind})];
    }

    void BuildTokens() {
      namespace sc = boost::spirit::classic;
      using dsp_grammar::DspLex;
      using dsp_grammar::Number;
      scalarRef = Name(NK_SCALAR_REF);
      arrayRef = Name(NK_ARRAY_REF);
      newScalarName = Name(NK_NEW_SCALAR);
      newArrayName = Name(NK_NEW_ARRAY);
      floatLit = sc::lexeme_d[Number(DspLex::Hex8)] | sc::lexeme_d[Number(DspLex::Real)];
      doubleLit = sc::lexeme_d[Number(DspLex::Hex16)] | sc::lexeme_d[Number(DspLex::Real)];
      intLit = sc::lexeme_d[Number(DspLex::Int)];
      boolLit = kw("true") | kw("false");
      positiveInt = sc::lexeme_d[Number(DspLex::PositiveInt)];
      loopCount = sc::lexeme_d[Number(DspLex::LoopCount)];
      stageNumber = sc::lexeme_d[Number(DspLex::StageNumber)];
      channelDigit = sc::lexeme_d[Number(DspLex::ChannelDigit)];
      hopSize = kw("2") | kw("4") | kw("8") | kw("16") | kw("32") | kw("64") | kw("128") | kw("256") | kw("512") |
                kw("1024") | kw("2048") | kw("4096") | kw("8192");
    }

    void BuildDeclarations() {
      namespace sc = boost::spirit::classic;
      outputWords = kw("streamout") | kw("polyout") | kw("monoout") | kw("streamdoubleout") | kw("polydoubleout") |
                    kw("monodoubleout") | kw("streamboolout") | kw("polyboolout") | kw("polyintout");
      inputWords = kw("streamin") | kw("polyin") | kw("monoin") | kw("streamdoublein") | kw("polydoublein") |
                   kw("monodoublein") | kw("streamboolin") | kw("polyboolin") | kw("polyintin");
      arrayInputWords = kw("memin") | kw("floatarrayin");
      arraySize = T('[') >> positiveInt[A(DA_DECL_ARRAY_SIZE)] >> T(']');
      outputDecl = outputWords[A(DA_DECL_TYPE)] >> (newScalarName[A(DA_DECL_NAME)][A(DA_DECL_DONE)] % T(',')) >> T(';');
      inputDecl = inputWords[A(DA_DECL_TYPE)] >> (newScalarName[A(DA_DECL_NAME)][A(DA_DECL_DONE)] % T(',')) >> T(';');
      arrayInputDecl = arrayInputWords[A(DA_DECL_TYPE)] >>
                       ((newArrayName[A(DA_DECL_NAME)] >> arraySize)[A(DA_DECL_DONE)] % T(',')) >> T(';');

      auto init = [this](const rule_t& value) {
        return (value | (T('{') >> value >> T(',') >> value >> T(',') >> value >> T(',') >> value >> T('}')))[A(DA_INIT_VALUE)];
      };
      auto randInit = [this](const rule_t& value) {
        return kw("rand")[A(DA_RAND_WORD)] >> T('(') >> !(value >> !(T(',') >> value)) >> T(')');
      };
      floatInit = init(floatLit);
      doubleInit = init(doubleLit);
      intInit = init(intLit);
      boolInit = init(boolLit);
      floatRand = randInit(floatLit);
      doubleRand = randInit(doubleLit);
      intRand = randInit(intLit);
      // The array form of an item is tried first.
      floatDecl = kw("float")[A(DA_DECL_TYPE)] >>
                  (((newArrayName[A(DA_DECL_NAME)] >> arraySize >> !((T('=') >> (floatInit | floatRand))[A(DA_DECL_INIT)])) |
                    (newScalarName[A(DA_DECL_NAME)] >> !((T('=') >> floatInit)[A(DA_DECL_INIT)])))[A(DA_DECL_DONE)] %
                   T(',')) >>
                  T(';');
      doubleDecl =
          kw("double")[A(DA_DECL_TYPE)] >>
          (((newArrayName[A(DA_DECL_NAME)] >> arraySize >> !((T('=') >> (doubleInit | doubleRand))[A(DA_DECL_INIT)])) |
            (newScalarName[A(DA_DECL_NAME)] >> !((T('=') >> doubleInit)[A(DA_DECL_INIT)])))[A(DA_DECL_DONE)] %
           T(',')) >>
          T(';');
      intDecl = kw("int")[A(DA_DECL_TYPE)] >>
                (((newArrayName[A(DA_DECL_NAME)] >> arraySize >> !((T('=') >> (intInit | intRand))[A(DA_DECL_INIT)])) |
                  (newScalarName[A(DA_DECL_NAME)] >> !((T('=') >> intInit)[A(DA_DECL_INIT)])))[A(DA_DECL_DONE)] %
                 T(',')) >>
                T(';');
      boolDecl = kw("bool")[A(DA_DECL_TYPE)] >>
                 (((newArrayName[A(DA_DECL_NAME)] >> arraySize >> !((T('=') >> boolInit)[A(DA_DECL_INIT)])) |
                   (newScalarName[A(DA_DECL_NAME)] >> !((T('=') >> boolInit)[A(DA_DECL_INIT)])))[A(DA_DECL_DONE)] %
                  T(',')) >>
                 T(';');
      declaration = outputDecl | inputDecl | arrayInputDecl | floatDecl | doubleDecl | intDecl | boolDecl;
    }

    void BuildExpressions() {
      namespace sc = boost::spirit::classic;
      // Loosest to tightest; every binary level is left-associative.
      expression = shiftLevel >> *((T('?') >> shiftLevel >> T(':') >> shiftLevel)[A(DA_CONDITIONAL)]);
      // Each loop looks at the next character first: most operands are followed by no operator of
      // the level, and its tokens need not be tried one by one then.
      shiftLevel = addLevel >> *(sc::eps_p(sc::chset_p("<>")) >> ((T("<<") >> addLevel)[A(DA_SHIFT_LEFT)] | (T(">>") >> addLevel)[A(DA_SHIFT_RIGHT)] |
                                 (T(">>>") >> addLevel)[A(DA_SHIFT_RIGHT_ARITHMETIC)]));
      addLevel = compareLevel >> *(sc::eps_p(sc::chset_p("+-")) >>
                                   ((T('+') >> compareLevel)[A(DA_ADD)] | (T('-') >> compareLevel)[A(DA_SUBTRACT)]));
      compareLevel = mulLevel >> *(sc::eps_p(sc::chset_p("<>=!&|~")) >> ((T('<') >> mulLevel)[A(DA_LESS)] | (T("<=") >> mulLevel)[A(DA_LESS_EQUAL)] |
                                   (T('>') >> mulLevel)[A(DA_GREATER)] | (T(">=") >> mulLevel)[A(DA_GREATER_EQUAL)] |
                                   (T("==") >> mulLevel)[A(DA_EQUAL)] | (T("!=") >> mulLevel)[A(DA_NOT_EQUAL)] |
                                   (T('&') >> mulLevel)[A(DA_BIT_AND)] | (T('|') >> mulLevel)[A(DA_BIT_OR)] |
                                   (T('~') >> mulLevel)[A(DA_BIT_XOR)]));
      mulLevel = powerLevel >> *(sc::eps_p(sc::chset_p("%*/")) >>
                                 ((T('%') >> powerLevel)[A(DA_MODULO)] | (T('*') >> powerLevel)[A(DA_MULTIPLY)] |
                                  (T('/') >> powerLevel)[A(DA_DIVIDE)]));
      powerLevel = unary >> *((T('^') >> unary)[A(DA_POWER)]);
      // A sign directly before a digit or "." belongs to a literal; the look-ahead skips blanks.
      unary = (sc::eps_p(sc::chset_p("+!~-")) >>
               ((T('+') >> ~sc::eps_p(sc::digit_p | '.') >> In(unary, DN_PREFIX)) |
                (T('-') >> ~sc::eps_p(sc::digit_p | '.') >> In(unary, DN_PREFIX))[A(DA_NEGATE)] |
                ((T('!') | T('~')) >> ~sc::eps_p(sc::ch_p('=')) >> In(unary, DN_PREFIX))[A(DA_NOT)])) |
              primary;

      readChannelSet = T('{') >> (channelDigit[A(DA_READ_CHANNEL_SET_DIGIT)] % T(',')) >> T('}');
      readChannel = T('(') >> channelDigit[A(DA_READ_CHANNEL)] >> T(')');
      // The literal's action fires only when no digit follows it: a hexadecimal number of more
      // than eight digits is a double literal.
      floatTerm = sc::lexeme_d[floatLit >> ~sc::eps_p(sc::digit_p)];
      scalarRead = (scalarRef[A(DA_READ_VAR_NAME)] >> !readChannelSet >> !readChannel)[A(DA_SCALAR_READ)];
      arrayRead = (arrayRef[A(DA_ARRAY_REF)] >> T('[') >> In(expression, DN_BRACKET) >> T(']') >> !readChannelSet >> !readChannel)[A(DA_ARRAY_READ)];

      auto one = [this](const char* name, DspAction action) {
        return (kw(name)[A(DA_FUNCTION_KEYWORD)] >> T('(') >> In(expression, DN_BRACKET) >> T(')'))[A(action)];
      };
      auto two = [this](const char* name, DspAction action) {
        return (kw(name)[A(DA_FUNCTION_KEYWORD)] >> T('(') >> In(expression, DN_BRACKET) >> T(',') >>
                In(expression, DN_BRACKET) >> T(')'))[A(action)];
      };
      functionCall = sc::eps_p(sc::lexeme_d[sc::functor_parser<dsp_grammar::FunctionNameLexer>()]) >>
                     (two("pow", DA_POWER) | one("sign", DA_SIGN) | one("abs", DA_ABS) | one("exp", DA_EXP) |
                     one("sqrt", DA_SQRT) | one("log10", DA_LOG10) | one("log2", DA_LOG2) | one("ln", DA_LN) |
                     one("rndint", DA_RNDINT) | one("round", DA_RNDINT) | one("int", DA_INT) | one("trunc", DA_TRUNC) |
                     one("floor", DA_FLOOR) | one("ceil", DA_CEIL) | one("float", DA_FLOAT) | one("double", DA_DOUBLE) |
                     one("bool", DA_BOOL) | one("sin1", DA_SIN) | one("cos1", DA_COS) | one("tan1", DA_TAN) |
                     two("max", DA_MAX) | two("min", DA_MIN));
      primary = functionCall | floatTerm[A(DA_FLOAT_LITERAL)] | sc::lexeme_d[doubleLit][A(DA_DOUBLE_LITERAL)] |
                scalarRead | arrayRead | (T('(') >> In(expression, DN_BRACKET) >> T(')'));
    }

    void BuildStatements() {
      namespace sc = boost::spirit::classic;
      writeChannelSet = T('{') >> (channelDigit[A(DA_WRITE_CHANNEL_SET_DIGIT)] % T(',')) >> T('}');
      writeChannel = T('(') >> channelDigit[A(DA_WRITE_CHANNEL)] >> T(')');
      // The two characters of a compound operator are separate tokens.
      assignOp = (T('=') | (T('+') >> T('=')) | (T('-') >> T('=')) | (T('*') >> T('=')) | (T('/') >> T('=')) |
                  (T('&') >> T('=')) | (T('|') >> T('=')) | (T('~') >> T('=')) | (T('%') >> T('=')) |
                  (T('^') >> T('=')))[A(DA_ASSIGN_OP)];
      scalarAssignment = (scalarRef[A(DA_ASSIGN_TARGET)] >> !writeChannelSet >> !writeChannel >> assignOp >> expression >>
                          T(';'))[A(DA_SCALAR_ASSIGNMENT)];
      arrayAssignment = (arrayRef[A(DA_ASSIGN_TARGET)] >> T('[') >> expression >> T(']') >> !writeChannelSet >>
                         !writeChannel >> assignOp >> expression >> T(';'))[A(DA_ARRAY_ASSIGNMENT)];
      assignment = scalarAssignment | arrayAssignment;
      blockBody = *(assignment | hopBlock | loopBlock) >> BodyStop{{}, g};
      hopBlock = kw("hop")[A(DA_BLOCK_KEYWORD)] >> T('(') >> hopSize[A(DA_HOP_OPEN)] >> T(')') >> T('{') >>
                 In(blockBody, DN_BLOCK) >> sc::str_p("}")[A(DA_HOP_CLOSE)];
      // The constant count is tried first; the expression form overrides it.
      loopBlock = kw("loop")[A(DA_BLOCK_KEYWORD)] >> T('(') >>
                  ((loopCount[A(DA_LOOP_COUNT_CONST)] >> T(')')) | (expression[A(DA_LOOP_COUNT_EXPR)] >> T(')'))) >>
                  sc::str_p("{")[A(DA_LOOP_OPEN)] >> In(blockBody, DN_BLOCK) >> sc::str_p("}")[A(DA_LOOP_CLOSE)];
      stageBlock = kw("stage")[A(DA_BLOCK_KEYWORD)] >> T('(') >> stageNumber[A(DA_STAGE_OPEN)] >> T(')') >> T('{') >>
                   In(blockBody, DN_BLOCK) >> sc::str_p("}")[A(DA_STAGE_CLOSE)];
      statement = stageBlock | assignment | hopBlock | loopBlock;
      compatDirective = ('#' >> kw("COMPATIBILITY_3_0_8"))[SetCompatibility{g}];
      program = *compatDirective >> sc::eps_p[A(DA_DECLARATIONS_START)] >> *declaration >> *statement;
    }
  };
};

template <class Policy>
typename CDspBase<Policy>::SParseResult CDspBase<Policy>::RunGrammar(const char* first, const char* last) {
  // Built once per process and reused by every parse.
  static DspGrammer grammar;
  grammar.base = this;
  for (int& depth : NestingDepth) depth = 0;
  TooDeepAt = nullptr;
  BodyStopAt = nullptr;
  SParseResult result = ParseSkippingBlanks(grammar, first, last);
  if (TooDeepAt) {
    result.full = false;
    result.stop = TooDeepAt;
  } else if (!result.full && BodyStopAt && (!result.stop || BodyStopAt > result.stop)) {
    result.stop = BodyStopAt;
  }
  return result;
}
