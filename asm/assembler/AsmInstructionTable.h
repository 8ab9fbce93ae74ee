#pragma once
// The instruction forms of the assembler language: for every mnemonic, the operand forms the
// grammar tries (in order, with the context they need) and the bytes each form encodes to.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum AsmOperandForm : uint8_t {
  F_NONE,
  F_R32_R32M,
  F_R32M_R32,
  F_R32M_IMM32,
  F_R32_IMM32,
  F_R32M_IMM8,
  F_R32M_CL,
  F_CL_R32M,
  F_R32_R32M_IMM32,
  F_R32M,
  F_IMM32,
  F_LABEL,
  F_R3264M,
  F_R64_R64M,
  F_R64M_R64,
  F_R64_IMM64,
  F_R64M_IMM32,
  F_R64_R32M,
  F_R3264M_IMM32,
  F_R3264_R3264M,
  F_R3264M_R3264,
  F_XMM_XMM,
  F_XMM_M,
  F_M_XMM,
  F_XMM_XMMM,
  F_XMMM_XMM,
  F_XMM_R32M,
  F_R32M_XMM,
  F_R32_XMMM,
  F_XMM_IMM8,
  F_XMM_XMMM_PRED,
  F_XMM_XMMM_IMM8,
  F_STI,
  F_ST0_STI,
  F_STI_ST0,
  F_M,
  F_FORM_COUNT
};

// Where a form may be tried: always, only in the 64-bit context, or only outside it.
enum AsmFormContext : uint8_t { C_ANY, C_64, C_NOT64 };

// One step of an encoding.
enum AsmEncodeOp : uint8_t {
  E_BYTE,           // the byte
  E_BYTE_PLUS_REG,  // the byte plus the first register's number
  E_BYTE_PLUS_ST,   // the byte plus the x87 register index
  E_MODRM,          // ModRM (+ SIB + displacement) with reg and r/m as given
  E_IMM32,          // 32-bit immediate field
  E_IMM8,           // 8-bit immediate field
  E_IMM64,          // 64-bit immediate field
  E_REL,            // a 32-bit jump displacement to a label
};

// Sources of the ModRM fields.
enum : int8_t { REG_FIRST = -1, REG_SECOND = -2 };
enum : uint8_t { RM_FIRST = 0, RM_SECOND = 1 };

struct SAsmEncodeStep {
  AsmEncodeOp op;
  uint8_t byte = 0;    // E_BYTE*
  int8_t reg = 0;      // E_MODRM: 0..7 or REG_FIRST / REG_SECOND
  uint8_t rm = RM_FIRST;
};

struct SAsmInstructionForm {
  int mnemonic;
  AsmOperandForm form;
  AsmFormContext context;
  std::vector<SAsmEncodeStep> steps;
  // Used instead of steps when the first operand is a memory operand (push and pop); empty
  // when the form has one encoding.
  std::vector<SAsmEncodeStep> memorySteps;
};

struct SAsmMnemonic {
  std::string name;
  std::vector<int> forms;  // indices into the form list, in the order the grammar tries them
};

class CAsmInstructionTable {
 public:
  static const CAsmInstructionTable& Get();
  const std::vector<SAsmMnemonic>& Mnemonics() const { return m_mnemonics; }
  const std::vector<SAsmInstructionForm>& Forms() const { return m_forms; }
  // -1 when the name is no mnemonic.
  int FindMnemonic(std::string_view name) const;

 private:
  CAsmInstructionTable();
  std::vector<SAsmMnemonic> m_mnemonics;
  std::vector<SAsmInstructionForm> m_forms;
};
