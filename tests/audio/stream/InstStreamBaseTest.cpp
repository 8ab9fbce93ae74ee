// The stream component base: code per class, data layout, stage code, start data and the passes
// that run once per id, checked by running the compiled chain of two small components.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "asm/code/AsmMem.h"
#include "asm/run/CodeRunner.h"
#include "asm/run/SnippetCache.h"
#include "audio/stream/InstStreamBase.h"
#include "catalogue/ConnectorDataType.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/modules/InstCustom.h"
#include "platform/base/ExecutableMemory.h"
#include "tests/engine/kit/EngineTestKit.h"

namespace basetest {

// Calls the component base's passes directly, without an output stage. R2L_AllocateOffsets hands
// out room from kHeader upwards, the offset it leaves in next becomes the size of the
// CMonoSoundProcess, R2L_InitData writes the start values into it, and Net::Program and Net::Run
// compile and execute the chain on that data. Allocation and compiling do their work once per id,
// so a test passes a new id when it wants the work done again and an old one to check that nothing
// happens.
constexpr int32_t kHeader = 12608;

// A stream component built from the text the test hands it, with Mono connectors.
class CTestStream : public CInstStreamBase {
 public:
  CTestStream(CInstCustom* parent, const char* className, const char* text, int inputs, int outputs,
              int type = CT_Mono)
      : CInstStreamBase(0, parent->GetSynth(), parent, 0, 0) {
    for (int k = 0; k < outputs; ++k) {
      Outputs().push_back(new CConnectorOut(this, k, 4, static_cast<int16_t>(2 * k + 3)));
      Outputs().back()->SetDataType(type);
    }
    for (int k = 0; k < inputs; ++k) {
      Inputs().push_back(new CConnectorIn(this, k, 0, static_cast<int16_t>(2 * k + 3)));
      Inputs().back()->SetDataType(type);
    }
    // Recorded before SetCode, so it tells whether an earlier component of the same class name had
    // already left its code in the cache.
    cachedAtStart = UseCachedCode(className);
    if (!cachedAtStart) SetCode(className, text);
    // Ties K in this component's copy of the code to its own field; it comes last because the code
    // has to be there first.
    BindField("K", &field);
  }
  using CInstStreamBase::ClearCodeError;
  using CInstStreamBase::SetCodeError;

  bool cachedAtStart = false;
  int32_t field = 0;
};

// A module with an engine, and the stage's main program built by hand: prologue, stage buffers
// 2, 1, 3 of the chain ending at the given component, epilogue.
struct Net {
  CFakeSynth synth;
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
  ~Net() { delete root; }

  CTestStream* Stream(const char* className, const char* text, int inputs, int outputs, int type = CT_Mono) {
    return Add(root, new CTestStream(root, className, text, inputs, outputs, type));
  }

  // Returns a runnable program cut to its exact length. R2L_Compile appends at size and moves it
  // on, so the chain's code lands between the two snippets. One id serves the three stages,
  // because a repeat is recognised per stage; calling again with that id gives prologue and
  // epilogue alone.
  std::vector<uint8_t> Program(CInst* end, TriggerId id) {
    std::vector<uint8_t> code(4096, 0);
    int32_t size = CopyStandardSnippetCode(0, code.data(), 1);
    for (int stage : {2, 1, 3}) end->R2L_Compile(id, stage, code.data(), &size, 0);
    size += CopyStandardSnippetCode(1, code.data() + size, 1);
    code.resize(size);
    return code;
  }

  // Executes the program once. The frame number arrives in ecx, and the data block is what the
  // code's offsets count from. The executable copy lives only for the call. False means that
  // loading failed or that the call itself reported false.
  static bool Run(const std::vector<uint8_t>& code, CMonoSoundProcess* process, int frame = 0) {
    ExecutableMemory memory;
    if (!memory.Load(code.data(), code.size())) return false;
    return CallGeneratedCode(memory.Code(), static_cast<uint32_t>(code.size()), frame, process->GetData());
  }
};

float Lane0(CMonoSoundProcess* process, int32_t offset) {
  float value;
  std::memcpy(&value, process->GetData() + offset, sizeof value);
  return value;
}

const char* const kLevel = "streamout out0; float level = 3; movaps xmm0, level; movaps out0, xmm0;";
const char* const kGain = "streamin in0; streamout out0; float gain = 2; movaps xmm0, in0; mulps xmm0, gain; movaps out0, xmm0;";

TEST(StreamBase, ChainLaysOutCompilesInitialisesAndRuns) {
  Net n;
  CTestStream* level = n.Stream("TestLevel", kLevel, 0, 1);
  CTestStream* gain = n.Stream("TestGain", kGain, 1, 1);
  ASSERT_NE(level->GetCode(), nullptr);
  ASSERT_NE(gain->GetCode(), nullptr);
  Connect(n.root, level, 0, gain, 0);

  int32_t next = kHeader;
  gain->R2L_AllocateOffsets(7, &next, 0);
  gain->R2L_AllocateOffsets(7, &next, 0);  // once per id
  // The end's output, then its source's output and state, then the end's own state.
  EXPECT_EQ(gain->GetOutputOffsets(), std::vector<int32_t>{kHeader});
  // Sixteen bytes each, handed out in walking order: 12608 for gain's output, 12624 for level's
  // output, 12640 for the variable level, 12656 for the variable gain. in0 takes no room of its
  // own, so next ends at 12672.
  EXPECT_EQ(level->GetOutputOffsets(), std::vector<int32_t>{kHeader + 16});
  EXPECT_EQ(level->GetCode()->FindVar("level")->GetAddress(), kHeader + 32);
  EXPECT_EQ(gain->GetCode()->FindVar("gain")->GetAddress(), kHeader + 48);
  EXPECT_EQ(gain->GetCode()->FindVar("in0")->GetAddress(), kHeader + 16);  // bound to the source's output
  EXPECT_EQ(next, kHeader + 64);
  EXPECT_EQ(gain->R2L_GetOffset(7, 0), kHeader);
  EXPECT_EQ(gain->R2L_GetOffset(7, 1), 0);

  CMonoSoundProcess process(next);
  gain->R2L_InitData(7, &process, 0);
  EXPECT_EQ(Lane0(&process, kHeader + 32), 3.0f);
  EXPECT_EQ(Lane0(&process, kHeader + 48), 2.0f);
  EXPECT_EQ(gain->GetSoundProcess(), &process);
  EXPECT_EQ(level->GetSoundProcess(), &process);
  EXPECT_EQ(process.GetCodeBlocks().size(), 2u);

  // Id 7 has already served for allocation and start data; a repeat is noticed separately in each
  // pass, so it still yields code here.
  const std::vector<uint8_t> program = n.Program(gain, 7);
  // A repeated id adds no code: only the prologue and epilogue remain.
  uint8_t frame[16];
  const int32_t bare = CopyStandardSnippetCode(0, frame, 1) + CopyStandardSnippetCode(1, frame, 1);
  EXPECT_EQ(static_cast<int32_t>(n.Program(gain, 7).size()), bare);
  EXPECT_GT(static_cast<int32_t>(program.size()), bare);
  ASSERT_TRUE(Net::Run(program, &process));
  for (int lane = 0; lane < 4; ++lane) {
    float value;
    std::memcpy(&value, process.GetData() + kHeader + 4 * lane, sizeof value);
    EXPECT_EQ(value, 6.0f) << "lane " << lane;
  }
}

TEST(StreamBase, RepeatedCompileIdAddsNoCodeAndNewIdAddsItAgain) {
  Net n;
  CTestStream* level = n.Stream("TestLevel", kLevel, 0, 1);
  std::vector<uint8_t> code(256);
  int32_t size = 0;
  level->R2L_Compile(3, 1, code.data(), &size, 0);
  const int32_t one = size;
  EXPECT_GT(one, 0);
  level->R2L_Compile(3, 1, code.data(), &size, 0);
  EXPECT_EQ(size, one);
  level->R2L_Compile(3, 0, code.data(), &size, 0);  // stage 0 is empty in this text
  EXPECT_EQ(size, one);
  level->R2L_Compile(4, 1, code.data(), &size, 0);
  EXPECT_EQ(size, 2 * one);
  level->R2L_Compile(5, 9, code.data(), &size, 0);  // no such stage
  EXPECT_EQ(size, 2 * one);
}

TEST(StreamBase, ClassCodeIsAssembledOnceAndFieldsBoundPerInstance) {
  Net n;
  // K becomes the address of the component's field, and the store puts ecx, the frame number,
  // there. The text has no start values, which is why no R2L_InitData call follows.
  const char* text = "__const K; streamout out0; x86_64; mov rax, K; mov [rax], ecx;";
  CTestStream* a = n.Stream("TestFieldWriter", text, 0, 1);
  // b gets working code only if the cache is used and its own text is not looked at.
  CTestStream* b = n.Stream("TestFieldWriter", "this text is never assembled", 0, 1);
  EXPECT_FALSE(a->cachedAtStart);
  EXPECT_TRUE(b->cachedAtStart);
  ASSERT_NE(b->GetCode(), nullptr);
  EXPECT_NE(a->GetCode(), b->GetCode());
  EXPECT_NE(a->GetCode(), FindCachedCode("TestFieldWriter", false));  // each keeps its own copy
  int32_t next = kHeader;
  a->R2L_AllocateOffsets(1, &next, 0);
  b->R2L_AllocateOffsets(1, &next, 0);
  CMonoSoundProcess process(next);
  ASSERT_TRUE(Net::Run(n.Program(a, 2), &process, 41));
  // Both components take id 2: a repeat is tracked per component, so b is still compiled.
  ASSERT_TRUE(Net::Run(n.Program(b, 2), &process, 42));
  EXPECT_EQ(a->field, 41);
  EXPECT_EQ(b->field, 42);
}

TEST(StreamBase, WithoutEngineThereIsNoCode) {
  CInstCustom root(1, nullptr, nullptr, 0, 0);
  CTestStream* s = Add(&root, new CTestStream(&root, "TestLevel", kLevel, 0, 1));
  // Without an engine the constructor leaves the code null, and allocation has to cope: 12608 + 16
  // = 12624 covers the output alone.
  EXPECT_EQ(s->GetCode(), nullptr);
  int32_t next = kHeader;
  s->R2L_AllocateOffsets(1, &next, 0);  // outputs still get their room
  EXPECT_EQ(next, kHeader + 16);
  EXPECT_EQ(s->GetOutputOffsets(), std::vector<int32_t>{kHeader});
}

TEST(StreamBase, ValueSizesAndVariableNames) {
  struct Row {
    int type;
    int size;
  };
  // A value has four lanes: 4 bytes each make 16, doubles make 32. The plain float and int types
  // are not streams and have size 0.
  for (Row row : {Row{CT_Mono, 16}, Row{CT_Poly, 16}, Row{CT_MonoBoolean, 16}, Row{CT_StreamDouble, 32},
                  Row{CT_Mono4Double, 32}, Row{CT_Float, 0}, Row{CT_Int, 0}})
    EXPECT_EQ(CInstStreamBase::GetStreamValueSize(row.type), row.size) << row.type;
  Net n;
  CTestStream* s = n.Stream("TestLevel", kLevel, 0, 1);
  EXPECT_TRUE(s->IsInputVarName("in3"));
  EXPECT_TRUE(s->IsInputVarName("index"));  // the prefix alone decides
  EXPECT_TRUE(s->IsOutputVarName("outer"));
  EXPECT_FALSE(s->IsOutputVarName("ou"));
  EXPECT_FALSE(s->IsInputVarName("i"));
}

TEST(StreamBase, OffsetChangeRebindsTheInput) {
  Net n;
  CTestStream* level = n.Stream("TestLevel", kLevel, 0, 1);
  CTestStream* gain = n.Stream("TestGain", kGain, 1, 1);
  Connect(n.root, level, 0, gain, 0);
  int32_t next = kHeader;
  gain->R2L_AllocateOffsets(1, &next, 0);
  next = 20000;
  level->R2L_AllocateOffsets(2, &next, 0);  // the source moved
  // in0 was bound to 12624, level's output from the first pass. Given level as the sender, gain
  // takes the place where that output is now and binds in0 to 20000.
  gain->L2R_OffsetChange(3, level, 0);
  EXPECT_EQ(gain->GetCode()->FindVar("in0")->GetAddress(), 20000);
}

TEST(StreamBase, StreamIsActiveFollowsTheLinksOncePerId) {
  Net n;
  CTestStream* level = n.Stream("TestLevel", kLevel, 0, 1);
  EXPECT_FALSE(level->L2R_StreamIsActive(1, 0));
  // An end that answers true: a stream component with an input whose own answer we force.
  struct CActiveEnd : CTestInst {
    using CTestInst::CTestInst;
    bool L2R_StreamIsActive(TriggerId, int) override { return true; }
  };
  auto* end = Add(n.root, new CActiveEnd(n.root));
  end->AddIn(CT_Mono);
  Connect(n.root, level, 0, end, 0);
  EXPECT_FALSE(level->L2R_StreamIsActive(1, 0));  // the answer is cached for the id
  // Only a new id makes level ask its links again, and now one leads to an active end.
  EXPECT_TRUE(level->L2R_StreamIsActive(2, 0));
}

TEST(StreamBase, CodeErrorMarksTheParentOnceAndClearsIt) {
  Net n;
  CInstCustom* module = Add(n.root, new CInstCustom(1, n.synth.AsSynth(), n.root, 0, 0));
  CTestStream* s = Add(module, new CTestStream(module, "TestLevel", kLevel, 0, 1));
  EXPECT_FALSE(s->HasError());
  s->SetCodeError();
  EXPECT_TRUE(s->HasError());
  EXPECT_TRUE(module->HasError());
  s->ClearCodeError();
  EXPECT_FALSE(s->HasError());
  EXPECT_FALSE(module->HasError());
}

TEST(StreamBase, RemovingTheComponentDetachesItsCodeFromTheProcess) {
  Net n;
  CTestStream* level = n.Stream("TestLevel", kLevel, 0, 1);
  int32_t next = kHeader;
  level->R2L_AllocateOffsets(1, &next, 0);
  CMonoSoundProcess process(next);
  level->R2L_InitData(1, &process, 0);
  ASSERT_EQ(process.GetCodeBlocks().size(), 1u);
  // Both directions of the tie have to go: the process's list of code blocks and the code's list
  // of processes. The component itself lives on in root, so its code can still be asked.
  level->OnRemove();
  EXPECT_TRUE(process.GetCodeBlocks().empty());
  EXPECT_TRUE(level->GetCode()->MonoUsers().empty());
}

}  // namespace basetest
