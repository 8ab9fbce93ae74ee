#pragma once
// Translates DSP code text into stream code assembler text, one pass: the grammar's actions
// write instruction text as soon as each construct is recognised. Expression values live on an
// operand stack of four-lane items (xmm registers, variables of the generated code, constants).
// One translation runs at a time; the state is process-wide.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dsp/translator/DspBase.h"
#include "dsp/translator/DspStackItem.h"
#include "platform/mfc/CString.h"

// One declaration item of the generated text.
struct SDspDeclaration {
  CString name;
  CString typeWord;        // as written in the source, or the type word of a generated variable
  int valueType = VT_FLOAT;
  bool generated = false;  // generated constants and lane masks; only these are reused
  CString initialiser;     // empty, or the text after the name (begins with "=")
  int arraySize = 0;       // 0 for a scalar
};

// Four lane flags and the mask-needed flag of a channel set.
struct SDspChannelFlags {
  bool lane[4] = {false, false, false, false};
  bool maskNeeded = false;
  void Clear() { *this = SDspChannelFlags(); }
};

class CDspTranslator : public CDspBase<CDspTranslator> {
 public:
  // Assembler text for the DSP code text; on failure only the header lines.
  static void Translate(CString& out, const CString& code);
  // Whether the last Translate failed, and why.
  static bool LastTranslateFailed();
  // The internal error text of the last failure; empty when the parse stopped on the text.
  static CString LastFailureText();
  // 1-based line of the code text where the last parse stopped; 0 when it did not stop.
  static int LastParseStopLine();

  // The process-wide translator.
  static CDspTranslator& Instance();

  // Runs the grammar; true only when the whole text was matched.
  bool Parse(const CString& code);

  static int ValueTypeFromName(const CString& word);
  static CString ValueTypeName(int valueType);

  // Grammar hook.
  void OnAction(DspAction action, const char* first, const char* last);

  // Operand stack (index 0 is the top).
  void PushOperand(const CStackItem& item);
  CStackItem GetOperand(int index) const;
  void PopOperand(int index);
  void ReplaceOperand(int index, const CStackItem& item);
  void InsertOperand(int index, const CStackItem& item);
  void MaterializeConstant(int index, int valueType);

  // Registers. A register may also hold the value that the frame's last full assignment stored in
  // a float, int or bool variable: every assignment still stores its value, so the register only
  // spares the load of a later read. Such a register is handed out last, and forgotten whenever it
  // is handed out, the variable is written otherwise, or control flow joins (labels of blocks).
  CStackItem AllocXmm(int valueType);
  void ForgetCachedVar(const CString& name);
  void ClearRegisterCache();
  // The register holding the variable's value, or -1.
  int CachedRegister(const CString& name) const;
  // The operand text of an item's whole value: the register holding a variable's value, else its name.
  CString SourceText(const CStackItem& item) const;
  // Whether name is a declared float, int or bool variable that is not an array.
  bool IsPlainScalar(const CString& name) const;
  void ReleaseXmm(const CStackItem& item);
  void FreeAllRegisters();

  // Emitter.
  void EmitInstruction(const char* mnemonic, const CStackItem& dst, const CStackItem& src, const CString& extra = CString(),
                       int dstLane = 0, int srcLane = 0);
  void Write(const CString& text) { CodeText += text; }

  // Generated variables.
  CString GetConstantVariable(const CString& text, int valueType);
  CString GetTempVariable(int valueType);
  CString GetNamedVariable(const CString& suffix, int valueType);
  CString GetLaneMaskVariable(const bool flags[4]);
  int FindDeclaredArraySize(const CString& name) const;
  int FindDeclaredValueType(const CString& name) const;

  // Lane rules of the current statement.
  bool IsComputedLane(int lane) const;
  bool IsStoredLane(int lane) const;

  // Declaration and read-target actions.
  void OnDeclType(const CString& text);
  void OnDeclName(const CString& text);
  void OnDeclArraySize(const CString& text);
  void OnDeclInit(const CString& text);
  void OnDeclDone();
  void OnDeclarationsStart();
  void OnReadVarName(const CString& text);
  void OnReadChannel(const CString& text);
  void OnReadChannelSetDigit(const CString& text);
  void OnAssignOp(const CString& text);

  // Literals, reads and assignment.
  void OnFloatLiteral(const CString& text);
  void OnDoubleLiteral(const CString& text);
  void OnCompatDirective(const CString& text);
  void OnScalarRead();
  void OnAssignTarget(const CString& text);
  void OnWriteChannel(const CString& text);
  void OnWriteChannelSetDigit(const CString& text);
  void OnScalarAssignment();
  void EmitAssignment(int element);

  // Arrays.
  void OnArrayRef(const CString& text);
  void OnArrayRead();
  void OnArrayAssignment();
  void EmitArrayIndexRangeCheck(int index, const CString& arrayName);
  bool EmitConstIndexArrayRead();

  // Hop, loop and stage blocks; offsets count characters from the start of the code text.
  void OnHopOpen(const CString& sizeText, int offset);
  void OnHopClose();
  void OnLoopCountConst(const CString& text);
  void OnLoopCountExpr();
  void OnLoopOpen(int offset);
  void OnLoopClose();
  void OnStageOpen(const CString& text);
  void OnStageClose();

  // Built-in functions.
  void OnAbs();
  void EmitFloorCeil(int ceil);
  void OnSin();
  void OnCos();
  void OnTan();
  void OnExp();
  void EmitLogarithm(const char* load);
  void EmitMinMax(int functionCode);
  void OnRndInt();
  void OnSign();
  void OnSqrt();

  // Operators.
  void EmitSimpleOperation(char code);
  void EmitUnaryOperation(char code);
  void EmitModulo();
  void EmitPower();
  void EmitShift(char code);
  void EmitIntMultiplyDivide(char code);
  // Per-lane integer code reads both operands from memory: a register operand on the left is
  // stored into the new result variable, one on the right into the result variable or, when the
  // left took it, into the named scratch. Returns the result variable; *a and *b name what the
  // lanes read.
  CStackItem StoreIntOperands(const CStackItem& l, const CStackItem& r, CStackItem* a, CStackItem* b);
  // The lane-wise 32-bit product of the two int operands, in registers.
  void EmitPackedIntMultiply();
  // Replaces the operand at index, a variable whose lanes were just written one by one, by a register
  // loaded lane by lane (4-byte or 8-byte loads and shuffles): those loads take their values
  // straight from the pending stores, where one 16-byte load would wait until they reach memory.
  void GatherOperand(int index);
  // Loads the lanes of the variable v into the register r in the same way.
  void EmitGatherLanes(const CStackItem& r, const CStackItem& v);
  bool FoldSimpleOperation(char code);
  bool FoldUnaryOperation(char code);

  // Comparisons, the conditional and the folders of functions.
  void EmitComparison(int code);
  bool FoldComparison(int code);
  void OnConditional();
  bool FoldConditional();
  void WidenConditionMask(int index);
  bool FoldSingleOperandFunction(int functionCode);
  bool FoldTwoOperandFunction(int functionCode);

  // Casts.
  void CastOperand(int index, int valueType, bool bitPattern);
  void BalanceOperandTypes(int first, int second, bool bitPattern);
  void EmitCastFunction(const char* comment, int valueType);

  // Process-wide state.
  std::vector<CStackItem> OperandStack;
  uint8_t XmmFreeFlags[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  CString CachedVar[8];
  // When each register's variable value was stored, counted in assignments: the oldest goes first.
  int CachedAge[8] = {};
  int AssignmentCount = 0;
  // The register that the current assignment stored whole into its target, or -1.
  int AssignedRegister = -1;
  // In order of declaration; only AddDeclaration adds to it.
  std::vector<std::unique_ptr<SDspDeclaration>> Declarations;
  std::unique_ptr<SDspDeclaration> PendingDeclaration;
  CString CodeText;
  CString HeaderText;
  std::vector<CString> HopLabels;
  std::vector<CString> LoopLabels;
  CString LoopCountText;
  CString AssignTargetName;
  CString AssignOpText;
  CString ReadVarName;
  SDspChannelFlags ReadChannelFlags;
  int ReadChannel = -1;
  SDspChannelFlags WriteChannelFlags;
  int WriteChannel = -1;
  // Where each function keyword began and the operand stack's depth there.
  struct SFunctionMark {
    const char* position;
    size_t depth;
  };
  std::vector<SFunctionMark> FunctionMarks;
  // The code text's private buffer; its first character is the origin of label offsets.
  std::vector<char> TextBuffer;

 private:
  CDspTranslator() = default;
  void ResetState();
  void AddDeclaration(std::unique_ptr<SDspDeclaration> declaration);
  // The first declaration of a name, or null.
  const SDspDeclaration* FindDeclaration(const CString& name) const;
  void DropAbandonedArguments(const char* position);
  void ReadScalar();
  // The declarations and the code; takes the code text over.
  CString BuildOutput();
  CStackItem AllocSingleXmm(int valueType);
  // The top operand in a register of its own type (a variable is loaded into a new one).
  CStackItem BringIntoRegister();
  // The lanes a lane-by-lane generator writes, in ascending order.
  std::vector<int> EnabledLanes() const;
  // The lane loads of a double read with a selection, elements base + source lane of name.
  void EmitDoubleSelectionLoads(const CStackItem& x, const CString& name, int base);
  // The shuffle and lane-mask lines of a float, int or bool read with a selection.
  void EmitFloatSelectionLines(const CStackItem& x);
  // The table lookup of sin1 and cos1 on the top operand; cosine adds a quarter period.
  void EmitSineTable(bool cosine);

  // The first declaration of each name; the first generated one of each name; and the first
  // generated constant of each value type and initialiser (the type's code, then the text).
  std::unordered_map<std::string, const SDspDeclaration*> m_declarationOfName;
  std::unordered_map<std::string, const SDspDeclaration*> m_generatedOfName;
  std::unordered_map<std::string, const SDspDeclaration*> m_constantOfValue;

  bool m_lastFailed = false;
  CString m_lastFailureText;
  int m_lastStopLine = 0;
};

// The operand suffix of a lane or element: "[n]".
CString DspLaneSuffix(int n);

// The mask pattern of a flag: all 64 bits set for true, +0.0 for false.
double BoolToMask(bool flag);
