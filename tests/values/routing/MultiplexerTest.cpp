// The multiplexer on the value rig: selection and its clamp, pass-through of pulls, bus requests
// and notices on the selected output only, outputs that grow and trim with a spare, the type from
// the first link, the stream offsets of the zero variable, and the record.
#include "tests/values/ValuesTestKit.h"
#include "engine/core/MonoSoundProcess.h"
#include "values/routing/InstMultiplexer.h"

namespace multiplexer_test {

namespace In = MultiplexerPins::In;
constexpr int kType = 149;

// A sink that also records the stream notices reaching it.
class StreamSink : public Probe {
 public:
  using Probe::Probe;
  void L2R_OffsetChange(TriggerId, CInst*, int i) override { offsetChanges.push_back(i); }
  void L2R_ReLink(TriggerId, int i) override { relinks.push_back(i); }
  void L2R_BusTriggerId(TriggerId, const CString& name, int i) override { busTriggers.push_back({i, name.str()}); }
  std::vector<int> offsetChanges;
  std::vector<int> relinks;
  std::vector<std::pair<int, std::string>> busTriggers;
};

class MultiplexerTest : public ValuesTest {
 public:
  // A multiplexer with an index source, a Float source and destinations linked to a sink.
  CInstMultiplexer* MakeWithOutputs(int destinations) {
    auto* mux = Make<CInstMultiplexer>(kType);
    index = FeedInt(mux, In::kIndex, 0);
    value = FeedFloat(mux, In::kValue, 1.5f);
    sink = Adopt(new StreamSink(root));
    for (int k = 0; k < destinations; ++k) Connect(mux->GetOutputAt(static_cast<int16_t>(k)), sink->AddIn(CT_Float));
    return mux;
  }
  TriggerId Select(CInstMultiplexer* mux, int n) {
    index->number = n;
    return Fire(mux, In::kIndex);
  }

  Probe* index = nullptr;
  Probe* value = nullptr;
  StreamSink* sink = nullptr;
};

TEST_F(MultiplexerTest, FirstLinkDecidesTheTypeAndOutputsKeepASpare) {
  auto* mux = MakeWithOutputs(0);
  EXPECT_EQ(mux->GetComponentType(), CT_Float);
  ASSERT_EQ(mux->GetOutputCount(), 1);
  EXPECT_EQ(mux->GetOutputs()[0]->GetDataType(), CT_Template);  // the spare
  EXPECT_EQ(mux->GetInput(In::kValue)->GetDataType(), CT_Float);
  // Linking the spare makes it a destination and adds a new spare.
  auto* sinkProbe = Adopt(new Probe(root));
  CLink* first = Connect(mux->GetOutputAt(0), sinkProbe->AddIn(CT_Float));
  ASSERT_EQ(mux->GetOutputCount(), 2);
  EXPECT_EQ(mux->GetOutputs()[0]->GetDataType(), CT_Float);
  EXPECT_EQ(mux->GetOutputs()[1]->GetDataType(), CT_Template);
  CLink* third = Connect(mux->GetOutputAt(2), sinkProbe->AddIn(CT_Float));  // asks for output 2: 0..3 now
  ASSERT_EQ(mux->GetOutputCount(), 4);
  // Unlinking the last destination trims back to one spare after the last linked output; the
  // unlinked output between linked ones stays.
  Unlink(third);
  EXPECT_EQ(mux->GetOutputCount(), 2);
  EXPECT_EQ(mux->GetSpareCount(), 2u);
  CConnectorOut* reused = mux->GetOutputAt(2);
  EXPECT_EQ(mux->GetOutputCount(), 4);
  EXPECT_EQ(reused->GetIndex(), 2);
  (void)first;
  // With every link gone and one output left, the type returns to Template.
  Unlink(first);
  Unlink(value->GetOutputs()[0]->GetLinks()[0]);
  EXPECT_EQ(mux->GetOutputCount(), 1);
  EXPECT_EQ(mux->GetComponentType(), CT_Template);
}

TEST_F(MultiplexerTest, IndexIsClampedToTheDestinations) {
  auto* mux = MakeWithOutputs(3);
  ASSERT_EQ(mux->GetOutputCount(), 4);
  const struct {
    int index;
    int selected;
  } rows[] = {{1, 1}, {-5, 0}, {2, 2}, {3, 2}, {99, 2}, {0, 0}};
  for (const auto& row : rows) {
    Select(mux, row.index);
    EXPECT_EQ(mux->GetSelected(), row.selected) << row.index;
  }
  // Only the spare: it is selected and passes everything through.
  auto* lone = Make<CInstMultiplexer>(kType);
  FeedInt(lone, In::kIndex, 7);
  FeedFloat(lone, In::kValue, 2.0f);
  EXPECT_EQ(lone->R2L_GetFloat(NewId(), 0), 2.0f);
  EXPECT_EQ(lone->GetSelected(), 0);
}

TEST_F(MultiplexerTest, OnlyTheSelectedOutputPassesThrough) {
  auto* mux = MakeWithOutputs(2);
  Select(mux, 1);
  value->pulls.clear();
  EXPECT_EQ(mux->R2L_GetFloat(NewId(), 0), 0.0f);
  EXPECT_EQ(mux->R2L_GetString(NewId(), 0), "");
  EXPECT_TRUE(value->pulls.empty());  // unselected outputs do not touch the value input
  const TriggerId id = NewId();
  EXPECT_EQ(mux->R2L_GetFloat(id, 1), 1.5f);
  EXPECT_EQ(value->pulls.back(), id);
  // Triggers on the value input reach the selected output only, with their id.
  sink->fired.clear();
  const TriggerId fired = Fire(mux, In::kValue);
  EXPECT_EQ(sink->fired, (std::vector<std::pair<int, TriggerId>>{{1, fired}}));
  // Bus notices and requests likewise.
  mux->L2R_BusTriggerId(NewId(), "x", In::kValue);
  EXPECT_EQ(sink->busTriggers, (std::vector<std::pair<int, std::string>>{{1, "x"}}));
  EXPECT_EQ(mux->R2L_BusGetFloat("x", NewId(), 0), 0.0f);
}

TEST_F(MultiplexerTest, NewIndexFiresTheNewOutputOnce) {
  auto* mux = MakeWithOutputs(3);
  sink->fired.clear();
  Select(mux, 0);  // unchanged
  EXPECT_TRUE(sink->fired.empty());
  const TriggerId id = Select(mux, 2);
  EXPECT_EQ(sink->fired, (std::vector<std::pair<int, TriggerId>>{{2, id}}));
}

TEST_F(MultiplexerTest, StreamOutputsReadTheSourceOrTheZeroVariable) {
  auto* mux = MakeWithOutputs(3);
  mux->R2L_SetInOutType(NewId(), CT_Stream, 0);
  ASSERT_EQ(mux->GetComponentType(), CT_Stream);
  int32_t next = 64;
  const TriggerId pass = NewId();
  mux->R2L_AllocateOffsets(pass, &next, 0);  // the source's slot (the Float held as a stream), then the zeros
  const int32_t zero = mux->GetZeroAddress();
  EXPECT_GE(zero, 64);
  EXPECT_EQ(next, zero + 32);
  const int32_t after = next;
  mux->R2L_AllocateOffsets(pass, &next, 1);  // once per pass
  EXPECT_EQ(next, after);
  EXPECT_EQ(mux->R2L_GetOffset(NewId(), 1), zero);  // unselected: the zero variable
  EXPECT_NE(mux->R2L_GetOffset(NewId(), 0), zero);  // selected: the source's data
  // The zero variable writes its 32 bytes of zeros into the data block.
  CMonoSoundProcess process(256);
  std::fill(process.GetData(), process.GetData() + 256, 0xAB);
  mux->R2L_InitData(NewId(), &process, 0);
  for (int k = zero; k < zero + 32; ++k) EXPECT_EQ(process.GetData()[k], 0) << k;
  EXPECT_EQ(process.GetData()[zero + 32], 0xAB);
  // As the engine does before a process goes: whoever holds its data lets go.
  process.NotifyRemoved();
  // A new index makes every output announce an offset change, then relink.
  sink->offsetChanges.clear();
  Select(mux, 1);
  EXPECT_EQ(sink->offsetChanges, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(sink->relinks, (std::vector<int>{0, 1, 2}));
}

TEST_F(MultiplexerTest, RecordRestoresOutputsAndType) {
  auto* mux = MakeWithOutputs(3);
  const std::vector<uint8_t> bytes = StateBytes(mux);
  EXPECT_EQ(bytes, I32Bytes({3, CT_Float}));
  auto* loaded = Make<CInstMultiplexer>(kType);
  EXPECT_EQ(LoadStateBytes(loaded, bytes), 0u);
  ASSERT_EQ(loaded->GetOutputCount(), 4);
  EXPECT_EQ(loaded->GetOutputs()[2]->GetDataType(), CT_Float);
  EXPECT_EQ(loaded->GetOutputs()[3]->GetDataType(), CT_Template);
  EXPECT_EQ(loaded->GetOutputs()[3]->GetPinX(), 6);
  EXPECT_EQ(loaded->GetOutputs()[3]->GetPinY(), 9);
  EXPECT_EQ(loaded->GetInput(In::kValue)->GetDataType(), CT_Float);
  ExpectRoundTrip(loaded, kType);
  ExpectDamagedRecordsFail(kType, bytes, {});
  // Pins beyond the sheet's grid: "File corrupted!" before any connector is made.
  EXPECT_TRUE(LoadFails(kType, I32Bytes({600, CT_Float}), 161));
  EXPECT_TRUE(LoadFails(kType, I32Bytes({0x7FFFFFFF, CT_Float}), 161));
}

}  // namespace multiplexer_test
