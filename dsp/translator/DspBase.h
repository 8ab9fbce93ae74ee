#pragma once
// The DSP code language's grammar host: a class template over the action policy, so that the
// translator and the code editor's colouring twin share one grammar with their own actions.
//
// The policy (the template argument, derived from CDspBase<Policy>) provides
//   void OnAction(DspAction action, const char* first, const char* last);
// The grammar itself sets the compatibility mode and enters declared names into both tables.
#include <string_view>

#include "asm/assembler/AsmKeywordTable.h"
#include "asm/assembler/AsmParseResult.h"

// The points at which the grammar hands matched text to the policy.
enum DspAction : int {
  DA_COMPAT_DIRECTIVE,        // "#COMPATIBILITY_3_0_8" (compatibility mode already set)
  DA_DECLARATIONS_START,      // the empty piece before the declarations
  DA_DECL_TYPE,               // a declaration word or type word
  DA_DECL_NAME,               // a newly declared name (already in its table)
  DA_DECL_ARRAY_SIZE,         // the positive integer of an array size
  DA_DECL_INIT,               // "=" with its initialiser or rand
  DA_DECL_DONE,               // a whole declared item
  DA_FLOAT_LITERAL,
  DA_DOUBLE_LITERAL,
  DA_READ_VAR_NAME,
  DA_READ_CHANNEL,
  DA_READ_CHANNEL_SET_DIGIT,
  DA_SCALAR_READ,
  DA_ARRAY_REF,
  DA_ARRAY_READ,
  DA_FUNCTION_KEYWORD,        // the name of a called function (no effect in the translator)
  DA_MIN,
  DA_MAX,
  DA_TAN,
  DA_COS,
  DA_SIN,
  DA_BOOL,
  DA_DOUBLE,
  DA_FLOAT,
  DA_CEIL,
  DA_FLOOR,
  DA_TRUNC,
  DA_INT,
  DA_RNDINT,
  DA_LN,
  DA_LOG2,
  DA_LOG10,
  DA_SQRT,
  DA_EXP,
  DA_ABS,
  DA_SIGN,
  DA_POWER,
  DA_NEGATE,
  DA_NOT,
  DA_MODULO,
  DA_MULTIPLY,
  DA_DIVIDE,
  DA_LESS,
  DA_LESS_EQUAL,
  DA_GREATER,
  DA_GREATER_EQUAL,
  DA_EQUAL,
  DA_NOT_EQUAL,
  DA_BIT_AND,
  DA_BIT_OR,
  DA_BIT_XOR,
  DA_ADD,
  DA_SUBTRACT,
  DA_SHIFT_LEFT,
  DA_SHIFT_RIGHT,
  DA_SHIFT_RIGHT_ARITHMETIC,
  DA_CONDITIONAL,
  DA_ASSIGN_OP,
  DA_ASSIGN_TARGET,
  DA_WRITE_CHANNEL,
  DA_WRITE_CHANNEL_SET_DIGIT,
  DA_SCALAR_ASSIGNMENT,
  DA_ARRAY_ASSIGNMENT,
  DA_HOP_OPEN,
  DA_HOP_CLOSE,
  DA_LOOP_COUNT_CONST,
  DA_LOOP_COUNT_EXPR,
  DA_LOOP_OPEN,
  DA_LOOP_CLOSE,
  DA_STAGE_OPEN,
  DA_STAGE_CLOSE,
  // Places that only the colouring reads; the translator ignores them.
  DA_COLOURING_ONLY,
  DA_TOKEN = DA_COLOURING_ONLY,  // one punctuation or operator token
  DA_INIT_VALUE,                 // a whole value initialiser after "="
  DA_RAND_WORD,                  // "rand" opening a random initialiser
  DA_BLOCK_KEYWORD,              // "hop", "loop" or "stage"
};

// Names of the data area's fixed offsets and of the assembler's constants; declared names of every
// program outside the compatibility mode.
constexpr const char* kDspPredefinedNames[13] = {
    "_CHANNEL_GATE_OFFSET", "_CHANNEL_TRIGGER_OFFSET",   "_SAMPLE_POS_OFFSET", "_FRAME_POS_OFFSET",
    "_CHANNEL_MASK_OFFSET", "_CHANNEL_GLOBAL_ID_OFFSET", "_IS_POLY_PROCESS",   "_PI",
    "_DPI",                 "_E",                        "_DE",                "_SQRT2",
    "_DSQRT2"};

// The constructs through which the grammar descends into itself. Each level costs stack, so each
// kind nests at most kMaxDspNesting deep: brackets (grouping, call arguments, array indices),
// prefix operators applied to one another, and blocks inside blocks.
enum DspNesting : int { DN_BRACKET, DN_PREFIX, DN_BLOCK, DN_KIND_COUNT };
constexpr int kMaxDspNesting = 100;

template <class Policy>
class CDspBase {
 public:
  struct DspGrammer;  // the grammar, in DspGrammar.h
  using SParseResult = SSkipParseResult;

  int CompatibilityMode = 0;
  CAsmKeywordTable ScalarNames;
  CAsmKeywordTable ArrayNames;
  // The open levels of each kind of nesting during a parse, and where the text first went deeper
  // than allowed (null while it has not): from there on nothing matches, and the parse stops there.
  int NestingDepth[DN_KIND_COUNT] = {};
  const char* TooDeepAt = nullptr;
  // The furthest place where a block's statements ended during a parse (null before any): a block
  // that fails at its closing brace fails as a whole, so the parse stops before its keyword, while
  // the fault lies where its statements stopped.
  const char* BodyStopAt = nullptr;

  // Runs the grammar over [first, last); defined in DspGrammar.h and instantiated in the policy's
  // own translation unit. Text nested deeper than allowed never parses whole and stops where the
  // limit was passed.
  SParseResult RunGrammar(const char* first, const char* last);

  // Register and wave-table names, which no declaration may take.
  static bool IsReservedWord(std::string_view name) {
    static constexpr const char* kNames[] = {"eax",  "ebx",   "ecx",    "edx",     "ebp",      "edi",
                                             "esi",  "rax",   "rbx",    "rcx",     "rdx",      "rbp",
                                             "rdi",  "rsi",   "sine",   "dsine",   "cosine",   "dcosine",
                                             "sawtooth", "dsawtooth", "triangle", "dtriangle"};
    for (const char* n : kNames)
      if (name == n) return true;
    return false;
  }

  Policy& Self() { return static_cast<Policy&>(*this); }
};
