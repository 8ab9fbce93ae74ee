#pragma once
// A compiled code block: the machine code of one assembler text in four stage buffers, with its
// code variables, declared inputs and outputs, and named fixups for table and symbol addresses.
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "asm/code/AsmServices.h"
#include "asm/code/AsmVar.h"
#include "platform/mfc/CString.h"

// A named place in the code that receives a table or symbol address plus addend.
struct SCodeFixup {
  CString name;
  bool is64 = false;  // false: a 32-bit field
  int32_t stage = 0;
  int32_t offset = 0;
  int32_t addend = 0;
};

// An input or output the text declared.
struct SAsmDeclaration {
  CString name;
  int32_t dataType = 0;  // ConnectorDataType
};

class CAsmMem {
 public:
  enum Architecture : int32_t { ARCH_X86_32 = 1, ARCH_X86_64 = 2, ARCH_BOTH = 3 };
  static constexpr int kStageCount = 4;

  CAsmMem();
  ~CAsmMem();
  CAsmMem(const CAsmMem&) = delete;
  CAsmMem& operator=(const CAsmMem&) = delete;

  void Reset();
  CAsmMem* Clone() const;

  // Emitting: everything appends to the buffer of the current stage.
  void EmitByte(uint8_t value);
  void EmitDword(uint32_t value);
  void EmitQword(uint64_t value);
  void EmitVarRef(const CString& name, int32_t addend);
  // A 32-bit fixup. In a block with 64-bit code the field is sign-extended by the processor, so
  // a table address plus addend that does not fit a signed 32-bit value is refused: false, and
  // nothing is recorded or emitted.
  bool EmitTableRef(const CString& name, int32_t addend);
  void EmitTableRef64(const CString& name, int32_t addend);
  void SetStage(int32_t index);
  int32_t GetStage() const { return m_stage; }

  const uint8_t* GetStageCode(uint32_t index) const;
  int32_t GetStageSize(uint32_t index) const;
  int32_t CopyStageCode(void* destination, uint32_t index) const;
  const std::vector<uint8_t>& StageBuffer(int index) const { return m_code[index & 3]; }
  // Overwrites a 4-byte field, least significant byte first; nothing when it lies outside the buffer.
  void PatchDword(int stage, int32_t offset, uint32_t value);

  CVar* FindVar(const CString& name) const;
  void SetVarAddress(const CString& name, int32_t address);
  // Writes value plus addend into every fixup of the name. In a block with 64-bit code a 32-bit
  // fixup whose sum does not fit a signed 32-bit value cannot hold the address: then nothing is
  // written, the error goes to the debug output, the block is reset (empty) and the result is false.
  bool BindSymbol(const CString& name, int64_t value);
  void StoreVarInProcesses(const CString& name, AsmPass pass);

  bool AddMonoUser(IAsmMonoUser* process);
  bool AddPolyUser(IAsmPolyUser* list);
  void RemoveMonoUser(IAsmMonoUser* process) { m_monoUsers.erase(process); }
  void RemovePolyUser(IAsmPolyUser* list) { m_polyUsers.erase(list); }
  void DetachAllUsers();
  const std::set<IAsmMonoUser*>& MonoUsers() const { return m_monoUsers; }
  const std::set<IAsmPolyUser*>& PolyUsers() const { return m_polyUsers; }

  CString Dump() const;

  Architecture GetArchitecture() const { return m_architecture; }
  // The code also runs as x86_64 (architecture 2 or 3).
  bool Has64BitCode() const { return (m_architecture & ARCH_X86_64) != 0; }
  void SetArchitecture(Architecture architecture) { m_architecture = architecture; }
  const std::vector<CVar*>& Vars() const { return m_vars; }
  // Takes ownership.
  void AddVar(CVar* var);
  std::vector<SAsmDeclaration>& Inputs() { return m_inputs; }
  const std::vector<SAsmDeclaration>& Inputs() const { return m_inputs; }
  std::vector<SAsmDeclaration>& Outputs() { return m_outputs; }
  const std::vector<SAsmDeclaration>& Outputs() const { return m_outputs; }
  std::vector<SCodeFixup>& Fixups() { return m_fixups; }
  const std::vector<SCodeFixup>& Fixups() const { return m_fixups; }

 private:
  void DeleteVars();

  std::vector<CVar*> m_vars;
  // The first variable of each name in m_vars.
  std::unordered_map<std::string, CVar*> m_varIndex;
  std::vector<SAsmDeclaration> m_inputs;
  std::vector<SAsmDeclaration> m_outputs;
  std::vector<SCodeFixup> m_fixups;
  int32_t m_stage = 1;
  std::vector<uint8_t> m_code[kStageCount];
  std::set<IAsmMonoUser*> m_monoUsers;
  std::set<IAsmPolyUser*> m_polyUsers;
  Architecture m_architecture = ARCH_X86_32;
};

// Fixed data-area offset of a reserved name, -1 for any other name.
int32_t GetReservedOffset(const CString& name);
