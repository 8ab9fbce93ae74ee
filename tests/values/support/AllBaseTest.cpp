// The any-type base: choosing a signature row, adapting types to links and to the user's choices,
// the base record at every file version, and the value holder.
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Pen.h"
#include "tests/values/ValuesTestKit.h"
#include "values/support/AllValueHolder.h"
#include "values/any/InstAllArithmetic.h"

namespace {

constexpr int T = CT_Template, F = CT_Float, I = CT_Int, S = CT_String, FA = CT_FloatArray, IA = CT_IntArray;

// A member with a small table of its own (on the Add symbol: two inputs, one output) that records
// what the base tells it.
class Recorder : public CInstAllBase {
 public:
  explicit Recorder(CInstCustom* parent) : CInstAllBase(1042, parent->GetSynth(), parent, 0, 0) {}
  const AllTypeSignatureTable& GetTypeSignatures() override { return rows; }
  bool CanChangeInputType(int) override { return true; }
  bool CanChangeOutputType(int) override { return outputFixable; }
  void OnTypesChanged(TriggerId id) override { changes.push_back(id); }
  AllTypeSignatureTable rows = {{T, T, T}, {F, F, F}, {F, IA, FA}, {I, I, I}, {FA, FA, FA}};
  bool outputFixable = false;
  std::vector<TriggerId> changes;
};

std::vector<int> Types(CInst* inst) {
  std::vector<int> types;
  for (CConnectorIn* in : inst->GetInputs()) types.push_back(in->GetDataType());
  for (CConnectorOut* out : inst->GetOutputs()) types.push_back(out->GetDataType());
  return types;
}

TEST_F(ValuesTest, ChooseSignatureWeighsPositionsAndKeepsTheFirstBestRow) {
  struct Case {
    std::vector<int> desired;
    int changed;
    std::vector<int32_t> fixed;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{T, T, T}, -1, {}, {T, T, T}},       // nothing linked: the first row
      {{F, T, T}, -1, {}, {F, F, F}},       // ties at 3: the earlier row wins
      {{F, IA, T}, -1, {1}, {F, IA, FA}},   // the fixed input weighs 10
      {{I, IA, T}, 1, {}, {F, IA, FA}},     // the changed position weighs 50
      {{S, S, S}, -1, {}, {T, T, T}},       // no row matches: the first row even at 0
      {{F}, -1, {}, {F, F, F}},             // positions beyond the desired types weigh 0
  };
  for (const Case& c : cases) {
    auto* r = Adopt(new Recorder(root));
    for (int32_t i : c.fixed) r->SetInputDataType(i, c.desired[static_cast<size_t>(i)]);
    r->ChooseSignature(c.desired, c.changed);
    EXPECT_EQ(Types(r), c.expected) << ::testing::PrintToString(c.desired);
  }
  // An empty table chooses no row: every connector shows Template.
  auto* empty = Adopt(new Recorder(root));
  empty->rows.clear();
  empty->GetInputs()[0]->SetDataType(F);
  EXPECT_TRUE(empty->ChooseSignature({F, F, F}, -1));
  EXPECT_EQ(Types(empty), (std::vector<int>{T, T, T}));
  // A fixed input that the chosen row overrides leaves the fixed list.
  auto* forced = Adopt(new Recorder(root));
  forced->SetInputDataType(0, I);
  EXPECT_EQ(forced->GetFixedInputs(), (std::vector<int32_t>{0}));
  forced->ChooseSignature({F, F, F}, 2);
  EXPECT_EQ(Types(forced), (std::vector<int>{F, F, F}));
  EXPECT_TRUE(forced->GetFixedInputs().empty());
}

TEST_F(ValuesTest, AllowedTypesPutTemplateFirstThenAscendingIds) {
  auto* r = Adopt(new Recorder(root));
  EXPECT_EQ(r->GetAllowedInputTypes(0), (std::vector<int>{T, F, I, FA}));
  EXPECT_EQ(r->GetAllowedInputTypes(1), (std::vector<int>{T, F, I, FA, IA}));
  EXPECT_EQ(r->GetAllowedOutputTypes(0), (std::vector<int>{T, F, I, FA}));
}

TEST_F(ValuesTest, LinkEditsAdaptTypesWithoutFiringTheOutput) {
  auto* r = Adopt(new Recorder(root));
  Probe* sink = Watch(r);
  EXPECT_EQ(Types(r), (std::vector<int>{T, T, T}));
  FeedFloat(r, 0, 1.0f);
  EXPECT_EQ(Types(r), (std::vector<int>{F, F, F}));
  ASSERT_EQ(r->changes.size(), 1u);
  // Removing the last link: back to Template, told again with a new id, the output silent.
  Unlink(lastLink);
  EXPECT_EQ(Types(r), (std::vector<int>{T, T, T}));
  ASSERT_EQ(r->changes.size(), 2u);
  EXPECT_GT(r->changes[1], r->changes[0]);
  // A linked type that the input does not allow counts as Template; the best row for the rest wins.
  Feed(r, 0, S);
  FeedInt(r, 1, 2);
  EXPECT_EQ(Types(r), (std::vector<int>{I, I, I}));
  EXPECT_TRUE(sink->fired.empty());
}

TEST_F(ValuesTest, UserChoicesFixConnectorsAndFireTheOutput) {
  auto* r = Adopt(new Recorder(root));
  Probe* sink = Watch(r);
  r->SetInputDataType(1, IA);
  EXPECT_EQ(Types(r), (std::vector<int>{F, IA, FA}));
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(r->changes.back(), sink->fired[0].second);  // told, then fired with the same id
  FeedFloat(r, 0, 1.0f);
  EXPECT_EQ(Types(r), (std::vector<int>{F, IA, FA}));  // (F, IA, FA) scores 3 + 10
  // Back to Template: the input is released and follows its (missing) link again.
  r->SetInputDataType(1, T);
  EXPECT_TRUE(r->GetFixedInputs().empty());
  EXPECT_EQ(Types(r), (std::vector<int>{F, F, F}));
  EXPECT_EQ(sink->fired.size(), 2u);
  // Refused: a type the input does not allow, an index out of range, an output the class keeps.
  r->SetInputDataType(0, S);
  r->SetInputDataType(5, F);
  r->SetOutputDataType(0, I);
  EXPECT_EQ(Types(r), (std::vector<int>{F, F, F}));
  EXPECT_EQ(sink->fired.size(), 2u);
}

TEST_F(ValuesTest, TypesTravelAlongChainsOfAnyTypePrimitives) {
  auto* first = Make(1042);
  auto* second = Make(1042);
  second->SetInputDataType(0, I);
  EXPECT_EQ(Types(second), (std::vector<int>{I, I, I}));
  Connect(first, 0, second, 0);
  EXPECT_EQ(Types(first), (std::vector<int>{I, I, I}));
}

TEST_F(ValuesTest, BaseRecordReadsEveryFileVersion) {
  // Current layout: counts and types of inputs and outputs, then the fixed lists.
  auto* r = Adopt(new Recorder(root));
  r->SetInputDataType(1, IA);
  const std::vector<uint8_t> current = I32Bytes({2, F, IA, 1, FA, 1, 1, 0});
  EXPECT_EQ(StateBytes(r), current);

  struct Case {
    int version;
    std::vector<uint8_t> bytes;
    std::vector<int> types;
    std::vector<int32_t> fixed;
  };
  std::vector<uint8_t> flagged{1};
  PutI32(flagged, F);
  std::vector<uint8_t> unflagged{0};
  PutI32(unflagged, I);
  const Case cases[] = {
      {161, current, {F, IA, FA}, {1}},
      {148, I32Bytes({3, S, I, I, 1, I, 3, 9, 1, 1, 0}), {I, I, I}, {1, 1}},  // S and pin 9 skipped
      {140, flagged, {F, F, F}, {0, 1}},
      {147, unflagged, {I, I, I}, {}},
      {127, {}, {T, T, T}, {}},
  };
  for (const Case& c : cases) {
    auto* loaded = Adopt(new Recorder(root));
    EXPECT_EQ(LoadStateBytes(loaded, c.bytes, c.version), 0u) << c.version;
    EXPECT_EQ(Types(loaded), c.types) << c.version;
    EXPECT_EQ(loaded->GetFixedInputs(), c.fixed) << c.version;
  }
}

TEST_F(ValuesTest, DamagedBaseRecordsFailCleanly) {
  const std::vector<uint8_t> good = I32Bytes({2, F, IA, 1, FA, 1, 1, 0});
  ExpectDamagedRecordsFail(1042, good, {0, 12, 20, 28});
  // A negative count reads nothing.
  auto* add = Make(1042);
  EXPECT_EQ(LoadStateBytes(add, I32Bytes({-1, -1, -1, -1})), 0u);
}

TEST_F(ValuesTest, HolderFitsInputZeroAndServesPensAndFonts) {
  struct Case {
    int type;
    AllValueKind kind;
  };
  const Case cases[] = {{CT_Float, AVK_Float},   {CT_Int, AVK_Int},         {CT_String, AVK_String},
                        {CT_Boolean, AVK_Bool}, {CT_Colour, AVK_Colour},   {CT_Pen, AVK_Pen},
                        {CT_Font, AVK_Font},    {CT_StringFormat, AVK_StringFormat}, {CT_Area, AVK_Area},
                        {FA, AVK_FloatArray},   {IA, AVK_IntArray},        {CT_StringArray, AVK_StringArray},
                        {T, AVK_None},          {CT_Trigger, AVK_None},    {CT_Bitmap, AVK_None}, {99, AVK_None}};
  AllValueHolder holder;
  for (const Case& c : cases) {
    holder.Ensure(c.type);
    EXPECT_EQ(holder.GetKind(), c.kind) << c.type;
  }
  holder.Ensure(CT_Colour);
  EXPECT_EQ(*holder.Get<ARGBValue>(), 0xFF000000u);
  *holder.Get<ARGBValue>() = 0x12345678u;
  holder.Ensure(CT_Colour);  // the same kind keeps its value
  EXPECT_EQ(*holder.Get<ARGBValue>(), 0x12345678u);
  EXPECT_EQ(holder.Get<float>(), nullptr);

  holder.Ensure(CT_Pen);
  EXPECT_EQ(*holder.Get<CPenSpec>(), (CPenSpec{0.2f, 0xFF000000u, 0}));
  holder.Get<CPenSpec>()->dashStyle = 2;
  Gdiplus::Pen* pen = holder.ServePen(10.0f);
  ASSERT_NE(pen, nullptr);
  EXPECT_FLOAT_EQ(pen->GetWidth(), 2.0f);
  EXPECT_EQ(pen->GetDashStyle(), Gdiplus::DashStyleDot);
  EXPECT_EQ(holder.ServeFont(1.0f), nullptr);
  holder.Ensure(CT_Font);
  EXPECT_EQ(*holder.Get<CFontSpec>(), (CFontSpec{"Arial", 1.0f, 0}));
  EXPECT_NE(holder.ServeFont(12.0f), nullptr);

  // Stored forms of the value records.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    SaveFontSpec(ar, CFontSpec{"Tahoma", 9.5f, 1});
    SavePenSpec(ar, CPenSpec{1.5f, 0xFF00FF00u, 3});
    ar.Close();
  }
  std::vector<uint8_t> expected{6, 'T', 'a', 'h', 'o', 'm', 'a'};
  PutF32(expected, 9.5f);
  PutI32(expected, 1);
  PutF32(expected, 1.5f);
  PutI32(expected, static_cast<int32_t>(0xFF00FF00u));
  PutI32(expected, 3);
  EXPECT_EQ(file.Bytes(), expected);
}

}  // namespace
