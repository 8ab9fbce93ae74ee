// The modulation matrix on the value rig: routing pairs, pins with spares, stream types only, the
// mixing code it writes as machine code (read back with GNU objdump), and the record.
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "values/routing/InstModMatrix.h"

namespace mod_matrix_test {

namespace In = ModMatrixPins::In;
constexpr int kType = 541;

class ModMatrixTest : public ValuesTest {
 public:
  // A matrix with its routing text on a source, the given number of stream sources and
  // destinations linked (the spares stay free), typed Stream.
  CInstModMatrix* MakeMatrix(const char* routing, int sources, int destinations) {
    auto* m = Make<CInstModMatrix>(kType);
    routingSource = FeedString(m, In::kRouting, routing);
    for (int k = 0; k < sources; ++k) Feed(m, In::kFirstSource + k, CT_Stream);
    sink = Adopt(new Probe(root));
    for (int k = 0; k < destinations; ++k) Connect(m->GetOutputAt(static_cast<int16_t>(k)), sink->AddIn(CT_Stream));
    return m;
  }
  void SetRouting(CInstModMatrix* m, const char* routing) {
    routingSource->text = routing;
    Fire(m, In::kRouting);
  }

  Probe* routingSource = nullptr;
  Probe* sink = nullptr;
};

TEST_F(ModMatrixTest, PinsGrowWithLinksAndTakeTheStreamType) {
  auto* m = MakeMatrix("", 2, 2);
  EXPECT_EQ(m->SourceCount(), 2);
  EXPECT_EQ(m->DestinationCount(), 2);
  EXPECT_EQ(m->GetMatrixType(), CT_Stream);
  EXPECT_EQ(m->GetInputs().back()->GetDataType(), CT_Template);
  EXPECT_EQ(m->GetOutputs().back()->GetDataType(), CT_Template);
  EXPECT_EQ(m->GetOutputs()[1]->GetDataType(), CT_Stream);
  // Double streams are not offered: the editor's link check refuses them.
  const ConnectorTypeList allowed = m->GetAllowedInputTypes(1);
  EXPECT_EQ(std::count(allowed.begin(), allowed.end(), CT_StreamDouble), 0);
  EXPECT_NE(std::count(allowed.begin(), allowed.end(), CT_Mono), 0);
  // A request to turn a float-stream matrix into a boolean one is ignored; float to float holds.
  m->R2L_SetInOutType(NewId(), CT_MonoBoolean, 0);
  EXPECT_EQ(m->GetMatrixType(), CT_Stream);
  m->R2L_SetInOutType(NewId(), CT_Mono, 0);
  EXPECT_EQ(m->GetMatrixType(), CT_Mono);
}

TEST_F(ModMatrixTest, RoutingTextGivesPairs) {
  const struct {
    const char* text;
    std::vector<std::vector<int>> byDestination;
  } rows[] = {
      {"0,0,1,0,1,1", {{0, 1}, {1}}},
      {"0,0,0,0", {{0, 0}, {}}},
      {"1,1\r\n0,1", {{}, {1, 0}}},
      {"0,0,1", {{0}, {}}},              // an odd last number is ignored
      {"2,0,0,2,-1,0,0,-1", {{}, {}}},   // missing sources and destinations, negatives
      {"x,0, 1 ,y", {{0, 1}, {}}},       // a piece that is not a number reads as 0
      {"99999999999,0", {{}, {}}},
      {"", {{}, {}}},
  };
  auto* m = MakeMatrix("", 2, 2);
  for (const auto& row : rows) {
    SetRouting(m, row.text);
    EXPECT_EQ(m->RoutesByDestination(), row.byDestination) << row.text;
  }
}

// The code of one compile stage, as bytes.
std::vector<uint8_t> CompileStage(CInstModMatrix* m, TriggerId pass, int stage) {
  int32_t size = 0;
  m->R2L_Compile(pass, stage, nullptr, &size, 0);
  std::vector<uint8_t> code(static_cast<size_t>(size));
  int32_t written = 0;
  m->R2L_Compile(pass + 1000000, stage, code.data(), &written, 0);
  EXPECT_EQ(written, size);
  return code;
}

TEST_F(ModMatrixTest, MixingCodeDisassemblesToMovapsAndAddps) {
  auto* m = MakeMatrix("0,0,1,0,1,1", 2, 3);  // destination 2 has no route
  int32_t next = 128;
  m->R2L_AllocateOffsets(NewId(), &next, 0);
  const int32_t d0 = m->R2L_GetOffset(0, 0), d1 = m->R2L_GetOffset(0, 1), d2 = m->R2L_GetOffset(0, 2);
  EXPECT_EQ(d0, 128);
  EXPECT_EQ(d1, 144);
  const int32_t s0 = m->GetInputs()[1]->GetOffset(0), s1 = m->GetInputs()[2]->GetOffset(0);
  const std::vector<uint8_t> code = CompileStage(m, NewId(), 1);
  const std::string dir = twtest::MakeTempSubdir("mod_matrix");
  twtest::WriteFileBytes(dir + "/code.bin", code);
  std::string listing;
  ASSERT_EQ(twtest::RunCommand({"objdump", "-D", "-b", "binary", "-m", "i386:x86-64", "-M", "intel", dir + "/code.bin"},
                               &listing),
            0);
  std::vector<std::string> lines;
  for (size_t at = listing.find(":\t"); at != std::string::npos; at = listing.find(":\t", at + 1)) {
    const size_t end = listing.find('\n', at);
    const std::string line = listing.substr(at, end - at);
    const size_t tab = line.rfind('\t');
    lines.push_back(line.substr(tab + 1));
  }
  const auto hex = [](int32_t v) { return FormatCLocale("0x%x", static_cast<unsigned>(v)); };
  const std::vector<std::string> expected = {
      "movaps xmm0,XMMWORD PTR [rbp+" + hex(s0) + "]",
      "addps  xmm0,XMMWORD PTR [rbp+" + hex(s1) + "]",
      "movaps XMMWORD PTR [rbp+" + hex(d0) + "],xmm0",
      "movaps xmm0,XMMWORD PTR [rbp+" + hex(s1) + "]",
      "movaps XMMWORD PTR [rbp+" + hex(d1) + "],xmm0",
      "xorps  xmm0,xmm0",
      "movaps XMMWORD PTR [rbp+" + hex(d2) + "],xmm0",
  };
  EXPECT_EQ(lines, expected) << listing;
  // The unrouted destination is cleared in stage 1 only.
  EXPECT_EQ(CompileStage(m, NewId(), 2).size(), code.size() - 10);
}

// A destination that records the stream notices reaching it.
class NoticeSink : public Probe {
 public:
  using Probe::Probe;
  void L2R_OffsetChange(TriggerId, CInst*, int i) override { notices.push_back("offset " + std::to_string(i)); }
  void L2R_ReLink(TriggerId, int i) override { notices.push_back("relink " + std::to_string(i)); }
  std::vector<std::string> notices;
};

TEST_F(ModMatrixTest, NewRoutingRelinksOnlyWhenTheTextChanged) {
  auto* m = MakeMatrix("0,0", 1, 0);
  auto* notices = Adopt(new NoticeSink(root));
  Connect(m->GetOutputAt(0), notices->AddIn(CT_Stream));
  Connect(m->GetOutputAt(1), notices->AddIn(CT_Stream));
  int32_t next = 0;
  m->R2L_AllocateOffsets(NewId(), &next, 0);
  SetRouting(m, "0,0");  // the same text: nothing is sent
  EXPECT_TRUE(notices->notices.empty());
  SetRouting(m, "0,1");
  EXPECT_EQ(m->RoutesByDestination(), (std::vector<std::vector<int>>{{}, {0}}));
  EXPECT_EQ(notices->notices,
            (std::vector<std::string>{"offset 0", "relink 0", "offset 1", "relink 1"}));  // the spare has no link
}

TEST_F(ModMatrixTest, RecordRestoresPinsTypeAndRoutes) {
  auto* m = MakeMatrix("0,1,1,0", 2, 2);
  const std::vector<uint8_t> bytes = StateBytes(m);
  std::vector<uint8_t> expected = I32Bytes({CT_Stream, 2, 2});
  expected.push_back(7);
  for (char c : std::string("0,1,1,0")) expected.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(bytes, expected);
  auto* loaded = Make<CInstModMatrix>(kType);
  EXPECT_EQ(LoadStateBytes(loaded, bytes), 0u);
  EXPECT_EQ(loaded->GetInputCount(), 4);
  EXPECT_EQ(loaded->GetOutputCount(), 3);
  EXPECT_EQ(loaded->GetInputs().back()->GetDataType(), CT_Template);
  EXPECT_EQ(loaded->GetOutputs().back()->GetDataType(), CT_Template);
  EXPECT_EQ(loaded->GetOutputs()[1]->GetPinY(), 5);
  EXPECT_EQ(loaded->RoutesByDestination(), (std::vector<std::vector<int>>{{1}, {0}}));
  ExpectRoundTrip(loaded, kType);
  ExpectDamagedRecordsFail(kType, bytes, {});
  EXPECT_TRUE(LoadFails(kType, I32Bytes({CT_Stream, 600, 1, 0}), 161));
  EXPECT_TRUE(LoadFails(kType, I32Bytes({CT_Stream, 1, 0x7FFFFFFF, 0}), 161));
}

}  // namespace mod_matrix_test
