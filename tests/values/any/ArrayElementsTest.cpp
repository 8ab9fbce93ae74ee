// The array builder and splitter on the rig: growing and trimming element connectors with the
// spare stack, the element type from the links, values, triggers and records.
#include "tests/values/ValuesTestKit.h"
#include "values/any/InstAllArrayElements.h"

namespace {

std::vector<int> InputTypes(CInst* inst) {
  std::vector<int> types;
  for (CConnectorIn* in : inst->GetInputs()) types.push_back(in->GetDataType());
  return types;
}

TEST_F(ValuesTest, BuilderGrowsTrimsAndGivesBackTheSameConnectors) {
  auto* b = Make<CInstAllArrayBuilder>(1059);
  ASSERT_EQ(b->GetInputCount(), 1);
  FeedFloat(b, 0, 1.0f);
  EXPECT_EQ(InputTypes(b), (std::vector<int>{CT_Float, CT_Float}));
  EXPECT_EQ(b->GetOutputAt(0)->GetDataType(), CT_FloatArray);
  FeedFloat(b, 1, 2.0f);
  FeedFloat(b, 2, 3.0f);
  ASSERT_EQ(b->GetInputCount(), 4);
  EXPECT_EQ(Pull(b, 0, NewId()), (FloatArray{1, 2, 3}));
  const std::vector<CConnectorIn*> before = b->GetInputs();
  // Unlinking the last used input leaves one free input after the last linked one.
  CLink* last = lastLink;
  last->Disconnect(true);
  EXPECT_EQ(b->GetInputCount(), 3);
  EXPECT_EQ(b->GetSpareCount(), 1u);
  // Undo: the same connector objects come back in their order.
  last->Reattach();
  EXPECT_EQ(b->GetInputs(), before);
  // Asking for a higher input grows the list up to it, followed by one free input.
  CConnectorIn* sixth = b->GetInputAt(6);
  EXPECT_EQ(sixth, b->GetInput(6));
  EXPECT_EQ(b->GetInputCount(), 8);
  EXPECT_EQ(b->GetInputAt(600), nullptr);  // beyond the pin grid
}

TEST_F(ValuesTest, BuilderTypeFollowsLinksUnlessFixedOrInConflict) {
  auto* b = Make<CInstAllArrayBuilder>(1059);
  FeedFloat(b, 0, 1.0f);
  FeedInt(b, 1, 2);  // conflict: nothing changes
  EXPECT_EQ(b->GetElementType(), CT_Float);
  EXPECT_EQ(InputTypes(b), (std::vector<int>{CT_Float, CT_Float, CT_Float}));
  // An IntArray target decides before any element is linked.
  auto* c = Make<CInstAllArrayBuilder>(1059);
  Probe* sink = Adopt(new Probe(root));
  Connect(c->GetOutputAt(0), sink->AddIn(CT_IntArray));
  EXPECT_EQ(c->GetElementType(), CT_Int);
  EXPECT_EQ(c->GetOutputAt(0)->GetDataType(), CT_IntArray);
  // The user's choice fixes it; Template lets it follow the links again.
  c->SetOutputDataType(0, CT_StringArray);
  EXPECT_EQ(c->GetElementType(), CT_String);
  EXPECT_TRUE(c->IsElementTypeFixed());
  c->SetInputDataType(0, CT_Template);
  EXPECT_EQ(c->GetElementType(), CT_Int);
  c->SetInputDataType(0, CT_Colour);  // not an element type: ignored
  EXPECT_EQ(c->GetElementType(), CT_Int);
  // Retired ids fix the element type; only the free input means an empty array.
  auto* old = Make<CInstAllArrayBuilder>(1008);
  EXPECT_EQ(old->GetTypeId(), 1059);
  EXPECT_EQ(old->GetElementType(), CT_Int);
  EXPECT_TRUE(old->R2L_GetIntArray(NewId(), 0)->empty());
}

TEST_F(ValuesTest, BuilderFiresOncePerIdAndSplitterFiresItsUsedOutputs) {
  auto* b = Make<CInstAllArrayBuilder>(1059);
  FeedString(b, 0, "x");
  Probe* sink = Watch(b);
  const TriggerId id = Fire(b, 0);
  b->L2R_TriggerId(id, 1);
  EXPECT_EQ(sink->fired.size(), 1u);

  auto* s = Make<CInstAllArraySplit>(1063);
  FeedInts(s, 0, {4, 5, 6});
  EXPECT_EQ(s->GetElementType(), CT_Int);
  Probe* out = Adopt(new Probe(root));
  Connect(s->GetOutputAt(0), out->AddIn(CT_Int));
  Connect(s->GetOutputAt(1), out->AddIn(CT_Int));
  ASSERT_EQ(s->GetOutputCount(), 3);
  const TriggerId t = Fire(s, 0);
  s->L2R_TriggerId(t, 0);
  EXPECT_EQ(out->fired, (std::vector<std::pair<int, TriggerId>>{{0, t}, {1, t}}));
  EXPECT_EQ(s->R2L_GetInt(NewId(), 1), 5);
  EXPECT_EQ(s->R2L_GetInt(NewId(), 5), 0);
  EXPECT_EQ(s->R2L_GetString(NewId(), 5), CString());
}

TEST_F(ValuesTest, ElementRecordsAtEveryVersion) {
  auto* b = Make<CInstAllArrayBuilder>(1059);
  FeedFloat(b, 0, 1.0f);
  FeedFloat(b, 1, 2.0f);
  std::vector<uint8_t> current{0};
  PutI32(current, CT_Float);
  PutI32(current, 2);
  EXPECT_EQ(StateBytes(b), current);
  struct Case {
    int type, version;
    std::vector<uint8_t> bytes;
    int elements, elementType;
  };
  std::vector<uint8_t> middleBuilder{1};
  for (int32_t v : {int32_t{CT_Int}, 2, 0}) PutI32(middleBuilder, v);
  std::vector<uint8_t> middleSplit{0};
  for (int32_t v : {0, 3, int32_t{CT_String}}) PutI32(middleSplit, v);
  const Case cases[] = {
      {1059, 161, current, 3, CT_Float},
      {1059, 140, middleBuilder, 3, CT_Int},
      {1059, 127, I32Bytes({1, 0, CT_String}), 3, CT_String},
      {1063, 161, current, 3, CT_Float},
      {1063, 140, middleSplit, 4, CT_String},
      {1063, 127, I32Bytes({2, CT_Float}), 3, CT_Float},
  };
  for (const Case& c : cases) {
    CInst* inst = Make(c.type);
    EXPECT_EQ(LoadStateBytes(inst, c.bytes, c.version), 0u) << c.type << "@" << c.version;
    const int elements = c.type == 1059 ? inst->GetInputCount() : inst->GetOutputCount();
    EXPECT_EQ(elements, c.elements) << c.type << "@" << c.version;
    const int shown = c.type == 1059 ? inst->GetInput(0)->GetDataType() : inst->GetOutputAt(0)->GetDataType();
    EXPECT_EQ(shown, c.elementType) << c.type << "@" << c.version;
  }
  auto* old = Make<CInstAllArrayBuilder>(1059);
  LoadStateBytes(old, I32Bytes({1, 0, CT_String}), 127);
  EXPECT_TRUE(old->IsElementTypeFixed());
  // Counts that would put pins beyond the grid are refused.
  for (int type : {1059, 1063}) {
    std::vector<uint8_t> huge{0};
    PutI32(huge, CT_Float);
    PutI32(huge, 509);
    EXPECT_TRUE(LoadFails(type, huge, 161)) << type;
    ExpectDamagedRecordsFail(type, current, {});  // the count is of pins, not of stored bytes
    ExpectRoundTrip(Make(type), type);
  }
}

}  // namespace

namespace {

// The rectangle grows with the element connectors: (x - 1, y, 8, 2 rows + 1) grid units.
TEST_F(ValuesTest, GrowingBodiesReportTheirRectangles) {
  struct Case {
    int type;
    int linked;
    float height;
  };
  const Case cases[] = {{1059, 0, 5.0f}, {1059, 2, 9.0f}, {1063, 0, 5.0f}, {137, 0, 7.0f}, {137, 3, 13.0f}};
  for (const Case& c : cases) {
    CInst* inst = Make(c.type);
    for (int k = 0; k < c.linked; ++k) {
      if (c.type == 137)
        FeedFloat(inst, k + 1, 1.0f);
      else
        FeedFloat(inst, k, 1.0f);
    }
    const Gdiplus::RectF r = inst->GetRect(2.0f);
    EXPECT_EQ(r.X, 38.0f) << c.type;
    EXPECT_EQ(r.Y, 40.0f) << c.type;
    EXPECT_EQ(r.Width, 16.0f) << c.type;
    EXPECT_EQ(r.Height, 2.0f * c.height) << c.type << " with " << c.linked;
  }
}

}  // namespace
