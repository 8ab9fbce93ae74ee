// The code component on a real engine: connectors from the declarations (with spare reuse and
// pin offsets), value inputs feeding array variables, failures that leave an empty block and the
// error mark, the data layout run as machine code, and its record saved and loaded on the
// component, the export save (x86_64 code read back by objdump, no text) among them.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "asm/code/AsmMem.h"
#include "asm/run/CodeBlockRecord.h"
#include "asm/run/CodeRunner.h"
#include "asm/run/SnippetCache.h"
#include "dsp/translator/DspTranslator.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/core/RunMode.h"
#include "platform/base/ExecutableMemory.h"
#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"

namespace {

constexpr int32_t kHeader = 12608;

class CodeComponentTest : public ValuesTest {
 public:
  CInstStreamCode* Code(int typeId, const char* text) {
    auto* code = Make<CInstStreamCode>(typeId);
    if (code && text) SetText(code, text);
    return code;
  }
  static void SetText(CInstStreamCode* code, const char* text) {
    CMultiLineStateData state;
    state.text = text;
    code->SetStateData(&state);
  }
  static std::vector<std::string> Names(const CInstStreamCode* code, bool inputs) {
    std::vector<std::string> names;
    if (inputs)
      for (CConnectorIn* in : code->GetInputs()) names.push_back(in->GetName().GetString());
    else
      for (CConnectorOut* out : code->GetOutputs()) names.push_back(out->GetName().GetString());
    return names;
  }
  static std::vector<int> Types(const CInstStreamCode* code, bool inputs) {
    std::vector<int> types;
    if (inputs)
      for (CConnectorIn* in : code->GetInputs()) types.push_back(in->GetDataType());
    else
      for (CConnectorOut* out : code->GetOutputs()) types.push_back(out->GetDataType());
    return types;
  }
};

float FloatAt(const CMonoSoundProcess& process, int32_t offset) {
  float value;
  std::memcpy(&value, process.GetData() + offset, sizeof value);
  return value;
}

TEST_F(CodeComponentTest, NewComponentHasOnlyTheTextOutput) {
  for (int type : {22, 154}) {
    CInstStreamCode* code = Code(type, nullptr);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetCodeMode(), type == 154 ? 1 : 0);
    EXPECT_EQ(code->GetWidth(), 20.0f);
    EXPECT_EQ(code->GetHeight(), 18.0f);
    EXPECT_EQ(code->GetInputCount(), 0);
    EXPECT_EQ(Types(code, false), std::vector<int>{CT_String});
    EXPECT_EQ(code->R2L_GetString(0, StreamCodePins::Out::kText), "");
    EXPECT_FALSE(code->HasError());
  }
}

TEST_F(CodeComponentTest, DeclarationsBecomeConnectorsInOrder) {
  const char* dsp = "streamin a;\r\nstreamdoublein b;\r\nfloatarrayin t[4];\r\nstreamout y;\r\nstreamboolout z;\r\ny = a;\r\n";
  CInstStreamCode* code = Code(154, dsp);
  Probe* text = Watch(code);  // a sink on every output: output 0 fires on a new state
  EXPECT_FALSE(code->HasError());
  EXPECT_EQ(Names(code, true), (std::vector<std::string>{"a", "b", "t"}));
  EXPECT_EQ(Types(code, true), (std::vector<int>{CT_Stream, CT_StreamDouble, CT_FloatArray}));
  EXPECT_EQ(Names(code, false), (std::vector<std::string>{"", "y", "z"}));
  EXPECT_EQ(Types(code, false), (std::vector<int>{CT_String, CT_Stream, CT_StreamBoolean}));
  for (int i = 0; i < code->GetInputCount(); ++i) {
    EXPECT_EQ(code->GetInputs()[i]->GetPinX(), 0);
    EXPECT_EQ(code->GetInputs()[i]->GetPinY(), 2 * i + 3);
  }
  for (int k = 1; k < code->GetOutputCount(); ++k) {
    EXPECT_EQ(code->GetOutputs()[k]->GetPinX(), 22);  // trunc(width) + 2
    EXPECT_EQ(code->GetOutputs()[k]->GetPinY(), 2 * k + 1);
  }
  // Output 0 carries the translation; the stream outputs answer no text.
  CString expected;
  CDspTranslator::Translate(expected, dsp);
  EXPECT_EQ(code->R2L_GetString(0, 0), expected);
  EXPECT_EQ(code->R2L_GetString(0, 1), "");
  EXPECT_TRUE(code->IsOutputStream(1));
  EXPECT_FALSE(code->IsOutputStream(0));

  // Output 0 fires with each new state, and the assembler component's output 0 is the dump.
  const size_t fired = text->fired.size();
  SetText(code, "streamout y;\r\ny = 1;\r\n");
  EXPECT_EQ(text->fired.size(), fired + 1);
  CInstStreamCode* assembler = Code(22, "streamin x; streamout y; movaps xmm0, x; movaps y, xmm0;");
  EXPECT_EQ(Names(assembler, true), std::vector<std::string>{"x"});
  EXPECT_EQ(assembler->R2L_GetString(0, 0), assembler->GetCode()->Dump());
}

TEST_F(CodeComponentTest, ConnectorsGoToSparesAndComeBack) {
  CInstStreamCode* code = Code(154, "streamin a, b, c;\r\nstreamout x, y, z;\r\n");
  ASSERT_EQ(code->GetInputCount(), 3);
  ASSERT_EQ(code->GetOutputCount(), 4);
  CConnectorIn* lastIn = code->GetInputs()[2];
  CConnectorIn* middleIn = code->GetInputs()[1];
  CConnectorOut* lastOut = code->GetOutputs()[3];
  // The last input is linked; the outputs are not.
  Feed(code, 2, CT_Stream);

  SetText(code, "streamin p;\r\nstreamout q;\r\n");
  // The linked input stays with its old name and type, and keeps the unlinked one before it.
  EXPECT_EQ(Names(code, true), (std::vector<std::string>{"p", "b", "c"}));
  EXPECT_EQ(code->GetInputs()[2], lastIn);
  EXPECT_EQ(code->GetSpareInputCount(), 0u);
  EXPECT_EQ(Names(code, false), (std::vector<std::string>{"", "q"}));
  EXPECT_EQ(code->GetSpareOutputCount(), 2u);

  // Without the link the surplus inputs leave too; declaring more again reuses the same objects
  // in their old order and at their old pins.
  Unlink(lastIn->GetLinks().front());
  SetText(code, "streamin p;\r\nstreamout q;\r\n");
  EXPECT_EQ(code->GetInputCount(), 1);
  EXPECT_EQ(code->GetSpareInputCount(), 2u);
  code->SetSize(Gdiplus::SizeF(34, 20));  // a wider box moves the output pins
  SetText(code, "streamin p, r, s;\r\nstreamout q, u, v;\r\n");
  EXPECT_EQ(code->GetInputs()[1], middleIn);
  EXPECT_EQ(code->GetInputs()[2], lastIn);
  EXPECT_EQ(code->GetInputs()[2]->GetPinY(), 7);
  EXPECT_EQ(code->GetOutputs()[3], lastOut);
  EXPECT_EQ(lastOut->GetPinX(), 32);
  EXPECT_EQ(Names(code, true), (std::vector<std::string>{"p", "r", "s"}));
  EXPECT_EQ(code->GetSpareInputCount(), 0u);
  EXPECT_EQ(code->GetSpareOutputCount(), 0u);
}

TEST_F(CodeComponentTest, FailuresGiveAnEmptyBlockAndTheErrorMark) {
  struct Case {
    int type;
    const char* good;
    const char* bad;
  };
  const Case cases[] = {
      {154, "streamin x;\r\nstreamout y;\r\ny = x * 0.5;\r\n", "streamin x;\r\nstreamout y;\r\ny = x * ;\r\n"},
      {22, "streamin x; streamout y; movaps xmm0, x; movaps y, xmm0;", "streamin x; streamout y; movaps xmm0, ;"},
      // A jump to a label that no statement defines.
      {22, "streamin x; streamout y; movaps xmm0, x; movaps y, xmm0;", "streamin x; streamout y; jmp nowhere;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    CInstStreamCode* code = Code(c.type, c.good);
    ASSERT_FALSE(code->HasError());
    ASSERT_EQ(code->GetInputCount(), 1);
    SetText(code, c.bad);
    ASSERT_NE(code->GetCode(), nullptr);
    EXPECT_TRUE(code->GetCode()->Inputs().empty());
    EXPECT_TRUE(code->GetCode()->Vars().empty());
    for (int s = 0; s < 4; ++s) EXPECT_EQ(code->GetCode()->GetStageSize(s), 0);
    EXPECT_TRUE(code->HasError());
    EXPECT_TRUE(root->HasError());  // the module shows the mark
    EXPECT_EQ(code->GetInputCount(), 0);
    EXPECT_EQ(code->GetOutputCount(), 1);
    SetText(code, c.good);
    EXPECT_FALSE(code->HasError());
    EXPECT_FALSE(root->HasError());
    EXPECT_EQ(Names(code, true), std::vector<std::string>{"x"});
  }
}

TEST_F(CodeComponentTest, ArrayInputFeedsItsVariableInEveryProcess) {
  CInstStreamCode* code = Code(154, "floatarrayin tab[3];\r\nstreamout y;\r\ny = tab[1];\r\n");
  ASSERT_FALSE(code->HasError());
  ASSERT_EQ(Types(code, true), std::vector<int>{CT_FloatArray});
  Probe* source = FeedArray(code, 0, {1.5f, 2.5f, 3.5f});

  int32_t next = kHeader;
  code->R2L_AllocateOffsets(NewId(), &next, 0);
  const int32_t tab = code->GetCode()->FindVar("tab")->GetAddress();
  CMonoSoundProcess first(static_cast<size_t>(next)), second(static_cast<size_t>(next));
  code->R2L_InitData(NewId(), &first, 0);
  code->R2L_InitData(NewId(), &second, 0);
  // Element i, lane l at tab + 16 i + 4 l.
  EXPECT_EQ(FloatAt(first, tab + 16 * 2 + 4 * 3), 3.5f);

  source->floats = {-1.0f, -2.0f, -3.0f};
  Fire(code, 0);
  for (const CMonoSoundProcess* p : {&first, &second})
    for (int i = 0; i < 3; ++i)
      for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(FloatAt(*p, tab + 16 * i + 4 * lane), -1.0f - i);

  // A stream input is no value input: a trigger there writes nothing.
  CInstStreamCode* stream = Code(154, "streamin x;\r\nstreamout y;\r\ny = x;\r\n");
  stream->L2R_TriggerId(NewId(), 0);
  EXPECT_EQ(stream->GetCode()->FindVar("x")->GetConnector(), nullptr);
}

// A source of Mem and MemArray values the test sets.
class MemProbe : public Probe {
 public:
  using Probe::Probe;
  CMemBlock* R2L_GetMem(TriggerId, int) override { return block; }
  MemArray* R2L_GetMemArray(TriggerId, int) override { return hasArray ? &blocks : nullptr; }
  CMemBlock* block = nullptr;
  MemArray blocks;
};

// Assembles stages 2, 1 and 3 of the component's code into a program and runs one frame; each
// call needs an id of its own.
bool RunFrame(CInstStreamCode* code, TriggerId id, CMonoSoundProcess* process) {
  std::vector<uint8_t> program(4096);
  int32_t size = CopyStandardSnippetCode(0, program.data(), 1);
  for (int stage : {2, 1, 3}) code->R2L_Compile(id, stage, program.data(), &size, 0);
  size += CopyStandardSnippetCode(1, program.data() + size, 1);
  ExecutableMemory memory;
  return memory.Load(program.data(), static_cast<size_t>(size)) &&
         CallGeneratedCode(memory.Code(), static_cast<uint32_t>(size), 0, process->GetData());
}

template <typename T>
T ValueAt(const CMonoSoundProcess& process, int32_t offset) {
  T value;
  std::memcpy(&value, process.GetData() + offset, sizeof value);
  return value;
}

TEST_F(CodeComponentTest, MemoryInputsReachTheirVariablesInEveryProcess) {
  // Assembler text: y is the second float of the referenced block, read through its address.
  CInstStreamCode* code = Code(22,
                               "memin buf[3]; memrefin m; memarrayrefin ma; streamout y;"
                               "mov rax, m[0]; movss xmm0, [rax+4]; shufps xmm0, xmm0, 0; movaps y, xmm0;");
  ASSERT_FALSE(code->HasError());
  ASSERT_EQ(Types(code, true), (std::vector<int>{CT_Mem, CT_Mem, CT_MemArray}));
  alignas(16) float first[4] = {1.5f, 2.5f, 3.5f, 4.5f};
  alignas(16) float second[4] = {-1.0f, -2.0f, -3.0f, -4.0f};
  CMemBlock mono(first, sizeof first, 1), stereo(second, sizeof second, 2);
  std::vector<MemProbe*> sources;
  for (int i = 0; i < 3; ++i) {
    auto* source = Adopt(new MemProbe(root));
    source->AddOut(i == 2 ? CT_MemArray : CT_Mem);
    source->block = &mono;
    source->blocks = {&mono, nullptr, &stereo};
    Connect(source->GetOutputAt(0), code->GetInput(i));
    sources.push_back(source);
  }

  const TriggerId id = NewId();
  int32_t next = kHeader;
  code->R2L_AllocateOffsets(id, &next, 0);
  const int32_t buf = code->GetCode()->FindVar("buf")->GetAddress();
  const int32_t m = code->GetCode()->FindVar("m")->GetAddress();
  const int32_t ma = code->GetCode()->FindVar("ma")->GetAddress();
  CMonoSoundProcess one(static_cast<size_t>(next)), two(static_cast<size_t>(next));
  code->R2L_InitData(NewId(), &one, 0);
  code->R2L_InitData(NewId(), &two, 0);
  for (const CMonoSoundProcess* p : {&one, &two}) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ValueAt<float>(*p, buf + 16 * i + 4 * (i % 4)), first[i]);
    EXPECT_EQ(ValueAt<int64_t>(*p, m), static_cast<int64_t>(reinterpret_cast<intptr_t>(first)));
    EXPECT_EQ(ValueAt<int64_t>(*p, m + 8), 16);
    EXPECT_EQ(ValueAt<int64_t>(*p, m + 24), 1);
    EXPECT_EQ(ValueAt<float>(*p, m + 32), 3.0f);  // the last frame
    EXPECT_EQ(ValueAt<int32_t>(*p, ma), 3);        // entries in the list
    EXPECT_EQ(ValueAt<float>(*p, ma + 16), 2.0f);  // the last entry
  }
  ASSERT_TRUE(RunFrame(code, id, &one));
  for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(ValueAt<float>(one, kHeader + 4 * lane), 2.5f);

  // A new block on the inputs reaches every process; the code reads it on the next frame.
  for (MemProbe* source : sources) {
    source->block = &stereo;
    source->blocks = {&stereo};
  }
  for (int i = 0; i < 3; ++i) Fire(code, i);
  for (const CMonoSoundProcess* p : {&one, &two}) {
    for (int i = 0; i < 3; ++i)
      for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(ValueAt<float>(*p, buf + 16 * i + 4 * lane), second[i]);
    EXPECT_EQ(ValueAt<int64_t>(*p, m), static_cast<int64_t>(reinterpret_cast<intptr_t>(second)));
    EXPECT_EQ(ValueAt<int64_t>(*p, m + 24), 2);
    EXPECT_EQ(ValueAt<float>(*p, m + 32), 1.0f);  // two stereo frames
    EXPECT_EQ(ValueAt<int32_t>(*p, ma), 1);
  }
  ASSERT_TRUE(RunFrame(code, NewId(), &two));
  EXPECT_EQ(ValueAt<float>(two, kHeader), -2.0f);

  // Without a block the reference is zeros.
  sources[1]->block = nullptr;
  Fire(code, 1);
  for (int k = 0; k < 48; k += 8) EXPECT_EQ(ValueAt<int64_t>(one, m + k), 0) << k;

  // DSP code reads a memory input as an array.
  CInstStreamCode* dsp = Code(154, "memin w[4];\r\nstreamout y;\r\ny = w[3] + w[0];\r\n");
  ASSERT_FALSE(dsp->HasError());
  ASSERT_EQ(Types(dsp, true), std::vector<int>{CT_Mem});
  Connect(sources[0]->GetOutputAt(0), dsp->GetInput(0));
  sources[0]->block = &mono;
  const TriggerId dspId = NewId();
  next = kHeader;
  dsp->R2L_AllocateOffsets(dspId, &next, 0);
  CMonoSoundProcess three(static_cast<size_t>(next));
  dsp->R2L_InitData(NewId(), &three, 0);
  ASSERT_TRUE(RunFrame(dsp, dspId, &three));
  EXPECT_EQ(ValueAt<float>(three, kHeader), 6.0f);
}

TEST_F(CodeComponentTest, DataLayoutRunsAsMachineCode) {
  CInstStreamCode* code = Code(154, "streamin x;\r\nstreamout a, b;\r\nfloat k = 3;\r\na = x + 2;\r\nb = k * 4;\r\n");
  ASSERT_FALSE(code->HasError());
  const TriggerId id = NewId();
  int32_t next = kHeader;
  code->R2L_AllocateOffsets(id, &next, 0);
  // Outputs first, then the unlinked input's (none), then the state.
  EXPECT_EQ(code->R2L_GetOffset(id, 0), 0);
  EXPECT_EQ(code->R2L_GetOffset(id, 1), kHeader);
  EXPECT_EQ(code->R2L_GetOffset(id, 2), kHeader + 16);
  EXPECT_EQ(code->R2L_GetOffset(id, 3), 0);
  EXPECT_EQ(code->GetCode()->FindVar("k")->GetAddress(), kHeader + 32);

  CMonoSoundProcess process(static_cast<size_t>(next));
  code->R2L_InitData(id, &process, 0);
  std::vector<uint8_t> program(4096);
  int32_t size = CopyStandardSnippetCode(0, program.data(), 1);
  for (int stage : {2, 1, 3}) code->R2L_Compile(id, stage, program.data(), &size, 0);
  size += CopyStandardSnippetCode(1, program.data() + size, 1);
  ExecutableMemory memory;
  ASSERT_TRUE(memory.Load(program.data(), static_cast<size_t>(size)));
  ASSERT_TRUE(CallGeneratedCode(memory.Code(), static_cast<uint32_t>(size), 0, process.GetData()));
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(FloatAt(process, kHeader + 4 * lane), 2.0f);  // the unlinked input reads zeros
    EXPECT_EQ(FloatAt(process, kHeader + 16 + 4 * lane), 12.0f);
  }
}

TEST_F(CodeComponentTest, StreamTypesFollowTheLinkedSource) {
  CInstStreamCode* code = Code(154, "monoin m;\r\nstreamin x;\r\nstreamout y;\r\nstreamdoubleout d;\r\ny = x;\r\n");
  code->R2L_SetInOutType(NewId(), CT_Poly, 1);
  EXPECT_EQ(Types(code, true), (std::vector<int>{CT_Mono, CT_Poly}));
  EXPECT_EQ(Types(code, false), (std::vector<int>{CT_String, CT_Poly, CT_PolyDouble}));
  // The type stays through a rebuild, and a repeated id changes nothing.
  SetText(code, "monoin m;\r\nstreamin x;\r\nstreamout y;\r\nstreamdoubleout d;\r\ny = x * 2;\r\n");
  EXPECT_EQ(Types(code, false), (std::vector<int>{CT_String, CT_Poly, CT_PolyDouble}));
  const TriggerId id = NewId();
  code->R2L_SetInOutType(id, CT_Mono, 1);
  code->R2L_SetInOutType(id, CT_Poly, 1);
  EXPECT_EQ(Types(code, false), (std::vector<int>{CT_String, CT_Mono, CT_MonoDouble}));
}

// A source that records the stream types its output is asked to take.
class TypeProbe : public Probe {
 public:
  using Probe::Probe;
  void R2L_SetInOutType(TriggerId, int type, int) override { types.push_back(type); }
  std::vector<int> types;
};

TEST_F(CodeComponentTest, RefreshRelinksEveryMonoInputAndFiresTheText) {
  CInstStreamCode* code = Code(154, "monoin a, b;\r\nstreamin s;\r\nstreamout y;\r\ny = a + b + s;\r\n");
  std::vector<TypeProbe*> sources;
  for (int i = 0; i < 3; ++i) {
    sources.push_back(Adopt(new TypeProbe(root)));
    Connect(sources.back()->AddOut(i < 2 ? CT_Mono : CT_Stream), code->GetInput(i));
  }
  Probe* text = Watch(code);
  for (TypeProbe* source : sources) source->types.clear();
  text->fired.clear();
  ASSERT_TRUE(code->GetTriggerOnRefresh());
  code->RefreshLinks();
  EXPECT_EQ(sources[0]->types, std::vector<int>{CT_Mono});
  EXPECT_EQ(sources[1]->types, std::vector<int>{CT_Mono});
  EXPECT_TRUE(sources[2]->types.empty());  // a stream input is not relinked
  EXPECT_EQ(text->FiredInputs(), std::vector<int>{StreamCodePins::Out::kText});
}

// --- Record ----------------------------------------------------------------------------------

// The instructions objdump reads in 64-bit code, in Intel syntax without blanks; empty when
// objdump is missing.
std::vector<std::string> Decode64(const std::vector<uint8_t>& code) {
  const std::string dir = twtest::MakeTempSubdir("code_component_objdump");
  twtest::WriteFileBytes(dir + "/code.bin", code);
  std::string listing;
  if (twtest::RunCommand({"objdump", "-D", "-b", "binary", "-m", "i386:x86-64", "-M", "intel", dir + "/code.bin"},
                         &listing) != 0)
    return {};
  // Lines "   0:\t48 8b c3 \tmov    rax,rbx".
  std::vector<std::string> instructions;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    const size_t text = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    if (text == std::string::npos) continue;
    std::string instruction;
    for (char ch : line.substr(text + 1))
      if (ch != ' ') instruction += ch;
    instructions.push_back(instruction);
  }
  return instructions;
}

bool HaveObjdump() {
  std::string out;
  return twtest::RunCommand({"objdump", "--version"}, &out) == 0;
}

struct SStoredRecord {
  uint8_t inputs = 0, outputs = 0;
  std::string text;
  int blocks = 0;
  CAsmMem block;
};

// Reads the fields of a current record by hand; the block through the block record reader.
void ParseRecord(const std::vector<uint8_t>& bytes, SStoredRecord& r) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  float w, h;
  CString text;
  int32_t flags;
  uint8_t blocks;
  ar >> w >> h >> r.inputs >> r.outputs >> text >> flags;
  for (int32_t k = 0; k < 2 * flags; ++k) ar >> w;
  ar >> blocks;
  r.text = text.GetString();
  r.blocks = blocks;
  if (blocks) LoadCodeBlock(ar, r.block, 161);
}

const char* const kSections = "streamin x; streamout y; x86_64; mov rax, rbx; x86_32; mov eax, ebx;";

TEST_F(CodeComponentTest, ExportSaveWritesX86_64CodeAndNoText) {
  if (!HaveObjdump()) GTEST_SKIP() << "objdump is not available";
  // Only the x86_64 section's instruction: the x86_32 section is left out.
  const std::vector<std::string> expected = {"movrax,rbx"};
  CInstStreamCode* code = Code(22, kSections);
  synth->SetExportedStream(true);
  const std::vector<uint8_t> exported = StateBytes(code);
  synth->SetExportedStream(false);
  SStoredRecord r;
  ParseRecord(exported, r);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.inputs, 1);
  EXPECT_EQ(r.outputs, 1);
  ASSERT_EQ(r.blocks, 1);
  EXPECT_EQ(r.block.GetArchitecture(), CAsmMem::ARCH_X86_64);
  EXPECT_EQ(Decode64(r.block.StageBuffer(1)), expected);

  // The ordinary save keeps the text beside the component's own block, also x86_64.
  SStoredRecord plain;
  ParseRecord(StateBytes(code), plain);
  EXPECT_EQ(plain.text, kSections);
  EXPECT_EQ(Decode64(plain.block.StageBuffer(1)), expected);
}

TEST_F(CodeComponentTest, StoredCodeRunsOnlyFromTheOwnPayload) {
  CInstStreamCode* original = Code(22, kSections);
  original->SetSize(Gdiplus::SizeF(30, 24));
  synth->SetExportedStream(true);
  const std::vector<uint8_t> exported = StateBytes(original);
  synth->SetExportedStream(false);
  const std::vector<uint8_t> plain = StateBytes(original);

  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    bool exportedStream;    // the engine's exported-stream mode while loading
    bool pluginRunTime;     // the process runs as the plug-in, which loads only its own payload
    bool kept;              // the stored block became the component's
    const char* text;       // code text after the load
    bool runs;              // the component's block holds the stored (or the same compiled) code
  };
  const Case cases[] = {
      {"exported, exported-stream load", &exported, true, false, true, "", true},
      {"exported, plug-in load", &exported, false, true, true, "", true},
      // Outside the payload the stored code does not run; with no text to compile, its
      // declarations alone give the connectors.
      {"exported, elsewhere", &exported, false, false, false, "", false},
      {"plain, elsewhere", &plain, false, false, false, kSections, true},
      {"plain, plug-in load", &plain, false, true, true, kSections, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInstStreamCode* code = Code(22, nullptr);
    synth->SetExportedStream(c.exportedStream);
    if (c.pluginRunTime) SetRunMode(ERunMode::Vst2Plugin);
    EXPECT_EQ(LoadStateBytes(code, *c.bytes), 0u);
    SetRunMode(ERunMode::Editor);
    synth->SetExportedStream(false);
    EXPECT_EQ(code->GetState().text, c.text);
    EXPECT_EQ(code->GetTriggerOnRefresh(), !c.kept && c.runs);
    EXPECT_FALSE(code->HasError());
    EXPECT_EQ(code->GetWidth(), 26.0f);
    EXPECT_EQ(code->GetHeight(), 22.0f);
    ASSERT_NE(code->GetCode(), nullptr);
    EXPECT_EQ(code->GetCode()->GetArchitecture(), CAsmMem::ARCH_X86_64);
    EXPECT_EQ(code->GetCode()->StageBuffer(1), c.runs ? original->GetCode()->StageBuffer(1) : std::vector<uint8_t>{});
    // The stored counts make the connectors, and the declarations name and type them.
    EXPECT_EQ(code->GetInputCount(), 1);
    EXPECT_EQ(code->GetOutputCount(), 2);
    EXPECT_EQ(Names(code, true), std::vector<std::string>{"x"});
    EXPECT_EQ(Types(code, false), (std::vector<int>{CT_String, CT_Stream}));
  }
  // A plain record loads back and saves again to the same bytes.
  ExpectRoundTrip(original, 22);
}

// A plug-in's schematic opened elsewhere holds machine code and no text: every save writes that
// code back, until a text of the user's own replaces it.
TEST_F(CodeComponentTest, StoredCodeWithoutTextIsWrittenBackByEverySave) {
  CInstStreamCode* original = Code(154, "streamin x; streamout y; float gain = 0.5; y = x * gain;");
  synth->SetExportedStream(true);
  const std::vector<uint8_t> exported = StateBytes(original);
  synth->SetExportedStream(false);

  CInstStreamCode* code = Code(154, nullptr);
  EXPECT_EQ(LoadStateBytes(code, exported), 0u);
  EXPECT_EQ(StateBytes(code), exported) << "the plain save";
  synth->SetExportedStream(true);
  EXPECT_EQ(StateBytes(code), exported) << "the export save";
  synth->SetExportedStream(false);
  EXPECT_EQ(Names(code, false), (std::vector<std::string>{"", "y"}));

  // The user's text replaces the held code; back to no text, the held code is what it holds again.
  SetText(code, "streamout y; y = 0.25;");
  SStoredRecord edited;
  ParseRecord(StateBytes(code), edited);
  EXPECT_EQ(edited.text, "streamout y; y = 0.25;");
  EXPECT_EQ(code->GetInputCount(), 0);
  SetText(code, "");
  EXPECT_EQ(StateBytes(code), exported);
}

TEST_F(CodeComponentTest, StoredX86_32CodeWithoutTextMarksTheError) {
  twtest::DebugCapture debug;
  CInstStreamCode* code = Code(154, nullptr);
  synth->SetExportedStream(true);
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(twtest::FixturePath("dsp/v161_x86_32_notext.rec"));
  EXPECT_EQ(LoadStateBytes(code, bytes), 0u);
  synth->SetExportedStream(false);
  EXPECT_TRUE(code->HasError());
  ASSERT_NE(code->GetCode(), nullptr);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(code->GetCode()->GetStageSize(s), 0);
  EXPECT_NE(debug.Text().find("stored x86_32 code cannot run in a 64-bit process"), std::string::npos);
}

TEST_F(CodeComponentTest, MoreThan255ConnectorsAreNotSaved) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += "streamin i" + std::to_string(i) + ";\r\n";
  CInstStreamCode* code = Code(154, text.c_str());
  ASSERT_EQ(code->GetInputCount(), 256);
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  ar.SetFileVersion(161);
  EXPECT_THROW(code->SaveState(ar), CTextException);
  ar.Close();
  EXPECT_TRUE(file.Bytes().empty());

  // 255 still save and load back.
  text.clear();
  for (int i = 0; i < 255; ++i) text += "streamout o" + std::to_string(i) + ";\r\n";
  CInstStreamCode* wide = Code(154, text.c_str());
  ASSERT_EQ(wide->GetOutputCount(), 256);
  ExpectRoundTrip(wide, 154);
}

}  // namespace
