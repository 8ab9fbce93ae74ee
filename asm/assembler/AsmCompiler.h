#pragma once
// The assembler driver: turns one assembler text into one new compiled code block.
#include <cstdint>
#include <vector>

#include "asm/assembler/AsmBase.h"
#include "asm/assembler/AsmEncoder.h"
#include "asm/code/AsmMem.h"
#include "asm/assembler/AsmOperand.h"
#include "platform/mfc/CString.h"

struct SAsmLabel {
  CString name;
  int32_t position = 0;  // byte offset in the stage buffer
  int32_t stage = 0;
};

struct SAsmJump {
  CString target;
  int32_t offset = 0;  // byte offset of the 4-byte displacement field
  int32_t stage = 0;
};

// The pieces of the declaration being read.
struct SAsmParseState {
  CString name;
  CString word;  // the declaration word; kept across names
  CString lanes[4] = {"0", "0", "0", "0"};
  CString arraySize = "1";
  CString randFirst;
  CString randSecond;
  int32_t initKind = 0;

  void ResetForName() {
    CString keep = word;
    *this = SAsmParseState();
    word = keep;
  }
};

// Longest part of the unparsed text that the error line shows.
constexpr int kAsmErrorTextLimit = 1024;

class CAsmCompiler : public CAsmBase<CAsmCompiler>, private IAsmLabelSink {
 public:
  // The process-wide compiler; one assembly runs at a time (Compile holds a lock for it).
  static CAsmCompiler& Instance();

  // Assembles text for an architecture (CAsmMem::Architecture). Never null: after an error the
  // block is empty and *succeeded (when given) is false.
  static CAsmMem* Compile(const CString& text, int architecture, bool* succeeded = nullptr);

  bool Parse(const CString& text);
  void ResetGrammarTables();
  void AddReservedNames();
  void ClearLabels();
  bool IsSectionActive() const;
  bool Is64BitContext() const;
  bool IsCompatibilityMode() const { return CompatibilityMode == 1; }
  void DefineLabel();
  const SAsmLabel* FindLabel(const CString& name, int32_t stage) const;
  // False, with the block reset and a debug line, when a jump's label is missing.
  bool ResolveLabelFixups();
  void OnStage();
  void OnDeclareInput();
  void OnDeclareOutput();

  // Grammar hooks.
  void OnAction(AsmAction action, const char* first, const char* last);
  // False when the statement's operands cannot be encoded; the parse then stops at the statement.
  bool OnInstruction(int form, const char* first, const char* last);

  const SAsmOperand& Operand() const { return m_operand; }

 private:
  CAsmCompiler() = default;
  void AddLabelFixup() override;
  void OnDeclaration(AsmAction action);
  void AddVariableDeclaration(AsmAction action);

  CAsmMem* m_block = nullptr;
  SAsmOperand m_operand;
  SAsmParseState m_decl;
  CString m_labelName;
  char m_stageDigit = '2';
  bool m_suppressed = false;
  std::vector<SAsmLabel> m_labels;
  std::vector<SAsmJump> m_jumps;
};
