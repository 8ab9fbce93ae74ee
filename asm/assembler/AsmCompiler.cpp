/*
 * Turns one assembler text into a code block by letting the grammar call back while it matches.
 * The pieces of a declaration gather in m_decl and those of an instruction in m_operand, until a
 * closing action makes a variable, a label or bytes out of them. Jumps are emitted with an empty
 * field and patched after the parse, because their label may come later in the text. This state
 * lives in a single shared instance, so Compile holds a lock from the first reset to the last.
 */
#include "asm/assembler/AsmCompiler.h"

#include <cstring>
#include <mutex>

#include "platform/base/DebugOutput.h"

namespace {

// These enter the declared-name table without a declaration in the text, so a program can use them
// as variables but cannot declare them again.
const char* const kReservedNames[13] = {
    "_CHANNEL_GATE_OFFSET",      "_CHANNEL_TRIGGER_OFFSET", "_SAMPLE_POS_OFFSET", "_FRAME_POS_OFFSET",
    "_CHANNEL_MASK_OFFSET",      "_CHANNEL_GLOBAL_ID_OFFSET", "_IS_POLY_PROCESS", "_PI",
    "_DPI",                      "_E",                        "_DE",              "_SQRT2",
    "_DSQRT2"};

// Stream, mono and poly inputs and outputs: the connector data type and whether the variable holds doubles.
struct SStreamWord {
  const char* stem;
  int32_t dataType;
  bool isDouble;
};

// A declaration word is a stem plus "in" or "out", so "poly" covers "polyin" and "polyout".
// Integer and bool streams have isDouble false and therefore live in float variables.
const SStreamWord kStreamWords[] = {
    {"stream", 39, false},      {"mono", 6, false},         {"poly", 5, false},
    {"polyint", 5, false},      {"streamdouble", 45, true}, {"monodouble", 47, true},
    {"polydouble", 46, true},   {"streambool", 44, false},  {"polybool", 25, false},
};

// Compares the whole word, so the order of the table does not matter: "polyintin" matches the stem
// "polyint" and not "poly". Gives null for any other word.
const SStreamWord* FindStreamWord(const CString& word, const char* suffix) {
  for (const SStreamWord& w : kStreamWords)
    if (word == CString(w.stem) + suffix) return &w;
  return nullptr;
}

CString Text(const char* first, const char* last) { return CString(first, static_cast<int>(last - first)); }

}  // namespace

CAsmCompiler& CAsmCompiler::Instance() {
  static CAsmCompiler compiler;
  return compiler;
}

namespace {
// Engines compile on their own threads at once: each assembly has the compiler to itself.
std::mutex g_assembling;
}  // namespace

// The block is handed to the caller and is not deleted here, even after an error.
CAsmMem* CAsmCompiler::Compile(const CString& text, int architecture, bool* succeeded) {
  std::lock_guard<std::mutex> assembling(g_assembling);
  CAsmCompiler& c = Instance();
  auto* block = new CAsmMem();
  // Has to precede the parse, since the section checks compare against the block's architecture
  // while statements are read.
  block->SetArchitecture(static_cast<CAsmMem::Architecture>(architecture));
  c.m_block = block;
  c.ClearLabels();
  c.m_operand.Reset();
  c.m_suppressed = false;
  bool ok = c.Parse(text);
  if (!ok)
    block->Reset();  // dropped jumps are never resolved
  else
    ok = c.ResolveLabelFixups();
  c.ClearLabels();
  // Still under the lock, so the shared instance keeps no pointer to a block that now belongs to
  // the caller.
  c.m_block = nullptr;
  if (succeeded) *succeeded = ok;
  return block;
}

// Needs m_block to be set, because the actions write to it during the run. Success means that the
// whole text was consumed; on a partial match the statements already read have left their bytes in
// the block, and Compile empties it.
bool CAsmCompiler::Parse(const CString& text) {
  ResetGrammarTables();
  const char* first = text.GetString();
  const char* last = first + text.GetLength();
  SParseResult result = RunGrammar(first, last);
  if (!result.full) {
    // result.stop lies in front of the first piece that could not be matched, so the message shows
    // the text from there on.
    CString rest(result.stop, static_cast<int>(std::min<std::ptrdiff_t>(last - result.stop, kAsmErrorTextLimit)));
    CString line;
    line.Format("ASM Code Error near: %s\r\n", rest.GetString());
    DebugOutput(line.str());
  }
  ResetGrammarTables();
  return result.full;
}

// Section 3 has both architecture bits set, so statements ahead of any section line count for
// either architecture. The wave table names go back in after the clearing, which lets a text use
// them without a "__const" line.
void CAsmCompiler::ResetGrammarTables() {
  m_currentSection = 3;
  CompatibilityMode = 0;
  m_declaredNames.Clear();
  m_symbolNames.Clear();
  for (const char* name : kWaveTableNames) m_symbolNames.Add(name);
}

// Runs once the directives are read, as the compatibility mode is not known earlier. In that mode
// the names stay free for the text to declare.
void CAsmCompiler::AddReservedNames() {
  if (CompatibilityMode == 1) return;
  for (const char* name : kReservedNames) m_declaredNames.Add(name);
}

void CAsmCompiler::ClearLabels() {
  m_labels.clear();
  m_jumps.clear();
}

// Sections are bit sets: 1 for x86_32, 2 for x86_64, 3 for both. For architecture 2, section 3
// gives 3 & 2 = 2 and is active, while section 1 gives 0 and is not.
bool CAsmCompiler::IsSectionActive() const {
  int arch = m_block ? m_block->GetArchitecture() : 1;
  return (m_currentSection & arch) == arch;
}

// Section 2 counts as 64-bit even when the block is 32-bit, so that its skipped statements are
// still matched by the 64-bit rules. In section 3 the block decides: 3 & 2 = 2 is 64-bit, 3 & 1 =
// 1 is not.
bool CAsmCompiler::Is64BitContext() const {
  int arch = m_block ? m_block->GetArchitecture() : 1;
  return m_currentSection == 2 || (m_currentSection & arch) == 2;
}

// Labels are separate for each stage, so one name may occur in several. The pointer goes stale
// when another label is added.
const SAsmLabel* CAsmCompiler::FindLabel(const CString& name, int32_t stage) const {
  for (const SAsmLabel& label : m_labels)
    if (label.stage == stage && label.name == name) return &label;
  return nullptr;
}

// The position is the current size of the stage, which is the offset of the next byte to be
// emitted.
void CAsmCompiler::DefineLabel() {
  int32_t stage = m_block->GetStage();
  if (FindLabel(m_labelName, stage)) return;  // the first definition wins
  m_labels.push_back(SAsmLabel{m_labelName, m_block->GetStageSize(static_cast<uint32_t>(stage)), stage});
}

// Called by the encoder once the opcode bytes are out. The offset must be taken before the
// placeholder is emitted, or it would point behind the field instead of at its start.
void CAsmCompiler::AddLabelFixup() {
  int32_t stage = m_block->GetStage();
  m_jumps.push_back(SAsmJump{m_operand.jumpTarget, m_block->GetStageSize(static_cast<uint32_t>(stage)), stage});
  m_block->EmitDword(0);
}

// A displacement counts from the end of its 4-byte field. With the field at 10, a label at 30
// gives 30 - 10 - 4 = 16, and a label at 2 gives -12, stored as 0xFFFFFFF4. A jump reaches labels
// of its own stage only.
bool CAsmCompiler::ResolveLabelFixups() {
  for (const SAsmJump& jump : m_jumps) {
    const SAsmLabel* label = FindLabel(jump.target, jump.stage);
    if (!label) {
      m_block->Reset();
      CString line;
      line.Format("ASM Code Error: undefined label %s\r\n", jump.target.Left(kAsmErrorTextLimit).GetString());
      DebugOutput(line.str());
      return false;
    }
    m_block->PatchDword(jump.stage, jump.offset, static_cast<uint32_t>(label->position - jump.offset - 4));
  }
  return true;
}

// The digits 1 and 2 trade places: "stage1" selects buffer 2 and "stage2" selects buffer 1. The
// mask keeps the index inside the table.
void CAsmCompiler::OnStage() {
  static const int kBufferOfDigit[4] = {0, 2, 1, 3};
  m_block->SetStage(kBufferOfDigit[(m_stageDigit - '0') & 3]);
}

void CAsmCompiler::OnDeclareInput() {
  const SStreamWord* w = FindStreamWord(m_decl.word, "in");
  if (!w) return;
  if (w->isDouble)
    m_block->AddVar(new CVarDouble(m_block, m_decl.name, 0, 0, 0, 0));
  else
    m_block->AddVar(new CVarFloat(m_block, m_decl.name, 0, 0, 0, 0));
  m_block->Inputs().push_back(SAsmDeclaration{m_decl.name, w->dataType});
}

void CAsmCompiler::OnDeclareOutput() {
  const SStreamWord* w = FindStreamWord(m_decl.word, "out");
  if (!w) return;
  if (w->isDouble)
    m_block->AddVar(new CVarDouble(m_block, m_decl.name, 0, 0, 0, 0));
  else
    m_block->AddVar(new CVarFloat(m_block, m_decl.name, 0, 0, 0, 0));
  m_block->Outputs().push_back(SAsmDeclaration{m_decl.name, w->dataType});
}

void CAsmCompiler::OnDeclaration(AsmAction action) {
  // Read before the new entry is appended, so it equals the index that entry will get: with two
  // inputs present it is 2.
  int32_t inputIndex = static_cast<int32_t>(m_block->Inputs().size());
  switch (action) {
    case AA_DECLARE_INPUT:
      OnDeclareInput();
      return;
    case AA_DECLARE_OUTPUT:
      OnDeclareOutput();
      return;
    case AA_DECLARE_ARRAY_INPUT: {
      int32_t count = ParseAsmImmediate(m_decl.arraySize);
      // "memin" is the word left over for 35, and it shares the float array branch below.
      int32_t dataType = m_decl.word == "floatarrayin" ? 23 : (m_decl.word == "intarrayin" ? 24 : 35);
      if (dataType == 24) {
        auto* var = new CVarIntArray(m_block, m_decl.name, count);
        var->SetInitKind(AIK_INPUT);
        var->SetInputIndex(inputIndex);
        m_block->AddVar(var);
      } else {
        auto* var = new CVarFloatArray(m_block, m_decl.name, count);
        var->SetInitKind(AIK_INPUT);
        var->SetInputIndex(inputIndex);
        m_block->AddVar(var);
      }
      m_block->Inputs().push_back(SAsmDeclaration{m_decl.name, dataType});
      return;
    }
    case AA_DECLARE_MEMREF_INPUT: {
      auto* var = new CVarMemRef(m_block, m_decl.name);
      var->SetInputIndex(inputIndex);
      m_block->AddVar(var);
      m_block->Inputs().push_back(SAsmDeclaration{m_decl.name, 35});
      return;
    }
    case AA_DECLARE_MEMARRAYREF_INPUT: {
      auto* var = new CVarMemArrayRef(m_block, m_decl.name);
      var->SetInputIndex(inputIndex);
      m_block->AddVar(var);
      m_block->Inputs().push_back(SAsmDeclaration{m_decl.name, 36});
      return;
    }
    default:
      AddVariableDeclaration(action);
      return;
  }
}

namespace {

// Fills an array's start values from the declaration's texts, with read converting them to the
// element type. The range follows the number of bounds written: "rand()" gives 0 to 1, "rand(5)"
// gives 0 to 5 and "rand(2,5)" gives 2 to 5.
template <typename ArrayT, typename Read>
void SetArrayFromState(ArrayT* var, const SAsmParseState& s, Read read, bool setRange) {
  var->SetInitKind(static_cast<ArrayInitKind>(s.initKind));
  for (int lane = 0; lane < 4; ++lane) var->SetLaneConstant(lane, read(s.lanes[lane]));
  if (!setRange) return;
  if (s.randFirst.IsEmpty())
    var->SetRandomRange(read(CString("0")), read(CString("1")));
  else if (s.randSecond.IsEmpty())
    var->SetRandomRange(read(CString("0")), read(s.randFirst));
  else
    var->SetRandomRange(read(s.randFirst), read(s.randSecond));
}

// Any non-zero value becomes -1, which has all bits set.
int32_t ReadBool(const CString& text) { return ParseAsmImmediate(text) != 0 ? -1 : 0; }

}  // namespace

// Pieces the text left out still hold the defaults of SAsmParseState, so a variable without an
// initialiser gets zeros. The new variable is handed to the block.
void CAsmCompiler::AddVariableDeclaration(AsmAction action) {
  const SAsmParseState& s = m_decl;
  const CString& n = s.name;
  CVar* var = nullptr;
  switch (action) {
    case AA_DECLARE_FLOAT: {
      auto f = [&](int i) { return ParseAsmImmediateFloat(s.lanes[i]); };
      var = new CVarFloat(m_block, n, f(0), f(1), f(2), f(3));
      break;
    }
    case AA_DECLARE_DOUBLE: {
      auto d = [&](int i) { return ParseAsmImmediateDouble(s.lanes[i]); };
      var = new CVarDouble(m_block, n, d(0), d(1), d(2), d(3));
      break;
    }
    case AA_DECLARE_INT: {
      auto v = [&](int i) { return ParseAsmImmediate(s.lanes[i]); };
      var = new CVarInt(m_block, n, v(0), v(1), v(2), v(3));
      break;
    }
    case AA_DECLARE_BOOL: {
      auto b = [&](int i) { return ReadBool(s.lanes[i]); };
      var = new CVarInt(m_block, n, b(0), b(1), b(2), b(3));
      break;
    }
    case AA_DECLARE_FLOAT_ARRAY: {
      auto* a = new CVarFloatArray(m_block, n, ParseAsmImmediate(s.arraySize));
      SetArrayFromState(a, s, [](const CString& t) { return ParseAsmImmediateFloat(t); }, true);
      var = a;
      break;
    }
    case AA_DECLARE_DOUBLE_ARRAY: {
      auto* a = new CVarDoubleArray(m_block, n, ParseAsmImmediate(s.arraySize));
      SetArrayFromState(a, s, [](const CString& t) { return ParseAsmImmediateDouble(t); }, true);
      var = a;
      break;
    }
    case AA_DECLARE_INT_ARRAY: {
      auto* a = new CVarIntArray(m_block, n, ParseAsmImmediate(s.arraySize));
      SetArrayFromState(a, s, [](const CString& t) { return ParseAsmImmediate(t); }, true);
      var = a;
      break;
    }
    case AA_DECLARE_BOOL_ARRAY: {
      auto* a = new CVarIntArray(m_block, n, ParseAsmImmediate(s.arraySize));
      // No range is set, as the grammar offers no "rand" for bool arrays.
      SetArrayFromState(a, s, ReadBool, false);
      var = a;
      break;
    }
    default:
      return;
  }
  m_block->AddVar(var);
}

void CAsmCompiler::OnAction(AsmAction action, const char* first, const char* last) {
  // Relies on the order of the enum: whatever follows AA_BEGIN_STATEMENT is dropped in an inactive
  // section. AA_BEGIN_STATEMENT itself must get through because it recomputes the flag.
  // Declarations come earlier in the enum and so take effect in any section.
  if (action >= AA_BEGIN_STATEMENT && action != AA_BEGIN_STATEMENT && m_suppressed) return;
  switch (action) {
    case AA_START_PROGRAM:
      AddReservedNames();
      return;
    case AA_DECL_WORD:
      m_decl.word = Text(first, last);
      return;
    case AA_NEW_NAME:
      // Clears the values of the previous name, so in "float a=5, b;" b starts at zero. The
      // declaration word survives, since it is read once for the whole list.
      m_decl.ResetForName();
      m_decl.name = Text(first, last);
      return;
    case AA_ARRAY_SIZE:
      m_decl.arraySize = Text(first, last);
      return;
    case AA_VALUE_ALL:
      for (CString& lane : m_decl.lanes) lane = Text(first, last);
      m_decl.initKind = AIK_CONSTANT;
      return;
    case AA_VALUE_0:
    case AA_VALUE_1:
    case AA_VALUE_2:
    case AA_VALUE_3:
      // The lane is the distance from AA_VALUE_0, so the four enumerators must stay consecutive.
      m_decl.lanes[action - AA_VALUE_0] = Text(first, last);
      m_decl.initKind = AIK_CONSTANT;
      return;
    case AA_RAND_FIRST:
      m_decl.randFirst = Text(first, last);
      return;
    case AA_RAND_SECOND:
      m_decl.randSecond = Text(first, last);
      return;
    case AA_RAND_INIT:
      m_decl.initKind = AIK_RANDOM;
      return;
    case AA_DECLARE_INPUT:
    case AA_DECLARE_ARRAY_INPUT:
    case AA_DECLARE_MEMREF_INPUT:
    case AA_DECLARE_MEMARRAYREF_INPUT:
    case AA_DECLARE_OUTPUT:
    case AA_DECLARE_FLOAT:
    case AA_DECLARE_FLOAT_ARRAY:
    case AA_DECLARE_DOUBLE:
    case AA_DECLARE_DOUBLE_ARRAY:
    case AA_DECLARE_INT:
    case AA_DECLARE_INT_ARRAY:
    case AA_DECLARE_BOOL:
    case AA_DECLARE_BOOL_ARRAY:
      OnDeclaration(action);
      return;
    case AA_BEGIN_STATEMENT:
      // Statements of an inactive section are matched for their syntax only.
      m_suppressed = !IsSectionActive();
      return;
    case AA_STAGE_DIGIT:
      m_stageDigit = *first;
      return;
    case AA_STAGE:
      OnStage();
      return;
    case AA_LABEL_NAME:
      m_labelName = Text(first, last);
      return;
    case AA_DEFINE_LABEL:
      DefineLabel();
      return;
    case AA_LABEL_REF:
      m_operand.jumpTarget = Text(first, last);
      return;
    case AA_OPERAND_RESET:
      m_operand.Reset();
      return;
    case AA_FIRST_REG:
      m_operand.firstRegister = RegisterNumberFromName(first, last);
      return;
    case AA_SECOND_REG:
      m_operand.secondRegister = RegisterNumberFromName(first, last);
      return;
    case AA_ST_DIGIT:
      m_operand.x87Index = static_cast<uint8_t>(*first - '0');
      return;
    case AA_IMMEDIATE:
      m_operand.immediate = ParseOperandImmediate(Text(first, last));
      return;
    case AA_IMM_SYMBOL:
      m_operand.immediateSymbol = Text(first, last);
      return;
    case AA_VAR_NAME:
      m_operand.memory.varName = Text(first, last);
      return;
    case AA_MEM_RESET:
      m_operand.memory.ResetBrackets();
      // An abandoned bracket alternative may have set this flag already.
      m_operand.byteOffset = false;
      return;
    case AA_BASE:
      m_operand.memory.base = RegisterNumberFromName(first, last);
      return;
    case AA_INDEX:
      m_operand.memory.index = RegisterNumberFromName(first, last);
      return;
    case AA_SCALE:
      m_operand.memory.scale = last[-1];  // "0x4" keeps the digit
      return;
    case AA_NUMBER: {
      const CString text = Text(first, last);
      int32_t displacement = ParseOperandDisplacement(text);
      SAsmMemoryOperand& m = m_operand.memory;
      // A hexadecimal pattern is negative exactly when it lies above 0x7FFFFFFF.
      m.displacementAbove31Bits = text.GetLength() > 2 && text[1] == 'x' && displacement < 0;
      // The "byte" action has already run here, because the grammar reports the number after its
      // suffix. With 4-byte elements, "v[3]" gives 12 and "v[3 byte]" stays at 3.
      if (!m.varName.IsEmpty() && !m_operand.byteOffset) {
        // After a variable name the number counts elements.
        CVar* var = m_block->FindVar(m.varName);
        // A name the block does not know counts as having 4-byte elements.
        uint32_t size = var ? static_cast<uint32_t>(var->GetElementSize()) : 4u;
        // Multiplied as unsigned, so that a huge index wraps around instead of being a signed
        // overflow.
        displacement = static_cast<int32_t>(static_cast<uint32_t>(displacement) * size);
      }
      m.displacement = displacement;
      return;
    }
    case AA_BYTE:
      m_operand.byteOffset = true;
      return;
    case AA_SYMBOL:
      m_operand.memory.tableName = Text(first, last);
      return;
    default:
      return;
  }
}

bool CAsmCompiler::OnInstruction(int form, const char*, const char*) {
  // Reports success, so a skipped statement does not stop the parse.
  if (m_suppressed) return true;
  return EncodeInstruction(*m_block, CAsmInstructionTable::Get().Forms()[static_cast<size_t>(form)], m_operand, *this);
}
