#pragma once
// The assembler language's grammar host: a class template over the action policy, so that the
// compiler and the code editor's colouring twin share one grammar with their own actions.
//
// The policy (the template argument, derived from CAsmBase<Policy>) provides:
//   void OnAction(AsmAction action, const char* first, const char* last);
//   void OnInstruction(int form, const char* first, const char* last);  // form index of the table
//     (or bool: false refuses the statement, and the parse stops in front of it)
//   bool IsSectionActive();  bool Is64BitContext();  bool IsCompatibilityMode();
// The grammar itself sets the current section, the compatibility mode and both name tables.
#include <string_view>

#include "asm/assembler/AsmKeywordTable.h"
#include "asm/assembler/AsmParseResult.h"

// The points at which the grammar hands matched text to the policy.
enum AsmAction : int {
  AA_COMPATIBILITY,      // "#COMPATIBILITY_3_0_8"
  AA_START_PROGRAM,      // after the directives
  AA_SECTION,            // a section statement (the current section is already set)
  AA_DECL_WORD,          // the declaration word
  AA_NEW_NAME,           // a newly declared name (already in the declared-name table)
  AA_ARRAY_SIZE,
  AA_VALUE_ALL,          // one-value initialiser
  AA_VALUE_0,            // values in braces
  AA_VALUE_1,
  AA_VALUE_2,
  AA_VALUE_3,
  AA_RAND_FIRST,
  AA_RAND_SECOND,
  AA_RAND_INIT,
  AA_DECLARE_INPUT,
  AA_DECLARE_ARRAY_INPUT,
  AA_DECLARE_MEMREF_INPUT,
  AA_DECLARE_MEMARRAYREF_INPUT,
  AA_DECLARE_OUTPUT,
  AA_DECLARE_FLOAT,
  AA_DECLARE_FLOAT_ARRAY,
  AA_DECLARE_DOUBLE,
  AA_DECLARE_DOUBLE_ARRAY,
  AA_DECLARE_INT,
  AA_DECLARE_INT_ARRAY,
  AA_DECLARE_BOOL,
  AA_DECLARE_BOOL_ARRAY,
  AA_CONST_NAME,         // a "__const" name (already in the symbol-name table)
  // Statement actions: suppressed by the compiler inside inactive sections.
  AA_BEGIN_STATEMENT,    // before a statement is tried
  AA_STAGE_DIGIT,
  AA_STAGE,
  AA_LABEL_NAME,
  AA_DEFINE_LABEL,
  AA_LABEL_REF,
  AA_MNEMONIC,
  AA_OPERAND_RESET,
  AA_FIRST_REG,
  AA_SECOND_REG,
  AA_ST_DIGIT,
  AA_IMMEDIATE,
  AA_IMM_SYMBOL,
  AA_VAR_NAME,
  AA_MEM_RESET,
  AA_BASE,
  AA_INDEX,
  AA_SCALE,
  AA_NUMBER,
  AA_BYTE,
  AA_SYMBOL,
  // Places that only the colouring reads; the compiler ignores them.
  AA_RAND_WORD,       // "rand" opening a random initialiser
  AA_X87_REGISTER,    // a whole "st(i)" operand
  AA_COUNT_REGISTER,  // "cl" as a shift count
  AA_KNOWN_VAR,       // a variable operand naming a declared variable
  AA_FREE_VAR,        // a variable operand naming anything else
  AA_STATEMENT,       // a whole statement
};

// Classes of names the grammar tells apart.
enum AsmNameClass : int { ANC_FREE, ANC_DECLARED, ANC_LABEL, ANC_NEW_VAR, ANC_NEW_SYMBOL };

template <class Policy>
class CAsmBase {
 public:
  struct AsmGrammer;  // the grammar, in AsmGrammar.h
  using SParseResult = SSkipParseResult;

  static constexpr const char* kWaveTableNames[8] = {"sine",     "dsine",     "cosine",   "dcosine",
                                                     "sawtooth", "dsawtooth", "triangle", "dtriangle"};

  int CompatibilityMode = 0;
  int m_currentSection = 3;
  CAsmKeywordTable m_declaredNames;
  CAsmKeywordTable m_symbolNames;

  // Runs the grammar over [first, last); defined in AsmGrammar.h and instantiated in the policy's
  // own translation unit.
  SParseResult RunGrammar(const char* first, const char* last);

  static bool IsWaveTableName(std::string_view name) {
    for (const char* n : kWaveTableNames)
      if (name == n) return true;
    return false;
  }
  static bool IsRegisterName(std::string_view name) {
    static constexpr const char* kNames[16] = {"eax", "ebx", "ecx", "edx", "ebp", "edi", "esi", "esp",
                                               "rax", "rbx", "rcx", "rdx", "rbp", "rdi", "rsi", "rsp"};
    for (const char* n : kNames)
      if (name == n) return true;
    return false;
  }
  static bool IsXmmName(std::string_view name) {
    return name.size() == 4 && name.substr(0, 3) == "xmm" && name[3] >= '0' && name[3] <= '7';
  }
  // Whether the name [first, last) belongs to the class; after..end is the rest of the text.
  bool NameIs(AsmNameClass nameClass, std::string_view name, const char* after, const char* end);

  Policy& Self() { return static_cast<Policy&>(*this); }
};
