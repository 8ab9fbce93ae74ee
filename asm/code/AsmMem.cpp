/*
 * Collects the machine code of one block in four byte buffers and, beside the bytes, the places
 * whose addresses may come later. Emitting appends to the buffer chosen by SetStage: a variable
 * reference leaves a zero field and records its place in the variable, while a table reference
 * writes the address known now and records a fixup. SetVarAddress and BindSymbol later overwrite
 * those places, which works because buffers only grow between resets. Reset empties the block and
 * detaches its users; Clone copies code, fixups and variables, but neither users nor the current
 * stage.
 */
#include "asm/code/AsmMem.h"

#include <cstring>

#include "platform/base/DebugOutput.h"

namespace {

struct ReservedOffset {
  const char* name;
  int32_t offset;
};

// All offsets are positive, so GetReservedOffset can use -1 for no match and EmitVarRef can test
// for >= 0.
constexpr ReservedOffset kReservedOffsets[] = {
    {"_CHANNEL_GATE_OFFSET", 0x1010},      {"_CHANNEL_TRIGGER_OFFSET", 0x1020}, {"_SAMPLE_POS_OFFSET", 0x1030},
    {"_FRAME_POS_OFFSET", 0x1040},         {"_CHANNEL_MASK_OFFSET", 0x1050},    {"_CHANNEL_GLOBAL_ID_OFFSET", 0x1060},
    {"_IS_POLY_PROCESS", 0x1090},
};

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The variable a first reference to an undeclared name creates.
CVar* MakeImplicitVar(CAsmMem* owner, const CString& name) {
  auto floatVar = [&](uint32_t bits) {
    float f = BitsFloat(bits);
    return new CVarFloat(owner, name, f, f, f, f);
  };
  auto doubleVar = [&](double d) { return new CVarDouble(owner, name, d, d, d, d); };
  if (name == "_PI") return floatVar(0x40490FDB);
  if (name == "_DPI") return doubleVar(3.141592653589793);
  if (name == "_E") return floatVar(0x402DF854);
  if (name == "_DE") return doubleVar(2.718281828459045);
  if (name == "_SQRT2") return floatVar(0x3FB504F3);
  if (name == "_DSQRT2") return doubleVar(1.4142135623730951);
  // An unknown name is no error: it becomes a float variable with zero in all four lanes.
  return floatVar(FloatBits(0.0f));
}

// Whether address + addend, taken as a signed 64-bit sum, is a value that a 32-bit field
// sign-extends to.
bool FitsSignExtended32(uint64_t address, int32_t addend) {
  // The addend is sign-extended and the sum wraps at 64 bits, so addresses at the very top pass
  // too: 0xFFFFFFFFFFFFFFF0 + 4 is -12 and fits, while 0x7FFFFFFF + 1 does not.
  const int64_t sum = static_cast<int64_t>(address + static_cast<uint64_t>(static_cast<int64_t>(addend)));
  return sum >= INT32_MIN && sum <= INT32_MAX;
}

}  // namespace

namespace {
AsmWaveTableLookup g_waveTableLookup = nullptr;
}

// Hands back the previous lookup so that a caller can restore it; null makes every name give 0
// again.
AsmWaveTableLookup SetAsmWaveTableLookup(AsmWaveTableLookup lookup) {
  AsmWaveTableLookup previous = g_waveTableLookup;
  g_waveTableLookup = lookup;
  return previous;
}

uint64_t AsmWaveTableAddress(const CString& name) { return g_waveTableLookup ? g_waveTableLookup(name) : 0; }

int32_t GetReservedOffset(const CString& name) {
  for (const ReservedOffset& r : kReservedOffsets)
    if (name == r.name) return r.offset;
  return -1;
}

CAsmMem::CAsmMem() { Reset(); }

CAsmMem::~CAsmMem() { Reset(); }

void CAsmMem::DeleteVars() {
  for (CVar* var : m_vars) delete var;
  m_vars.clear();
  // The index holds the same pointers as m_vars, so both must be emptied together.
  m_varIndex.clear();
}

void CAsmMem::AddVar(CVar* var) {
  m_vars.push_back(var);
  // emplace keeps an existing entry: with a duplicate name, lookups still find the first variable,
  // while m_vars owns both.
  m_varIndex.emplace(var->GetName().str(), var);
}

void CAsmMem::Reset() {
  m_architecture = ARCH_X86_32;
  for (std::vector<uint8_t>& code : m_code) {
    code.clear();
    code.reserve(1024);
  }
  m_stage = 1;
  DeleteVars();
  // Users are told last, when code and variables are already gone, so a user must not expect to
  // find its variables while it detaches.
  DetachAllUsers();
  m_inputs.clear();
  m_outputs.clear();
  m_fixups.clear();
}

// The caller owns the returned block.
CAsmMem* CAsmMem::Clone() const {
  auto* copy = new CAsmMem();
  for (int i = 0; i < kStageCount; ++i) copy->m_code[i] = m_code[i];
  copy->m_inputs = m_inputs;
  copy->m_outputs = m_outputs;
  copy->m_fixups = m_fixups;
  copy->m_architecture = m_architecture;
  for (const CVar* var : m_vars) {
    CVar* clone = var->Clone(copy);
    // A kind that does not override Clone returns null and is left out of the copy.
    if (clone) copy->AddVar(clone);
  }
  return copy;
}

void CAsmMem::EmitByte(uint8_t value) { m_code[m_stage].push_back(value); }

// Shifting fixes the byte order whatever the host: 0x12345678 is emitted as 78 56 34 12.
void CAsmMem::EmitDword(uint32_t value) {
  for (int i = 0; i < 4; ++i) EmitByte(static_cast<uint8_t>(value >> (8 * i)));
}

void CAsmMem::EmitQword(uint64_t value) {
  for (int i = 0; i < 8; ++i) EmitByte(static_cast<uint8_t>(value >> (8 * i)));
}

void CAsmMem::EmitVarRef(const CString& name, int32_t addend) {
  // Taken before anything is emitted, so it is the position of the field itself.
  int32_t offset = static_cast<int32_t>(m_code[m_stage].size());
  // Variables are looked up before reserved names, so a variable of the same name wins over the
  // fixed offset.
  if (CVar* var = FindVar(name)) {
    var->AddRef(offset, addend, m_stage);
    EmitDword(0);
    return;
  }
  int32_t reserved = GetReservedOffset(name);
  if (reserved >= 0) {
    // A fixed header offset; an index written after the name is added like for variables.
    EmitDword(static_cast<uint32_t>(reserved) + static_cast<uint32_t>(addend));
    return;
  }
  CVar* var = MakeImplicitVar(this, name);
  var->AddRef(offset, addend, m_stage);
  AddVar(var);
  EmitDword(0);
}

bool CAsmMem::EmitTableRef(const CString& name, int32_t addend) {
  const uint64_t address = AsmWaveTableAddress(name);
  // Tested before the fixup is recorded, so a refusal leaves the block unchanged. A name without a
  // table has address 0 and passes; the field then holds just the addend until BindSymbol fills
  // it.
  if (Has64BitCode() && !FitsSignExtended32(address, addend)) return false;
  // Must come before the emit, because the buffer size is the field's offset only until then.
  m_fixups.push_back(SCodeFixup{name, false, m_stage, static_cast<int32_t>(m_code[m_stage].size()), addend});
  EmitDword(static_cast<uint32_t>(address) + static_cast<uint32_t>(addend));
  return true;
}

void CAsmMem::EmitTableRef64(const CString& name, int32_t addend) {
  m_fixups.push_back(SCodeFixup{name, true, m_stage, static_cast<int32_t>(m_code[m_stage].size()), addend});
  // The full 64-bit table address, so that code running in a 64-bit process reaches the table.
  EmitQword(AsmWaveTableAddress(name) + static_cast<uint64_t>(static_cast<int64_t>(addend)));
}

// Clamps rather than refuses: -1 selects stage 0 and 7 selects stage 3.
void CAsmMem::SetStage(int32_t index) { m_stage = index < 0 ? 0 : (index > 3 ? 3 : index); }

// The pointer can go stale with the next byte emitted into that stage.
const uint8_t* CAsmMem::GetStageCode(uint32_t index) const {
  if (index > 3) return nullptr;
  return m_code[index].data();
}

int32_t CAsmMem::GetStageSize(uint32_t index) const {
  if (index > 3) return 0;
  return static_cast<int32_t>(m_code[index].size());
}

// No capacity is passed: destination must have room for GetStageSize(index) bytes.
int32_t CAsmMem::CopyStageCode(void* destination, uint32_t index) const {
  if (index > 3) return 0;
  if (!m_code[index].empty()) std::memcpy(destination, m_code[index].data(), m_code[index].size());
  return static_cast<int32_t>(m_code[index].size());
}

CVar* CAsmMem::FindVar(const CString& name) const {
  const auto it = m_varIndex.find(name.str());
  return it == m_varIndex.end() ? nullptr : it->second;
}

void CAsmMem::PatchDword(int stage, int32_t offset, uint32_t value) {
  std::vector<uint8_t>& code = m_code[stage & 3];
  // In a 10-byte buffer offset 6 is the last that is accepted, since bytes 6 to 9 still exist.
  if (offset < 0 || static_cast<size_t>(offset) + 4 > code.size()) return;
  for (int i = 0; i < 4; ++i) code[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(value >> (8 * i));
}

void CAsmMem::SetVarAddress(const CString& name, int32_t address) {
  CVar* var = FindVar(name);
  if (!var) return;
  var->SetAddress(address);
  // Each reference has its own addend, and the sum wraps at 32 bits: address 0x100 with addend -4
  // writes 0xFC.
  for (const SVarRef& ref : var->Refs())
    PatchDword(ref.stage, ref.offset, static_cast<uint32_t>(address) + static_cast<uint32_t>(ref.addend));
}

bool CAsmMem::BindSymbol(const CString& name, int64_t value) {
  if (Has64BitCode()) {
    // A separate pass before any write, so one fixup that cannot hold its sum keeps all the others
    // from being patched.
    for (const SCodeFixup& fixup : m_fixups) {
      if (fixup.name != name || fixup.is64 || FitsSignExtended32(static_cast<uint64_t>(value), fixup.addend)) continue;
      // Reset empties m_fixups, so the loop cannot continue after it.
      Reset();
      CString line;
      line.Format("ASM Code Error near: %s\r\n", name.GetString());
      DebugOutput(line.str());
      return false;
    }
  }
  for (const SCodeFixup& fixup : m_fixups) {
    if (fixup.name != name) continue;
    if (!fixup.is64) {
      PatchDword(fixup.stage, fixup.offset, static_cast<uint32_t>(value) + static_cast<uint32_t>(fixup.addend));
      continue;
    }
    std::vector<uint8_t>& code = m_code[fixup.stage & 3];
    if (fixup.offset < 0 || static_cast<size_t>(fixup.offset) + 8 > code.size()) continue;
    // Sign-extending the addend lets a negative one count down from the full 64-bit address.
    uint64_t sum = static_cast<uint64_t>(value) + static_cast<uint64_t>(static_cast<int64_t>(fixup.addend));
    for (int i = 0; i < 8; ++i) code[static_cast<size_t>(fixup.offset) + i] = static_cast<uint8_t>(sum >> (8 * i));
  }
  return true;
}

void CAsmMem::StoreVarInProcesses(const CString& name, AsmPass pass) {
  CVar* var = FindVar(name);
  if (!var) return;
  for (IAsmMonoUser* process : m_monoUsers) var->StoreValue(pass, process->GetDataArea());
  // A poly list walks its own voices and calls StoreValue for each, so the block needs no
  // knowledge of them.
  for (IAsmPolyUser* list : m_polyUsers) list->StoreVarInVoices(pass, var);
}

bool CAsmMem::AddMonoUser(IAsmMonoUser* process) {
  bool inserted = m_monoUsers.insert(process).second;
  // Attached just on the first insertion, so adding a process twice does not notify it twice.
  // AddPolyUser makes no such call.
  if (inserted) process->AttachCodeBlock(this);
  return inserted;
}

bool CAsmMem::AddPolyUser(IAsmPolyUser* list) { return m_polyUsers.insert(list).second; }

void CAsmMem::DetachAllUsers() {
  // Copies first: a user may remove itself from the block while it detaches.
  std::set<IAsmMonoUser*> mono;
  mono.swap(m_monoUsers);
  std::set<IAsmPolyUser*> poly;
  poly.swap(m_polyUsers);
  for (IAsmMonoUser* process : mono) process->DetachCodeBlock(this);
  for (IAsmPolyUser* list : poly) list->RemoveCodeUser(this);
}

CString CAsmMem::Dump() const {
  CString text("----- inputs -----\r\n");
  for (const SAsmDeclaration& d : m_inputs) text.AppendFormat("type=%d name=%s\r\n", d.dataType, d.name.GetString());
  text += "----- outputs -----\r\n";
  for (const SAsmDeclaration& d : m_outputs) text.AppendFormat("type=%d name=%s\r\n", d.dataType, d.name.GetString());
  text += "----- vars -----\r\n";
  for (const CVar* var : m_vars) text += var->Dump();
  // Buffers 1 and 2 are printed in swapped order: the text under stage1 is buffer 2. The
  // references in the variable list show the plain buffer number instead.
  static const int kBufferOfStage[4] = {0, 2, 1, 3};
  for (int s = 0; s < 4; ++s) {
    const std::vector<uint8_t>& code = m_code[kBufferOfStage[s]];
    text.AppendFormat("\r\n----- stage%d -----", s);
    text.AppendFormat("\r\nsize=%d", static_cast<int>(code.size()));
    for (size_t n = 0; n < code.size(); ++n) {
      // Starts a row every ten bytes, headed by the offset of its first byte: 000, 010, 020.
      if (n % 10 == 0) text.AppendFormat("\r\n%.3d--", static_cast<int>(n));
      text.AppendFormat("%.2X ", code[n]);
    }
  }
  return text;
}
